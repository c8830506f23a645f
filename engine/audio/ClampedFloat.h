// ClampedFloat: a float field that keeps itself inside a range; NaN becomes
// the range's NaN value. Reads and writes look like a plain float
// (`s.volume = 0.5f`), so setting-style fields stay fields while their range
// stays guaranteed. The range is a type with three constants:
//   struct UnitNaNZero { static constexpr float lo = 0, hi = 1, ifNaN = 0; };
//   ClampedFloat<UnitNaNZero> volume = 1.0f;
// (a type rather than float template arguments, which clang 14, the fuzz
// build's compiler, does not take).
#pragma once

#include <cmath>

namespace engine {

template <class Range>
class ClampedFloat {
  static constexpr float Lo = Range::lo, Hi = Range::hi, IfNaN = Range::ifNaN;
  static_assert(Lo <= Hi && IfNaN >= Lo && IfNaN <= Hi);

 public:
  constexpr ClampedFloat(float v = IfNaN) : v_(Constrain(v)) {}  // NOLINT: reads like a float
  constexpr ClampedFloat& operator=(float v) {
    v_ = Constrain(v);
    return *this;
  }
  constexpr operator float() const { return v_; }  // NOLINT
  constexpr float get() const { return v_; }
  ClampedFloat& operator*=(float s) { return *this = v_ * s; }
  ClampedFloat& operator+=(float s) { return *this = v_ + s; }
  ClampedFloat& operator-=(float s) { return *this = v_ - s; }

  static constexpr float kMin = Lo;
  static constexpr float kMax = Hi;

 private:
  static constexpr float Constrain(float v) {
    if (v != v) return IfNaN;  // NaN
    return v < Lo ? Lo : (v > Hi ? Hi : v);
  }
  float v_;
};

// The ranges of the audio settings.
struct UnitNaNZero {  // 0..1, NaN reads as 0
  static constexpr float lo = 0.0f, hi = 1.0f, ifNaN = 0.0f;
};
struct UnitNaNOne {  // 0..1, NaN reads as 1
  static constexpr float lo = 0.0f, hi = 1.0f, ifNaN = 1.0f;
};
struct PitchRange {  // a playback speed factor, NaN normal speed
  static constexpr float lo = 0.01f, hi = 3.0f, ifNaN = 1.0f;
};

}  // namespace engine
