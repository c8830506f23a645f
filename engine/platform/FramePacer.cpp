#include "engine/platform/FramePacer.h"

#include <thread>

namespace engine {

FramePacer::Clock::time_point FramePacer::NextFrameStart(Clock::time_point now, int fps) {
  if (fps <= 0) {
    hasDeadline_ = false;
    return now;
  }
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
  if (!hasDeadline_ || fps != fps_) {
    // First paced frame, or a new rate: one period from now.
    deadline_ = now + period;
    fps_ = fps;
    hasDeadline_ = true;
    return deadline_;
  }
  deadline_ += period;
  // More than a whole frame late: drop the missed frames rather than running
  // a burst of unpaced ones.
  if (now > deadline_ + period) deadline_ = now;
  if (deadline_ < now) return now;
  return deadline_;
}

void FramePacer::Wait(int fps) {
  Clock::time_point until = NextFrameStart(Clock::now(), fps);
  if (until > Clock::now()) std::this_thread::sleep_until(until);
}

}  // namespace engine
