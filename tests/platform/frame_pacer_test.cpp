#include <gtest/gtest.h>

#include <chrono>

#include "engine/platform/FramePacer.h"

namespace {

using engine::FramePacer;
using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

Clock::duration Period(int fps) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
}

TEST(FramePacer, DeadlinesAdvanceByWholePeriodsSoTheRateHoldsDespiteLateWakeUps) {
  FramePacer pacer;
  const Clock::time_point t0{};
  EXPECT_EQ(pacer.NextFrameStart(t0, 30), t0 + Period(30));
  // The loop woke 5 ms late; the next frame still starts on the grid.
  Clock::time_point late = t0 + Period(30) + milliseconds(5);
  EXPECT_EQ(pacer.NextFrameStart(late, 30), t0 + 2 * Period(30));
  // A frame that overran its slot by less than a period starts at once.
  Clock::time_point over = t0 + 3 * Period(30) + milliseconds(10);
  EXPECT_EQ(pacer.NextFrameStart(over, 30), over);
}

TEST(FramePacer, FallingMoreThanAFrameBehindStartsAfreshInsteadOfRushing) {
  FramePacer pacer;
  const Clock::time_point t0{};
  pacer.NextFrameStart(t0, 30);
  Clock::time_point stalled = t0 + milliseconds(500);  // window dragged, machine busy
  EXPECT_EQ(pacer.NextFrameStart(stalled, 30), stalled);
  EXPECT_EQ(pacer.NextFrameStart(stalled, 30), stalled + Period(30));
}

TEST(FramePacer, ARateChangeOrNoRate) {
  FramePacer pacer;
  const Clock::time_point t0{};
  pacer.NextFrameStart(t0, 30);
  // The gallery asks for 60: one 60-fps period from now, not from the old grid.
  Clock::time_point t1 = t0 + milliseconds(20);
  EXPECT_EQ(pacer.NextFrameStart(t1, 60), t1 + Period(60));
  for (int fps : {0, -1}) EXPECT_EQ(pacer.NextFrameStart(t1, fps), t1) << fps;
}

}  // namespace
