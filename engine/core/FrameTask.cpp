/*
 * Drives coroutine tasks one step at a time. Each co_await records a wait in the task's promise,
 * and Tick or Resume passes through Step, which descends to the innermost unfinished sub-task
 * before it resumes anything. An exception is parked in the promise of the coroutine that threw,
 * then rethrown in the awaiting parent or, at the outermost task, logged by ReportFailure.
 */
#include "engine/core/FrameTask.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace detail {

FrameTask TaskPromise::get_return_object() {
  return FrameTask(std::coroutine_handle<TaskPromise>::from_promise(*this));
}

// Destroying a child's frame runs this destructor for that child too, so a whole chain of nested
// sub-tasks goes with its root.
TaskPromise::~TaskPromise() {
  if (child) child.destroy();
}

TaskPromise::WaitAwaiter TaskPromise::await_transform(NextFrame) {
  wait = {Wait::Kind::Frame, Time::FrameCount() + 1, 0};
  return {};
}

TaskPromise::WaitAwaiter TaskPromise::await_transform(Frames f) {
  // Awaiting Frames{2} at frame 10 stores 12; a count of 0 stores 11.
  wait = {Wait::Kind::Frames, Time::FrameCount() + (f.count > 0 ? f.count : 1), 0};
  return {};
}

TaskPromise::WaitAwaiter TaskPromise::await_transform(Seconds s) {
  wait = {Wait::Kind::Seconds, 0, Time::Now() + s.seconds};
  return {};
}

TaskPromise::ChildAwaiter TaskPromise::await_transform(FrameTask&& task) {
  // The parent takes over the sub-task's coroutine frame.
  std::coroutine_handle<TaskPromise> h = std::exchange(task.handle_, {});
  if (child) child.destroy();
  child = h;
  wait = {Wait::Kind::Task, 0, 0};
  return {this, h};
}

// An empty task, or one that finishes in its first step, lets the parent run on without
// suspending.
bool TaskPromise::ChildAwaiter::await_ready() const noexcept {
  if (!handle) return true;
  // First step inside the awaiting call (through a copy: some standard
  // libraries' resume() is not const).
  if (!handle.done()) std::coroutine_handle<TaskPromise>(handle).resume();
  return handle.done();
}

void TaskPromise::ChildAwaiter::await_resume() const {
  parent->wait = {};
  if (!parent->child) return;
  // The error is copied out first because it lives in the frame destroyed next.
  std::exception_ptr err = parent->child.promise().error;
  parent->child.destroy();
  parent->child = {};
  // A failing sub-task fails its caller, like a plain call would.
  if (err) std::rethrow_exception(err);
}

}  // namespace detail

namespace {

using Handle = std::coroutine_handle<detail::TaskPromise>;

bool WaitOver(const detail::Wait& w, int64_t frame, float now) {
  switch (w.kind) {
    case detail::Wait::Kind::None: return true;
    case detail::Wait::Kind::Frame:
    case detail::Wait::Kind::Frames: return frame >= w.untilFrame;
    case detail::Wait::Kind::Seconds: return now >= w.untilTime;
    case detail::Wait::Kind::Task: return true;
  }
  return true;
}

// One step of h: the innermost running sub-task first. With `honourWaits`
// false (hand resumption) waits are skipped.
void Step(Handle h, bool honourWaits, int64_t frame, float now) {
  detail::TaskPromise& p = h.promise();
  if (p.child && !p.child.done()) {
    // When this step finishes the sub-task, control falls through and the parent resumes in the
    // same call, so no frame is lost between them.
    Step(p.child, honourWaits, frame, now);
    if (!p.child.done()) return;
  } else if (honourWaits && !WaitOver(p.wait, frame, now)) {
    return;
  }
  // Cleared before resuming, since the resumed code stores its next wait here. A Task wait is left
  // for await_resume to clear.
  if (p.wait.kind != detail::Wait::Kind::Task) p.wait = {};
  h.resume();
}

}  // namespace

FrameTask& FrameTask::operator=(FrameTask&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(o.handle_, {});
    name_ = std::move(o.name_);
  }
  return *this;
}

FrameTask::~FrameTask() {
  if (handle_) handle_.destroy();
}

bool FrameTask::Done() const { return !handle_ || handle_.done(); }

void FrameTask::ReportFailure() {
  detail::TaskPromise& p = handle_.promise();
  if (p.error) {
    // Taking the error out of the promise means it is logged once.
    std::exception_ptr err = std::exchange(p.error, nullptr);
    try {
      std::rethrow_exception(err);
    } catch (const std::exception& e) {
      log::Error("Task " + (name_.empty() ? std::string("(unnamed)") : name_) + " failed: " + e.what());
    } catch (...) {
      log::Error("Task " + (name_.empty() ? std::string("(unnamed)") : name_) + " failed");
    }
  }
}

bool FrameTask::Resume() {
  if (Done()) return false;
  Step(handle_, false, Time::FrameCount(), Time::Now());
  ReportFailure();
  return !Done();
}

bool FrameTask::Tick(int64_t frame, float now) {
  if (Done()) return false;
  Step(handle_, true, frame, now);
  ReportFailure();
  return !Done();
}

// The task must be suspended: destroying a coroutine from inside its own running step is undefined
// behaviour.
void FrameTask::Stop() {
  if (handle_) handle_.destroy();
  handle_ = {};
}

}  // namespace engine
