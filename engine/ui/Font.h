// Font: a TrueType face through FreeType, rasterised on demand at whole pixel
// sizes into one glyph atlas, so text is drawn at the size it has on screen
// (crisp at every canvas scale). A face may name fallback faces: a code point
// it lacks is drawn by the first fallback that has it (a colour emoji face,
// say), glyph by glyph. Colour faces (bitmap strikes, as Noto Color Emoji's)
// are drawn in their own colours, scaled to the text size. The interface's
// faces ship in the asset tree and are chosen by the theme (Theme.h); the
// system's DejaVu Sans (Debian's fonts-dejavu-core) is the face of last resort.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::ui {

// One RGBA image holding every rasterised glyph of every font, so all text
// (and, through its solid block, every plain shape) can be drawn from one
// texture: an outline glyph is white with its coverage as alpha (it takes the
// text's colour), a colour glyph its own colours with straight alpha. It
// grows when full; a Generation() change means every glyph moved (re-layout text).
class GlyphAtlas {
 public:
  static constexpr int kInitialSize = 512;
  static constexpr int kMaxSize = 4096;
  GlyphAtlas();

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }  // RGBA, row 0 at the top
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
  // Coverage (one byte a pixel) as white with that alpha.
  void Blit(int x, int y, int w, int h, const uint8_t* src, int pitch);
  // RGBA pixels, straight alpha, rows packed.
  void BlitRgba(int x, int y, int w, int h, const uint8_t* rgba);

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
  bool color = false;          // drawn in its own colours (not the text's)
  const void* face = nullptr;  // the face that drew it (kerning pairs only within one face)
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
  // DejaVu Sans (or its bold face), loaded once, with the colour emoji face
  // as its fallback when there is one; FileNotFoundError naming the package
  // to install when it cannot be found.
  static std::shared_ptr<Font> Default(bool bold = false);
  // Where the DejaVu face is: $SLIMETOY_FONT_DIR first, then the asset
  // tree's Fonts folder (the faces the toy ships: an install and the browser
  // build carry them), then the system's font folders; "" when nowhere.
  static std::string FindDejaVuSans(bool bold = false);
  // Where Noto Color Emoji is: the asset tree's Fonts folder, then the
  // system's (fonts-noto-color-emoji); "" when nowhere.
  static std::string FindEmoji();

  // Faces tried in order for code points this one lacks (their own fallbacks
  // are not followed further). A glyph that no face has is this face's box.
  void SetFallbacks(std::vector<std::shared_ptr<Font>> faces);
  const std::vector<std::shared_ptr<Font>>& Fallbacks() const { return fallbacks_; }
  // Whether this face itself (not a fallback) has a glyph for the code point.
  bool HasGlyph(char32_t codePoint) const;
  // A colour face of bitmap strikes (no outlines).
  bool IsColorBitmap() const;

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& Path() const { return path_; }
  FontMetrics Metrics(int pixelSize);
  // The glyph of a code point at a pixel size (1..kMaxPixelSize): this face's,
  // else the first fallback's that has it, else this face's missing-glyph box.
  const Glyph& GetGlyph(char32_t codePoint, int pixelSize);
  // Extra pen advance between two glyphs, pixels (0 without kerning data, or
  // when a fallback face draws either of them).
  float Kerning(char32_t left, char32_t right, int pixelSize);
  const GlyphAtlas& Atlas() const { return GlyphAtlas::Shared(); }

  static constexpr int kMaxPixelSize = 256;

 private:
  struct Impl;
  explicit Font(std::string path);
  void SetSize(int pixelSize);
  void Rasterise(char32_t cp, int pixelSize, Glyph& out);
  void RasteriseColor(unsigned index, int pixelSize, Glyph& out);
  // Room in the atlas for w x h pixels; clears this face's places when the atlas had to start over.
  void Place(int w, int h, int& x, int& y);
  const Glyph& OwnGlyph(char32_t codePoint, int pixelSize);
  void CheckGeneration();

  std::string path_;
  std::vector<std::shared_ptr<Font>> fallbacks_;
  std::unique_ptr<Impl> impl_;
  std::unordered_map<uint64_t, Glyph> glyphs_;  // resolved through the fallbacks
  std::unordered_map<uint64_t, Glyph> own_;     // drawn by this face
  uint64_t glyphsGeneration_ = 0;  // the atlas generation both belong to
  std::unordered_map<int, FontMetrics> metrics_;
  int currentSize_ = 0;
};

}  // namespace engine::ui
