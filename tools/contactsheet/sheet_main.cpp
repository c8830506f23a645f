// slimetoy-sheet: the compositor of the contact sheets (scripts/contact_sheet.sh,
// scripts/screens.sh).
//
//   slimetoy-sheet OUT.png [--columns N] [--cell WxH] [--title TEXT] ITEM...
//     ITEM is one cell or a new row:
//       LABEL=PICTURE.png             a picture, fitted into the cell
//       LABEL=PICTURE.png@INSET.png   ... with a small picture in its top corner
//       LABEL=#RRGGBB[,#RRGGBB...]    colour swatches side by side
//       --section TEXT                a heading; the next cell starts a new row
//     --columns and --cell given between items change the grid from the next
//     row on (a sheet of portrait and landscape screens, say).
//   slimetoy-sheet --options CATALOGUE.json
//     prints the workshop's options of a scene or scene part file, one a line:
//     "proto|colour|deco|decocolour NAME LABEL PICTURE-or-#RRGGBB[,...]".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/InitializationData.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/JsonValues.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/Font.h"

namespace {

using engine::Rgba;
namespace files = engine::files;

// An RGB picture, top row first.
struct Image {
  // Row y starts at px[y * w], so px must hold w * h pixels, as the constructor makes it. At
  // checks no range: Rect and Text clip to the picture first, while Place relies on its box lying
  // inside the sheet.
  int w = 0, h = 0;
  std::vector<Rgba> px;
  Image(int width, int height, Rgba fill) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
  Rgba& At(int x, int y) { return px[static_cast<size_t>(x + y * w)]; }
};

// Texture rows are stored bottom first, so row y comes from source row h - 1 - y: in a picture
// three rows high, row 0 is read from row 2. Compose turns the sheet back the same way before
// encoding.
Image Read(const std::string& file) {
  auto tex = engine::ImageCodec::DecodePng(files::ReadBytes(file));
  Image out(tex->Width(), tex->Height(), {});
  const auto& src = tex->GetPixels32();
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) out.At(x, y) = engine::ToRgba(src[static_cast<size_t>(x + (out.h - 1 - y) * out.w)]);
  return out;
}

// `src` fitted into the box (x, y, w, h) keeping its shape, blended over the
// sheet by its alpha: area averaging when it shrinks, bilinear when it grows.
void Place(Image& dst, const Image& src, int bx, int by, int bw, int bh) {
  // The smaller ratio wins, so the whole picture fits. A 100x400 picture in a 180x320 box gets
  // min(1.8, 0.8) = 0.8, becomes 80x320 and is centred with 50 pixels free on either side. A very
  // thin picture still keeps one pixel.
  float scale = std::min(static_cast<float>(bw) / static_cast<float>(src.w), static_cast<float>(bh) / static_cast<float>(src.h));
  int w = std::max(1, static_cast<int>(std::lround(src.w * scale))), h = std::max(1, static_cast<int>(std::lround(src.h * scale)));
  int ox = bx + (bw - w) / 2, oy = by + (bh - h) / 2;
  // Colours are multiplied by alpha before they are averaged, or the hidden colour of transparent
  // pixels would bleed into the edges. Coordinates are clamped because the bilinear branch reads
  // one pixel beyond the picture's border.
  auto premul = [&](int sx, int sy) {
    Rgba p = src.px[static_cast<size_t>(std::clamp(sx, 0, src.w - 1) + std::clamp(sy, 0, src.h - 1) * src.w)];
    return Rgba{p.r * p.a, p.g * p.a, p.b * p.a, p.a};
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba sum;
      if (scale >= 1.0f) {
        // Maps pixel centre to pixel centre. At scale 2, x = 0 gives fx = -0.25, so x0 = -1 and tx
        // = 0.75; clamping makes both samples column 0.
        float fx = (static_cast<float>(x) + 0.5f) / scale - 0.5f, fy = (static_cast<float>(y) + 0.5f) / scale - 0.5f;
        int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
        sum = Rgba::Lerp(Rgba::Lerp(premul(x0, y0), premul(x0 + 1, y0), tx),
                         Rgba::Lerp(premul(x0, y0 + 1), premul(x0 + 1, y0 + 1), tx), ty);
      } else {
        // The source columns that fall on this pixel. Ten columns shrunk to four give 0-2, 2-5,
        // 5-7 and 7-10, ends excluded, so each column counts once. The max keeps at least one
        // column, and the divisor below above zero.
        int x0 = x * src.w / w, x1 = std::max(x0 + 1, (x + 1) * src.w / w);
        int y0 = y * src.h / h, y1 = std::max(y0 + 1, (y + 1) * src.h / h);
        for (int sy = y0; sy < y1; ++sy)
          for (int sx = x0; sx < x1; ++sx) sum = sum + premul(sx, sy);
        sum = sum * (1.0f / static_cast<float>((x1 - x0) * (y1 - y0)));
      }
      Rgba& d = dst.At(ox + x, oy + y);
      // The sum already carries its alpha, so only the sheet's colour is weighted here. The sheet
      // itself stays opaque.
      d = {sum.r + d.r * (1 - sum.a), sum.g + d.g * (1 - sum.a), sum.b + d.b * (1 - sum.a), 1};
    }
}

