// The interface art kit (UIImages/UI/*), the colour stage's spot texture
// and the app icon, drawn in the toy's pastel look: anti-aliased shapes,
// soft shadows, a light from the upper left.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/Raster.h"

namespace slimetoy::assetgen {

struct UiPicture {
  std::string path;  // asset path without extension, e.g. "UIImages/UI/LockBadge"
  Canvas picture;
};

// Every picture of the kit, the app icons included, in a fixed order.
std::vector<UiPicture> DrawUiKit();

// The colour stage's spot: white, its alpha falling from 1 at the centre to
// 0 at the rim (with a slightly uneven, splashed edge), so that a higher
// alpha cut-off leaves a smaller, sharper spot.
Canvas DrawSpot(int size, unsigned seed);

// Shared pastel colours of the interface.
namespace ui {
inline const Rgba kPlum = Hex(0x5B4A7A);
inline const Rgba kLilac = Hex(0xC6B3F3);
inline const Rgba kLilacDeep = Hex(0x9F88E2);
inline const Rgba kPink = Hex(0xF8B4D2);
inline const Rgba kPinkDeep = Hex(0xEE88B6);
inline const Rgba kMint = Hex(0xA8E8D2);
inline const Rgba kSky = Hex(0xA9D6F5);
inline const Rgba kCream = Hex(0xFFFDFE);
inline const Rgba kShadow{0.32f, 0.22f, 0.45f, 0.3f};
}  // namespace ui

}  // namespace slimetoy::assetgen
