// Frame clock of the engine. The main loop advances it once per frame; every
// component reads it. Headless runs advance by a fixed step so runs repeat.
#pragma once

#include <cstdint>

namespace engine {

class Time {
 public:
  static float Now();             // engine time: seconds since start, scaled
  static float Delta();           // duration of the last frame, scaled
  static float UnscaledNow();
  static float UnscaledDelta();   // duration of the last frame, real seconds
  static int64_t FrameCount();    // frames completed since start
  static float TimeScale();
  static void SetTimeScale(float scale);

  // What the app asks of the main loop (honoured by the platform layer).
  static int TargetFrameRate();   // frames per second; <= 0: the display's (a window's main loop)
  static void SetTargetFrameRate(int fps);
  static int VSyncCount();        // 0 = off, 1 = every vertical blank
  static void SetVSyncCount(int count);

  // Called by the main loop at the start of each frame with the real frame duration.
  static void BeginFrame(float unscaledDelta);
  // Back to time zero, frame zero, scale 1 (tests and scene restarts).
  static void Reset();
};

}  // namespace engine
