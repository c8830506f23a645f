#include "util/Utf8Text.h"

#include <cstdint>

namespace slimetoy {
namespace {

// Length of the sequence that `lead` starts, 0 when it starts none.
int SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::string DecodeUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  std::string out;
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    uint8_t c = p[i];
    if (c < 0x80) {
      size_t run = i + 1;
      while (run < n && p[run] < 0x80) ++run;
      out.append(bytes.substr(i, run - i));
      i = run;
      continue;
    }
    int len = SequenceLength(c);
    size_t good = 0;  // length of the valid prefix of the sequence (its maximal subpart)
    if (len > 0) {
      good = 1;
      for (int k = 1; k < len && i + k < n; ++k) {
        uint8_t b = p[i + k];
        uint8_t lo = 0x80, hi = 0xBF;
        if (k == 1) {
          if (c == 0xE0) lo = 0xA0;       // overlong three-byte forms
          else if (c == 0xED) hi = 0x9F;  // surrogates
          else if (c == 0xF0) lo = 0x90;  // overlong four-byte forms
          else if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
        }
        if (b < lo || b > hi) break;
        ++good;
      }
    }
    if (len > 0 && good == static_cast<size_t>(len)) {
      out.append(bytes.substr(i, good));
      i += good;
    } else {
      out += "\xEF\xBF\xBD";
      i += good > 0 ? good : 1;
    }
  }
  return out;
}

}  // namespace slimetoy
