// FramePacer: when the next frame may start so that frames follow each other
// at the target frame rate. Deadlines advance by whole frame periods, so the
// average rate holds even when single frames sleep a little too long; a loop
// that fell more than a frame behind starts afresh instead of rushing frames
// to catch up.
#pragma once

#include <chrono>

namespace engine {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // The time point at which the frame after the one that just ended should
  // start, given the time `now` and the frames per second wanted (<= 0: as
  // fast as possible, returns `now`). Call once per frame, after it ended.
  Clock::time_point NextFrameStart(Clock::time_point now, int fps);

  // Sleeps until NextFrameStart(Clock::now(), fps).
  void Wait(int fps);

  // Forgets the deadline (after a pause, or when the rate changes).
  void Reset() { hasDeadline_ = false; }

 private:
  Clock::time_point deadline_{};
  int fps_ = 0;
  bool hasDeadline_ = false;
};

}  // namespace engine
