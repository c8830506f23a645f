/*
 * Checks coroutines that a component runs across frames. StartTask runs the first step at once;
 * after that, each scene frame resumes a task whose wait is over, and the clock must advance
 * before the scene does. Tasks append to a shared trace, so its contents after each frame show how
 * far they got. The tests also cover resuming by hand, failures and the end of the owning
 * component.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

// Adds nothing of its own; tasks need a component to own them.
struct Host : Component {};

class FrameTaskTest : public ::testing::Test {
 protected:
  void SetUp() override { Time::Reset(); }
  // One engine frame of `dt` seconds.
  void Frame(float dt = 1.0f / 30) {
    Time::BeginFrame(dt);
    scene.Frame();
  }
  Scene scene;
  // Initialised from scene, so it must be declared after it.
  Host& host = scene.CreateNode("host").AddComponent<Host>();
  std::vector<std::string> trace;
};

// Keeps a reference across suspensions, so the vector has to outlive the task.
FrameTask Steps(std::vector<std::string>& out) {
  out.push_back("a");
  co_await NextFrame{};
  out.push_back("b");
  co_await NextFrame{};
  out.push_back("c");
}

TEST_F(FrameTaskTest, FirstStepRunsInsideStartThenOncePerFrame) {
  TaskId id = host.StartTask(Steps(trace));
  EXPECT_EQ(trace, (std::vector<std::string>{"a"}));
  EXPECT_TRUE(host.IsTaskRunning(id));
  Frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "b"}));
  Frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(host.IsTaskRunning(id));
  Frame();
  EXPECT_EQ(trace.size(), 3u);
}

FrameTask WaitFrames(std::vector<std::string>& out, int n) {
  co_await Frames{n};
  out.push_back("done");
}

FrameTask WaitSeconds(std::vector<std::string>& out, float s) {
  co_await Seconds{s};
  out.push_back("done");
}

TEST_F(FrameTaskTest, WaitsInFramesAndSeconds) {
  host.StartTask(WaitFrames(trace, 3));
  Frame();
  Frame();
  EXPECT_TRUE(trace.empty());
  Frame();
  EXPECT_EQ(trace.size(), 1u);

  trace.clear();
  host.StartTask(WaitSeconds(trace, 0.25f));
  Frame(0.1f);
  Frame(0.1f);
  EXPECT_TRUE(trace.empty());
  // Waits are checked once per frame: 0.2 s is short of 0.25, so the task resumes on the third
  // frame and not at the exact moment.
  Frame(0.1f);  // 0.3 s have passed
  EXPECT_EQ(trace.size(), 1u);
}

// Calling the coroutine runs none of its body. Resume returns true while steps remain and false
// once the task has finished, also when called again.
TEST_F(FrameTaskTest, HandResumptionIgnoresWaitsOneStepPerCall) {
  FrameTask t = WaitSeconds(trace, 100.0f);
  EXPECT_FALSE(t.Done());
  EXPECT_TRUE(t.Resume());  // runs up to the wait
  EXPECT_TRUE(trace.empty());
  EXPECT_FALSE(t.Resume());  // past the wait by hand
  EXPECT_EQ(trace.size(), 1u);
  EXPECT_TRUE(t.Done());
  EXPECT_FALSE(t.Resume());
}

FrameTask Throws(std::vector<std::string>& out) {
  out.push_back("before");
  co_await NextFrame{};
  throw std::runtime_error("boom");
}

// The awaited task's first step runs within the caller's, so "before" appears without a frame
// passing.
FrameTask ClosingStep(std::vector<std::string>& out) {
  try {
    co_await Throws(out);
  } catch (const std::exception& e) {
    out.push_back(std::string("closed:") + e.what());
  }
}

TEST_F(FrameTaskTest, ExceptionEndsTaskAndIsLogged) {
  LogCapture log;
  TaskId id = host.StartTask(Throws(trace), "Throwing");
  Frame();
  EXPECT_FALSE(host.IsTaskRunning(id));
  EXPECT_TRUE(log.Has(LogLevel::Error, "boom"));
  EXPECT_TRUE(log.Has(LogLevel::Error, "Throwing"));
}

TEST_F(FrameTaskTest, SubTaskFailureReachesCallersCatch) {
  LogCapture log;
  host.StartTask(ClosingStep(trace));
  EXPECT_EQ(trace, (std::vector<std::string>{"before"}));
  Frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"before", "closed:boom"}));
  // A caught failure never reaches the task runner, so nothing is logged.
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(FrameTaskTest, TasksDieWithTheirComponentAndStopWhenNodeDeactivates) {
  host.StartTask(Steps(trace));
  host.Node().SetActive(false);
  Frame();
  Frame();
  EXPECT_EQ(trace.size(), 1u);

  host.Node().SetActive(true);
  // The task stopped by deactivation does not come back with the node; only this new one adds "b".
  host.StartTask(Steps(trace));
  scene.Destroy(&host.Node());
  Frame();  // destroyed at the end of this frame, after one more step
  Frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "a", "b"}));
}

}  // namespace
