// DelayedWorker: one thread of its own that runs posted jobs once their delay
// is over, in order of due time (jobs due at the same moment in the order
// posted). It is the ad network's thread: loading completes on it and every
// advert event is raised from it. The thread starts with the first Post and
// ends with Stop or the destructor.
//
// Without worker threads (the browser build) there is no thread: Advance
// runs the due jobs on the calling thread (on either clock; the main loop
// calls it every frame), WaitIdle runs every waiting job there at once.
//
// Its clock is the real one, or, stepped, a clock that only Advance moves:
// the thread then runs jobs only inside Advance, every one that has come
// due, while Advance waits for them, so a run with fixed frame times
// (headless, tests) gets every answer at the same frame each time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::ads {

class DelayedWorker {
 public:
  DelayedWorker() = default;
  ~DelayedWorker();
  DelayedWorker(const DelayedWorker&) = delete;
  DelayedWorker& operator=(const DelayedWorker&) = delete;

  // Any thread: runs `job` on the worker `delaySeconds` from now (negative or
  // not finite: at once; at most a day). `owner` (not null) tags the job for
  // Cancel. An exception thrown by a job is logged and the worker goes on.
  void Post(std::function<void()> job, float delaySeconds = 0, const void* owner = nullptr);
  // Drops the waiting jobs of `owner`; when one of them is running on another
  // thread, waits until it has finished. From a job itself it only drops.
  void Cancel(const void* owner);
  // Real clock: blocks until every job has run, delays sat out, including
  // jobs those post. Stepped: Advance(0). Not from a job.
  void WaitIdle();
  // Drops the waiting jobs and ends the thread after the running job (jobs
  // posted meanwhile are dropped too); a later Post starts it again.
  void Stop();
  // Whether the calling thread is the worker's.
  bool OnWorkerThread() const;

  // Stepped clock on or off (its time starts at 0). Switch while nothing waits.
  void SetStepped(bool stepped);
  bool Stepped() const;
  // Stepped clock: moves it on by `seconds` and returns once every job due
  // by then (and every job those post that is due too) has run on the worker.
  // Ignored on the real clock. Not from a job.
  void Advance(double seconds);

 private:
  struct Job {
    double due;  // seconds on the worker's clock
    uint64_t sequence;
    const void* owner;
    std::function<void()> run;
  };
  void Loop(uint64_t generation);
  // No worker threads: runs the due jobs (every job when `all`) here.
  void RunInline(bool all);
  // Runs the first job with the lock let go meanwhile (held on entry and exit).
  void RunFront(std::unique_lock<std::mutex>& lock);
  double NowLocked() const;
  bool DueLocked() const { return !jobs_.empty() && jobs_.front().due <= NowLocked(); }
  bool OnWorkerThreadLocked() const { return thread_.get_id() == std::this_thread::get_id(); }

  mutable std::mutex mutex_;
  std::condition_variable wake_;     // new jobs, a clock step, stop
  std::condition_variable settled_;  // a job finished, or the thread ended
  std::vector<Job> jobs_;            // kept sorted by (due, sequence)
  uint64_t nextSequence_ = 0;
  const void* runningOwner_ = nullptr;
  bool running_ = false;             // a job is executing
  bool stopping_ = false;            // Stop is waiting for the thread to end
  uint64_t generation_ = 0;          // a thread runs while its generation is current
  bool stepped_ = false;
  double steppedNow_ = 0;
  bool advancing_ = false;           // an Advance is waiting for the due jobs
  std::thread thread_;
};

}  // namespace engine::ads
