// Text: a string drawn with a FreeType font inside the node's rectangle:
// aligned, wrapped at word boundaries (or not), lines that do not fit cut off
// (or not). Glyphs are rasterised at the size they have on screen, so text is
// crisp at every canvas scale; a glyph the face lacks comes from its fallback
// faces (colour emoji). UTF-8; invalid bytes show as U+FFFD.
//
// Cost: the layout is kept and redone only when the text or a setting
// changes; an edit through ReplaceText lays out again only from the edit on.
// Drawing emits the glyphs inside the visible (clipped) area only, so a long
// text scrolled in a small view costs what is shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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
  bool bold = false;                   // the theme's bold face when no face is named
  std::shared_ptr<Font> font;          // null: the theme's face named by `face`, else its default
  std::string face;                    // a face of the theme ("display", "body"); "": the default
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;  // Truncate keeps at least one line
  float lineSpacing = 1.0f;            // multiple of the font's line height

  // Caret and selection drawn by input fields (runtime, not scene settings).
  int caretIndex = -1;                 // byte index into `text`; negative: none
  Rgba caretColor = Rgba::Black();
  float caretWidth = 2.0f;             // canvas units
  float scrollX = 0;                   // canvas units the text is moved left by
  size_t selectionBegin = 0, selectionEnd = 0;  // bytes [begin, end) shown selected; empty: none
  Rgba selectionColor{0.66f, 0.8f, 1.0f, 0.75f};

  // Edits `text` in place: `erase` bytes at `byte` replaced by `insert`. The
  // next layout starts again only at the edit.
  void ReplaceText(size_t byte, size_t erase, std::string_view insert);
  // For the owner that changes `text` only through ReplaceText or with a call
  // of MarkTextChanged after assigning it (an input field): the layout then
  // never compares the whole text to see whether it changed.
  bool editsNotified = false;
  void MarkTextChanged(size_t fromByte = 0);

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

  // The face used: `font`, else the theme's (FileNotFoundError when missing).
  Font& ResolvedFont() const;
  // Line height at the size the text has on screen, canvas units.
  float LineHeight() const;

  void Populate(UiMesh& mesh, const GraphicContext& ctx) const override;

  // The laid-out glyphs, pixels, y down from the rectangle's top (for drawing and tests).
  struct PlacedGlyph {    // 12 bytes: a long text's layout stays small
    float pen;            // pen position on its line before alignment
    uint32_t byte;        // where the code point starts in `text`
    char32_t cp;          // its glyph is looked up when drawn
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
    float yOffset = 0;            // vertical alignment shift included in the lines
    int pixelSize = 0;
    float endPen = 0;             // pen after the last glyph of the last line
  };
  // Lays the text out for a rectangle of w x h pixels at a pixel size (kept
  // until the text or a setting changes).
  const Layout& LayoutFor(float widthPx, float heightPx, int pixelSize) const;
  // How many times a layout was made from its start (for tests of the cost).
  uint64_t FullLayouts() const { return fullLayouts_; }

 private:
  struct Params {
    float width = -1, height = -1, lineSpacing = 0;
    int pixelSize = 0;
    TextAnchor alignment{};
    HorizontalWrapMode wrap{};
    VerticalWrapMode vwrap{};
    const Font* font = nullptr;
    uint64_t generation = 0;
    bool operator==(const Params&) const = default;
  };
  struct Cache {
    Params params;
    uint64_t revision = 0;
    bool valid = false;
    Layout layout;
  };
  int PixelSizeFor(float scale) const;
  Params ParamsFor(float widthPx, float heightPx, int pixelSize) const;
  // Notices a change of `text` made by plain assignment.
  void Sync() const;
  // Lays out from scratch (`from` = npos) or again from byte `from` on.
  void Build(Layout& out, const Params& p, size_t from) const;
  float Advance(Font& f, const std::vector<char32_t>& cps, size_t i, int px) const;

  mutable uint64_t revision_ = 1;
  mutable std::string seen_;            // `text` as last seen (unless editsNotified)
  mutable size_t seenSize_ = 0;
  mutable size_t dirtyFrom_ = SIZE_MAX;  // first byte changed since the draw layout was made
  mutable Cache draw_, measure_;
  mutable uint64_t measureWidthRevision_ = 0;
  mutable int measureWidthPx_ = 0;
  mutable float measureWidth_ = 0;
  mutable uint64_t fullLayouts_ = 0;
};

// Code points of UTF-8 text with the byte offset each starts at; invalid
// sequences give U+FFFD (one per bad byte).
struct CodePoint {
  char32_t cp;
  size_t byte;
};
std::vector<CodePoint> DecodeUtf8(const std::string& s);
// The code point starting at byte i (U+FFFD for a bad byte) and its length in
// bytes (at least 1; 0 at the end).
size_t DecodeAt(std::string_view s, size_t i, char32_t* cp);
// Byte index of the code point before / after `byte` (clamped to the text).
size_t PrevCodePoint(const std::string& s, size_t byte);
size_t NextCodePoint(const std::string& s, size_t byte);

}  // namespace engine::ui