// Clipped to the sheet; a width or height of zero or less paints nothing.
void Rect(Image& dst, int x0, int y0, int w, int h, Rgba c) {
  for (int y = std::max(0, y0); y < std::min(dst.h, y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(dst.w, x0 + w); ++x) dst.At(x, y) = c;
}

// Text from the toy's own font, left-aligned at (x, baseline), clipped to maxWidth.
void Text(Image& dst, const std::string& text, int x, int baseline, int size, Rgba c, int maxWidth) {
  // Fetched on the first call and shared by later ones.
  static std::shared_ptr<engine::ui::Font> font = engine::ui::Font::Default();
  float pen = static_cast<float>(x);
  // Each byte is looked up as one character code; unsigned keeps bytes above 127 from turning
  // negative.
  for (unsigned char ch : text) {
    const engine::ui::Glyph& g = font->GetGlyph(ch, size);
    const auto& atlas = font->Atlas();
    // Text that is too long ends before the first glyph that would cross the limit, so no glyph is
    // cut in half.
    if (pen + g.advance > static_cast<float>(x + maxWidth)) break;
    for (int gy = 0; gy < g.height; ++gy)
      for (int gx = 0; gx < g.width; ++gx) {
        // y grows downward while bearingY counts up from the baseline: with baseline 34 and
        // bearingY 18 the glyph's top row is 16.
        int px = static_cast<int>(pen) + g.bearingX + gx, py = baseline - g.bearingY + gy;
        if (px < 0 || py < 0 || px >= dst.w || py >= dst.h) continue;
        // The atlas has four bytes a pixel; the fourth, alpha, is the glyph's coverage and sets
        // how much ink replaces the sheet's colour.
        float a = atlas.Pixels()[static_cast<size_t>(g.atlasX + gx + (g.atlasY + gy) * atlas.Width()) * 4 + 3] / 255.0f;
        Rgba& d = dst.At(px, py);
        d = Rgba::Lerp(d, c, a);
      }
    pen += g.advance;
  }
}

Rgba ParseHex(const std::string& s) {
  if (s.size() != 7 || s[0] != '#') throw engine::FormatError("not a colour #RRGGBB: " + s);
  // "#FF8000" becomes 0xFF8000, whose bytes 255, 128 and 0 give 1, 0.502 and 0. When no digits can
  // be read stoul throws, and main reports it.
  unsigned v = static_cast<unsigned>(std::stoul(s.substr(1), nullptr, 16));
  return {static_cast<float>((v >> 16) & 255) / 255.0f, static_cast<float>((v >> 8) & 255) / 255.0f,
          static_cast<float>(v & 255) / 255.0f, 1};
}

std::string ToHex(Rgba c) {
  char buf[8];
  // Clamping keeps every channel to two digits, so the text always fills the eight bytes of buf
  // with its terminator. 0.5 becomes 127.5, rounded to 128 and printed as 80.
  auto b = [](float v) { return static_cast<unsigned>(std::lround(engine::mathf::Clamp01(v) * 255.0f)); };
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", b(c.r), b(c.g), b(c.b));
  return buf;
}

// Keeps a field to one word, so that a reader can split the line at spaces; "-" holds the place of
// an empty field.
std::string Word(std::string s) {
  for (char& ch : s)
    if (ch == ' ' || ch == '\n') ch = '_';
  return s.empty() ? "-" : s;
}

int PrintOptions(const std::string& file) {
  auto part = engine::json::Parse(files::ReadText(file), file);
  const nlohmann::json* settings = slimetoy::InitializationData::FindSettings(part);
  if (!settings) throw engine::Error(file + ": no InitializationData component");
  slimetoy::InitializationData catalogue;
  catalogue.ReadCatalogue(*settings);
  for (const auto& p : catalogue.protos)
    std::printf("proto %s %s %s\n", p.name.c_str(), Word(p.buttonLabel).c_str(), Word(p.buttonImage).c_str());
  for (const auto& c : catalogue.protoColors)
    std::printf("colour %s %s %s\n", c.name.c_str(), Word(c.buttonLabel).c_str(), ToHex(c.buttonColor).c_str());
  for (const auto& d : catalogue.decos)
    std::printf("deco %s %s %s\n", d.name.c_str(), Word(d.buttonLabel).c_str(), Word(d.buttonImage).c_str());
  // The third field here is the word default or "-" instead of a label, and the colours are joined
  // by commas, the form Compose accepts for swatches.
  for (const auto& d : catalogue.decoColors) {
    std::string colours;
    for (const Rgba& c : d.colors) colours += (colours.empty() ? "" : ",") + ToHex(c);
    std::printf("decocolour %s %s %s\n", d.name.c_str(), d.defaultColor ? "default" : "-", colours.c_str());
  }
  return 0;
}

// A heading uses only label. For a cell, swatches win over picture when there are any.
struct Item {
  bool section = false;
  std::string label, picture, inset;
  std::vector<Rgba> swatches;
  int columns = 0, cellW = 0, cellH = 0;  // the grid this item lies in
};

// Works in three steps: the arguments become items, the items get positions, and only then, with
// the size known, is the sheet made and painted. The file is written last, so an unreadable
// picture stops the run before any output.
int Compose(const std::vector<std::string>& args) {
  std::string out = args[0], title;
  int columns = 8, cellW = 180, cellH = 320;
  std::vector<Item> items;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves the loop's own index on, so the value is not taken for an item in the next round.
    auto next = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw engine::ArgumentError(a + " needs a value");
      return args[++i];
    };
    // --columns and --cell between items change the grid from the next row on.
    if (a == "--columns") columns = std::max(1, std::stoi(next()));
    else if (a == "--cell") {
      const std::string& v = next();
      // "180x320" splits at index 3 into 180 and 320.
      size_t x = v.find('x');
      if (x == std::string::npos) throw engine::ArgumentError("--cell WxH");
      cellW = std::stoi(v.substr(0, x));
      cellH = std::stoi(v.substr(x + 1));
    } else if (a == "--title") title = next();
    else if (a == "--section") items.push_back({true, next(), "", "", {}, columns, cellW, cellH});
    else {
      // Split at the first equals sign: a path may contain more of them, a label none.
      size_t eq = a.find('=');
      if (eq == std::string::npos) throw engine::ArgumentError("not LABEL=PICTURE or LABEL=#RRGGBB: " + a);
      Item it;
      it.columns = columns;
      it.cellW = cellW;
      it.cellH = cellH;
      it.label = a.substr(0, eq);
      std::string v = a.substr(eq + 1);
      if (!v.empty() && v[0] == '#') {
        // With "#FFFFFF,#000000" p goes 0, 8, 16 and the loop ends past size 15. The <= lets a
        // trailing comma yield an empty piece, which ParseHex refuses.
        for (size_t p = 0; p <= v.size();) {
          size_t c = v.find(',', p);
          if (c == std::string::npos) c = v.size();
          it.swatches.push_back(ParseHex(v.substr(p, c - p)));
          p = c + 1;
        }
      } else {
        // Without an @, npos makes substr take the whole value.
        size_t at = v.find('@');
        it.picture = v.substr(0, at);
        if (at != std::string::npos) it.inset = v.substr(at + 1);
      }
      items.push_back(it);
    }
  }
  // The head's height depends on the title, so it is settled after all arguments are read; --title
  // may stand anywhere after the output name.
  const int pad = 10, label = 26, headH = title.empty() ? pad : 52, sectionH = 40;
  // Lay out: cells fill rows; a section closes the row and adds a heading.
  struct Placed {
    // Points into items, which must not grow or move from here on.
    const Item* item;
    int x, y;
  };
  std::vector<Placed> placed;
  // Starts from the grid in force after the last argument and is widened below for wider ones.
  // Eight columns of 180 give 10 + 8 * 190 = 1530.
  int col = 0, y = headH, rowH = 0, width = pad + columns * (cellW + pad);
  const Item* rowGrid = nullptr;  // the grid of the row being filled
  for (const Item& it : items) {
    // Only column count and cell width decide where a cell stands across the sheet. A change of
    // height alone stays in the row, whose height is that of its tallest cell.
    const bool newGrid = rowGrid && (rowGrid->columns != it.columns || rowGrid->cellW != it.cellW);
    if (it.section || newGrid || col == it.columns) {
      y += rowH;
      col = 0;
      rowH = 0;
    }
    if (it.section) {
      placed.push_back({&it, pad, y});
      y += sectionH;
      // No row is open after a heading, so the next cell starts one without being compared with
      // the grid before it.
      rowGrid = nullptr;
      continue;
    }
    placed.push_back({&it, pad + col * (it.cellW + pad), y});
    rowGrid = &it;
    // A cell 320 high takes 320 + 26 + 10 = 356, with the label strip and the gap.
    rowH = std::max(rowH, it.cellH + label + pad);
    width = std::max(width, pad + it.columns * (it.cellW + pad));
    ++col;
  }
  y += rowH;
  const Rgba paper{0.97f, 0.96f, 0.99f, 1}, ink{0.24f, 0.2f, 0.33f, 1}, frame{0.86f, 0.83f, 0.93f, 1};
  Image sheet(width, y, paper);
  if (!title.empty()) Text(sheet, title, pad, 34, 24, ink, sheet.w - 2 * pad);
  for (const Placed& p : placed) {
    const Item& it = *p.item;
    if (it.section) {
      Text(sheet, it.label, p.x, p.y + 28, 20, ink, sheet.w - 2 * pad);
      continue;
    }
    // One pixel larger on each side than the white box painted over it, which leaves a thin
    // border.
    Rect(sheet, p.x - 1, p.y - 1, it.cellW + 2, it.cellH + 2, frame);
    Rect(sheet, p.x, p.y, it.cellW, it.cellH, {1, 1, 1, 1});
    if (!it.swatches.empty()) {
      // Two swatches in a 180 wide cell get 160 / 2 = 80 each, painted 76 wide to leave a gap of
      // 4.
      int n = static_cast<int>(it.swatches.size()), sw = (it.cellW - 2 * pad) / n;
      for (int k = 0; k < n; ++k) Rect(sheet, p.x + pad + k * sw, p.y + pad, sw - 4, it.cellH - 2 * pad, it.swatches[static_cast<size_t>(k)]);
    } else {
      Place(sheet, Read(it.picture), p.x, p.y, it.cellW, it.cellH);
      if (!it.inset.empty()) {
        int s = std::min(it.cellW, it.cellH) * 2 / 5;
        // White goes under the inset first, so the large picture does not show through its
        // transparent parts. In a 180x320 cell the square is 180 * 2 / 5 = 72 wide.
        Rect(sheet, p.x + 4, p.y + 4, s, s, {1, 1, 1, 1});
        Place(sheet, Read(it.inset), p.x + 4, p.y + 4, s, s);
      }
    }
    Text(sheet, it.label, p.x + 2, p.y + it.cellH + 18, 14, ink, it.cellW - 4);
  }
  auto tex = std::make_shared<engine::Texture2D>(sheet.w, sheet.h, false);
  std::vector<Rgba> rows(sheet.px.size());
  for (int yy = 0; yy < sheet.h; ++yy)
    for (int x = 0; x < sheet.w; ++x) rows[static_cast<size_t>(x + (sheet.h - 1 - yy) * sheet.w)] = sheet.At(x, yy);
  tex->SetPixels(rows);
  files::WriteAtomic(out, engine::ImageCodec::EncodePng(*tex));
  std::printf("slimetoy-sheet: wrote %s (%d x %d, %zu cells)\n", out.c_str(), sheet.w, sheet.h, placed.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    // Must come before the usage test, which turns away any first argument starting with two
    // dashes. Without exactly one file, --options ends there too.
    if (args.size() == 2 && args[0] == "--options") return PrintOptions(args[1]);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0].rfind("--", 0) == 0) {
      std::fprintf(stderr,
                   "usage: slimetoy-sheet OUT.png [--columns N] [--cell WxH] [--title TEXT] ITEM...\n"
                   "       ITEM: LABEL=PICTURE.png[@INSET.png] | LABEL=#RRGGBB[,#RRGGBB...] | --section TEXT\n"
                   "       slimetoy-sheet --options CATALOGUE.node.json\n");
      return 2;
    }
    return Compose(args);
  } catch (const std::exception& e) {
    // Errors go to stderr, so stdout carries only the regular output. Exit codes are 1 for a
    // failure and 2 for wrong usage.
    std::fprintf(stderr, "slimetoy-sheet: %s\n", e.what());
    return 1;
  }
}
