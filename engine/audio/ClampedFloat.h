// ClampedFloat: a float field that keeps itself inside [Lo, Hi]; NaN becomes
// IfNaN. Reads and writes look like a plain float (`s.volume = 0.5f`), so
// setting-style fields stay fields while their range stays guaranteed.
#pragma once

#include <cmath>

namespace engine {

template <float Lo, float Hi, float IfNaN = Lo>
class ClampedFloat {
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

}  // namespace engine
