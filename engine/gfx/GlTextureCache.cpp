#include "engine/gfx/GlTextureCache.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace engine::gl {
namespace {

GLint MinFilter(FilterMode f, bool mips) {
  // A mipmap filter on a texture without mipmaps would leave it incomplete, so Trilinear falls
  // back to GL_LINEAR here.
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

// The next mip level, sampled from this one at each new texel's centre with a
// bilinear filter of 8-bit weights, edges clamped; sides halve, rounding
// down, to no less than 1. These are the numbers Mesa's GL gives for
// glGenerateMipmap, made without a trip through its pipeline.
void NextLevel(const std::vector<Rgba32>& src, int w, int h, std::vector<Rgba32>& dst, int& w2, int& h2) {
  w2 = std::max(1, w / 2);
  h2 = std::max(1, h / 2);
  dst.resize(static_cast<size_t>(w2) * static_cast<size_t>(h2));
  struct Tap {
    int i0, i1, weight;  // the two texels and the second one's weight, of 256
  };
  auto taps = [](int n, int n2) {
    std::vector<Tap> out(static_cast<size_t>(n2));
    for (int k = 0; k < n2; ++k) {
      const float u = (static_cast<float>(k) + 0.5f) * static_cast<float>(n) / static_cast<float>(n2) - 0.5f;
      const int i = static_cast<int>(std::floor(u));
      out[static_cast<size_t>(k)] = {std::clamp(i, 0, n - 1), std::clamp(i + 1, 0, n - 1),
                                     static_cast<int>((u - static_cast<float>(i)) * 256 + 0.5f)};
    }
    return out;
  };
  const std::vector<Tap> tx = taps(w, w2), ty = taps(h, h2);
  auto lerp = [](int a, int b, int weight) { return a + (((b - a) * weight + 128) >> 8); };
  for (int y = 0; y < h2; ++y) {
    const Tap& v = ty[static_cast<size_t>(y)];
    const Rgba32* r0 = src.data() + static_cast<size_t>(v.i0) * static_cast<size_t>(w);
    const Rgba32* r1 = src.data() + static_cast<size_t>(v.i1) * static_cast<size_t>(w);
    Rgba32* out = dst.data() + static_cast<size_t>(y) * static_cast<size_t>(w2);
    for (int x = 0; x < w2; ++x) {
      const Tap& u = tx[static_cast<size_t>(x)];
      const Rgba32 a = r0[u.i0], b = r0[u.i1], c = r1[u.i0], d = r1[u.i1];
      auto mix = [&](uint8_t Rgba32::*ch) {
        return static_cast<uint8_t>(lerp(lerp(a.*ch, b.*ch, u.weight), lerp(c.*ch, d.*ch, u.weight), v.weight));
      };
      out[x] = {mix(&Rgba32::r), mix(&Rgba32::g), mix(&Rgba32::b), mix(&Rgba32::a)};
    }
  }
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
    // The mip levels are made here rather than by glGenerateMipmap, which a
    // software rasteriser draws level by level through its whole pipeline,
    // waiting for each (1 to 50 ms a texture; this takes a fraction of one).
    if (g.mipmaps) {
      const std::vector<Rgba32>* level = &px;
      int w = tex->Width(), h = tex->Height();
      for (int l = 1; w > 1 || h > 1; ++l) {
        std::vector<Rgba32>& next = (l % 2) ? mipScratch_[0] : mipScratch_[1];
        int w2 = 0, h2 = 0;
        NextLevel(*level, w, h, next, w2, h2);
        glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, w2, h2, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
        level = &next;
        w = w2;
        h = h2;
      }
    }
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
