// Text: a string drawn with a FreeType font (DejaVu Sans by default) inside
// the node's rectangle: aligned, wrapped at word boundaries (or not), lines
// that do not fit cut off (or not). Glyphs are rasterised at the size they
// have on screen, so text is crisp at every canvas scale. UTF-8; invalid
// bytes show as U+FFFD.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Cloneable.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Cloneable<Text, Graphic> {
 public:
  Text() { color = Rgba::Black(); }

  std::string text;
  float fontSize = 24;                 // canvas units (the em size)
  bool bold = false;                   // DejaVu Sans Bold when no font is set
  std::shared_ptr<Font> font;          // null: the default face
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;  // Truncate keeps at least one line
  float lineSpacing = 1.0f;            // multiple of the font's line height

  // Caret drawn by input fields (runtime, not scene settings).
  int caretIndex = -1;                 // byte index into `text`; negative: none
  Rgba caretColor = Rgba::Black();
  float caretWidth = 2.0f;             // canvas units
  float scrollX = 0;                   // canvas units the text is moved left by

  // Size the text wants: widest line without wrapping, and the height of the
  // lines wrapped at the current width; canvas units.
  float PreferredWidth() const;
  float PreferredHeight() const;
  // Caret position for a byte index: x from the rectangle's left edge (before
  // scrollX) and the line's top and bottom from the rectangle's top, canvas units.
  struct CaretPlace { float x, top, bottom; };
  CaretPlace CaretAt(size_t byteIndex) const;
  // Byte index of the caret place nearest to a screen point.
  size_t ByteIndexAt(Vec2 screenPoint) const;

  // The face used: `font`, else the default (FileNotFoundError when missing).
  Font& ResolvedFont() const;

  void Populate(UiMesh& mesh, const GraphicContext& ctx) const override;

  // The laid-out glyphs, pixels, y down from the rectangle's top (for drawing and tests).
  struct PlacedGlyph {
    float x, y;           // bitmap top-left relative to the rectangle's top-left
    Glyph glyph;
    size_t byte;          // where the code point starts in `text`
    float pen;            // pen position on its line before alignment
  };
  struct Line {
    size_t firstGlyph = 0, glyphCount = 0;
    size_t byteBegin = 0, byteEnd = 0;  // text bytes of the line (without the break)
    float width = 0;      // advance width, pixels
    float xOffset = 0;    // alignment shift, pixels
    float top = 0, baseline = 0, bottom = 0;  // pixels from the rectangle's top
  };
  struct Layout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<Line> lines;
    float width = 0, height = 0;  // of the laid-out block, pixels
    int pixelSize = 0;
  };
  // Lays the text out for a rectangle of w x h pixels at a pixel size (cached).
  const Layout& LayoutFor(float widthPx, float heightPx, int pixelSize) const;

 private:
  struct CacheKey {
    std::string text;
    float width = -1, height = -1, lineSpacing = 0;
    int pixelSize = 0;
    TextAnchor alignment{};
    HorizontalWrapMode wrap{};
    VerticalWrapMode vwrap{};
    const Font* font = nullptr;
    uint64_t generation = 0;
    bool operator==(const CacheKey&) const = default;
  };
  int PixelSizeFor(float scale) const;
  void Build(Layout& out, float widthPx, float heightPx, int pixelSize) const;

  mutable CacheKey key_;
  mutable Layout layout_;
};

// Code points of UTF-8 text with the byte offset each starts at; invalid
// sequences give U+FFFD (one per bad byte).
struct CodePoint {
  char32_t cp;
  size_t byte;
};
std::vector<CodePoint> DecodeUtf8(const std::string& s);
// Byte index of the code point before / after `byte` (clamped to the text).
size_t PrevCodePoint(const std::string& s, size_t byte);
size_t NextCodePoint(const std::string& s, size_t byte);

}  // namespace engine::ui
