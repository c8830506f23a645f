/*
 * Converts a slime description to JSON text and back. Writer walks a record's members and appends
 * them to one string. Reading takes two passes: Parser turns the whole text into a tree of Json
 * nodes that remember where they began, then Reader matches that tree against the record's members
 * and reports mismatches with those positions. Both directions pick an overload of Value by the
 * member's C++ type, so a member of a new type needs one in Writer and one in Reader.
 */
#include "tools/cli/SlimeJson.h"

#include <charconv>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "data/FloatText.h"
#include "data/RecordMembers.h"
#include "engine/core/Errors.h"
#include "util/Base64.h"

namespace slimetoy::cli {
namespace {

// Chooses the one-line layout in Writer::Object; it has no effect on reading.
template <class T>
constexpr bool kIsValueType = std::is_same_v<T, SerializableColor> || std::is_same_v<T, SerializableVector3> ||
                              std::is_same_v<T, SerializableQuaternion>;

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

class Writer {
 public:
  // Moves the text out of the writer, so it belongs after the last write.
  std::string Take() { return std::move(out_); }

  // The layout is chosen at compile time. In both layouts the separator is written before each
  // member but the first, which leaves no trailing comma. The caller has already placed the
  // opening brace's indentation or key, so only the inner lines and the closing brace are indented
  // here.
  template <Record T>
  void Object(const T& record) {
    if constexpr (kIsValueType<T>) {
      out_ += '{';
      bool first = true;
      ForEachMember(record, [&](const char* name, const auto& member) {
        if (!first) out_ += ", ";
        first = false;
        Key(name);
        Value(member);
      });
      out_ += '}';
    } else {
      out_ += "{\n";
      ++depth_;
      bool first = true;
      ForEachMember(record, [&](const char* name, const auto& member) {
        if (!first) out_ += ",\n";
        first = false;
        Indent();
        Key(name);
        Value(member);
      });
      // The depth drops before the closing brace is indented, so that the brace lines up with the
      // line that opened the object.
      --depth_;
      out_ += '\n';
      Indent();
      out_ += '}';
    }
  }

 private:
  void Indent() { out_.append(static_cast<size_t>(depth_) * 2, ' '); }
  void Key(const char* name) {
    String(name);
    out_ += ": ";
  }

  void Value(bool v) { out_ += v ? "true" : "false"; }
  void Value(float v) { out_ += FormatFloat(v); }
  void Value(int32_t v) { out_ += std::to_string(v); }
  template <class E>
    requires std::is_enum_v<E>
  void Value(E v) {
    out_ += std::to_string(static_cast<int32_t>(v));
  }
  template <Record T>
  void Value(const T& v) {
    Object(v);
  }
  void Value(const std::optional<std::string>& s) {
    if (!s) out_ += "null";
    else String(*s);
  }
  void Value(const std::optional<std::vector<uint8_t>>& bytes) {
    if (!bytes) out_ += "null";
    else String(commonutils_io::Base64EncodeBytes(*bytes));
  }
  template <Record T>
  void Value(const std::optional<T>& v) {
    if (!v) out_ += "null";
    else Object(*v);
  }
  // Null and an empty list stay distinct, as "null" and "[]", so that reading restores the same
  // state. Each entry is itself optional and goes through the overload above, which writes a
  // missing entry as null and keeps the later ones at their index.
  template <Record T>
  void Value(const std::optional<std::vector<std::optional<T>>>& list) {
    if (!list) {
      out_ += "null";
      return;
    }
    if (list->empty()) {
      out_ += "[]";
      return;
    }
    out_ += "[\n";
    ++depth_;
    for (size_t i = 0; i < list->size(); ++i) {
      if (i > 0) out_ += ",\n";
      Indent();
      Value((*list)[i]);
    }
    --depth_;
    out_ += '\n';
    Indent();
    out_ += ']';
  }

  void String(std::string_view s) {
    static const char* hex = "0123456789abcdef";
    out_ += '"';
    for (char ch : s) {
      // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass the test for
      // control characters below; the unsigned copy prevents that.
      auto c = static_cast<unsigned char>(ch);
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
          if (c < 0x20) {
            out_ += "\\u00";
            out_ += hex[c >> 4];
            out_ += hex[c & 15];
          } else {
            out_ += ch;
          }
      }
    }
    out_ += '"';
  }

