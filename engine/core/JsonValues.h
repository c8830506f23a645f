// Reading and writing the engine's value types in JSON asset files: vectors
// and colours as arrays of numbers ([x, y, z], [r, g, b, a]). Every reader
// throws FormatError naming the key when a value has the wrong shape.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace engine::json {

using Json = nlohmann::json;

// The number at `j`; FormatError naming `what` otherwise (NaN and infinity included).
float ToFloat(const Json& j, std::string_view what);
int ToInt(const Json& j, std::string_view what);
bool ToBool(const Json& j, std::string_view what);
std::string ToString(const Json& j, std::string_view what);
Vec2 ToVec2(const Json& j, std::string_view what);
Vec3 ToVec3(const Json& j, std::string_view what);
// [r, g, b] (alpha 1) or [r, g, b, a].
Rgba ToRgba(const Json& j, std::string_view what);

// Optional members of an object: `fallback` when the key is absent.
float GetFloat(const Json& obj, std::string_view key, float fallback);
int GetInt(const Json& obj, std::string_view key, int fallback);
bool GetBool(const Json& obj, std::string_view key, bool fallback);
std::string GetString(const Json& obj, std::string_view key, std::string fallback);
Vec2 GetVec2(const Json& obj, std::string_view key, Vec2 fallback);
Vec3 GetVec3(const Json& obj, std::string_view key, Vec3 fallback);
Rgba GetRgba(const Json& obj, std::string_view key, Rgba fallback);

Json FromVec2(Vec2 v);
Json FromVec3(Vec3 v);
Json FromRgba(Rgba c);

// Parses JSON text; FormatError "<what>: <parser message>" on bad syntax or a
// number beyond the range of a double.
Json Parse(std::string_view text, std::string_view what);

}  // namespace engine::json
