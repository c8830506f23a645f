/*
 * Turns a UTF-8 string into lines of placed glyphs and answers from that layout: preferred height,
 * caret places, hit tests and the mesh. Sync notices changes to the text, raising revision_ and
 * lowering dirtyFrom_ to the first changed byte; LayoutFor compares revision and parameters with
 * its cache and has Build redo what is stale, from the edit on where it can. Layouts are in
 * pixels, x right and y down from the top, while sizes handed out are divided by the canvas scale.
 * The const methods rewrite these caches, so a Layout reference holds only until the next rebuild.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneNode.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Theme.h"
#include "engine/ui/UiMesh.h"

namespace engine::ui {

// --- UTF-8 -----------------------------------------------------------------

size_t DecodeAt(std::string_view s, size_t i, char32_t* out) {
  // Returns the bytes used: 0 only at the end, and 1 with U+FFFD for a malformed byte, so a loop
  // adding the result advances until the end and then stops.
  const size_t n = s.size();
  if (i >= n) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  const unsigned char c = b[i];
  // The lead byte's top bits give the length. 0xC3 is 110 00011, so 2 bytes, and C3 89 becomes (3
  // << 6) | 9 = U+00C9. A stray continuation byte matches none and gets 0.
  const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  // Tested before the loop so that a sequence cut off by the end of the string is never read past
  // it.
  bool ok = len > 0 && i + len <= n;
  for (size_t k = 1; ok && k < len; ++k) {
    if ((b[i + k] & 0xC0) != 0x80) ok = false;
    cp = (cp << 6) | (b[i + k] & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
             (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
    ok = false;
  if (out) *out = ok ? cp : 0xFFFD;
  return ok ? len : 1;
}

std::vector<CodePoint> DecodeUtf8(const std::string& s) {
  std::vector<CodePoint> out;
  out.reserve(s.size());
  char32_t cp = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t len = DecodeAt(s, i, &cp);
    out.push_back({cp, i});
    i += len;
  }
  return out;
}

size_t PrevCodePoint(const std::string& s, size_t byte) {
  byte = std::min(byte, s.size());
  if (byte == 0) return 0;
  // Walks back to a possible lead byte, then decodes forward to check it. For 'A' followed by a
  // lone 0x80, byte 2 walks back to 'A', whose length 1 does not reach 2, so the answer is 1: the
  // bad byte is a character of its own, as in DecodeAt.
  size_t i = byte - 1;
  // Step over continuation bytes, at most three.
  for (int k = 0; k < 3 && i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; ++k) --i;
  // A lead byte whose sequence does not reach `byte` stood for itself.
  if (i + DecodeAt(s, i, nullptr) != byte) return byte - 1;
  return i;
}

size_t NextCodePoint(const std::string& s, size_t byte) {
  if (byte >= s.size()) return s.size();
  return byte + DecodeAt(s, byte, nullptr);
}

// --- text and its changes --------------------------------------------------

Font& Text::ResolvedFont() const {
  // An explicit font wins over a face name, and bold counts only when neither is set.
  if (font) return *font;
  Theme& theme = Theme::Current();
  return face.empty() ? *theme.DefaultFace(bold) : *theme.Face(face);
}

int Text::PixelSizeFor(float scale) const {
  const float px = fontSize * scale;
  // Written as a negated test so that NaN is caught too; zero, negative and non-finite sizes
  // become 1 pixel.
  if (!(px > 0) || !std::isfinite(px)) return 1;
  return std::clamp(static_cast<int>(std::lround(px)), 1, Font::kMaxPixelSize);
}

float Text::LineHeight() const {
  const float s = CanvasXfOf(Node()).scale.y;
  const float scale = s > 0 ? s : 1.0f;
  // Measured at the rounded pixel size and then divided by the scale, so the result agrees with
  // the drawn lines. It can differ slightly from the font size times a fixed ratio.
  return ResolvedFont().Metrics(PixelSizeFor(scale)).lineHeight * (lineSpacing > 0 ? lineSpacing : 1.0f) / scale;
}

// Must run before anything compares revision_. With editsNotified on, only the length is checked,
// so an edit that keeps the length has to go through ReplaceText or MarkTextChanged to be noticed.
// With it off, the whole text is compared with the copy in seen_.
void Text::Sync() const {
  if (editsNotified) {
    if (!seen_.empty()) std::string().swap(seen_);  // the owner tells: no copy needed
    if (text.size() != seenSize_) {  // assigned without telling: start over
      seenSize_ = text.size();
      ++revision_;
      dirtyFrom_ = 0;
    }
    return;
  }
  if (text.size() == seen_.size() && text == seen_) return;
  // The length of the shared beginning, which is the first byte whose layout may differ: "abcd"
  // changed to "abXd" gives 2. The search is limited to the shorter string.
  const size_t common = static_cast<size_t>(
      std::mismatch(text.begin(), text.begin() + static_cast<ptrdiff_t>(std::min(text.size(), seen_.size())), seen_.begin())
          .first -
      text.begin());
  seen_ = text;
  seenSize_ = text.size();
  ++revision_;
  // The minimum, because several edits may come between two layouts and the earliest decides what
  // can be kept.
  dirtyFrom_ = std::min(dirtyFrom_, common);
}

void Text::ReplaceText(size_t byte, size_t erase, std::string_view insert) {
  // Takes in any direct assignment first, so that seen_ equals text and the same replacement below
  // keeps the two equal. The next Sync then finds nothing new.
  Sync();
  byte = std::min(byte, text.size());
  // An erase count past the end means up to the end; written as a subtraction, the test cannot
  // overflow.
  erase = std::min(erase, text.size() - byte);
  text.replace(byte, erase, insert);
  if (!editsNotified) seen_.replace(byte, erase, insert);
  seenSize_ = text.size();
  ++revision_;
  dirtyFrom_ = std::min(dirtyFrom_, byte);
}

// For an owner that has already changed text itself. Nothing before fromByte may have changed,
// since the next layout may keep the glyphs there.
void Text::MarkTextChanged(size_t fromByte) {
  if (!editsNotified) seen_ = text;
  seenSize_ = text.size();
  ++revision_;
  dirtyFrom_ = std::min(dirtyFrom_, std::min(fromByte, text.size()));
}

// --- layout ----------------------------------------------------------------

Text::Params Text::ParamsFor(float widthPx, float heightPx, int pixelSize) const {
  Params p;
  p.pixelSize = pixelSize;
  p.alignment = alignment;
  p.wrap = horizontalOverflow;
  p.vwrap = verticalOverflow;
  p.lineSpacing = lineSpacing;
  p.font = &ResolvedFont();
  // A size that changes nothing does not count (a fitted text's own height, say).
  const int a = static_cast<int>(alignment);
  // The alignment's number is row * 3 + column, so 4 is the middle of both. Left-aligned text
  // without wrapping gets width -1 and top-aligned text that is not cut gets height -1; resizing
  // the rect then leaves the parameters equal and the cache valid.
  p.width = p.wrap == HorizontalWrapMode::Wrap || a % 3 != 0 ? widthPx : -1;
  p.height = p.vwrap == VerticalWrapMode::Truncate || a / 3 != 0 ? heightPx : -1;
  return p;
}

const Text::Layout& Text::LayoutFor(float widthPx, float heightPx, int pixelSize) const {
  Sync();
  const Params p = ParamsFor(widthPx, heightPx, pixelSize);
  Cache& c = draw_;
  if (c.valid && c.params == p && c.revision == revision_) return c.layout;
  // An edit can be laid out in part only if the cached layout has the same parameters; a new width
  // or font moves the lines before the edit as well.
  const bool again = c.valid && c.params == p && dirtyFrom_ != SIZE_MAX;
  Build(c.layout, p, again ? dirtyFrom_ : SIZE_MAX);
  c.params = p;
  c.revision = revision_;
  c.valid = true;
  // Reset here alone, because dirtyFrom_ describes what draw_ has yet to take in.
  // PreferredHeight's separate cache leaves it untouched.
  dirtyFrom_ = SIZE_MAX;
  return c.layout;
}

// Includes the kerning with the next code point, so a glyph's advance can change when only its
// follower does.
float Text::Advance(Font& f, const std::vector<char32_t>& cps, size_t i, int px) const {
  float a = f.GetGlyph(cps[i], px).advance;
  if (i + 1 < cps.size()) a += f.Kerning(cps[i], cps[i + 1], px);
  return a;
}

// Lays the text out from byte `from`, or entirely when it is SIZE_MAX. Finds where to restart,
// decodes the rest, breaks and places one line at a time, then aligns all the lines. A partial
// build needs `out` to hold the previous layout made with the same parameters.
void Text::Build(Layout& out, const Params& p, size_t from) const {
  Font& f = *const_cast<Font*>(p.font);
  const int px = p.pixelSize;
  const FontMetrics m = f.Metrics(px);
  const float step = m.lineHeight * (p.lineSpacing > 0 ? p.lineSpacing : 1.0f);
  const bool wrap = p.wrap == HorizontalWrapMode::Wrap && p.width > 0;
  out.pixelSize = px;

  // Where to start: from scratch, or at the edit, keeping what lies before it.
  size_t startByte = 0;
  float startPen = 0;
  bool continueLine = false;  // the first line laid out is the kept last line, carried on
  if (from != SIZE_MAX && !out.lines.empty() && from <= text.size()) {
    // Takes the vertical alignment off the kept lines, since the end of Build adds the new offset
    // to every line.
    for (Line& l : out.lines) {
      l.top -= out.yOffset;
      l.baseline -= out.yOffset;
      l.bottom -= out.yOffset;
    }
    // The first line beginning after the edit; the one before it holds the edit.
    auto it = std::upper_bound(out.lines.begin(), out.lines.end(), from,
                               [](size_t b, const Line& l) { return b < l.byteBegin; });
    size_t li = it == out.lines.begin() ? 0 : static_cast<size_t>(it - out.lines.begin()) - 1;
    if (wrap) {
      if (li > 0) --li;  // the edit may let a word go back up a line
      // A copy, because the resize below destroys the element.
      const Line line = out.lines[li];
      out.glyphs.resize(line.firstGlyph);
      out.lines.resize(li);
      startByte = line.byteBegin;
    } else {
      // Without wrapping an edit cannot disturb the glyphs before it, so the line goes on from the
      // glyph before the edit. In "Hello" edited at byte 4, layout restarts at the second l, byte
      // 3, with that glyph's stored pen.
      const Line line = out.lines[li];
      const auto first = out.glyphs.begin() + static_cast<ptrdiff_t>(line.firstGlyph);
      const auto end = first + static_cast<ptrdiff_t>(line.glyphCount);
      auto k = std::lower_bound(first, end, from, [](const PlacedGlyph& g, size_t b) { return g.byte < b; });
      if (k != first) --k;  // its kerning with what follows may have changed
      // Happens only for a line without glyphs, as the step back otherwise lands on one.
      if (k == end) {
        startByte = line.byteBegin;
        out.glyphs.resize(line.firstGlyph);
      } else {
        startByte = k->byte;
        startPen = k->pen;
        out.glyphs.erase(k, out.glyphs.end());
      }
      out.lines.resize(li + 1);
      continueLine = true;
    }
  } else {
    out.glyphs.clear();
    out.lines.clear();
    ++fullLayouts_;
  }

  // The code points from the start on, with their bytes.
  std::vector<char32_t> cps;
  std::vector<uint32_t> bytes;
  cps.reserve(text.size() - startByte);
  bytes.reserve(text.size() - startByte);
  for (size_t i = startByte; i < text.size();) {
    char32_t cp = 0;
    const size_t len = DecodeAt(text, i, &cp);
    cps.push_back(cp);
    bytes.push_back(static_cast<uint32_t>(i));
    i += len;
  }
  const size_t n = cps.size();
  // Index n stands for the end of the text, so a line's end always has a byte.
  auto byteAt = [&](size_t i) { return i < n ? static_cast<size_t>(bytes[i]) : text.size(); };

  // Lines that fit (at least one) when cut.
  size_t fit = SIZE_MAX;
  // With a step of 20, ascender plus descender 18 and a height of 50, lines end at 18, 38 and 58,
  // so two fit. The half pixel forgives rounding.
  if (p.vwrap == VerticalWrapMode::Truncate && p.height > 0) {
    fit = 0;
    while (static_cast<float>(fit) * step + m.ascender + m.descender <= p.height + 0.5f) ++fit;
    fit = std::max<size_t>(1, fit);
  }

  const float blank = f.GetGlyph(' ', px).advance;
  size_t lineStart = 0;
  // A carried line is already in out.lines but is about to be replaced, so it is not counted.
  auto room = [&] { return fit == SIZE_MAX || out.lines.size() - (continueLine ? 1 : 0) < fit; };
  // One line per round. An empty text still yields one empty line, and a final '\n' leaves `more`
  // set and so yields an empty line after it, which gives the caret a place.
  for (bool more = true; more && room();) {
    const bool carried = continueLine;
    continueLine = false;
    float pen = carried ? startPen : 0;
    // The end of the line: a break, the text's end, or a wrap.
    size_t lastSpace = SIZE_MAX;
    size_t i = lineStart, end = n, next = n;
    for (;; ++i) {
      if (i == n) {
        end = next = n;
        more = false;
        break;
      }
      const char32_t c = cps[i];
      if (c == '\n') {
        end = i;
        next = i + 1;
        break;
      }
      const float a = Advance(f, cps, i, px);
      // Blanks never cause a wrap but may hang over the edge, and i > lineStart keeps at least one
      // character on each line, without which a very narrow width would loop for ever.
      if (wrap && c != ' ' && i > lineStart && pen + a > p.width + 0.01f) {
        if (lastSpace != SIZE_MAX) {
          // The blank at the break belongs to neither line: "one two" breaking inside "two" ends
          // the first line at 3 and starts the next at 4.
          end = lastSpace;
          next = lastSpace + 1;
          while (next < n && cps[next] == ' ') ++next;  // blanks at a wrap start no line
        } else {
          end = next = i;  // one word wider than the line: cut it
        }
        break;
      }
      if (c == ' ') lastSpace = i;
      pen += a;
    }
    // Its glyphs.
    Line line;
    // The carried line keeps its own firstGlyph and byteBegin, because layout restarted in its
    // middle.
    if (carried) {
      line = out.lines.back();
      out.lines.pop_back();
    } else {
      line.firstGlyph = out.glyphs.size();
      line.byteBegin = byteAt(lineStart);
    }
    const size_t li = out.lines.size();
    // Rounded from the line number rather than summed, so errors do not build up: an ascender of
    // 15 and a step of 19.6 give 15, 35 and 54.
    line.baseline = std::round(m.ascender + static_cast<float>(li) * step);
    line.top = line.baseline - m.ascender;
    line.bottom = line.baseline + m.descender;
    line.byteEnd = byteAt(end);
    pen = carried ? startPen : 0;
    for (size_t k = lineStart; k < end; ++k) {
      out.glyphs.push_back({pen, bytes[k], cps[k]});
      pen += Advance(f, cps, k, px);
    }
    // Trailing blanks do not count for alignment.
    float w = pen;
    for (size_t g = out.glyphs.size(); g > line.firstGlyph && out.glyphs[g - 1].cp == ' '; --g) w -= blank;
    line.width = std::max(0.0f, w);
    line.glyphCount = out.glyphs.size() - line.firstGlyph;
    out.lines.push_back(line);
    out.endPen = pen;
    lineStart = next;
  }
  if (out.lines.size() > fit) {
    out.lines.resize(fit);
    const Line& last = out.lines.back();
    // Cut along with the lines, so the glyph list still ends with the last line's glyphs.
    out.glyphs.resize(last.firstGlyph + last.glyphCount);
  }

  out.width = 0;
  for (const Line& l : out.lines) out.width = std::max(out.width, l.width);
  const size_t count = out.lines.size();
  out.height = count == 0 ? 0 : static_cast<float>(count - 1) * step + m.ascender + m.descender;

  // Alignment.
  const int a = static_cast<int>(p.alignment);
  const int col = a % 3, row = a / 3;
  // Negative when the text is larger than the rect: 50 pixels of text in 30 shift by -10 in the
  // middle row and -20 in the bottom one. The value is kept so that a later partial build can take
  // it off.
  out.yOffset = row == 0 ? 0 : std::round((p.height - out.height) * (row == 1 ? 0.5f : 1.0f));
  for (Line& line : out.lines) {
    line.xOffset = col == 0 ? 0 : std::round((p.width - line.width) * (col == 1 ? 0.5f : 1.0f));
    line.top += out.yOffset;
    line.baseline += out.yOffset;
    line.bottom += out.yOffset;
  }
}

// Walks the string directly instead of building a layout, so wrapping plays no part. The result is
// kept in pixels for one revision and pixel size, which is why Sync runs before the check.
float Text::PreferredWidth() const {
  const float s = CanvasXfOf(Node()).scale.y;
  const float scale = s > 0 ? s : 1.0f;
  const int px = PixelSizeFor(scale);
  Sync();
  if (measureWidthRevision_ == revision_ && measureWidthPx_ == px) return measureWidth_ / scale;
  // The widest line without wrapping, trailing blanks left out.
  Font& f = ResolvedFont();
  const float blank = f.GetGlyph(' ', px).advance;
  float widest = 0, pen = 0;
  size_t blanks = 0;
  char32_t cp = 0, next = 0;
  size_t i = 0;
  size_t len = DecodeAt(text, 0, &cp);
  while (len > 0) {
    // Decodes one code point ahead for the kerning; length 0 marks the end, where none is added
    // and the loop stops.
    const size_t nextLen = DecodeAt(text, i + len, &next);
    if (cp == '\n') {
      widest = std::max(widest, pen - static_cast<float>(blanks) * blank);
      pen = 0;
      blanks = 0;
    } else {
      pen += f.GetGlyph(cp, px).advance + (nextLen > 0 ? f.Kerning(cp, next, px) : 0.0f);
      // Counts the blanks since the last visible character, so those inside a line stay in its
      // width and only the run at its end is taken off.
      blanks = cp == ' ' ? blanks + 1 : 0;
    }
    i += len;
    len = nextLen;
    cp = next;
  }
  widest = std::max(widest, pen - static_cast<float>(blanks) * blank);
  measureWidthRevision_ = revision_;
  measureWidthPx_ = px;
  measureWidth_ = std::max(0.0f, widest);
  return measureWidth_ / scale;
}

float Text::PreferredHeight() const {
  const CanvasXf xf = CanvasXfOf(Node());
  const float scale = xf.scale.y > 0 ? xf.scale.y : 1.0f;
  const Rect r = ScreenRectOf(Node());
  const int px = PixelSizeFor(scale);
  // Uncut, the drawn layout is the measure (and stays shared with drawing).
  if (verticalOverflow == VerticalWrapMode::Overflow) return LayoutFor(r.width, r.height, px).height / scale;
  Sync();
  Params p = ParamsFor(r.width, r.height, px);
  // Cut text is measured as if it were not, in a cache of its own so that the drawn layout
  // survives. Height and alignment are set to fixed values because they do not affect the result
  // and would only cause rebuilds.
  p.vwrap = VerticalWrapMode::Overflow;
  p.height = -1;
  p.alignment = TextAnchor::UpperLeft;
  p.width = p.wrap == HorizontalWrapMode::Wrap ? r.width : -1;
  if (!(measure_.valid && measure_.params == p && measure_.revision == revision_)) {
    Build(measure_.layout, p, SIZE_MAX);
    measure_.params = p;
    measure_.revision = revision_;
    measure_.valid = true;
  }
  return measure_.layout.height / scale;
}

namespace {

// The line of a layout holding a byte (the last one past the end).
const Text::Line* LineOfByte(const Text::Layout& l, size_t byte) {
  // Finds the first line whose end is at or after the byte. In "ab\ncd" byte 2 is the end of the
  // first line and byte 3 the start of the second; where a long word is cut, the shared byte goes
  // to the upper line. The layout must have a line.
  auto it = std::lower_bound(l.lines.begin(), l.lines.end(), byte,
                             [](const Text::Line& ln, size_t b) { return ln.byteEnd < b; });
  return it == l.lines.end() ? &l.lines.back() : &*it;
}

// The pen x of a byte on its line (its end past the last glyph), pixels, before alignment.
float PenOfByte(const Text::Layout& l, const Text::Line& line, size_t byte, Font& f) {
  const auto first = l.glyphs.begin() + static_cast<ptrdiff_t>(line.firstGlyph);
  const auto end = first + static_cast<ptrdiff_t>(line.glyphCount);
  auto it = std::lower_bound(first, end, byte, [](const Text::PlacedGlyph& g, size_t b) { return g.byte < b; });
  // At the line's end there may be no glyph at this byte, so the place comes from the last glyph's
  // pen plus its advance.
  if (it != end && byte < line.byteEnd) return it->pen;
  if (line.glyphCount == 0) return 0;
  const Text::PlacedGlyph& last = *(end - 1);
  return last.pen + f.GetGlyph(last.cp, l.pixelSize).advance;
}

}  // namespace

Text::CaretPlace Text::CaretAt(size_t byteIndex) const {
  const CanvasXf xf = CanvasXfOf(Node());
  const float scale = xf.scale.y > 0 ? xf.scale.y : 1.0f;
  const Rect r = ScreenRectOf(Node());
  const Layout& l = LayoutFor(r.width, r.height, PixelSizeFor(scale));
  if (l.lines.empty()) return {0, 0, 0};
  const Line* line = LineOfByte(l, byteIndex);
  const float x = line->xOffset + PenOfByte(l, *line, byteIndex, ResolvedFont());
  // Canvas units from the top left of the rect, without scrollX; Populate subtracts the scroll
  // itself.
  return {x / xf.scale.x, line->top / scale, line->bottom / scale};
}

size_t Text::ByteIndexAt(Vec2 screenPoint) const {
  const CanvasXf xf = CanvasXfOf(Node());
  const float scale = xf.scale.y > 0 ? xf.scale.y : 1.0f;
  const Rect r = ScreenRectOf(Node());
  const Layout& l = LayoutFor(r.width, r.height, PixelSizeFor(scale));
  if (l.lines.empty()) return text.size();
  // Screen y grows upwards and layout y downwards, hence the flip. Points above the text fall to
  // the first line, points below it to the last.
  const float y = r.yMax() - screenPoint.y;
  auto lit = std::upper_bound(l.lines.begin(), l.lines.end(), y, [](float v, const Line& ln) { return v < ln.bottom; });
  const Line* line = lit == l.lines.end() ? &l.lines.back() : &*lit;
  const float x = screenPoint.x - r.x + scrollX * xf.scale.x - line->xOffset;
  const auto first = l.glyphs.begin() + static_cast<ptrdiff_t>(line->firstGlyph);
  const auto end = first + static_cast<ptrdiff_t>(line->glyphCount);
  // The glyph under x: the last one starting at or before it.
  auto it = std::upper_bound(first, end, x, [](float v, const PlacedGlyph& g) { return v < g.pen; });
  if (it == first) return line->glyphCount ? first->byte : line->byteEnd;
  --it;
  const float adv = ResolvedFont().GetGlyph(it->cp, l.pixelSize).advance;
  // The nearer edge wins: for a glyph at pen 10 with advance 8, x = 13 gives its own byte and x =
  // 15 the next one.
  if (x < it->pen + adv * 0.5f) return it->byte;
  ++it;
  return it == end ? line->byteEnd : it->byte;
}

void Text::Populate(UiMesh& mesh, const GraphicContext& ctx) const {
  const float scale = ctx.xf.scale.y > 0 ? ctx.xf.scale.y : 1.0f;
  const int px = PixelSizeFor(scale);
  const Layout& l = LayoutFor(ctx.rect.width, ctx.rect.height, px);
  Font& f = ResolvedFont();
  const GlyphAtlas& atlas = f.Atlas();
  mesh.atlas = &atlas;
  const Rgba draw = DrawColor();
  const Rgba32 c = ToVertexColor(draw, ctx.alpha);
  const Rgba32 own = ToVertexColor({1, 1, 1, draw.a}, ctx.alpha);  // colour glyphs keep their colours
  // Whole pixels: glyph bitmaps land exactly on screen pixels.
  const float left = std::round(ctx.rect.x - scrollX * ctx.xf.scale.x);
  const float top = std::round(ctx.rect.yMax());
  // What can show, in layout pixels (x right, y down from the top), with room
  // for glyphs that reach past their pen box.
  const Rect vis = Intersect(ctx.visible, Rect{-1e8f, -1e8f, 2e8f, 2e8f});
  const float margin = static_cast<float>(px) * 2;
  const float vx0 = vis.xMin() - left - margin, vx1 = vis.xMax() - left + margin;
  const float vy0 = top - vis.yMax() - margin, vy1 = top - vis.yMin() + margin;
  if (l.lines.empty()) return;
  // Lines are in order from top to bottom, so a search skips those above the view and the loops
  // stop at the first one below it.
  auto firstLine = std::lower_bound(l.lines.begin(), l.lines.end(), vy0, [](const Line& ln, float v) { return ln.bottom < v; });
  // A point rather than an area, so the whole quad samples one spot of the atlas and shows its
  // vertex colour.
  const Rect solid{atlas.SolidU(), atlas.SolidV(), 0, 0};

  // The selection behind the glyphs.
  if (selectionEnd > selectionBegin) {
    const Rgba32 sc = ToVertexColor(selectionColor * tint, ctx.alpha);
    for (auto it = firstLine; it != l.lines.end() && it->top <= vy1; ++it) {
      const size_t b0 = std::max(selectionBegin, it->byteBegin), b1 = std::min(selectionEnd, it->byteEnd);
      // Selecting bytes 1 to 4 of "ab\ncd" covers "b" plus one blank's width on the first line and
      // "c" on the second. This also makes a selected empty line visible.
      const bool pastEnd = selectionEnd > it->byteEnd && selectionBegin <= it->byteEnd && it + 1 != l.lines.end();
      if (b1 < b0 || (b1 == b0 && !pastEnd)) continue;
      float x0 = it->xOffset + PenOfByte(l, *it, b0, f), x1 = it->xOffset + PenOfByte(l, *it, b1, f);
      if (pastEnd) x1 += f.GetGlyph(' ', px).advance;  // the line break is selected too
      x0 = std::max(x0, vx0);
      x1 = std::min(x1, vx1);
      if (x1 <= x0) continue;
      mesh.AddQuad({left + x0, top - it->bottom, x1 - x0, it->bottom - it->top}, solid, sc);
    }
  }

  const uint64_t generation = atlas.Generation();
  const size_t firstQuad = mesh.verts.size();
  for (int pass = 0; pass < 2; ++pass) {
    const float aw = static_cast<float>(atlas.Width()), ah = static_cast<float>(atlas.Height());
    for (auto it = firstLine; it != l.lines.end() && it->top <= vy1; ++it) {
      const auto first = l.glyphs.begin() + static_cast<ptrdiff_t>(it->firstGlyph);
      const auto end = first + static_cast<ptrdiff_t>(it->glyphCount);
      const float from = vx0 - it->xOffset;
      // Skips the glyphs left of the view by search, relying on pens that rise along the line; the
      // margin keeps those that begin outside but reach in.
      auto g = std::lower_bound(first, end, from, [](const PlacedGlyph& pg, float v) { return pg.pen < v; });
      for (; g != end && it->xOffset + g->pen <= vx1; ++g) {
        const Glyph& gl = f.GetGlyph(g->cp, px);
        if (gl.width == 0) continue;
        const float w = static_cast<float>(gl.width), h = static_cast<float>(gl.height);
        const float x = std::round(g->pen) + static_cast<float>(gl.bearingX) + it->xOffset;
        const float y = it->baseline - static_cast<float>(gl.bearingY);
        const Rect screen{left + x, top - y - h, w, h};
        // Starts at the glyph's lower edge in the atlas with a negative height, because screen
        // rects grow upwards while atlas rows run downwards.
        const Rect uv{gl.atlasX / aw, (gl.atlasY + h) / ah, w / aw, -h / ah};
        mesh.AddQuad(screen, uv, gl.color ? own : c);
      }
    }
    // Drawing a glyph for the first time can start the atlas over: its places then all moved.
    if (atlas.Generation() == generation) break;
    mesh.verts.resize(firstQuad);
  }
  // A negative index means no caret. The caret is added last, over the glyphs, and is at least one
  // pixel wide at any scale.
  if (caretIndex >= 0) {
    const CaretPlace cp = CaretAt(static_cast<size_t>(caretIndex));
    const float cw = std::max(1.0f, std::round(caretWidth * ctx.xf.scale.x));
    const float x = std::round(ctx.rect.x + (cp.x - scrollX) * ctx.xf.scale.x - cw * 0.5f);
    const Rect caret{x, top - cp.bottom * scale, cw, (cp.bottom - cp.top) * scale};
    mesh.AddQuad(caret, solid, ToVertexColor(caretColor * tint, ctx.alpha));
  }
}

}  // namespace engine::ui
