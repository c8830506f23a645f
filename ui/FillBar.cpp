#include "ui/FillBar.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace slimetoy {
namespace {

// The "0.00" pattern for a float: seven significant digits first, then
// decimal rounding to hundredths with halves away from zero (12.125 -> 12.13).
std::string FormatHundredths(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[32];  // "%.6e" gives d.dddddde±x
  std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(std::fabs(value)));
  long long digits = buf[0] - '0';
  for (int i = 2; i <= 7; ++i) digits = digits * 10 + (buf[i] - '0');
  int exponent = std::atoi(buf + 9);  // value = digits * 10^(exponent - 6)
  int shift = exponent - 4;           // hundredths = digits * 10^shift
  if (shift >= 10) {
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(value));  // far beyond any bar
    return buf;
  }
  long long hundredths;
  if (shift >= 0) {
    hundredths = digits;
    for (int i = 0; i < shift; ++i) hundredths *= 10;
  } else if (shift < -7) {
    hundredths = 0;
  } else {
    long long div = 1;
    for (int i = 0; i < -shift; ++i) div *= 10;
    hundredths = digits / div + ((digits % div) * 2 >= div ? 1 : 0);
  }
  bool negative = value < 0 && hundredths != 0;
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", negative ? "-" : "", hundredths / 100, hundredths % 100);
  return buf;
}

}  // namespace

void FillBar::SetCurrentValue(float v) {
  currentValue = v;
  if (!slider) return;
  slider->SetValue(v);
  if (displayText) displayText->text = FormatHundredths(slider->Value() * 100) + "%";
}

void FillBar::OnStart() { SetCurrentValue(0); }

void FillBar::OnUpdate() { SetCurrentValue(currentValue + STEP); }

}  // namespace slimetoy
