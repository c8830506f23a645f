/*
 * Eases numbers and vectors by turning elapsed time into a progress value, bending that through a
 * chosen curve and blending the endpoints with the result. The Apply overloads share this path:
 * Progress clamps time to 0..1, Interpolate picks the curve, and the outcome weights from against
 * to. Curves can also be called directly, in which case p arrives unclamped. In-out curves squeeze
 * an ease-in into the first half and an ease-out into the second, meeting at 0.5.
 */
#include "util/Easings.h"

#include <cmath>

namespace slimetoy {
namespace {

// Thirteen quarter turns end on a sine of 1, which lets the elastic curves meet their endpoints.
constexpr float kThirteenHalfPi = 13 * Easings::HALFPI;  // 20.420353

float Progress(float time, float duration) {
  // Written as a negated comparison so that a NaN duration also takes this exit, and zero never
  // reaches the division.
  if (!(duration > 0)) return 1.0f;  // a zero-length animation is already over
  // With a duration of 2, a time of -1 gives 0, 0.5 gives 0.25 and 3 gives 1.
  return engine::mathf::Clamp(time, 0.0f, duration) / duration;
}

float Pow2(float x) { return std::pow(2.0f, x); }

}  // namespace

float Easings::Apply(float from, float to, float time, float duration, EaseFunc func, float factor) {
  float e = Interpolate(Progress(time, duration), func, factor);
  return from + (to - from) * e;
}

engine::Vec2 Easings::Apply(engine::Vec2 from, engine::Vec2 to, float time, float duration, EaseFunc func,
                            float factor) {
  float e = Interpolate(Progress(time, duration), func, factor);
  return {from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e};
}

engine::Vec3 Easings::Apply(engine::Vec3 from, engine::Vec3 to, float time, float duration, EaseFunc func,
                            float factor) {
  float e = Interpolate(Progress(time, duration), func, factor);
  return {from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e, from.z + (to.z - from.z) * e};
}

float Easings::Interpolate(float p, EaseFunc function, float factor) {
  switch (function) {
    case EaseFunc::Linear: return Linear(p);
    case EaseFunc::QuadraticEaseIn: return QuadraticEaseIn(p);
    case EaseFunc::QuadraticEaseOut: return QuadraticEaseOut(p);
    case EaseFunc::QuadraticEaseInOut: return QuadraticEaseInOut(p);
    case EaseFunc::CubicEaseIn: return CubicEaseIn(p);
    case EaseFunc::CubicEaseOut: return CubicEaseOut(p);
    case EaseFunc::CubicEaseInOut: return CubicEaseInOut(p);
    case EaseFunc::QuarticEaseIn: return QuarticEaseIn(p);
    case EaseFunc::QuarticEaseOut: return QuarticEaseOut(p);
    case EaseFunc::QuarticEaseInOut: return QuarticEaseInOut(p);
    case EaseFunc::QuinticEaseIn: return QuinticEaseIn(p);
    case EaseFunc::QuinticEaseOut: return QuinticEaseOut(p);
    case EaseFunc::QuinticEaseInOut: return QuinticEaseInOut(p);
    case EaseFunc::SineEaseIn: return SineEaseIn(p);
    case EaseFunc::SineEaseOut: return SineEaseOut(p);
    case EaseFunc::SineEaseInOut: return SineEaseInOut(p);
    case EaseFunc::CircularEaseIn: return CircularEaseIn(p);
    case EaseFunc::CircularEaseOut: return CircularEaseOut(p);
    case EaseFunc::CircularEaseInOut: return CircularEaseInOut(p);
    case EaseFunc::ExponentialEaseIn: return ExponentialEaseIn(p);
    case EaseFunc::ExponentialEaseOut: return ExponentialEaseOut(p);
    case EaseFunc::ExponentialEaseInOut: return ExponentialEaseInOut(p);
    case EaseFunc::ElasticEaseIn: return ElasticEaseIn(p);
    case EaseFunc::ElasticEaseOut: return ElasticEaseOut(p);
    case EaseFunc::ElasticEaseInOut: return ElasticEaseInOut(p);
    case EaseFunc::BackEaseIn: return BackEaseIn(p, factor);
    case EaseFunc::BackEaseOut: return BackEaseOut(p, factor);
    case EaseFunc::BackEaseInOut: return BackEaseInOut(p, factor);
    case EaseFunc::BounceEaseIn: return BounceEaseIn(p);
    case EaseFunc::BounceEaseOut: return BounceEaseOut(p);
    // Leaves the switch to share the final return with values outside the enumeration.
    case EaseFunc::BounceEaseInOut: break;
  }
  return BounceEaseInOut(p);
}

float Easings::Linear(float p) { return p; }

float Easings::QuadraticEaseIn(float p) { return p * p; }
// Equals 1 - (1 - p)^2; p = 0.5 gives 0.75.
float Easings::QuadraticEaseOut(float p) { return -(p * (p - 2)); }
float Easings::QuadraticEaseInOut(float p) {
  if (p < 0.5f) return 2 * p * p;
  return (-2 * p * p) + (4 * p) - 1;
}

float Easings::CubicEaseIn(float p) { return p * p * p; }
float Easings::CubicEaseOut(float p) {
  float f = p - 1;
  return f * f * f + 1;
}
float Easings::CubicEaseInOut(float p) {
  if (p < 0.5f) return 4 * p * p * p;
  // f runs from -1 to 0 over the second half, so the result starts at 0.5 * -1 + 1 = 0.5, where
  // the first branch ends.
  float f = (2 * p) - 2;
  return 0.5f * f * f * f + 1;
}

float Easings::QuarticEaseIn(float p) { return p * p * p * p; }
float Easings::QuarticEaseOut(float p) {
  float f = p - 1;
  // The factor (1 - p) supplies the minus sign that a fourth power of f would lose, giving 1 - (1
  // - p)^4.
  return f * f * f * (1 - p) + 1;
}
float Easings::QuarticEaseInOut(float p) {
  if (p < 0.5f) return 8 * p * p * p * p;
  float f = p - 1;
  return -8 * f * f * f * f + 1;
}

float Easings::QuinticEaseIn(float p) { return p * p * p * p * p; }
float Easings::QuinticEaseOut(float p) {
  float f = p - 1;
  return f * f * f * f * f + 1;
}
float Easings::QuinticEaseInOut(float p) {
  if (p < 0.5f) return 16 * p * p * p * p * p;
  float f = (2 * p) - 2;
  return 0.5f * f * f * f * f * f + 1;
}

float Easings::SineEaseIn(float p) { return std::sin((p - 1) * HALFPI) + 1; }
float Easings::SineEaseOut(float p) { return std::sin(p * HALFPI); }
float Easings::SineEaseInOut(float p) { return 0.5f * (1 - std::cos(p * PI)); }

// Needs p within -1..1; beyond that the root of a negative number yields NaN. Apply's clamping
// guarantees the range, a direct call does not.
float Easings::CircularEaseIn(float p) { return 1 - std::sqrt(1 - (p * p)); }
float Easings::CircularEaseOut(float p) { return std::sqrt((2 - p) * p); }
float Easings::CircularEaseInOut(float p) {
  if (p < 0.5f) return 0.5f * (1 - std::sqrt(1 - 4 * (p * p)));
  // The product under the root is 0 at p = 0.5 and 1 at p = 1, so this half runs from 0.5 to 1.
  return 0.5f * (std::sqrt(-((2 * p) - 3) * ((2 * p) - 1)) + 1);
}

// Without the special case the curve would start at 2^-10, about 0.001, instead of 0.
float Easings::ExponentialEaseIn(float p) { return p == 0.0f ? p : Pow2(10 * (p - 1)); }
float Easings::ExponentialEaseOut(float p) { return p == 1.0f ? p : 1 - Pow2(-10 * p); }
float Easings::ExponentialEaseInOut(float p) {
  // Both ends need the exact return, as the exponentials only come within about 0.0005 of 0 and 1.
  if (p == 0.0f || p == 1.0f) return p;
  if (p < 0.5f) return 0.5f * Pow2((20 * p) - 10);
  return -0.5f * Pow2((-20 * p) + 10) + 1;
}

float Easings::ElasticEaseIn(float p) { return std::sin(kThirteenHalfPi * p) * Pow2(10 * (p - 1)); }
// At p = 0 the sine is -1 and the power 1, so the sum is 0; towards p = 1 the swing shrinks to
// about a thousandth.
float Easings::ElasticEaseOut(float p) { return std::sin(-kThirteenHalfPi * (p + 1)) * Pow2(-10 * p) + 1; }
float Easings::ElasticEaseInOut(float p) {
  if (p < 0.5f) return 0.5f * std::sin(kThirteenHalfPi * (2 * p)) * Pow2(10 * ((2 * p) - 1));
  // ElasticEaseOut at 2p - 1, halved and raised by 0.5: the + 2 inside the bracket holds both its
  // + 1 and that shift.
  return 0.5f * (std::sin(-kThirteenHalfPi * ((2 * p - 1) + 1)) * Pow2(-10 * (2 * p - 1)) + 2);
}

// The sine term pulls the cubic down in mid-course and vanishes at both ends: with factor 1, p =
// 0.5 gives 0.125 - 0.5 = -0.375.
float Easings::BackEaseIn(float p, float factor) { return p * p * p - factor * p * std::sin(p * PI); }
float Easings::BackEaseOut(float p, float factor) {
  float f = 1 - p;
  // BackEaseIn mirrored through 1 - p, so p = 0.5 with factor 1 gives 1.375.
  return 1 - (f * f * f - factor * f * std::sin(f * PI));
}
float Easings::BackEaseInOut(float p, float factor) {
  if (p < 0.5f) {
    float f = 2 * p;
    return 0.5f * (f * f * f - factor * f * std::sin(f * PI));
  }
  // f falls from 1 to 0 across the second half, mirroring the first.
  float f = 1 - (2 * p - 1);
  return 0.5f * (1 - (f * f * f - factor * f * std::sin(f * PI))) + 0.5f;
}

float Easings::BounceEaseIn(float p) { return 1 - BounceEaseOut(1 - p); }
float Easings::BounceEaseOut(float p) {
  // Four parabolic hops; each coefficient is the float nearest its fraction.
  if (p < 4 / 11.0f) return 121 * p * p * 0.0625f;
  if (p < 8 / 11.0f) return (363 / 40.0f * p * p) - (99 / 10.0f * p) + 17 / 5.0f;
  if (p < 9 / 10.0f) return (4356 / 361.0f * p * p) - (35442 / 1805.0f * p) + 16061 / 1805.0f;
  return (54 / 5.0f * p * p) - (513 / 25.0f * p) + 268 / 25.0f;
}
float Easings::BounceEaseInOut(float p) {
  // BounceEaseIn at 2p, halved: p = 0.25 gives 0.5 * (1 - 0.71875), about 0.14.
  if (p < 0.5f) return 0.5f * (1 - BounceEaseOut(1 - p * 2));
  return 0.5f * BounceEaseOut(p * 2 - 1) + 0.5f;
}

}  // namespace slimetoy
