/*
 * Compares the easing curves with values worked out by hand, then checks the layers built on them.
 * A table pairs each curve function with its enum value, so one loop tests both the formula and
 * the choice made by Interpolate. Later tests cover the end points, enum values out of range, and
 * Apply, which turns a time and a duration into a fraction and blends two values with it. The last
 * tests cover the sigmoid, power and frame-rate helpers of CommonUtils. One of these sets the
 * engine's global frame time and resets it afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "util/CommonUtils.h"
#include "util/Easings.h"

using slimetoy::CommonUtils;
using slimetoy::EaseFunc;
using slimetoy::Easings;

namespace {

// Holds the enum value and the function side by side, so a curve wired to the wrong enum value
// shows up as a difference between the two calls.
struct CurveCase {
  EaseFunc func;
  float (*curve)(float);
  float p;
  double expected;  // worked out by hand from the curve's definition
};

// The Back curves also take a factor, so their addresses don't fit the one-argument pointer in
// CurveCase. These wrappers call them with the default factor.
float BackIn(float p) { return Easings::BackEaseIn(p); }
float BackOut(float p) { return Easings::BackEaseOut(p); }
float BackInOut(float p) { return Easings::BackEaseInOut(p); }

// The rows check each other. At 0.5 an Out value is 1 minus the In value: 1 - (-0.375) = 1.375 for
// Back. An InOut value at 0.25 is half the In value at 0.5, -0.375 / 2 = -0.1875, and at 0.75 it
// is 1 minus that, 1.1875.
const CurveCase kCurves[] = {
    {EaseFunc::Linear, Easings::Linear, 0.3f, 0.3},
    {EaseFunc::QuadraticEaseIn, Easings::QuadraticEaseIn, 0.5f, 0.25},
    {EaseFunc::QuadraticEaseOut, Easings::QuadraticEaseOut, 0.5f, 0.75},
    {EaseFunc::QuadraticEaseInOut, Easings::QuadraticEaseInOut, 0.25f, 0.125},
    {EaseFunc::QuadraticEaseInOut, Easings::QuadraticEaseInOut, 0.75f, 0.875},
    {EaseFunc::CubicEaseIn, Easings::CubicEaseIn, 0.5f, 0.125},
    {EaseFunc::CubicEaseOut, Easings::CubicEaseOut, 0.5f, 0.875},
    {EaseFunc::CubicEaseInOut, Easings::CubicEaseInOut, 0.25f, 0.0625},
    {EaseFunc::CubicEaseInOut, Easings::CubicEaseInOut, 0.75f, 0.9375},
    {EaseFunc::QuarticEaseIn, Easings::QuarticEaseIn, 0.5f, 0.0625},
    {EaseFunc::QuarticEaseOut, Easings::QuarticEaseOut, 0.5f, 0.9375},
    {EaseFunc::QuarticEaseInOut, Easings::QuarticEaseInOut, 0.25f, 0.03125},
    {EaseFunc::QuarticEaseInOut, Easings::QuarticEaseInOut, 0.75f, 0.96875},
    {EaseFunc::QuinticEaseIn, Easings::QuinticEaseIn, 0.5f, 0.03125},
    {EaseFunc::QuinticEaseOut, Easings::QuinticEaseOut, 0.5f, 0.96875},
    {EaseFunc::QuinticEaseInOut, Easings::QuinticEaseInOut, 0.25f, 0.015625},
    {EaseFunc::QuinticEaseInOut, Easings::QuinticEaseInOut, 0.75f, 0.984375},
    {EaseFunc::SineEaseIn, Easings::SineEaseIn, 0.5f, 1 - std::sqrt(0.5)},
    {EaseFunc::SineEaseOut, Easings::SineEaseOut, 0.5f, std::sqrt(0.5)},
    {EaseFunc::SineEaseInOut, Easings::SineEaseInOut, 0.25f, 0.5 * (1 - std::sqrt(0.5))},
    {EaseFunc::CircularEaseIn, Easings::CircularEaseIn, 0.5f, 1 - std::sqrt(0.75)},
    {EaseFunc::CircularEaseOut, Easings::CircularEaseOut, 0.5f, std::sqrt(0.75)},
    {EaseFunc::CircularEaseInOut, Easings::CircularEaseInOut, 0.25f, 0.5 * (1 - std::sqrt(0.75))},
    {EaseFunc::CircularEaseInOut, Easings::CircularEaseInOut, 0.75f, 0.5 * (std::sqrt(0.75) + 1)},
    {EaseFunc::ExponentialEaseIn, Easings::ExponentialEaseIn, 0.5f, 1.0 / 32},
    {EaseFunc::ExponentialEaseOut, Easings::ExponentialEaseOut, 0.5f, 1 - 1.0 / 32},
    {EaseFunc::ExponentialEaseInOut, Easings::ExponentialEaseInOut, 0.25f, 1.0 / 64},
    {EaseFunc::ExponentialEaseInOut, Easings::ExponentialEaseInOut, 0.75f, 1 - 1.0 / 64},
    // sin(6.5 pi * 0.5) = sin(3.25 pi) = -sqrt(1/2)
    {EaseFunc::ElasticEaseIn, Easings::ElasticEaseIn, 0.5f, -std::sqrt(0.5) / 32},
    {EaseFunc::ElasticEaseOut, Easings::ElasticEaseOut, 0.5f, 1 + std::sqrt(0.5) / 32},
    {EaseFunc::ElasticEaseInOut, Easings::ElasticEaseInOut, 0.25f, -0.5 * std::sqrt(0.5) / 32},
    {EaseFunc::ElasticEaseInOut, Easings::ElasticEaseInOut, 0.75f, 1 + 0.5 * std::sqrt(0.5) / 32},
    {EaseFunc::BackEaseIn, BackIn, 0.5f, -0.375},
    {EaseFunc::BackEaseOut, BackOut, 0.5f, 1.375},
    {EaseFunc::BackEaseInOut, BackInOut, 0.25f, -0.1875},
    {EaseFunc::BackEaseInOut, BackInOut, 0.75f, 1.1875},
    {EaseFunc::BounceEaseOut, Easings::BounceEaseOut, 0.25f, 121.0 / 256},
    {EaseFunc::BounceEaseOut, Easings::BounceEaseOut, 0.5f, 0.71875},
    {EaseFunc::BounceEaseOut, Easings::BounceEaseOut, 0.8f, 4356.0 / 361 * 0.64 - 35442.0 / 1805 * 0.8 + 16061.0 / 1805},
    {EaseFunc::BounceEaseOut, Easings::BounceEaseOut, 0.95f, 0.973},
    {EaseFunc::BounceEaseIn, Easings::BounceEaseIn, 0.5f, 0.28125},
    {EaseFunc::BounceEaseInOut, Easings::BounceEaseInOut, 0.25f, 0.140625},
    {EaseFunc::BounceEaseInOut, Easings::BounceEaseInOut, 0.75f, 0.859375},
};

TEST(EasingsTest, CurveTableAndDispatch) {
  for (const CurveCase& c : kCurves) {
    SCOPED_TRACE(testing::Message() << "curve " << static_cast<int>(c.func) << " at " << c.p);
    // The curves work in float and the expected values are double, so a small rounding difference
    // is allowed here. The dispatch below calls the same function and must match exactly.
    EXPECT_NEAR(c.curve(c.p), c.expected, 2e-6);
    EXPECT_EQ(Easings::Interpolate(c.p, c.func), c.curve(c.p));
  }
}

TEST(EasingsTest, EveryCurveRunsFromZeroToOne) {
  // 0 is Linear and 1 to 30 are ten families of In, Out and InOut in that order, so the multiples
  // of 3 are the InOut curves. A new enum value needs this bound moved.
  for (int f = 0; f <= 30; ++f) {
    auto func = static_cast<EaseFunc>(f);
    EXPECT_NEAR(Easings::Interpolate(0, func), 0.0f, 1e-6f) << f;
    EXPECT_NEAR(Easings::Interpolate(1, func), 1.0f, 1e-6f) << f;
    bool inOut = f % 3 == 0 && f > 0;  // the *InOut values
    if (inOut) {
      // The two halves of an InOut curve meet in the middle, so even the overshooting ones pass
      // through 0.5 there.
      EXPECT_NEAR(Easings::Interpolate(0.5f, func), 0.5f, 1e-6f) << f;
    }
  }
  // Exact comparison on purpose: the bare power 2^(10(p - 1)) would give 1/1024 at 0, and its
  // mirror would miss 1 by as much.
  EXPECT_EQ(Easings::ExponentialEaseIn(0), 0.0f);
  EXPECT_EQ(Easings::ExponentialEaseOut(1), 1.0f);
  EXPECT_FLOAT_EQ(Easings::BounceEaseOut(1), 1.0f);
  EXPECT_EQ(Easings::PI, 3.1415927f);
  EXPECT_EQ(Easings::HALFPI, 1.5707964f);
}

TEST(EasingsTest, InterpolateOutsideTheEnumerationBounces) {
  // 31 is the first value past the end and -1 the last before the start; both fall back to the
  // same curve.
  for (float p : {0.1f, 0.3f, 0.5f, 0.9f}) {
    EXPECT_EQ(Easings::Interpolate(p, static_cast<EaseFunc>(31)), Easings::BounceEaseInOut(p));
    EXPECT_EQ(Easings::Interpolate(p, static_cast<EaseFunc>(-1)), Easings::BounceEaseInOut(p));
  }
  // The factor reaches only the Back curves.
  EXPECT_FLOAT_EQ(Easings::Interpolate(0.5f, EaseFunc::BackEaseIn, 2), 0.125f - 1.0f);
  // With factor 2 the Back curve gives 0.125 - 2 * 0.5 * sin(pi / 2) = -0.875, while the quadratic
  // keeps its 0.25.
  EXPECT_EQ(Easings::Interpolate(0.5f, EaseFunc::QuadraticEaseIn, 2), 0.25f);
}

TEST(EasingsTest, ApplyClampsTimeButNotTheCurve) {
  // The arguments are start, end, time and duration. Back gives -0.375 at half time, so the result
  // is 0 + 10 * -0.375, below the start, and must not be clamped.
  EXPECT_FLOAT_EQ(Easings::Apply(0, 10, 0.5f, 1, EaseFunc::BackEaseIn), -3.75f);
  EXPECT_FLOAT_EQ(Easings::Apply(0, 10, 0.5f, 1, EaseFunc::BackEaseOut), 13.75f);
  for (EaseFunc f : {EaseFunc::Linear, EaseFunc::SineEaseInOut, EaseFunc::ElasticEaseOut, EaseFunc::BounceEaseIn}) {
    // A time of -3 counts as 0 and a time of 9 as the full 0.5, so the results are the start and
    // the end value.
    EXPECT_NEAR(Easings::Apply(2, 6, -3, 0.5f, f), 2.0f, 1e-5f);
    EXPECT_NEAR(Easings::Apply(2, 6, 9, 0.5f, f), 6.0f, 1e-5f);
  }
  EXPECT_FLOAT_EQ(Easings::Apply(4, 8, 0.25f, 0.5f), 6.0f);  // Linear by default
  // The vector forms ease every component with the same fraction.
  engine::Vec3 v = Easings::Apply(engine::Vec3{0, 10, -2}, engine::Vec3{10, 20, 2}, 0.5f, 1, EaseFunc::BackEaseIn);
  EXPECT_FLOAT_EQ(v.x, -3.75f);
  // 10 + 10 * -0.375 = 6.25, and for z, -2 + 4 * -0.375 = -3.5: the fraction is shared, the ranges
  // differ.
  EXPECT_FLOAT_EQ(v.y, 6.25f);
  EXPECT_FLOAT_EQ(v.z, -3.5f);
  // Time 1 of 2 is half way, which the quadratic turns into 0.25: x = 1 + 2 * 0.25, y = 1 - 2 *
  // 0.25.
  engine::Vec2 w = Easings::Apply(engine::Vec2{1, 1}, engine::Vec2{3, -1}, 1, 2, EaseFunc::QuadraticEaseIn);
  EXPECT_FLOAT_EQ(w.x, 1.5f);
  EXPECT_FLOAT_EQ(w.y, 0.5f);
}

TEST(EasingsTest, ZeroOrNegativeDurationIsAlreadyFinished) {
  // Time 0 over duration 0 would be 0/0 and spread NaN into the result, so the end value is
  // returned without dividing.
  for (float duration : {0.0f, -1.0f}) {
    EXPECT_EQ(Easings::Apply(1, 5, 0, duration, EaseFunc::CubicEaseOut), 5.0f);
    engine::Vec3 v = Easings::Apply(engine::Vec3{}, engine::Vec3{1, 2, 3}, 0, duration);
    EXPECT_TRUE(v.IsFinite());
    EXPECT_EQ(v, (engine::Vec3{1, 2, 3}));
  }
}

TEST(CommonUtilsCurvesTest, SigmoidAndPowerHitTheirFixedPoints) {
  EXPECT_FLOAT_EQ(CommonUtils::EaseSigmoid(0.5f, 10, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(CommonUtils::EaseSigmoid(0, 10), 0.0f);
  EXPECT_FLOAT_EQ(CommonUtils::EaseSigmoid(1, 10), 1.0f);
  // The curve is rescaled so that 0 and 1 map to themselves wherever the centre lies, even though
  // the plain logistic is far from 0 and 1 there.
  EXPECT_FLOAT_EQ(CommonUtils::EaseSigmoid(0, 3, -1), 0.0f);  // centre outside 0..1
  EXPECT_FLOAT_EQ(CommonUtils::EaseSigmoid(1, 3, -1), 1.0f);
  EXPECT_GT(CommonUtils::EaseSigmoid(1.5f, 10), 1.0f);        // extrapolates
  EXPECT_LT(CommonUtils::EaseSigmoid(0.3f, 10), 0.3f);        // steep around the centre
  // A flat logistic has no shape to rescale: the straight line, not 0/0.
  EXPECT_EQ(CommonUtils::EaseSigmoid(0.3f, 0), 0.3f);
  for (float p : {0.5f, 1.0f, 2.0f, 7.0f}) {
    EXPECT_FLOAT_EQ(CommonUtils::EasePower(0.5f, p), 0.5f) << p;
    EXPECT_EQ(CommonUtils::EasePower(0, p), 0.0f);
    EXPECT_EQ(CommonUtils::EasePower(1, p), 1.0f);
    // The curve is its own mirror image about the middle, so values at equal distances from 0.5
    // add up to 1.
    EXPECT_FLOAT_EQ(CommonUtils::EasePower(0.2f, p) + CommonUtils::EasePower(0.8f, p), 1.0f);
  }
}

TEST(CommonUtilsCurvesTest, LerpTimeFactorScalesWithFrameLength) {
  // The factor is 1 - (1 - rate)^(refFps * dt). For rate 0.5 at 60 and a frame of 1/30 s the
  // exponent is 2, giving 1 - 0.25 = 0.75. Rate 1 with a frame time of 0 would come out as 1 - 0^0
  // = 0, so it needs the shortcut that returns 1.
  struct Case {
    float rate, refFps, dt, expected;
  } cases[] = {
      {0.8f, 60, 1.0f / 60, 0.8f},
      {0.5f, 60, 1.0f / 30, 0.75f},  // a double-length frame moves twice
      {0.5f, 30, 1.0f / 60, 1 - std::sqrt(0.5f)},
      {0.0f, 60, 1.0f / 60, 0.0f},
      {0.0f, 60, 5.0f, 0.0f},
      {1.0f, 60, 0.0f, 1.0f},
      {1.0f, 60, 1.0f / 60, 1.0f},
      {0.3f, 60, 0.0f, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(CommonUtils::LerpTimeFactor(c.rate, c.refFps, c.dt), c.expected)
        << c.rate << " " << c.refFps << " " << c.dt;

  // Default frame time: the engine's last frame.
  engine::Time::Reset();
  // Same numbers as the second row of the table, with the frame time now taken from the engine.
  engine::Time::BeginFrame(1.0f / 30);
  EXPECT_FLOAT_EQ(CommonUtils::LerpTimeFactor(0.5f, 60), 0.75f);
  engine::Time::Reset();
}

TEST(CommonUtilsCurvesTest, LerpTimeFactorDefaultReferenceRateIsUsedAsGiven) {
  // The default refFPS of -1 is not replaced: the exponent turns negative and
  // so does the factor for 0 < changeRate < 1 and a positive frame time.
  EXPECT_FLOAT_EQ(CommonUtils::LerpTimeFactor(0.5f, -1, 1.0f / 30), 1 - std::pow(0.5f, -1.0f / 30));
  EXPECT_LT(CommonUtils::LerpTimeFactor(0.5f, -1, 1.0f / 30), 0.0f);
  // With no time passed the exponent is zero whatever its sign, so nothing moves.
  EXPECT_EQ(CommonUtils::LerpTimeFactor(0.4f, -1, 0), 0.0f);
  // The exact shortcuts hold whatever the rate and frame time.
  EXPECT_EQ(CommonUtils::LerpTimeFactor(0.0f, -1, 1.0f / 30), 0.0f);
  // By the formula this would be 0 raised to -1/30, which is infinite, so the shortcut has to come
  // before the power.
  EXPECT_EQ(CommonUtils::LerpTimeFactor(1.0f, -1, 1.0f / 30), 1.0f);
}

}  // namespace
