/*
 * Converts between bytes and Base64 text, with the text and URL-safe variants built on one encoder
 * and one decoder. The variants only swap characters or adjust padding before or after calling
 * that pair, so the bit handling and most format checks live in a single place. Decoding looks
 * characters up in a reverse table derived from the alphabet at compile time.
 */
#include "util/Base64.h"

#include <algorithm>
#include <array>

#include "engine/core/Errors.h"
#include "util/Utf8Text.h"

namespace slimetoy::commonutils_io {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps each byte value to its 6-bit value, or to -1 outside the alphabet. The fill is essential: a
// table left at zero would decode unknown characters as "A".
constexpr std::array<int8_t, 256> MakeReverse() {
  std::array<int8_t, 256> r{};
  r.fill(-1);
  for (int i = 0; i < 64; ++i) r[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return r;
}
constexpr std::array<int8_t, 256> kReverse = MakeReverse();

std::string Replace(std::string s, char from, char to) {
  std::replace(s.begin(), s.end(), from, to);
  return s;
}

// The span borrows the string's storage, so it must not outlive the text.
std::span<const uint8_t> Bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

}  // namespace

std::string Base64EncodeBytes(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form one 24-bit number that is cut into four 6-bit indexes. "Man" is 0x4D616E,
    // giving 19, 22, 5 and 46, or "TWFu".
    uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One leftover byte yields two characters and "==", two yield three and "=". For example, "M"
  // becomes "TQ==".
  if (size_t rest = bytes.size() - i; rest > 0) {
    uint32_t v = uint32_t{bytes[i]} << 16 | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::vector<uint8_t> Base64DecodeBytes(std::string_view data) {
  std::string clean;
  clean.reserve(data.size());
  for (char c : data)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
  if (clean.size() % 4 != 0) throw engine::FormatError("Invalid Base64 data: its length is not a multiple of 4");
  // At most two trailing "=" count as padding. Any other "=" reaches the table lookup below, finds
  // -1 and throws.
  size_t padding = 0;
  while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=') ++padding;
  std::vector<uint8_t> out;
  out.reserve(clean.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < clean.size() - padding; ++i) {
    int8_t v = kReverse[static_cast<uint8_t>(clean[i])];
    // The reported position counts characters after white space was removed, not those of the
    // original input.
    if (v < 0) throw engine::FormatError("Invalid Base64 data: unexpected character at " + std::to_string(i));
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    // A byte is emitted as soon as eight bits are waiting. For "TWFu" the count goes 6, 12 to 4,
    // 10 to 2, 8 to 0, so three bytes come out.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  return out;
}

std::string Base64Encode(std::string_view text) { return Base64EncodeBytes(Bytes(text)); }

std::string Base64Decode(std::string_view data) {
  std::vector<uint8_t> bytes = Base64DecodeBytes(data);
  return DecodeUtf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::string Base64NoSlashEncode(std::string_view text) { return Replace(Base64Encode(text), '/', '_'); }

std::string Base64NoSlashDecode(std::string_view data) { return Base64Decode(Replace(std::string(data), '_', '/')); }

std::string Base64UriSafeEncode(std::span<const uint8_t> bytes) {
  std::string s = Base64EncodeBytes(bytes);
  while (!s.empty() && s.back() == '=') s.pop_back();
  return Replace(Replace(std::move(s), '/', '_'), '+', '-');
}

std::vector<uint8_t> Base64UriSafeDecode(std::string_view text) {
  std::string s;
  s.reserve(text.size() + 2);
  for (char c : text)  // pasted share strings may be wrapped over lines
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += c == '_' ? '/' : c == '-' ? '+' : c;
  // Restores the padding the strict decoder requires. Two leftover characters carry one byte and
  // three carry two, but a single one holds only 6 bits. Text that is already padded has a
  // multiple of four and passes unchanged.
  switch (s.size() % 4) {
    case 2: s += "=="; break;
    case 3: s += "="; break;
    case 1: throw engine::FormatError("Invalid Base64 data: a length of 1 modulo 4 cannot be decoded");
    default: break;
  }
  return Base64DecodeBytes(s);
}

}  // namespace slimetoy::commonutils_io
