/*
 * Collects functions from any thread under a mutex and runs them in batches on the thread that
 * calls Drain, using two vectors that swap roles.
 */
#include "engine/core/MainThreadQueue.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace engine {

void MainThreadQueue::Post(std::function<void()> work) {
  if (!work) return;
  std::lock_guard<std::mutex> lock(mutex_);
  posted_.push_back(std::move(work));
}

size_t MainThreadQueue::Drain() {
  if (draining_) return 0;  // called from posted work: the rest waits for the next Drain
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (posted_.empty()) return 0;
    // The batch is moved out so that work runs without the lock; a function that calls Post would
    // otherwise deadlock, or change the vector being walked.
    running_.swap(posted_);
  }
  const size_t count = running_.size();
  draining_ = true;
  for (auto& work : running_) {
    try {
      work();
    } catch (const std::exception& e) {
      log::Error(std::string("Work handed to the main thread failed: ") + e.what());
    } catch (...) {
      log::Error("Work handed to the main thread failed");
    }
  }
  running_.clear();
  draining_ = false;
  return count;
}

size_t MainThreadQueue::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return posted_.size();
}

}  // namespace engine
