/*
 * Advances a scaled and an unscaled clock together, once per BeginFrame; between those calls the
 * times and deltas read the same.
 */
#include "engine/core/Time.h"

namespace engine {
namespace {

struct Clock {
  // Summed as double, since small steps added to a large float total would be rounded away.
  double now = 0, unscaledNow = 0;
  float delta = 0, unscaledDelta = 0;
  int64_t frames = 0;
  float scale = 1;
  int targetFps = -1;
  int vsync = 1;
};

Clock& C() {
  static Clock c;
  return c;
}

}  // namespace

float Time::Now() { return static_cast<float>(C().now); }
float Time::Delta() { return C().delta; }
float Time::UnscaledNow() { return static_cast<float>(C().unscaledNow); }
float Time::UnscaledDelta() { return C().unscaledDelta; }
int64_t Time::FrameCount() { return C().frames; }
float Time::TimeScale() { return C().scale; }
void Time::SetTimeScale(float scale) { C().scale = scale < 0 ? 0 : scale; }
int Time::TargetFrameRate() { return C().targetFps; }
void Time::SetTargetFrameRate(int fps) { C().targetFps = fps; }
int Time::VSyncCount() { return C().vsync; }
void Time::SetVSyncCount(int count) { C().vsync = count < 0 ? 0 : count; }

void Time::BeginFrame(float unscaledDelta) {
  Clock& c = C();
  if (!(unscaledDelta >= 0)) unscaledDelta = 0;  // also rejects NaN
  c.unscaledDelta = unscaledDelta;
  // With a scale of 0.5, a 0.02 s frame moves `now` by 0.01 and `unscaledNow` by 0.02.
  c.delta = unscaledDelta * c.scale;
  c.unscaledNow += unscaledDelta;
  c.now += c.delta;
  ++c.frames;
}

void Time::Reset() {
  Clock& c = C();
  // Frame rate and vsync settings survive the reset; times, frame count and time scale do not.
  int fps = c.targetFps, vsync = c.vsync;
  c = Clock{};
  c.targetFps = fps;
  c.vsync = vsync;
}

}  // namespace engine
