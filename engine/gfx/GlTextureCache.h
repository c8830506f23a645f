// TextureCache: the GL copies of Texture2D pixels, one per texture, made on
// first use, uploaded again when the pixels change (the texture's version)
// and forgotten once the texture is gone. The mesh renderer and the
// interface each keep one. Needs the context that made them to be current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/gfx/GlObjects.h"
#include "engine/gfx/Texture2D.h"

namespace engine::gl {

class TextureCache {
 public:
  // Binds the GL copy of `tex` to GL_TEXTURE_2D of the active texture unit,
  // after uploading pixels, mipmaps, filter and wrap where they changed.
  // Returns the GL name.
  GLuint Bind(const std::shared_ptr<Texture2D>& tex);
  // Forgets the copies of textures that no longer exist.
  void Purge();
  size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<Texture2D> owner;
    Texture tex;
    uint64_t version = 0;
    int width = 0, height = 0;
    bool mipmaps = false;
    FilterMode filter = FilterMode::Bilinear;
    TextureWrapMode wrap = TextureWrapMode::Repeat;
    bool paramsSet = false;
  };
  std::unordered_map<uint64_t, Entry> entries_;
};

}  // namespace engine::gl