  std::string out_;
  int depth_ = 0;
};

// ---------------------------------------------------------------------------
// Reading: a small JSON parser that also takes the NaN and infinity tokens
// and keeps number tokens as text, so floats are converted once, directly.
// ---------------------------------------------------------------------------

struct Json {
  // The type says which of the fields below carries the value; the others keep their defaults. A
  // default node is a null.
  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  std::string text;  // a number's token or a string's value
  std::vector<Json> items;
  // A list of pairs rather than a map, so that text order and repeated names survive for Reader to
  // check.
  std::vector<std::pair<std::string, Json>> members;
  // Where the value begins, counted from 1; columns count bytes, not characters.
  size_t line = 1, column = 1;
  // Defaulted below the struct: clang (the fuzz build's compiler) cannot
  // define it while Json, and so its member pairs, is still incomplete.
  Json();
};
Json::Json() = default;

// Limits the recursion of Parser::Value, and with it the stack a document can use. The outermost
// value has depth 0, so depth 64 is still accepted and 65 is refused.
constexpr int kMaxJsonDepth = 64;

// A recursive descent parser over a view of the text. It moves pos_ forward only, and the first
// error ends the parse with an exception. The text must outlive the parser, but the resulting
// nodes own their strings.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  // Only white space may follow the outermost value, so two values in a row are an error.
  Json Document() {
    Json v = Value(0);
    Space();
    if (pos_ != s_.size()) Fail("unexpected text after the document");
    return v;
  }

