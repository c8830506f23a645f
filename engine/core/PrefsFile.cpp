#include "engine/core/PrefsFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"
#include "engine/core/JsonValues.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// JSON has no NaN or infinity: those floats are kept as strings.
Json FloatJson(float f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
  return f;
}

std::optional<float> NonFinite(const std::string& text) {
  if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
  if (text == "Infinity") return std::numeric_limits<float>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
  return std::nullopt;
}

bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // Lead byte: sequence length and the range of the second byte (no
    // overlong forms, no surrogates, nothing above U+10FFFF).
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (s.size() - i <= n) return false;
    const auto c1 = static_cast<unsigned char>(s[i + 1]);
    if (c1 < lo || c1 > hi) return false;
    for (size_t k = 2; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

// A key fit to quote in the log: printable ASCII only, else none.
std::optional<std::string> Printable(const std::string& key) {
  if (key.size() > 80) return std::nullopt;
  for (char c : key)
    if (c < 0x20 || c > 0x7E) return std::nullopt;
  return key;
}

// Walks the text by structure only (braces, brackets, strings), so that a
// broken entry can be stepped over without understanding it.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : t_(text) {}

  size_t pos = 0;
  bool AtEnd() const { return pos >= t_.size(); }
  char Peek() const { return AtEnd() ? '\0' : t_[pos]; }
  bool Eat(char c) {
    if (AtEnd() || t_[pos] != c) return false;
    ++pos;
    return true;
  }
  // An editor may have saved the file with a UTF-8 byte-order mark.
  void SkipByteOrderMark() {
    if (t_.substr(pos, 3) == "\xEF\xBB\xBF") pos += 3;
  }
  void SkipSpace() {
    while (!AtEnd() && (t_[pos] == ' ' || t_[pos] == '\t' || t_[pos] == '\n' || t_[pos] == '\r')) ++pos;
  }
  // Just past the closing quote of the string literal starting at `at`
  // (a '"'), or npos when the text ends first.
  size_t StringEnd(size_t at) const {
    for (size_t i = at + 1; i < t_.size(); ++i) {
      if (t_[i] == '\\') ++i;
      else if (t_[i] == '"') return i + 1;
    }
    return std::string_view::npos;
  }
  // Where the value starting at `at` ends: at the first ',' or '}' outside
  // any nested object, array or string (or the end of the text). A closer
  // that does not match the innermost opener is stepped over as junk.
  size_t ValueEnd(size_t at) const {
    std::string open;  // expected closers, innermost last
    for (size_t i = at; i < t_.size(); ++i) {
      const char c = t_[i];
      if (c == '"') {
        size_t end = StringEnd(i);
        if (end == std::string_view::npos) return t_.size();
        i = end - 1;
      } else if (c == '{' || c == '[') {
        open.push_back(c == '{' ? '}' : ']');
      } else if (c == '}' || c == ']') {
        if (!open.empty() && open.back() == c) open.pop_back();
        else if (open.empty() && c == '}') return i;
      } else if (c == ',' && open.empty()) {
        return i;
      }
    }
    return t_.size();
  }
  std::string_view Slice(size_t from, size_t to) const { return t_.substr(from, to - from); }
  // Line numbers are asked for in the order of the text (give or take an
  // entry), so counting goes on from the last answer: reading a file with
  // damage on every line stays linear in its size.
  int LineAt(size_t at) const {
    at = std::min(at, t_.size());
    if (at < linePos_) linePos_ = 0, line_ = 1;
    for (; linePos_ < at; ++linePos_)
      if (t_[linePos_] == '\n') ++line_;
    return line_;
  }

 private:
  std::string_view t_;
  mutable size_t linePos_ = 0;
  mutable int line_ = 1;
};

// Strings that are not UTF-8 (a file name in another encoding) cannot be
// JSON strings; they are kept as {"bytes": "<hex>"} and read back exactly.
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

std::optional<std::string> FromHex(const std::string& hex) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (hex.size() % 2) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi << 4 | lo);
  }
  return out;
}

// The string literal `literal` (quotes included), strictly decoded.
std::optional<std::string> DecodeKey(std::string_view literal) {
  if (!ValidUtf8(literal)) return std::nullopt;
  Json j = Json::parse(literal, nullptr, false);
  if (!j.is_string()) return std::nullopt;
  return j.get<std::string>();
}

