#include "engine/gfx/GlTextureCache.h"

#include <iterator>

namespace engine::gl {
namespace {

GLint MinFilter(FilterMode f, bool mips) {
  if (!mips) return f == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  switch (f) {
    case FilterMode::Point: return GL_NEAREST_MIPMAP_NEAREST;
    case FilterMode::Bilinear: return GL_LINEAR_MIPMAP_NEAREST;
    case FilterMode::Trilinear: return GL_LINEAR_MIPMAP_LINEAR;
  }
  return GL_LINEAR;
}

GLint Wrap(TextureWrapMode w) {
  switch (w) {
    case TextureWrapMode::Clamp: return GL_CLAMP_TO_EDGE;
    case TextureWrapMode::Mirror: return GL_MIRRORED_REPEAT;
    case TextureWrapMode::Repeat: return GL_REPEAT;
  }
  return GL_REPEAT;
}

}  // namespace

GLuint TextureCache::Bind(const std::shared_ptr<Texture2D>& tex) {
  auto [it, fresh] = entries_.try_emplace(tex->Id());
  Entry& g = it->second;
  if (fresh) {
    g.owner = tex;
    g.tex = Texture::Create();
  }
  glBindTexture(GL_TEXTURE_2D, g.tex.Get());
  // A texture whose pixels were released keeps the copy it has (a fresh entry
  // for one, which only a second cache could need, stays empty).
  if ((fresh || g.version != tex->Version()) && !tex->HasPixelData()) {
    g.version = tex->Version();
  } else if (fresh || g.version != tex->Version()) {
    const auto& px = tex->PixelData();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (fresh || g.width != tex->Width() || g.height != tex->Height())
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->Width(), tex->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    else
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tex->Width(), tex->Height(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    g.width = tex->Width();
    g.height = tex->Height();
    g.mipmaps = tex->HasMipmaps();
    if (g.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    g.version = tex->Version();
    g.paramsSet = false;
    if (releasePixels && tex->releasePixelsOnUpload) tex->ReleasePixelData();
  }
  if (!g.paramsSet || g.filter != tex->filterMode || g.wrap != tex->wrapMode) {
    g.filter = tex->filterMode;
    g.wrap = tex->wrapMode;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(g.filter, g.mipmaps));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, g.filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Wrap(g.wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Wrap(g.wrap));
    g.paramsSet = true;
  }
  return g.tex.Get();
}

GLuint TextureCache::Find(uint64_t id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? 0 : it->second.tex.Get();
}

namespace {
TextureCache* g_shared = nullptr;
}  // namespace

TextureCache* TextureCache::Shared() { return g_shared; }
void TextureCache::SetShared(TextureCache* cache) { g_shared = cache; }

void TextureCache::Purge() {
  for (auto it = entries_.begin(); it != entries_.end();)
    it = it->second.owner.expired() ? entries_.erase(it) : std::next(it);
}

}  // namespace engine::gl
