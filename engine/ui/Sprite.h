// Sprite: a texture, or a part of one, for images, with an optional 9-slice
// border: the border strips keep their size while the centre stretches.
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Rect.h"

namespace engine {
class Texture2D;
}

namespace engine::ui {

struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;  // texture pixels
  bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

struct Sprite {
  std::shared_ptr<Texture2D> texture;
  Rect uv{0, 0, 1, 1};      // part of the texture, in texture coordinates
  SpriteBorder border;      // 9-slice border, texture pixels
  float pixelsPerUnit = 1;  // texture pixels per canvas unit for the border strips

  // The whole of `texture`.
  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture2D> texture, SpriteBorder border = {});
  // Size in texture pixels (0 x 0 without a texture).
  Vec2 PixelSize() const;
};

}  // namespace engine::ui
