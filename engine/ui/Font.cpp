/*
 * Turns font files into glyph bitmaps packed in one shared atlas and remembers where each landed.
 * GetGlyph looks in the font's own map and, on a miss, has Rasterise render through FreeType,
 * reserve room and copy the pixels. Fonts write to the same atlas, so its generation number tells
 * one font that a reset caused by another has made its cached places stale. A face holds one pixel
 * size at a time, so size-dependent work goes through SetSize first.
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

namespace engine::ui {
namespace {

// Three texels wide, so SolidU and SolidV, 1.5 texels in, land on the centre of the middle one
// with opaque neighbours all round for filtered sampling.
constexpr int kSolidBlock = 3;  // opaque block at the atlas's top-left corner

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

// Drops every glyph and starts the first shelf just right of the solid block, at x = 4. Raising
// the generation along with the version is what makes fonts discard their cached places.
void GlyphAtlas::Reset(int size) {
  width_ = height_ = size;
  pixels_.assign(static_cast<size_t>(size) * size, 0);
  for (int y = 0; y < kSolidBlock; ++y)
    for (int x = 0; x < kSolidBlock; ++x) pixels_[static_cast<size_t>(y) * width_ + x] = 255;
  shelfX_ = kSolidBlock + 1;
  shelfY_ = 0;
  shelfH_ = kSolidBlock;
  ++version_;
  ++generation_;
}

// Fills shelves left to right, each as tall as its tallest block. In a fresh 512 atlas a 10 x 12
// block lands at (4, 0) and moves shelfX_ to 15; if nothing taller follows, the next shelf starts
// at y = 13. A false return may leave the shelf already advanced, so the caller resets before
// trying again.
bool GlyphAtlas::Allocate(int w, int h, int& x, int& y) {
  if (w + 1 > width_ || h + 1 > height_) return false;
  if (shelfX_ + w + 1 > width_) {  // next shelf
    shelfY_ += shelfH_ + 1;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h + 1 > height_) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

void GlyphAtlas::Blit(int x, int y, int w, int h, const uint8_t* src, int pitch) {
  // Copied row by row because source rows lie pitch bytes apart, which need not equal w.
  for (int r = 0; r < h; ++r)
    std::memcpy(pixels_.data() + static_cast<size_t>(y + r) * width_ + x, src + static_cast<ptrdiff_t>(r) * pitch,
                static_cast<size_t>(w));
  ++version_;
}

// --- Font ------------------------------------------------------------------

struct Font::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Impl() {
    // The face goes first, since closing the library also frees the faces it still owns.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

Font::Font(std::string path) : path_(std::move(path)), impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw FileNotFoundError("Font file not found: " + path);
  // The shared_ptr owns the half-opened font from here, so a throw below still releases what
  // FreeType has opened.
  std::shared_ptr<Font> f(new Font(path));
  if (FT_Init_FreeType(&f->impl_->library) != 0) throw Error("FreeType could not start");
  if (FT_New_Face(f->impl_->library, path.c_str(), 0, &f->impl_->face) != 0)
    throw FormatError("Not a font FreeType can read: " + path);
  if (FT_Select_Charmap(f->impl_->face, FT_ENCODING_UNICODE) != 0)
    throw FormatError("Font has no Unicode character map: " + path);
  return f;
}

std::string Font::FindDejaVuSans(bool bold) {
  const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  std::vector<std::string> dirs;
  if (const char* env = std::getenv("SLIMETOY_FONT_DIR"); env && *env) dirs.emplace_back(env);
  dirs.insert(dirs.end(), {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
                           "/usr/local/share/fonts", "/usr/share/fonts/truetype"});
  std::error_code ec;
  for (const std::string& d : dirs) {
    std::filesystem::path p = std::filesystem::path(d) / file;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

std::shared_ptr<Font> Font::Default(bool bold) {
  static std::shared_ptr<Font> faces[2];
  std::shared_ptr<Font>& f = faces[bold ? 1 : 0];
  if (!f) {
    std::string path = FindDejaVuSans(bold);
    if (path.empty())
      throw FileNotFoundError(std::string("The interface font ") + (bold ? "DejaVu Sans Bold" : "DejaVu Sans") +
                              " was not found (looked in $SLIMETOY_FONT_DIR and /usr/share/fonts/truetype/dejavu); "
                              "install the Debian package fonts-dejavu-core");
    // The slot is filled only by a successful load, so after a failure the next call searches
    // again.
    f = Load(path);
  }
  return f;
}

void Font::SetSize(int pixelSize) {
  if (pixelSize == currentSize_) return;
  if (FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
    throw ArgumentError("Font " + path_ + " cannot be set to " + std::to_string(pixelSize) + " pixels");
  currentSize_ = pixelSize;
}

FontMetrics Font::Metrics(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  auto it = metrics_.find(pixelSize);
  if (it != metrics_.end()) return it->second;
  SetSize(pixelSize);
  const FT_Size_Metrics& m = impl_->face->size->metrics;
  FontMetrics fm;
  // FreeType reports 26.6 fixed point: 1184 becomes 18.5 pixels. Its descender is normally
  // negative, hence the sign change below.
  fm.ascender = static_cast<float>(m.ascender) / 64.0f;
  fm.descender = -static_cast<float>(m.descender) / 64.0f;
  fm.lineHeight = static_cast<float>(m.height) / 64.0f;
  return metrics_.emplace(pixelSize, fm).first->second;
}

void Font::Rasterise(char32_t cp, int pixelSize, Glyph& out) {
  SetSize(pixelSize);
  FT_Face face = impl_->face;
  // Code points the face lacks give index 0, the missing-glyph box, which is also the fallback
  // when the wanted glyph fails to load.
  FT_UInt index = FT_Get_Char_Index(face, cp);
  // Light hinting: sharp horizontal stems, shapes kept true to the design.
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0 &&
      FT_Load_Glyph(face, 0, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
    out = {};
    return;
  }
  const FT_GlyphSlot g = face->glyph;
  const FT_Bitmap& bm = g->bitmap;
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.bearingX = g->bitmap_left;
  out.bearingY = g->bitmap_top;
  out.advance = static_cast<float>(g->advance.x) / 64.0f;
  // Blank glyphs such as a space keep their advance but take no atlas room.
  if (out.width == 0 || out.height == 0) return;
  GlyphAtlas& atlas = GlyphAtlas::Shared();
  int x = 0, y = 0;
  // Each failed try doubles the atlas, 512 to 1024 and so on up to 4096, where it is wiped at the
  // same size instead. The rendered bitmap lives in the face's glyph slot, so it survives the
  // reset.
  while (!atlas.Allocate(out.width, out.height, x, y)) {
    if (atlas.Width() >= GlyphAtlas::kMaxSize) {
      atlas.Reset(atlas.Width());  // full at the largest size: start over
    } else {
      atlas.Reset(atlas.Width() * 2);
    }
    glyphs_.clear();  // every place changed; the caller's glyph is re-added below
    glyphsGeneration_ = atlas.Generation();
  }
  out.atlasX = x;
  out.atlasY = y;
  atlas.Blit(x, y, out.width, out.height, bm.buffer, bm.pitch);
}

// The returned reference lasts only until glyphs_ is next cleared, which a later call can cause,
// so copy the glyph if it must outlive another lookup.
const Glyph& Font::GetGlyph(char32_t codePoint, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  // Another font may have grown the shared atlas: this font's places are gone too.
  if (glyphsGeneration_ != GlyphAtlas::Shared().Generation()) {
    glyphs_.clear();
    glyphsGeneration_ = GlyphAtlas::Shared().Generation();
  }
  const uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codePoint;
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  Rasterise(codePoint, pixelSize, g);
  // Inserted only after Rasterise, which may have emptied the map on the way.
  return glyphs_.emplace(key, g).first->second;
}

float Font::Kerning(char32_t left, char32_t right, int pixelSize) {
  FT_Face face = impl_->face;
  if (!FT_HAS_KERNING(face)) return 0;
  // Kerning comes back scaled to the face's current size, so the size must be set before asking.
  SetSize(std::clamp(pixelSize, 1, kMaxPixelSize));
  FT_Vector k{};
  if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &k) != 0)
    return 0;
  return static_cast<float>(k.x) / 64.0f;
}

}  // namespace engine::ui
