// MainThreadQueue: hands work from other threads to the main thread. Any
// thread posts a function; the main thread runs what was posted, in order,
// when it drains the queue (once per frame, from a component's step). For
// callbacks of outside code that arrive on its own threads (the ad network's
// events), so that they touch the scene only on the main thread.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  // Any thread. Empty functions are ignored.
  void Post(std::function<void()> work);
  // Main thread: runs everything posted before this call, oldest first, and
  // returns how many ran. Work posted while it runs waits for the next Drain
  // (so does a Drain called from posted work).
  // An exception thrown by one function is logged as an error and the rest
  // still run.
  size_t Drain();
  // Any thread: how many functions wait.
  size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> running_;  // kept so a steady Drain allocates nothing
  bool draining_ = false;                        // main thread only
};

}  // namespace engine
