/*
 * Turns a UTF-8 string into placed glyphs and then into quads, caret included. Build does the
 * layout in pixels: it breaks the text into lines, drops those that do not fit, places glyphs and
 * aligns them. Drawing and caret queries share one cached result through LayoutFor, while the
 * preferred sizes run Build on a temporary Text and leave that cache alone. Layout uses y down
 * from the rectangle's top and screen rectangles use y up, so results are flipped where the two
 * meet.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneNode.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"

namespace engine::ui {

// --- UTF-8 -----------------------------------------------------------------

std::vector<CodePoint> DecodeUtf8(const std::string& s) {
  std::vector<CodePoint> out;
  out.reserve(s.size());
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = b[i];
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one.
    // For E2 82 AC the length is 3 and the joined payload bits give U+20AC.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    // The length is checked before the loop, so a sequence cut off by the end of the string is
    // never read past it.
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (b[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
               (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
      ok = false;
    if (!ok) {
      out.push_back({0xFFFD, i});
      // Only one byte is skipped, so the next byte gets its own chance to start a valid character.
      ++i;
      continue;
    }
    out.push_back({cp, i});
    i += static_cast<size_t>(len);
  }
  return out;
}

// Walks back without decoding the string: in "é", two bytes long, a start from 2 first lands on
// byte 1, a continuation byte, and then on 0.
size_t PrevCodePoint(const std::string& s, size_t byte) {
  byte = std::min(byte, s.size());
  if (byte == 0) return 0;
  size_t i = byte - 1;
  // Step over continuation bytes, at most three.
  for (int k = 0; k < 3 && i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; ++k) --i;
  return i;
}

size_t NextCodePoint(const std::string& s, size_t byte) {
  if (byte >= s.size()) return s.size();
  for (const CodePoint& c : DecodeUtf8(s.substr(byte, 4)))
    if (c.byte > 0) return byte + c.byte;
  return s.size();
}

// --- layout ----------------------------------------------------------------

Font& Text::ResolvedFont() const { return font ? *font : *Font::Default(bold); }

int Text::PixelSizeFor(float scale) const {
  const float px = fontSize * scale;
  // Zero, negative, NaN and infinite sizes must be caught before lround, which has no meaningful
  // result for the last two.
  if (!(px > 0) || !std::isfinite(px)) return 1;
  return std::clamp(static_cast<int>(std::lround(px)), 1, Font::kMaxPixelSize);
}

// The returned reference points into the single cache slot, so a later call with other arguments
// or settings overwrites it. Any new setting that Build reads must also go into the key, or stale
// layouts would be returned.
const Text::Layout& Text::LayoutFor(float widthPx, float heightPx, int pixelSize) const {
  Font& f = ResolvedFont();
  CacheKey k{text, widthPx, heightPx, lineSpacing, pixelSize, alignment, horizontalOverflow, verticalOverflow, &f,
             f.Atlas().Generation()};
  if (k == key_) return layout_;
  Build(layout_, widthPx, heightPx, pixelSize);
  // Rasterising may have grown the atlas and moved earlier glyphs: lay out again.
  if (f.Atlas().Generation() != k.generation) {
    k.generation = f.Atlas().Generation();
    Build(layout_, widthPx, heightPx, pixelSize);
  }
  key_ = std::move(k);
  return layout_;
}

// Works in two passes: the first finds line ranges as code point indices, the second places glyphs
// for the lines kept. Alignment comes last because it needs the finished width of each line and
// the height of the block.
void Text::Build(Layout& out, float widthPx, float heightPx, int pixelSize) const {
  Font& f = ResolvedFont();
  out.glyphs.clear();
  out.lines.clear();
  out.pixelSize = pixelSize;
  const FontMetrics m = f.Metrics(pixelSize);
  const float step = m.lineHeight * (lineSpacing > 0 ? lineSpacing : 1.0f);
  // A width of zero or less turns wrapping off, which PreferredWidth and callers with an empty
  // rectangle get.
  const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap && widthPx > 0;
  const std::vector<CodePoint> cps = DecodeUtf8(text);

  // Break into lines of code point ranges [begin, end), each with its width.
  struct Span {
    size_t begin, end;  // code point indices
  };
  std::vector<Span> spans;
  auto advanceOf = [&](size_t i) {
    float a = f.GetGlyph(cps[i].cp, pixelSize).advance;
    if (i + 1 < cps.size()) a += f.Kerning(cps[i].cp, cps[i + 1].cp, pixelSize);
    return a;
  };
  // Each round finds where the line stops (end) and where the following one starts (next); the two
  // differ by the skipped newline or blanks. Empty text still yields one empty line, and "a\n"
  // yields two, so a caret has a line to stand on.
  const size_t n = cps.size();
  size_t lineStart = 0;
  for (bool more = true; more;) {
    float pen = 0;
    size_t lastSpace = SIZE_MAX;
    size_t i = lineStart, end = n, next = n;
    for (;; ++i) {
      if (i == n) {
        end = next = n;
        more = false;
        break;
      }
      const char32_t c = cps[i].cp;
      if (c == '\n') {
        end = i;
        next = i + 1;
        break;
      }
      const float a = advanceOf(i);
      // The test i > lineStart gives each line at least one code point, without which a glyph
      // wider than the rectangle would loop forever. Blanks may hang over the edge. With 10 pixel
      // advances, no kerning and a width of 35, "aa bb" breaks at the second b-word: the first b
      // would reach 40, so end is 2 and next is 3.
      if (wrap && c != ' ' && i > lineStart && pen + a > widthPx + 0.01f) {
        if (lastSpace != SIZE_MAX) {
          end = lastSpace;
          next = lastSpace + 1;
          while (next < n && cps[next].cp == ' ') ++next;  // blanks at a wrap start no line
        } else {
          end = next = i;  // one word wider than the line: cut it
        }
        break;
      }
      if (c == ' ') lastSpace = i;
      pen += a;
    }
    spans.push_back({lineStart, end});
    lineStart = next;
  }

  // Keep the lines that fit (at least one).
  size_t count = spans.size();
  // The descender counts as a positive distance below the baseline. With a step of 20, ascender
  // 15, descender 5 and height 50, two lines need 40 and fit, while three need 60 and do not.
  if (verticalOverflow == VerticalWrapMode::Truncate && heightPx > 0) {
    size_t fit = 0;
    while (fit < spans.size() && static_cast<float>(fit) * step + m.ascender + m.descender <= heightPx + 0.5f) ++fit;
    count = std::max<size_t>(1, fit);
  }

  out.width = 0;
  for (size_t li = 0; li < count; ++li) {
    Line line;
    line.firstGlyph = out.glyphs.size();
    line.baseline = std::round(m.ascender + static_cast<float>(li) * step);
    line.top = line.baseline - m.ascender;
    line.bottom = line.baseline + m.descender;
    // An empty last line begins past the final code point, so its byte offset is the text's size.
    line.byteBegin = spans[li].begin < cps.size() ? cps[spans[li].begin].byte : text.size();
    line.byteEnd = spans[li].end < cps.size() ? cps[spans[li].end].byte : text.size();
    float pen = 0;
    for (size_t i = spans[li].begin; i < spans[li].end; ++i) {
      const Glyph& g = f.GetGlyph(cps[i].cp, pixelSize);
      PlacedGlyph pg;
      pg.glyph = g;
      pg.byte = cps[i].byte;
      pg.pen = pen;
      // Only the drawn position is rounded; pen keeps its fraction, so rounding errors do not add
      // up along the line.
      pg.x = std::round(pen) + static_cast<float>(g.bearingX);
      pg.y = line.baseline - static_cast<float>(g.bearingY);
      out.glyphs.push_back(pg);
      pen += advanceOf(i);
    }
    // Trailing blanks do not count for alignment.
    float w = pen;
    // Only the width shrinks. The blanks keep their glyphs, so the caret can still be placed among
    // them.
    for (size_t i = spans[li].end; i > spans[li].begin && cps[i - 1].cp == ' '; --i)
      w -= f.GetGlyph(' ', pixelSize).advance;
    line.width = std::max(0.0f, w);
    line.glyphCount = out.glyphs.size() - line.firstGlyph;
    out.width = std::max(out.width, line.width);
    out.lines.push_back(line);
  }
  // Spacing counts only between lines, so a single line is just ascender plus descender high.
  out.height = count == 0 ? 0 : static_cast<float>(count - 1) * step + m.ascender + m.descender;

  // Alignment.
  const int a = static_cast<int>(alignment);
  // Relies on the order of TextAnchor, three columns per row: MiddleRight is 5, giving column 2
  // and row 1.
  const int col = a % 3, row = a / 3;
  // Negative when the block is taller than the rectangle, so overflowing centred text sticks out
  // equally above and below, to the pixel.
  const float yOff = row == 0 ? 0 : std::round((heightPx - out.height) * (row == 1 ? 0.5f : 1.0f));
  for (Line& line : out.lines) {
    line.xOffset = col == 0 ? 0 : std::round((widthPx - line.width) * (col == 1 ? 0.5f : 1.0f));
    line.top += yOff;
    line.baseline += yOff;
    line.bottom += yOff;
    for (size_t i = line.firstGlyph; i < line.firstGlyph + line.glyphCount; ++i) {
      out.glyphs[i].x += line.xOffset;
      out.glyphs[i].y += yOff;
    }
  }
}

float Text::PreferredWidth() const {
  const float s = CanvasXfOf(Node()).scale.y;
  const float scale = s > 0 ? s : 1.0f;
  // A new setting that affects line widths must be copied here too. Alignment is left out because
  // it moves glyphs without changing the measured size.
  Text probe;  // the same settings without wrapping or cutting
  probe.text = text;
  probe.fontSize = fontSize;
  probe.bold = bold;
  probe.font = font;
  probe.lineSpacing = lineSpacing;
  probe.horizontalOverflow = HorizontalWrapMode::Overflow;
  probe.verticalOverflow = VerticalWrapMode::Overflow;
  Layout l;
  probe.Build(l, 0, 0, PixelSizeFor(scale));
  return l.width / scale;
}

// Measures at the pixel size used on screen and converts back to canvas units. The result depends
// on the node's current width, so set the width first; lines that Truncate would cut are counted.
float Text::PreferredHeight() const {
  const CanvasXf xf = CanvasXfOf(Node());
  const float scale = xf.scale.y > 0 ? xf.scale.y : 1.0f;
  const Rect r = CanvasRectOf(Node());
  Layout l;
  Text probe;
  probe.text = text;
  probe.fontSize = fontSize;
  probe.bold = bold;
  probe.font = font;
  probe.lineSpacing = lineSpacing;
  probe.horizontalOverflow = horizontalOverflow;
  probe.verticalOverflow = VerticalWrapMode::Overflow;
  probe.Build(l, r.width * xf.scale.x, 0, PixelSizeFor(scale));
  return l.height / scale;
}

Text::CaretPlace Text::CaretAt(size_t byteIndex) const {
  const CanvasXf xf = CanvasXfOf(Node());
  const float scale = xf.scale.y > 0 ? xf.scale.y : 1.0f;
  const Rect r = ScreenRectOf(Node());
  const Layout& l = LayoutFor(r.width, r.height, PixelSizeFor(scale));
  if (l.lines.empty()) return {0, 0, 0};
  const Line* line = &l.lines.back();
  // The first line ending at or after the index wins, so an index exactly at a wrap shows at the
  // end of the upper line. An index past the last kept line falls back to that line.
  for (const Line& ln : l.lines)
    if (byteIndex <= ln.byteEnd) {
      line = &ln;
      break;
    }
  float x = line->xOffset + line->width;
  for (size_t i = line->firstGlyph; i < line->firstGlyph + line->glyphCount; ++i)
    if (l.glyphs[i].byte >= byteIndex) {
      x = line->xOffset + l.glyphs[i].pen;
      break;
    }
  // At the line's end the last glyph decides, because the line's width leaves out trailing blanks
  // and the caret would not move while they are typed.
  if (byteIndex >= line->byteEnd && line->glyphCount > 0) {
    const PlacedGlyph& last = l.glyphs[line->firstGlyph + line->glyphCount - 1];
    x = line->xOffset + last.pen + last.glyph.advance;
  }
  return {x / xf.scale.x, line->top / scale, line->bottom / scale};
}

size_t Text::ByteIndexAt(Vec2 screenPoint) const {
  const CanvasXf xf = CanvasXfOf(Node());
  const float scale = xf.scale.y > 0 ? xf.scale.y : 1.0f;
  const Rect r = ScreenRectOf(Node());
  const Layout& l = LayoutFor(r.width, r.height, PixelSizeFor(scale));
  if (l.lines.empty()) return text.size();
  const float y = r.yMax() - screenPoint.y;
  const Line* line = &l.lines.back();
  // Points above the text pick the first line and points below it the last, so a click anywhere
  // gives an index.
  for (const Line& ln : l.lines)
    if (y < ln.bottom) {
      line = &ln;
      break;
    }
  const float x = screenPoint.x - r.x + scrollX * xf.scale.x - line->xOffset;
  for (size_t i = line->firstGlyph; i < line->firstGlyph + line->glyphCount; ++i) {
    const PlacedGlyph& g = l.glyphs[i];
    // Halfway across a glyph decides the side: with pen 10 and advance 8, x = 13 gives the place
    // before it and x = 15 moves on to the next.
    if (x < g.pen + g.glyph.advance * 0.5f) return g.byte;
  }
  return line->byteEnd;
}

void Text::Populate(UiMesh& mesh, const GraphicContext& ctx) const {
  const float scale = ctx.xf.scale.y > 0 ? ctx.xf.scale.y : 1.0f;
  const int px = PixelSizeFor(scale);
  const Layout& l = LayoutFor(ctx.rect.width, ctx.rect.height, px);
  const Font& f = ResolvedFont();
  const GlyphAtlas& atlas = f.Atlas();
  mesh.atlas = &atlas;
  const Rgba32 c = ToVertexColor(DrawColor(), ctx.alpha);
  // Whole pixels: glyph bitmaps land exactly on screen pixels.
  const float left = std::round(ctx.rect.x - scrollX * ctx.xf.scale.x);
  const float top = std::round(ctx.rect.yMax());
  // Read after LayoutFor, which may have grown the atlas; older dimensions would give wrong
  // texture coordinates.
  const float aw = static_cast<float>(atlas.Width()), ah = static_cast<float>(atlas.Height());
  for (const PlacedGlyph& g : l.glyphs) {
    if (g.glyph.width == 0) continue;
    const float w = static_cast<float>(g.glyph.width), h = static_cast<float>(g.glyph.height);
    const Rect screen{left + g.x, top - g.y - h, w, h};
    // The negative height flips the bitmap, whose rows run downwards, onto the upward screen axis:
    // atlasY 10, height 20 in an atlas 100 high runs from 0.3 to 0.1.
    const Rect uv{g.glyph.atlasX / aw, (g.glyph.atlasY + h) / ah, w / aw, -h / ah};
    mesh.AddQuad(screen, uv, c);
  }
  if (caretIndex >= 0 && !l.lines.empty()) {
    // CaretAt goes through the same cache and may refill it, so the glyphs behind l are drawn
    // before this call.
    const CaretPlace cp = CaretAt(static_cast<size_t>(caretIndex));
    const float cw = std::max(1.0f, std::round(caretWidth * ctx.xf.scale.x));
    const float x = std::round(ctx.rect.x + (cp.x - scrollX) * ctx.xf.scale.x - cw * 0.5f);
    const Rect caret{x, top - cp.bottom * scale, cw, (cp.bottom - cp.top) * scale};
    // A zero-sized area samples one solid spot of the atlas, so the caret can share the glyphs'
    // mesh and texture.
    const Rect solid{atlas.SolidU(), atlas.SolidV(), 0, 0};
    mesh.AddQuad(caret, solid, ToVertexColor(caretColor * tint, ctx.alpha));
  }
}

}  // namespace engine::ui
