/*
 * Runs queued tasks on a small fixed set of threads fed by one mutex-guarded queue. Run appends a
 * task and wakes a sleeping worker, which takes the oldest one and runs it with the mutex
 * released. In a threaded build the first call to Run or Count creates the static pool and its
 * threads, and the pool's destructor joins them.
 */
#include "engine/core/Workers.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Threads.h"

namespace engine::workers {
namespace {

class Pool {
 public:
  Pool() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // hardware_concurrency may report 0, which counts as one core: 1 - 1 = 0 is raised to 1, while
    // 16 cores give 15, cut to 8.
    const size_t n = std::clamp<size_t>(cores - 1, 1, 8);
    for (size_t i = 0; i < n; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      tasks_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  void Run(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }
  size_t Count() const { return threads_.size(); }

 private:
  void Work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
        // Tested before the queue, so no worker starts another task once stop_ is set; the
        // destructor's join waits for those already running.
        if (stop_) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      try {
        task();
      } catch (...) {
        // A task reports its own failures; one that throws must not end the pool.
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

Pool& P() {
  static Pool pool;
  return pool;
}

}  // namespace

void Run(std::function<void()> task) {
  if constexpr (!kWorkerThreads) {
    // No threads to make (the browser build): the task runs here, now.
    try {
      task();
    } catch (...) {
    }
    return;
  }
  P().Run(std::move(task));
}

size_t Count() {
  if constexpr (!kWorkerThreads) return 0;
  return P().Count();
}

}  // namespace engine::workers
