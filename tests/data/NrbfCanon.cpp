/*
 * Walks a record depth first and appends one text line for each leaf to a single string, growing
 * the dotted path on the way down. Overloads chosen by member type decide how a leaf is printed,
 * and nested records lead back into the same member walk. Canon starts it with an empty path, so
 * top-level names get no leading dot.
 */
#include "tests/data/NrbfCanon.h"

#include <bit>
#include <cstdio>
#include <type_traits>

#include "data/RecordMembers.h"
#include "util/Base64.h"

namespace nrbf_test {
namespace {

using namespace slimetoy;

// These records are held by value and cannot be null, so their members are listed directly,
// without a "rec" line of their own.
template <class T>
constexpr bool kValueType = std::is_same_v<T, SerializableColor> || std::is_same_v<T, SerializableVector3> ||
                            std::is_same_v<T, SerializableQuaternion>;

class Lister {
 public:
  std::string out;

  template <Record T>
  void Fields(const std::string& path, const T& r) {
    ForEachMember(r, [&](const char* name, const auto& m) { Value(path.empty() ? name : path + "." + name, m); });
  }

 private:
  void Line(const std::string& path, const std::string& value) { out += path + "=" + value + "\n"; }

  void Value(const std::string& p, float v) {
    char hex[16];
    // The bit pattern keeps 0.0 and -0.0 apart and avoids decimal rounding; 1.0f prints as
    // 3f800000.
    std::snprintf(hex, sizeof hex, "%08x", std::bit_cast<uint32_t>(v));
    Line(p, std::string("f:") + hex);
  }
  void Value(const std::string& p, bool v) { Line(p, v ? "b:1" : "b:0"); }
  void Value(const std::string& p, int32_t v) { Line(p, "i:" + std::to_string(v)); }
  template <class E>
    requires std::is_enum_v<E>
  void Value(const std::string& p, E v) {
    Line(p, "i:" + std::to_string(static_cast<int32_t>(v)));
  }
  template <Record T>
    requires kValueType<T>
  void Value(const std::string& p, const T& v) {
    Fields(p, v);
  }
  void Value(const std::string& p, const std::optional<std::string>& s) {
    if (!s) return Line(p, "null");
    // Encoding keeps a line break inside the text from splitting the listing.
    Line(p, "s:" + commonutils_io::Base64Encode(*s));
  }
  void Value(const std::string& p, const std::optional<std::vector<uint8_t>>& b) {
    if (!b) return Line(p, "null");
    uint64_t h = 0xcbf29ce484222325ull;
    // FNV-1a needs the xor before the multiply; an empty array leaves the start value, giving
    // "bytes:0:cbf29ce484222325".
    for (uint8_t c : *b) h = (h ^ c) * 0x100000001b3ull;
    char hex[24];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    Line(p, "bytes:" + std::to_string(b->size()) + ":" + hex);
  }
  template <Record T>
  void Value(const std::string& p, const std::optional<T>& r) {
    if (!r) return Line(p, "null");
    // The marker tells a present record from a null one before its members follow.
    Line(p, "rec");
    Fields(p, *r);
  }
  template <Record T>
  void Elements(const std::string& p, const std::vector<std::optional<T>>& items) {
    for (size_t i = 0; i < items.size(); ++i) Value(p + "[" + std::to_string(i) + "]", items[i]);
  }
  void Value(const std::string& p, const MaterialDataArray& a) {
    if (!a) return Line(p, "null");
    Line(p, "arr:" + std::to_string(a->size()));
    Elements(p, *a);
  }
  void Value(const std::string& p, const ChildElementDataList& l) {
    if (!l) return Line(p, "null");
    Line(p, "list:" + std::to_string(l->size()));
    Elements(p, *l);
  }
};

}  // namespace

std::string Canon(const MainData& data) {
  Lister l;
  l.Fields("", data);
  return l.out;
}

}  // namespace nrbf_test
