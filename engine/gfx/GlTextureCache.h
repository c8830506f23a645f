// TextureCache: the GL copies of Texture2D pixels, one per texture, made on
// first use, uploaded again when the pixels change (the texture's version)
// and forgotten once the texture is gone. The mesh renderer keeps one; the
// interface draws with the cache of the renderer it is attached to, else with
// the shared one (the first renderer's) when there is one, else with its own,
// so a texture is uploaded once whoever draws it first. Needs the context
// that made them to be current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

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
  // The GL name of the copy of texture `id`, or 0 when there is none.
  GLuint Find(uint64_t id) const;

  // After uploading a texture marked releasePixelsOnUpload, free its CPU
  // copy (only the shared cache does: nothing else may need to upload it).
  bool releasePixels = false;

  // The cache of the renderer alive now (null when none): set and cleared by it.
  static TextureCache* Shared();
  static void SetShared(TextureCache* cache);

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
  std::vector<Rgba32> mipScratch_[2];  // mip levels being made (kept: no allocation per upload)
};

}  // namespace engine::gl
