/*
 * Turns code points into glyph pictures packed in one shared image, and hands out their places and
 * text measures. GetGlyph looks in the face's cache, picks this face or the first fallback that
 * has the code point, and OwnGlyph rasterises on a miss; Place finds room and a blit copies the
 * pixels. All fonts write to the same atlas, so one font can force a restart that voids the places
 * the others have cached; the atlas generation is how they notice. A FreeType face holds one
 * current size, so SetSize must come before loading glyphs or reading measures.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"

namespace engine::ui {
namespace {

constexpr int kSolidBlock = 3;  // opaque block at the atlas's top-left corner

// Ids start at 1, and the atomic counter keeps them distinct even when atlases are built on
// different threads.
uint64_t NextAtlasId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

}  // namespace

// --- GlyphAtlas ------------------------------------------------------------

GlyphAtlas::GlyphAtlas() : id_(NextAtlasId()) { Reset(kInitialSize); }

GlyphAtlas& GlyphAtlas::Shared() {
  static GlyphAtlas atlas;
  return atlas;
}

// Drops all glyph pixels and starts an empty square. Both counters move: the version because the
// pixels changed, the generation because places handed out earlier no longer hold.
void GlyphAtlas::Reset(int size) {
  width_ = height_ = size;
  pixels_.assign(static_cast<size_t>(size) * size * 4, 0);
  for (int y = 0; y < kSolidBlock; ++y)
    for (int x = 0; x < kSolidBlock; ++x) std::memset(&pixels_[(static_cast<size_t>(y) * width_ + x) * 4], 255, 4);
  // The first shelf starts beside the solid block: with a block of 3 pixels and a gap of 1, the
  // first glyph lands at x = 4, y = 0 and cannot overwrite the opaque pixels.
  shelfX_ = kSolidBlock + 1;
  shelfY_ = 0;
  shelfH_ = kSolidBlock;
  ++version_;
  ++generation_;
}

// Packs blocks left to right on shelves as tall as their tallest block. With shelfX_ at 4, a block
// 10 wide gets x = 4 and moves shelfX_ to 15, which leaves the gap that keeps neighbours from
// bleeding into each other.
bool GlyphAtlas::Allocate(int w, int h, int& x, int& y) {
  if (w + 1 > width_ || h + 1 > height_) return false;
  if (shelfX_ + w + 1 > width_) {  // next shelf
    shelfY_ += shelfH_ + 1;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  // The shelf may already have moved on when this fails; Place answers a false with Reset, which
  // sets the shelves anew.
  if (shelfY_ + h + 1 > height_) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

void GlyphAtlas::Blit(int x, int y, int w, int h, const uint8_t* src, int pitch) {
  for (int r = 0; r < h; ++r) {
    uint8_t* d = pixels_.data() + (static_cast<size_t>(y + r) * width_ + x) * 4;
    // FreeType's pitch is signed and can exceed the width because rows may be padded, so rows are
    // stepped by pitch and not by w.
    const uint8_t* row = src + static_cast<ptrdiff_t>(r) * pitch;
    for (int c = 0; c < w; ++c, d += 4) {
      d[0] = d[1] = d[2] = 255;
      d[3] = row[c];
    }
  }
  ++version_;
}

void GlyphAtlas::BlitRgba(int x, int y, int w, int h, const uint8_t* rgba) {
  for (int r = 0; r < h; ++r)
    std::memcpy(pixels_.data() + (static_cast<size_t>(y + r) * width_ + x) * 4, rgba + static_cast<size_t>(r) * w * 4,
                static_cast<size_t>(w) * 4);
  ++version_;
}

// --- Font ------------------------------------------------------------------

struct Font::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // The face belongs to the library, so it has to go first; closing the library frees its
  // remaining faces and would leave this pointer dangling.
  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

Font::Font(std::string path) : path_(std::move(path)), impl_(std::make_unique<Impl>()) {}
// Defined here because destroying impl_ needs the complete Impl, which the header only declares.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw FileNotFoundError("Font file not found: " + path);
  // The font owns its FreeType handles from here on, so a throw below releases whatever was
  // already opened.
  std::shared_ptr<Font> f(new Font(path));
  if (FT_Init_FreeType(&f->impl_->library) != 0) throw Error("FreeType could not start");
  if (FT_New_Face(f->impl_->library, path.c_str(), 0, &f->impl_->face) != 0)
    throw FormatError("Not a font FreeType can read: " + path);
  if (FT_Select_Charmap(f->impl_->face, FT_ENCODING_UNICODE) != 0)
    throw FormatError("Font has no Unicode character map: " + path);
  return f;
}

namespace {

// The asset tree's folder of the faces the toy ships ("" without an asset folder).
std::string ShippedFontDir() {
  const std::string assets = Paths::AssetDir();
  return assets.empty() ? std::string() : files::Join(assets, "Fonts");
}

}  // namespace

std::string Font::FindDejaVuSans(bool bold) {
  const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  std::vector<std::string> dirs;
  if (const char* env = std::getenv("SLIMETOY_FONT_DIR"); env && *env) dirs.emplace_back(env);
  if (std::string shipped = ShippedFontDir(); !shipped.empty()) dirs.push_back(std::move(shipped));
  dirs.insert(dirs.end(), {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
                           "/usr/local/share/fonts", "/usr/share/fonts/truetype"});
  std::error_code ec;
  for (const std::string& d : dirs) {
    std::filesystem::path p = std::filesystem::path(d) / file;
    // With an error code passed in, a folder that is missing or cannot be read counts as a miss
    // and the search goes on instead of throwing.
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

std::string Font::FindEmoji() {
  std::vector<std::string> paths;
  if (std::string shipped = ShippedFontDir(); !shipped.empty()) paths.push_back(files::Join(shipped, "NotoColorEmoji.ttf"));
  paths.insert(paths.end(), {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", "/usr/share/fonts/noto/NotoColorEmoji.ttf",
                             "/usr/share/fonts/google-noto-emoji/NotoColorEmoji.ttf"});
  std::error_code ec;
  for (const std::string& p : paths)
    if (std::filesystem::is_regular_file(p, ec)) return p;
  return {};
}

// Each weight is cached in its own slot on success. A failed search or load throws before the slot
// is filled, so the next call tries again.
std::shared_ptr<Font> Font::Default(bool bold) {
  static std::shared_ptr<Font> faces[2];
  static std::shared_ptr<Font> emoji;
  static bool emojiLooked = false;
  std::shared_ptr<Font>& f = faces[bold ? 1 : 0];
  if (!f) {
    std::string path = FindDejaVuSans(bold);
    if (path.empty())
      throw FileNotFoundError(std::string("The interface font ") + (bold ? "DejaVu Sans Bold" : "DejaVu Sans") +
                              " was not found (looked in $SLIMETOY_FONT_DIR, the asset folder's Fonts and "
                              "/usr/share/fonts/truetype/dejavu); "
                              "install the Debian package fonts-dejavu-core");
    f = Load(path);
    if (!emojiLooked) {
      // Set before the attempt, so the emoji face is looked for once, whether or not it loads;
      // both weights then share the result.
      emojiLooked = true;
      if (std::string e = FindEmoji(); !e.empty()) {
        try {
          emoji = Load(e);
        } catch (const Error&) {
          // No colour emoji then: they show as boxes, as before.
        }
      }
    }
    if (emoji) f->SetFallbacks({emoji});
  }
  return f;
}

void Font::SetFallbacks(std::vector<std::shared_ptr<Font>> faces) {
  // Null entries must go because GetGlyph calls through the pointers unchecked, and a font holding
  // a shared pointer to itself would never be freed.
  std::erase_if(faces, [this](const std::shared_ptr<Font>& p) { return !p || p.get() == this; });
  fallbacks_ = std::move(faces);
  glyphs_.clear();  // resolved glyphs may now come from another face
}

// FreeType returns index 0, the missing-glyph box, for a code point the character map lacks.
bool Font::HasGlyph(char32_t codePoint) const { return FT_Get_Char_Index(impl_->face, codePoint) != 0; }

// A colour face that also has outlines gives false here and takes the ordinary outline path.
bool Font::IsColorBitmap() const {
  const FT_Face face = impl_->face;
  return FT_HAS_COLOR(face) && !FT_IS_SCALABLE(face) && face->num_fixed_sizes > 0;
}

void Font::SetSize(int pixelSize) {
  // The size is remembered only after FreeType accepts it, so one that failed is tried again.
  // Callers clamp to at least 1, so the initial 0 never matches.
  if (pixelSize == currentSize_) return;
  if (IsColorBitmap()) {
    // Bitmap strikes come at fixed sizes: take the nearest at least as large
    // (else the largest) and scale its pictures to the size asked for.
    const FT_Face face = impl_->face;
    int best = 0;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
      const FT_Pos ppem = face->available_sizes[i].y_ppem, bestPpem = face->available_sizes[best].y_ppem;
      const FT_Pos want = static_cast<FT_Pos>(pixelSize) * 64;
      // Strike sizes are in 1/64 pixel, hence the 64 above. With strikes of 32, 64 and 128, asking
      // for 48 moves from 32 to 64 and stays there; asking for 200 climbs to 128.
      if ((ppem >= want && (bestPpem < want || ppem < bestPpem)) || (bestPpem < want && ppem > bestPpem)) best = i;
    }
    if (FT_Select_Size(face, best) != 0) throw ArgumentError("Font " + path_ + " has no usable bitmap strike");
    currentSize_ = pixelSize;
    return;
  }
  if (FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
    throw ArgumentError("Font " + path_ + " cannot be set to " + std::to_string(pixelSize) + " pixels");
  currentSize_ = pixelSize;
}

// Measures do not depend on the atlas, so this cache outlives a restart.
FontMetrics Font::Metrics(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  auto it = metrics_.find(pixelSize);
  if (it != metrics_.end()) return it->second;
  SetSize(pixelSize);
  const FT_Size_Metrics& m = impl_->face->size->metrics;
  // A strike's metrics are at the strike's size: bring them to the size asked for.
  const float k = IsColorBitmap() && m.y_ppem > 0 ? static_cast<float>(pixelSize) / static_cast<float>(m.y_ppem) : 1.0f;
  FontMetrics fm;
  fm.ascender = static_cast<float>(m.ascender) / 64.0f * k;
  // FreeType gives the descender as negative below the baseline, in 1/64 pixel: -256 becomes 4
  // pixels.
  fm.descender = -static_cast<float>(m.descender) / 64.0f * k;
  fm.lineHeight = static_cast<float>(m.height) / 64.0f * k;
  return metrics_.emplace(pixelSize, fm).first->second;
}

void Font::Place(int w, int h, int& x, int& y) {
  GlyphAtlas& atlas = GlyphAtlas::Shared();
  // Each failure doubles the atlas, 512 to 1024 and so on up to 4096, where it is cleared at the
  // same size. Only this font's caches are emptied here; the other fonts find out through
  // CheckGeneration.
  while (!atlas.Allocate(w, h, x, y)) {
    if (atlas.Width() >= GlyphAtlas::kMaxSize) {
      atlas.Reset(atlas.Width());  // full at the largest size: start over
    } else {
      atlas.Reset(atlas.Width() * 2);
    }
    glyphs_.clear();  // every place changed; the caller's glyph is re-added below
    own_.clear();
    glyphsGeneration_ = atlas.Generation();
  }
}

// Expects a size already clamped. If the glyph cannot be loaded, glyph 0 is tried; if that fails
// too, the result has no picture and no advance.
void Font::Rasterise(char32_t cp, int pixelSize, Glyph& out) {
  SetSize(pixelSize);
  FT_Face face = impl_->face;
  FT_UInt index = FT_Get_Char_Index(face, cp);
  out = {};
  out.face = this;
  if (IsColorBitmap()) {
    RasteriseColor(index, pixelSize, out);
    return;
  }
  // Light hinting: sharp horizontal stems, shapes kept true to the design.
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0 &&
      FT_Load_Glyph(face, 0, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
    return;
  const FT_GlyphSlot g = face->glyph;
  const FT_Bitmap& bm = g->bitmap;
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.bearingX = g->bitmap_left;
  out.bearingY = g->bitmap_top;
  out.advance = static_cast<float>(g->advance.x) / 64.0f;
  // A space has no bitmap but still moves the pen, so the advance is set before this return and no
  // atlas room is taken.
  if (out.width == 0 || out.height == 0) return;
  int x = 0, y = 0;
  Place(out.width, out.height, x, y);
  out.atlasX = x;
  out.atlasY = y;
  // The bitmap lives in the face's glyph slot, so an atlas restart inside Place does not disturb
  // it; the next FT_Load_Glyph on this face would.
  GlyphAtlas::Shared().Blit(x, y, out.width, out.height, bm.buffer, bm.pitch);
}

void Font::RasteriseColor(unsigned index, int pixelSize, Glyph& out) {
  FT_Face face = impl_->face;
  if (FT_Load_Glyph(face, index, FT_LOAD_COLOR) != 0) return;
  const FT_GlyphSlot g = face->glyph;
  const FT_Bitmap& bm = g->bitmap;
  // Brings strike pixels to the size asked for: a strike of 128 drawn at 32 gives 0.25, so a
  // picture 100 wide becomes 25.
  const float k = face->size->metrics.y_ppem > 0
                      ? static_cast<float>(pixelSize) / static_cast<float>(face->size->metrics.y_ppem)
                      : 1.0f;
  out.color = true;
  out.advance = static_cast<float>(g->advance.x) / 64.0f * k;
  if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.width == 0 || bm.rows == 0) return;
  const int sw = static_cast<int>(bm.width), sh = static_cast<int>(bm.rows);
  const int w = std::max(1, static_cast<int>(std::lround(sw * k))), h = std::max(1, static_cast<int>(std::lround(sh * k)));
  out.width = w;
  out.height = h;
  out.bearingX = static_cast<int>(std::lround(g->bitmap_left * k));
  out.bearingY = static_cast<int>(std::lround(g->bitmap_top * k));
  // Area average of the premultiplied strike picture, then straight RGBA.
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const int y0 = y * sh / h, y1 = std::max(y0 + 1, (y + 1) * sh / h);
    for (int x = 0; x < w; ++x) {
      // Source columns covered by this target column: from 100 to 25, x = 3 reads 12 to 15. When
      // enlarging, the range could be empty (2 to 5, x = 1 gives 0 to 0), so at least one column
      // is taken.
      const int x0 = x * sw / w, x1 = std::max(x0 + 1, (x + 1) * sw / w);
      float b = 0, gr = 0, r = 0, a = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(sy) * bm.pitch;
        for (int sx = x0; sx < x1; ++sx) {
          b += row[sx * 4 + 0];
          gr += row[sx * 4 + 1];
          r += row[sx * 4 + 2];
          a += row[sx * 4 + 3];
        }
      }
      uint8_t* d = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      // A fully clear area keeps the zeros the buffer started with, and the division by a below is
      // avoided.
      if (a <= 0) continue;
      // Dividing by the summed alpha undoes the premultiplication. One opaque red pixel among
      // three clear ones sums to r = 255, a = 255: red stays 255, while the alpha averages to 64.
      auto channel = [&](float v) { return static_cast<uint8_t>(std::clamp(std::lround(v * 255.0f / a), 0L, 255L)); };
      d[0] = channel(r);
      d[1] = channel(gr);
      d[2] = channel(b);
      d[3] = static_cast<uint8_t>(std::lround(a / static_cast<float>((x1 - x0) * (y1 - y0))));
    }
  }
  int x = 0, y = 0;
  Place(w, h, x, y);
  out.atlasX = x;
  out.atlasY = y;
  GlyphAtlas::Shared().BlitRgba(x, y, w, h, rgba.data());
}

void Font::CheckGeneration() {
  // Another font may have grown the shared atlas: this font's places are gone too.
  if (glyphsGeneration_ != GlyphAtlas::Shared().Generation()) {
    glyphs_.clear();
    own_.clear();
    glyphsGeneration_ = GlyphAtlas::Shared().Generation();
  }
}

// Glyphs drawn by this face itself, without fallbacks, so several fonts that share it as a
// fallback reuse one picture.
const Glyph& Font::OwnGlyph(char32_t codePoint, int pixelSize) {
  CheckGeneration();
  // Size in the high half, code point in the low: 'A' at 16 pixels is 0x1000000041.
  const uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codePoint;
  auto it = own_.find(key);
  if (it != own_.end()) return it->second;
  Glyph g;
  Rasterise(codePoint, pixelSize, g);
  // Added only after rasterising, because Place may empty own_ on the way and would take an
  // earlier entry with it.
  return own_.emplace(key, g).first->second;
}

// The reference lasts until the cache is next cleared, which a later call can cause by restarting
// the atlas; copy the glyph to keep it longer.
const Glyph& Font::GetGlyph(char32_t codePoint, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  CheckGeneration();
  const uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codePoint;
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  Font* from = this;
  if (!HasGlyph(codePoint))
    for (const auto& f : fallbacks_)
      if (f->HasGlyph(codePoint)) {
        from = f.get();
        break;
      }
  g = from->OwnGlyph(codePoint, pixelSize);
  // When a fallback restarted the atlas, it emptied only its own caches, so this font's old places
  // go now. The check must precede the insert, or it would drop the new glyph as well.
  CheckGeneration();  // rasterising may have started the atlas over
  return glyphs_.emplace(key, g).first->second;
}

float Font::Kerning(char32_t left, char32_t right, int pixelSize) {
  FT_Face face = impl_->face;
  if (!FT_HAS_KERNING(face)) return 0;
  // Glyph indices mean something only within one face, so a pair involving a glyph this face lacks
  // gets no kerning once fallbacks may draw it.
  if (!fallbacks_.empty() && (!HasGlyph(left) || !HasGlyph(right))) return 0;
  SetSize(std::clamp(pixelSize, 1, kMaxPixelSize));
  FT_Vector k{};
  if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &k) != 0)
    return 0;
  // Kerning comes in 1/64 pixel at the current size, so -64 pulls the right glyph one pixel
  // closer.
  return static_cast<float>(k.x) / 64.0f;
}

}  // namespace engine::ui
