// FrameTask: a cooperative multi-frame task on the main thread, written as a
// C++20 coroutine. Starting a task (Component::StartTask) runs its first step
// inside the starting call; later steps run once per frame, after the
// per-frame steps, or when a wait is over:
//
//   engine::FrameTask Fade(...) {
//     for (int i = 0; i < 10; ++i) { ...; co_await engine::NextFrame{}; }
//     co_await engine::Seconds{0.5f};
//     co_await engine::Frames{2};
//     co_await OtherTask();   // runs the other task to its end first
//   }
//
// A task can also be driven by hand, one step per Resume() call, ignoring its
// waits. An exception thrown by a step ends the task and is logged; catch it
// inside the task for a closing step that must run anyway.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace engine {

struct NextFrame {};              // wait until the next frame
struct Frames { int count = 1; }; // wait this many frames (<= 0 acts as 1)
struct Seconds { float seconds = 0; };  // wait this much engine time

class FrameTask;

namespace detail {

struct Wait {
  enum class Kind { None, Frame, Frames, Seconds, Task } kind = Kind::None;
  int64_t untilFrame = 0;
  float untilTime = 0;
};

struct TaskPromise {
  Wait wait;
  std::coroutine_handle<TaskPromise> child;  // awaited sub-task, owned by its FrameTask
  std::exception_ptr error;
  FrameTask get_return_object();
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { error = std::current_exception(); }

  struct WaitAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };
  WaitAwaiter await_transform(NextFrame);
  WaitAwaiter await_transform(Frames f);
  WaitAwaiter await_transform(Seconds s);
  struct ChildAwaiter {
    TaskPromise* parent;
    std::coroutine_handle<TaskPromise> handle;
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const;
  };
  // The sub-task's first step runs at once, like any started task.
  ChildAwaiter await_transform(FrameTask&& task);
  ~TaskPromise();
};

}  // namespace detail

class FrameTask {
 public:
  using promise_type = detail::TaskPromise;

  FrameTask() = default;
  explicit FrameTask(std::coroutine_handle<promise_type> h) : handle_(h) {}
  FrameTask(FrameTask&& o) noexcept : handle_(std::exchange(o.handle_, {})), name_(std::move(o.name_)) {}
  FrameTask& operator=(FrameTask&& o) noexcept;
  FrameTask(const FrameTask&) = delete;
  FrameTask& operator=(const FrameTask&) = delete;
  ~FrameTask();

  // True once the last step has run (or a step threw), or for an empty task.
  bool Done() const;
  // Runs the next step now, whatever the current wait; returns !Done().
  // A step that throws is logged and ends the task.
  bool Resume();
  // Scheduler form: runs the next step only if the current wait is over.
  // `frame` and `now` are the engine's frame count and time.
  bool Tick(int64_t frame, float now);
  // Destroys the coroutine (its locals' destructors run); Done() afterwards.
  void Stop();
  // Name shown in the log when a step throws.
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Name() const { return name_; }
  bool Valid() const { return static_cast<bool>(handle_); }

 private:
  friend struct detail::TaskPromise;
  void ReportFailure();
  std::coroutine_handle<promise_type> handle_;
  std::string name_;
};

}  // namespace engine
