/*
 * Converts JSON values to engine types with strict checks, and back. The To functions check type
 * and range and throw through Bad; the Get functions look a key up with Member, return the
 * fallback if it is absent, and otherwise pass the value to the matching To function with the key
 * as its name in errors. A wrong value is therefore reported, not replaced by the fallback.
 */
#include "engine/core/JsonValues.h"

#include <cmath>
#include <limits>

#include "engine/core/Errors.h"

namespace engine::json {

namespace {

[[noreturn]] void Bad(std::string_view what, std::string_view expected) {
  throw FormatError(std::string(what) + ": expected " + std::string(expected));
}

// Both size limits are inclusive. Only the array's shape is checked here; its elements are checked
// by ToFloat as they are read.
void CheckArray(const Json& j, std::string_view what, size_t minSize, size_t maxSize, std::string_view expected) {
  if (!j.is_array() || j.size() < minSize || j.size() > maxSize) Bad(what, expected);
}

// Returns nullptr also when obj is not an object, so the Get functions then give their fallback. A
// key holding null counts as present and fails the type check. The pointer refers into obj and is
// valid only while obj is unchanged.
const Json* Member(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

std::string Key(std::string_view key) { return std::string(key); }

}  // namespace

float ToFloat(const Json& j, std::string_view what) {
  if (!j.is_number()) Bad(what, "a number");
  double d = j.get<double>();
  // The range is tested before the cast because a double such as 1e300 is finite but does not fit
  // a float.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) Bad(what, "a finite number");
  return static_cast<float>(d);
}

int ToInt(const Json& j, std::string_view what) {
  // A number written as 3.0 is stored as floating point and is rejected, even though its value is
  // whole.
  if (!j.is_number_integer()) Bad(what, "an integer");
  // Unsigned values are compared as unsigned, since a huge one read as int64_t could turn negative
  // and pass the range test. For example, 3000000000 exceeds 2147483647 and throws.
  if (j.is_number_unsigned()) {
    auto u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) Bad(what, "a 32-bit integer");
    return static_cast<int>(u);
  }
  auto v = j.get<int64_t>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) Bad(what, "a 32-bit integer");
  return static_cast<int>(v);
}

bool ToBool(const Json& j, std::string_view what) {
  if (!j.is_boolean()) Bad(what, "true or false");
  return j.get<bool>();
}

std::string ToString(const Json& j, std::string_view what) {
  if (!j.is_string()) Bad(what, "a string");
  return j.get<std::string>();
}

Vec2 ToVec2(const Json& j, std::string_view what) {
  CheckArray(j, what, 2, 2, "[x, y]");
  return {ToFloat(j[0], what), ToFloat(j[1], what)};
}

Vec3 ToVec3(const Json& j, std::string_view what) {
  CheckArray(j, what, 3, 3, "[x, y, z]");
  return {ToFloat(j[0], what), ToFloat(j[1], what), ToFloat(j[2], what)};
}

Rgba ToRgba(const Json& j, std::string_view what) {
  CheckArray(j, what, 3, 4, "[r, g, b] or [r, g, b, a]");
  return {ToFloat(j[0], what), ToFloat(j[1], what), ToFloat(j[2], what), j.size() == 4 ? ToFloat(j[3], what) : 1.0f};
}

float GetFloat(const Json& obj, std::string_view key, float fallback) {
  const Json* m = Member(obj, key);
  return m ? ToFloat(*m, key) : fallback;
}
int GetInt(const Json& obj, std::string_view key, int fallback) {
  const Json* m = Member(obj, key);
  return m ? ToInt(*m, key) : fallback;
}
bool GetBool(const Json& obj, std::string_view key, bool fallback) {
  const Json* m = Member(obj, key);
  return m ? ToBool(*m, key) : fallback;
}
std::string GetString(const Json& obj, std::string_view key, std::string fallback) {
  const Json* m = Member(obj, key);
  return m ? ToString(*m, key) : fallback;
}
Vec2 GetVec2(const Json& obj, std::string_view key, Vec2 fallback) {
  const Json* m = Member(obj, key);
  return m ? ToVec2(*m, key) : fallback;
}
Vec3 GetVec3(const Json& obj, std::string_view key, Vec3 fallback) {
  const Json* m = Member(obj, key);
  return m ? ToVec3(*m, key) : fallback;
}
Rgba GetRgba(const Json& obj, std::string_view key, Rgba fallback) {
  const Json* m = Member(obj, key);
  return m ? ToRgba(*m, Key(key)) : fallback;
}

Json FromVec2(Vec2 v) { return Json::array({v.x, v.y}); }
Json FromVec3(Vec3 v) { return Json::array({v.x, v.y, v.z}); }
Json FromRgba(Rgba c) { return Json::array({c.r, c.g, c.b, c.a}); }

Json Parse(std::string_view text, std::string_view what) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {  // bad syntax, and numbers beyond a double (out_of_range)
    // Parser exceptions are turned into FormatError, so callers handle one error type for bad
    // syntax and bad values.
    throw FormatError(std::string(what) + ": " + e.what());
  }
}

}  // namespace engine::json
