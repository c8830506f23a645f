// Easings: named easing curves over progress p (0 at the start, 1 at the end)
// and Apply, which eases a value over a duration. Pure float arithmetic, no
// state, no allocation: animations call these every frame.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace slimetoy {

enum class EaseFunc : int32_t {
  Linear = 0,
  QuadraticEaseIn = 1,
  QuadraticEaseOut = 2,
  QuadraticEaseInOut = 3,
  CubicEaseIn = 4,
  CubicEaseOut = 5,
  CubicEaseInOut = 6,
  QuarticEaseIn = 7,
  QuarticEaseOut = 8,
  QuarticEaseInOut = 9,
  QuinticEaseIn = 10,
  QuinticEaseOut = 11,
  QuinticEaseInOut = 12,
  SineEaseIn = 13,
  SineEaseOut = 14,
  SineEaseInOut = 15,
  CircularEaseIn = 16,
  CircularEaseOut = 17,
  CircularEaseInOut = 18,
  ExponentialEaseIn = 19,
  ExponentialEaseOut = 20,
  ExponentialEaseInOut = 21,
  ElasticEaseIn = 22,
  ElasticEaseOut = 23,
  ElasticEaseInOut = 24,
  BackEaseIn = 25,
  BackEaseOut = 26,
  BackEaseInOut = 27,
  BounceEaseIn = 28,
  BounceEaseOut = 29,
  BounceEaseInOut = 30,
};

class Easings {
 public:
  static constexpr float PI = 3.1415927f;
  static constexpr float HALFPI = 1.5707964f;

  // from + (to - from) * Interpolate(clamp(time, 0, duration) / duration).
  // The eased fraction is not clamped, so Back and Elastic overshoot. A
  // duration <= 0 counts as finished (progress 1).
  static float Apply(float from, float to, float time, float duration, EaseFunc func = EaseFunc::Linear,
                     float factor = 1);
  static engine::Vec2 Apply(engine::Vec2 from, engine::Vec2 to, float time, float duration,
                            EaseFunc func = EaseFunc::Linear, float factor = 1);
  static engine::Vec3 Apply(engine::Vec3 from, engine::Vec3 to, float time, float duration,
                            EaseFunc func = EaseFunc::Linear, float factor = 1);

  // The curve `function` at p (p not clamped). `factor` reaches only the Back
  // curves. Values outside the enumeration act as BounceEaseInOut.
  static float Interpolate(float p, EaseFunc function, float factor = 1);

  // The in-out curves take their second branch at p = 0.5.
  static float Linear(float p);
  static float QuadraticEaseIn(float p);
  static float QuadraticEaseOut(float p);
  static float QuadraticEaseInOut(float p);
  static float CubicEaseIn(float p);
  static float CubicEaseOut(float p);
  static float CubicEaseInOut(float p);
  static float QuarticEaseIn(float p);
  static float QuarticEaseOut(float p);
  static float QuarticEaseInOut(float p);
  static float QuinticEaseIn(float p);
  static float QuinticEaseOut(float p);
  static float QuinticEaseInOut(float p);
  static float SineEaseIn(float p);
  static float SineEaseOut(float p);
  static float SineEaseInOut(float p);
  static float CircularEaseIn(float p);
  static float CircularEaseOut(float p);
  static float CircularEaseInOut(float p);
  static float ExponentialEaseIn(float p);   // exactly 0 at p = 0
  static float ExponentialEaseOut(float p);  // exactly 1 at p = 1
  static float ExponentialEaseInOut(float p);
  static float ElasticEaseIn(float p);
  static float ElasticEaseOut(float p);
  static float ElasticEaseInOut(float p);
  // Back curves dip below 0 (or rise above 1) by an amount growing with factor.
  static float BackEaseIn(float p, float factor = 1);
  static float BackEaseOut(float p, float factor = 1);
  static float BackEaseInOut(float p, float factor = 1);
  static float BounceEaseIn(float p);
  static float BounceEaseOut(float p);
  static float BounceEaseInOut(float p);
};

}  // namespace slimetoy
