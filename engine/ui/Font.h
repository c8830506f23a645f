// Font: a TrueType face through FreeType, rasterised on demand at whole pixel
// sizes into one glyph atlas, so text is drawn at the size it has on screen
// (crisp at every canvas scale). The default faces are DejaVu Sans and DejaVu
// Sans Bold from Debian's fonts-dejavu-core, found at run time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::ui {

// One 8-bit coverage image holding every rasterised glyph of every font, so
// all text (and, through its solid block, every plain shape) can be drawn
// from one texture. It grows when full; a Generation() change means every
// glyph moved (re-layout text).
class GlyphAtlas {
 public:
  static constexpr int kInitialSize = 512;
  static constexpr int kMaxSize = 4096;
  GlyphAtlas();

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }  // row 0 at the top
  // Moves on every change of the pixels.
  uint64_t Version() const { return version_; }
  // Moves when the atlas was cleared or resized and glyph places changed.
  uint64_t Generation() const { return generation_; }
  // Centre of the always-opaque block, for solid quads (carets, lines): u, v.
  float SolidU() const { return 1.5f / width_; }
  float SolidV() const { return 1.5f / height_; }
  uint64_t Id() const { return id_; }

  // The atlas all fonts share.
  static GlyphAtlas& Shared();

 private:
  friend class Font;
  // Finds room for a w x h block (1-pixel gap); false when full.
  bool Allocate(int w, int h, int& x, int& y);
  void Reset(int size);
  void Blit(int x, int y, int w, int h, const uint8_t* src, int pitch);

  int width_ = 0, height_ = 0;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
  uint64_t generation_ = 1;
  uint64_t id_;
};

// A glyph at one pixel size: where it lies in the atlas and how it sits on the pen.
struct Glyph {
  int atlasX = 0, atlasY = 0;  // top-left in the atlas (row 0 at the top)
  int width = 0, height = 0;   // bitmap size, pixels
  int bearingX = 0;            // pen to the bitmap's left edge
  int bearingY = 0;            // baseline up to the bitmap's top edge
  float advance = 0;           // pen advance, pixels
};

struct FontMetrics {
  float ascender = 0;   // baseline to the top of the tallest glyphs, pixels
  float descender = 0;  // baseline down to the lowest (positive)
  float lineHeight = 0; // baseline to baseline
};

class Font {
 public:
  // Opens a font file; FileNotFoundError when missing, FormatError when
  // FreeType cannot read it.
  static std::shared_ptr<Font> Load(const std::string& path);
  // DejaVu Sans (or its bold face), loaded once; FileNotFoundError naming the
  // package to install when it cannot be found.
  static std::shared_ptr<Font> Default(bool bold = false);
  // Where the DejaVu face is on this machine: $SLIMETOY_FONT_DIR first, then
  // the usual font folders; "" when nowhere.
  static std::string FindDejaVuSans(bool bold = false);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& Path() const { return path_; }
  FontMetrics Metrics(int pixelSize);
  // The glyph of a code point at a pixel size (1..kMaxPixelSize); the face's
  // missing-glyph box for code points it lacks.
  const Glyph& GetGlyph(char32_t codePoint, int pixelSize);
  // Extra pen advance between two glyphs, pixels (0 without kerning data).
  float Kerning(char32_t left, char32_t right, int pixelSize);
  const GlyphAtlas& Atlas() const { return GlyphAtlas::Shared(); }

  static constexpr int kMaxPixelSize = 256;

 private:
  struct Impl;
  explicit Font(std::string path);
  void SetSize(int pixelSize);
  void Rasterise(char32_t cp, int pixelSize, Glyph& out);

  std::string path_;
  std::unique_ptr<Impl> impl_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  uint64_t glyphsGeneration_ = 0;  // the atlas generation glyphs_ belongs to
  std::unordered_map<int, FontMetrics> metrics_;
  int currentSize_ = 0;
};

}  // namespace engine::ui