// One entry's value text, or the reason it cannot be taken.
std::variant<PrefValue, std::string> DecodeValue(std::string_view text) {
  if (!ValidUtf8(text)) return std::string("bytes that are not UTF-8");
  Json v = Json::parse(text, nullptr, false);
  if (v.is_discarded()) return std::string("not valid JSON");
  if (!v.is_object() || v.size() != 1) return std::string("not one of {\"int\": ...}, {\"float\": ...}, {\"string\": ...}");
  // A number beyond its type is refused rather than changed: an int would
  // wrap, and a float read as infinity would be written back as a string.
  try {
    if (v.contains("int") && v["int"].is_number_integer()) return PrefValue(json::ToInt(v["int"], "int"));
    if (v.contains("float") && v["float"].is_number()) return PrefValue(json::ToFloat(v["float"], "float"));
    if (v.contains("float") && v["float"].is_string())
      if (auto f = NonFinite(v["float"].get<std::string>())) return PrefValue(*f);
    if (v.contains("string") && v["string"].is_string()) return PrefValue(v["string"].get<std::string>());
    if (v.contains("bytes") && v["bytes"].is_string())
      if (auto bytes = FromHex(v["bytes"].get<std::string>())) return PrefValue(std::move(*bytes));
  } catch (const FormatError&) {
    return std::string("a number beyond its type");
  }
  return std::string("not one of {\"int\": ...}, {\"float\": ...}, {\"string\": ...}");
}

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  PrefsFileContents Read() {
    s_.SkipByteOrderMark();
    s_.SkipSpace();
    if (!s_.Eat('{')) {
      Problem("the file is not a JSON object");
      return std::move(out_);
    }
    bool sawValues = false;
    for (;;) {
      s_.SkipSpace();
      if (s_.AtEnd()) {
        Problem("the file ends before its closing brace");
        break;
      }
      if (s_.Eat('}')) {
        s_.SkipSpace();
        if (!s_.AtEnd()) Problem("text follows the document's closing brace (line " + Line() + ")");
        break;
      }
      if (s_.Peek() != '"') {
        Problem("malformed document at line " + Line());
        break;
      }
      size_t keyEnd = s_.StringEnd(s_.pos);
      if (keyEnd == std::string_view::npos) {
        Problem("the file ends inside a name (line " + Line() + ")");
        break;
      }
      std::optional<std::string> key = DecodeKey(s_.Slice(s_.pos, keyEnd));
      s_.pos = keyEnd;
      s_.SkipSpace();
      if (!s_.Eat(':')) {
        Problem("malformed document at line " + Line());
        break;
      }
      s_.SkipSpace();
      if (key && *key == "values" && s_.Peek() == '{') {
        ReadValues();
        sawValues = true;
      } else {
        if (key && *key == "values") Problem("\"values\" is not an object (line " + Line() + ")");
        s_.pos = s_.ValueEnd(s_.pos);
      }
      s_.SkipSpace();
      if (!s_.Eat(',') && s_.Peek() != '}' && !s_.AtEnd()) {
        Problem("malformed document at line " + Line());
        break;
      }
    }
    if (!sawValues && out_.problems.empty()) Problem("the file has no \"values\"");
    return std::move(out_);
  }

 private:
  std::string Line() const { return std::to_string(s_.LineAt(s_.pos)); }
  void Problem(std::string text) { out_.problems.push_back(std::move(text)); }
  void Drop(size_t at, const std::optional<std::string>& key, const std::string& why) {
    ++out_.dropped;
    std::string where = "line " + std::to_string(s_.LineAt(at));
    std::optional<std::string> shown = key ? Printable(*key) : std::nullopt;
    Problem(shown ? "entry \"" + *shown + "\" at " + where + ": " + why : "an entry at " + where + ": " + why);
  }

  // At the '{' of "values": every entry up to its closing brace.
  void ReadValues() {
    s_.Eat('{');
    for (;;) {
      s_.SkipSpace();
      if (s_.AtEnd()) {
        Problem("the file ends inside \"values\"");
        return;
      }
      if (s_.Eat('}')) return;
      const size_t start = s_.pos;
      if (s_.Peek() == '"') ReadEntry(start);
      else if (s_.Peek() != ',') {
        s_.pos = s_.ValueEnd(s_.pos);
        Drop(start, std::nullopt, "not a \"name\": value pair");
      }
      s_.SkipSpace();
      if (s_.Eat(',') || s_.Peek() == '}' || s_.AtEnd()) continue;
      // Something between entries (a missing comma, stray text): step over it.
      const size_t junk = s_.pos;
      s_.pos = s_.ValueEnd(s_.pos);
      Drop(junk, std::nullopt, "malformed text between entries");
    }
  }

  void ReadEntry(size_t start) {
    size_t keyEnd = s_.StringEnd(s_.pos);
    if (keyEnd == std::string_view::npos) {
      s_.pos = s_.ValueEnd(s_.pos);
      Drop(start, std::nullopt, "the file ends inside its name");
      return;
    }
    std::optional<std::string> key = DecodeKey(s_.Slice(s_.pos, keyEnd));
    s_.pos = keyEnd;
    s_.SkipSpace();
    if (!s_.Eat(':')) {
      s_.pos = s_.ValueEnd(s_.pos);
      Drop(start, key, "no ':' after the name");
      return;
    }
    s_.SkipSpace();
    const size_t valueStart = s_.pos;
    s_.pos = s_.ValueEnd(s_.pos);
    if (!key) {
      Drop(start, std::nullopt, "its name is not a valid string");
      return;
    }
    auto value = DecodeValue(s_.Slice(valueStart, s_.pos));
    if (auto* why = std::get_if<std::string>(&value)) {
      Drop(start, key, *why);
      return;
    }
    out_.values[*key] = std::get<PrefValue>(std::move(value));
  }

  Scanner s_;
  PrefsFileContents out_;
};

}  // namespace

