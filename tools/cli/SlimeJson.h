// The JSON form of a slime description, as `slimetoy-cli dump` prints it and
// `build` reads it: one object with the members in declared order under their
// names; floats as shortest numbers that read back to the same 32-bit float,
// NaN and the infinities as the bare tokens NaN, Infinity, -Infinity;
// enumerations as integers (values outside the list kept); value types as
// objects of their members; null for null; byte arrays as standard Base64.
#pragma once

#include <string>
#include <string_view>

#include "data/MainData.h"

namespace slimetoy::cli {

// Pretty-printed with two-space indentation; value types on one line.
std::string ToJson(const MainData& data);

// Reads a document of the same shape; members it lacks take their zero
// values. Throws engine::FormatError ("line:column: ..." or "path: ...") for
// malformed JSON, unknown or repeated members and values of the wrong type or
// range (a float must fit a 32-bit float).
MainData FromJson(std::string_view text);

}  // namespace slimetoy::cli
