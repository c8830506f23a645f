#include "data/FloatText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace slimetoy {

std::string FormatFloat(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;  // 32 characters always hold the shortest form of a float
  return std::string(buffer, end);
}

std::optional<float> ParseFloat(std::string_view text) {
  // The NaN that .NET's float.NaN and x86 arithmetic produce, so a NaN read
  // from a .NET-written file comes back with the same bits.
  if (text == "NaN") return std::bit_cast<float>(0xFFC00000u);
  if (text == "Infinity") return std::numeric_limits<float>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
  if (text.empty() || text.front() == '+') return std::nullopt;
  float value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace slimetoy