bool IsValidUtf8(std::string_view text) { return ValidUtf8(text); }

PrefsFileContents ReadPrefsFile(std::string_view text) { return Reader(text).Read(); }

std::string WritePrefsFile(const std::map<std::string, PrefValue>& values) {
  Json vals = Json::object();
  for (const auto& [key, v] : values) {
    if (const int* i = std::get_if<int>(&v)) vals[key] = {{"int", *i}};
    else if (const float* f = std::get_if<float>(&v)) vals[key] = {{"float", FloatJson(*f)}};
    else if (const std::string& text = std::get<std::string>(v); ValidUtf8(text)) vals[key] = {{"string", text}};
    else vals[key] = {{"bytes", Hex(text)}};
  }
  Json doc = {{"version", 1}, {"values", vals}};
  // A key that is not UTF-8 never enters the store (Prefs refuses it);
  // should one get here all the same, it is written replaced, not thrown over.
  return doc.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

void MergePrefChange(std::map<std::string, PrefValue>& file, const std::string& key,
                     const std::optional<PrefValue>& seen, std::optional<PrefValue> mine) {
  auto it = file.find(key);
  const std::optional<PrefValue> now = it == file.end() ? std::nullopt : std::optional<PrefValue>(it->second);
  if (now != seen) {
    if (!mine) return;
    const int* theirs = now ? std::get_if<int>(&*now) : nullptr;
    if (int* own = std::get_if<int>(&*mine); own && theirs) *own = std::max(*own, *theirs);
  }
  if (mine)
    file[key] = std::move(*mine);
  else if (it != file.end())
    file.erase(it);
}

void MergePrefChanges(std::map<std::string, PrefValue>& file, const std::map<std::string, PrefValue>& seen,
                      const std::map<std::string, PrefValue>& mine) {
  auto value = [](const std::map<std::string, PrefValue>& m, const std::string& key) {
    auto it = m.find(key);
    return it == m.end() ? std::nullopt : std::optional<PrefValue>(it->second);
  };
  for (const auto& [key, v] : mine)
    if (std::optional<PrefValue> was = value(seen, key); was != v) MergePrefChange(file, key, was, v);
  for (const auto& [key, v] : seen)
    if (!mine.count(key)) MergePrefChange(file, key, v, std::nullopt);
}

}  // namespace engine