 private:
  // Counts from the start of the text instead of using line_ and column_, because those stand at
  // the start of the latest value while the error is at pos_. The cost arises once, as the
  // exception ends the parse.
  [[noreturn]] void Fail(const std::string& what) const {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < pos_ && i < s_.size(); ++i) {
      if (s_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw engine::FormatError(std::to_string(line) + ":" + std::to_string(column) + ": " + what);
  }

  void Space() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
  }
  // Advances only on a full match. At the end of the text the substring is empty, so the result is
  // false and no separate bounds check is needed. What follows the word is not examined: in
  // "truex" the word is taken and the caller then stops at the x.
  bool Take(std::string_view word) {
    if (s_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  // Values come in text order, so the count goes on from the last one (a
  // count from the start for every value made long documents quadratic: a
  // 750 KB array of nulls took minutes).
  void Locate(Json& v) {
    for (; located_ < pos_; ++located_) {
      if (s_[located_] == '\n') {
        ++line_;
        column_ = 1;
      } else {
        ++column_;
      }
    }
    v.line = line_;
    v.column = column_;
  }

  // Parses one value of any kind, calling itself for members and items. The position is recorded
  // after the white space and before the first character is consumed, so that messages point at
  // the value itself.
  Json Value(int depth) {
    if (depth > kMaxJsonDepth) Fail("the document nests too deeply");
    Space();
    Json v;
    Locate(v);
    if (pos_ >= s_.size()) Fail("unexpected end of the document");
    char c = s_[pos_];
    if (c == '{') {
      v.type = Json::Type::Object;
      ++pos_;
      Space();
      // The empty object is handled ahead of the loop, because the loop requires a name each time
      // round. That is also why {"a":1,} is refused: after the comma a quote must come.
      if (pos_ < s_.size() && s_[pos_] == '}') {
        ++pos_;
        return v;
      }
      for (;;) {
        Space();
        if (pos_ >= s_.size() || s_[pos_] != '"') Fail("expected a member name");
        std::string key = String();
        Space();
        if (!Take(":")) Fail("expected ':'");
        v.members.emplace_back(std::move(key), Value(depth + 1));
        Space();
        if (Take(",")) continue;
        if (Take("}")) return v;
        Fail("expected ',' or '}'");
      }
    }
    if (c == '[') {
      v.type = Json::Type::Array;
      ++pos_;
      Space();
      if (pos_ < s_.size() && s_[pos_] == ']') {
        ++pos_;
        return v;
      }
      for (;;) {
        // After a comma another value must follow, so [1,] fails at the bracket with "expected a
        // value".
        v.items.push_back(Value(depth + 1));
        Space();
        if (Take(",")) continue;
        if (Take("]")) return v;
        Fail("expected ',' or ']'");
      }
    }
    if (c == '"') {
      v.type = Json::Type::String;
      v.text = String();
      return v;
    }
    if (Take("true")) {
      v.type = Json::Type::Bool;
      v.boolean = true;
      return v;
    }
    if (Take("false")) {
      v.type = Json::Type::Bool;
      return v;
    }
    // The node needs no change here, since Null is its initial type.
    if (Take("null")) return v;
    v.type = Json::Type::Number;
    // These tokens are tried before Number, which would accept the minus sign of -Infinity and
    // then fail on the I.
    if (Take("NaN")) v.text = "NaN";
    else if (Take("Infinity")) v.text = "Infinity";
    else if (Take("-Infinity")) v.text = "-Infinity";
    else v.text = Number();
    return v;
  }

  // Checks a number against the JSON grammar and returns its characters unconverted; Reader
  // decides later whether it must fit a float or an integer. After a leading 0 no further digit is
  // consumed, so for 012 the token is "0" and the caller fails on the 1.
  std::string Number() {
    size_t start = pos_;
    auto digits = [&] {
      size_t from = pos_;
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
      return pos_ - from;
    };
    if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
    if (pos_ < s_.size() && s_[pos_] == '0') ++pos_;
    else if (digits() == 0) Fail("expected a value");
    if (pos_ < s_.size() && s_[pos_] == '.') {
      ++pos_;
      if (digits() == 0) Fail("expected digits after '.'");
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      if (digits() == 0) Fail("expected digits in the exponent");
    }
    return std::string(s_.substr(start, pos_ - start));
  }

  // Reads exactly four hex digits, most significant first, in either case: 00e9 gives 0xE9. The
  // length is checked up front, so the loop can index without further tests.
  uint32_t Hex4() {
    if (pos_ + 4 > s_.size()) Fail("incomplete \\u escape");
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = s_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<uint32_t>(c - 'A' + 10);
      else Fail("bad \\u escape");
    }
    return v;
  }

  // Appends a code point as one to four bytes. For example 0x20AC takes the three-byte branch and
  // gives E2 82 AC. Surrogates must be combined or refused by the caller, since they would pass
  // through the three-byte branch.
  static void Utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // A string token; the text must be well-formed UTF-8.
  std::string String() {
    ++pos_;  // opening quote
    std::string out;
    for (;;) {
      if (pos_ >= s_.size()) Fail("unterminated string");
      auto c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c < 0x20) Fail("control character in a string");
      if (c == '\\') {
        ++pos_;
        if (pos_ >= s_.size()) Fail("unterminated string");
        char e = s_[pos_++];
        switch (e) {
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case '/': out += '/'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'u': {
            uint32_t cp = Hex4();
            if (cp >= 0xD800 && cp <= 0xDBFF) {
              if (!Take("\\u")) Fail("unpaired surrogate in \\u escape");
              uint32_t lo = Hex4();
              if (lo < 0xDC00 || lo > 0xDFFF) Fail("unpaired surrogate in \\u escape");
              // Each half carries ten bits above the 0x10000 base: D83D followed by DE00 gives
              // 0x10000 + 0xF400 + 0x200 = 0x1F600.
              cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
              Fail("unpaired surrogate in \\u escape");
            }
            Utf8(out, cp);
            break;
          }
          default: Fail("bad escape in a string");
        }
        continue;
      }
      if (c < 0x80) {
        out += static_cast<char>(c);
        ++pos_;
        continue;
      }
      // One multi-byte UTF-8 sequence, checked.
      int len = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
      // A length of 0 means the byte cannot start a sequence: a stray continuation byte, C0 or C1
      // (which could only begin overlong forms), or F5 and above.
      if (len == 0 || pos_ + static_cast<size_t>(len) > s_.size()) Fail("malformed UTF-8 in a string");
      for (int k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(s_[pos_ + static_cast<size_t>(k)]);
        // Continuation bytes lie in 80 to BF, but after four lead bytes the second has a narrower
        // range. E0 and F0 would otherwise allow overlong forms, ED the surrogates, and F4 code
        // points above 0x10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;
        if (k == 1 && c == 0xE0) lo = 0xA0;
        if (k == 1 && c == 0xED) hi = 0x9F;
        if (k == 1 && c == 0xF0) lo = 0x90;
        if (k == 1 && c == 0xF4) hi = 0x8F;
        if (b < lo || b > hi) Fail("malformed UTF-8 in a string");
      }
      out.append(s_.substr(pos_, static_cast<size_t>(len)));
      pos_ += static_cast<size_t>(len);
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
  size_t located_ = 0, line_ = 1, column_ = 1;  // where Locate counted to
};

// ---------------------------------------------------------------------------
// JSON values into records
// ---------------------------------------------------------------------------

class Reader {
 public:
  // Fills a record from an object node. All members are zeroed first, so a name missing from the
  // document leaves a zero value instead of whatever the record held. Members may come in any
  // order, but each name must be known and occur once.
  template <Record T>
  void Object(const Json& j, T& out, const std::string& path) {
    if (j.type != Json::Type::Object) Fail(j, path, "expected an object");
    ZeroMembers(out);
    for (size_t i = 0; i < j.members.size(); ++i) {
      // Plain references: lambdas cannot capture structured bindings in clang 14.
      const std::string& key = j.members[i].first;
      const Json& value = j.members[i].second;
      // Compares with the names before it, so the error points at the second occurrence. The cost
      // is quadratic in the members of one object.
      for (size_t k = 0; k < i; ++k)
        if (j.members[k].first == key) Fail(value, Join(path, key), "member appears twice");
      bool found = false;
      ForEachMember(out, [&](const char* name, auto& member) {
        // The visit goes on after a match, so the flag makes the remaining calls return at once.
        if (found || key != name) return;
        found = true;
        Value(value, member, Join(path, key));
      });
      if (!found) Fail(value, Join(path, key), std::string("unknown member of ") + kRecordName<T>);
    }
  }

 private:
  // Gives both the place in the text and the path in the record, for example "12:7:
  // decoData[2].name: ...". An empty path stands for the outermost object.
  [[noreturn]] static void Fail(const Json& j, const std::string& path, const std::string& what) {
    throw engine::FormatError(std::to_string(j.line) + ":" + std::to_string(j.column) + ": " +
                              (path.empty() ? std::string("document") : path) + ": " + what);
  }
  static std::string Join(const std::string& path, const std::string& name) {
    return path.empty() ? name : path + "." + name;
  }

  void Value(const Json& j, bool& out, const std::string& path) {
    if (j.type != Json::Type::Bool) Fail(j, path, "expected true or false");
    out = j.boolean;
  }
  void Value(const Json& j, float& out, const std::string& path) {
    if (j.type != Json::Type::Number) Fail(j, path, "expected a number");
    std::optional<float> v = ParseFloat(j.text);
    if (!v) Fail(j, path, j.text + " does not fit a 32-bit float");
    out = *v;
  }
  // The whole token must be consumed, so 1.5 and 1e3 are refused although they are JSON numbers,
  // and 2147483648 is refused as out of range. The type test matters because a string "5" has the
  // same text as the number 5.
  static int32_t Integer(const Json& j, const std::string& path) {
    int32_t v = 0;
    const char* end = j.text.data() + j.text.size();
    auto [p, ec] = std::from_chars(j.text.data(), end, v);
    if (j.type != Json::Type::Number || ec != std::errc() || p != end)
      Fail(j, path, "expected a 32-bit integer");
    return v;
  }
  void Value(const Json& j, int32_t& out, const std::string& path) { out = Integer(j, path); }
  // Any 32-bit integer is accepted, whether or not the enumeration names it, which matches what
  // Writer puts out.
  template <class E>
    requires std::is_enum_v<E>
  void Value(const Json& j, E& out, const std::string& path) {
    out = static_cast<E>(Integer(j, path));
  }
  template <Record T>
  void Value(const Json& j, T& out, const std::string& path) {
    Object(j, out, path);
  }
  void Value(const Json& j, std::optional<std::string>& out, const std::string& path) {
    if (j.type == Json::Type::Null) return out.reset();
    if (j.type != Json::Type::String) Fail(j, path, "expected a string or null");
    out = j.text;
  }
  void Value(const Json& j, std::optional<std::vector<uint8_t>>& out, const std::string& path) {
    if (j.type == Json::Type::Null) return out.reset();
    if (j.type != Json::Type::String) Fail(j, path, "expected Base64 text or null");
    try {
      out = commonutils_io::Base64DecodeBytes(j.text);
    } catch (const engine::FormatError& e) {
      // Rethrown through Fail so that the decoder's message gains the position and path.
      Fail(j, path, e.what());
    }
  }
  // The emplace replaces any earlier content with a fresh record before it is filled.
  template <Record T>
  void Value(const Json& j, std::optional<T>& out, const std::string& path) {
    if (j.type == Json::Type::Null) return out.reset();
    Object(j, out.emplace(), path);
  }
  // The list is created at its full length with empty entries, then each is filled in place by the
  // overload for optional records. A null item therefore remains an empty entry and does not shift
  // the others.
  template <Record T>
  void Value(const Json& j, std::optional<std::vector<std::optional<T>>>& out, const std::string& path) {
    if (j.type == Json::Type::Null) return out.reset();
    if (j.type != Json::Type::Array) Fail(j, path, "expected an array or null");
    auto& list = out.emplace(j.items.size());
    for (size_t i = 0; i < j.items.size(); ++i) Value(j.items[i], list[i], path + "[" + std::to_string(i) + "]");
  }
};

}  // namespace

// The final newline is added here because Writer::Object ends at the closing brace, which it must
// do for nested objects.
std::string ToJson(const MainData& data) {
  Writer w;
  w.Object(data);
  return w.Take() + "\n";
}

// The text is parsed completely before any member is stored, so a syntax error near the end is
// reported ahead of an unknown member near the start.
MainData FromJson(std::string_view text) {
  Json document = Parser(text).Document();
  MainData data;
  Reader().Object(document, data, "");
  return data;
}

}  // namespace slimetoy::cli
