// Text of a 32-bit float that reads back to the same float: the shortest
// round-trip digits, and "NaN", "Infinity", "-Infinity" for the non-finite values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace slimetoy {

std::string FormatFloat(float value);
// The inverse of FormatFloat ("NaN" gives the quiet NaN 0xFFC00000); also
// takes any decimal or exponent form. Empty when the text is not a float or
// its magnitude does not fit a 32-bit float.
std::optional<float> ParseFloat(std::string_view text);

}  // namespace slimetoy
