/*
 * Keeps the waiting jobs in one list sorted by due time and runs them one at a time, with the
 * mutex let go while a job runs so that it may post or cancel others. Post inserts a job; Loop on
 * the worker thread, or RunInline on the calling thread where there are no worker threads, takes
 * the front one through RunFront. The mutex guards the shared state. wake_ tells the thread that
 * jobs, clock or generation changed, and settled_ tells Cancel, WaitIdle and Advance to test their
 * conditions again.
 */
#include "engine/ads/DelayedWorker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Threads.h"

namespace engine::ads {
namespace {

using Clock = std::chrono::steady_clock;

// In seconds. It caps a job's delay and a single clock step alike, which keeps due times finite
// and small enough to turn into clock ticks in Loop.
constexpr double kLongestDelay = 86400;

double RealSeconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

}  // namespace

DelayedWorker::~DelayedWorker() { Stop(); }

double DelayedWorker::NowLocked() const { return stepped_ ? steppedNow_ : RealSeconds(); }

void DelayedWorker::Post(std::function<void()> job, float delaySeconds, const void* owner) {
  if (!job) return;
  const double delay = std::isfinite(delaySeconds) && delaySeconds > 0 ? std::min<double>(delaySeconds, kLongestDelay) : 0;
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return;
  // The first Post, or the first after Stop moved the thread out, starts a thread tied to the
  // current generation. It blocks on the mutex until this Post has inserted its job.
  if (kWorkerThreads && !thread_.joinable()) thread_ = std::thread([this, g = generation_] { Loop(g); });
  Job j{NowLocked() + delay, nextSequence_++, owner, std::move(job)};
  // The sequence breaks ties: with two jobs already due at 5.0, a third due at 5.0 goes behind
  // both.
  auto at = std::upper_bound(jobs_.begin(), jobs_.end(), j, [](const Job& a, const Job& b) {
    return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
  });
  jobs_.insert(at, std::move(j));
  wake_.notify_all();
}

void DelayedWorker::Cancel(const void* owner) {
  std::unique_lock<std::mutex> lock(mutex_);
  std::erase_if(jobs_, [&](const Job& j) { return j.owner == owner; });
  // A job cancelling its own owner would wait for itself to finish, so it returns here once the
  // waiting jobs are dropped.
  if (!kWorkerThreads || OnWorkerThreadLocked()) return;
  settled_.wait(lock, [&] { return !running_ || runningOwner_ != owner; });
}

void DelayedWorker::WaitIdle() {
  if (Stepped()) {
    Advance(0);
    return;
  }
  if constexpr (!kWorkerThreads) {
    RunInline(/*all=*/true);
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  settled_.wait(lock, [&] { return !thread_.joinable() || (!running_ && jobs_.empty()); });
}

void DelayedWorker::Advance(double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!kWorkerThreads) {
    if (stepped_ && std::isfinite(seconds) && seconds > 0) steppedNow_ += std::min(seconds, kLongestDelay);
    lock.unlock();
    RunInline(/*all=*/false);
    return;
  }
  if (!stepped_) return;
  if (std::isfinite(seconds) && seconds > 0) steppedNow_ += std::min(seconds, kLongestDelay);
  advancing_ = true;
  wake_.notify_all();
  // Due jobs are looked for again after each run: at time 2.0, a job that posts another without
  // delay makes it due at 2.0, so it runs in this same call.
  settled_.wait(lock, [&] { return !thread_.joinable() || (!running_ && !DueLocked()); });
  advancing_ = false;
}

void DelayedWorker::SetStepped(bool stepped) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stepped == stepped_) return;
  // Due times only make sense on the clock they were taken from. A job due at 1000.4 when the real
  // clock reads 1000.0 has 0.4 left and becomes due at 0.4 on the stepped clock.
  const double before = NowLocked();
  stepped_ = stepped;
  steppedNow_ = 0;
  // Waiting jobs keep what is left of their delays, counted from the switch.
  const double now = NowLocked();
  for (Job& j : jobs_) j.due = now + std::max(0.0, j.due - before);
  wake_.notify_all();
}

bool DelayedWorker::Stepped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stepped_;
}

void DelayedWorker::Stop() {
  std::thread ending;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // The old loop compares this number with its own and leaves, even when a later Post has
    // already started another thread.
    ++generation_;
    jobs_.clear();
    // Moved out so the join happens without the mutex, which the thread needs in order to finish.
    ending = std::move(thread_);
    wake_.notify_all();
  }
  if (ending.joinable()) {
    if (ending.get_id() == std::this_thread::get_id()) {
      ending.detach();  // a job stopping its own worker: the loop ends after it
    } else {
      ending.join();
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = false;
  settled_.notify_all();
}

bool DelayedWorker::OnWorkerThread() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!kWorkerThreads) return running_;  // inside a job run on the calling thread
  return OnWorkerThreadLocked();
}

void DelayedWorker::RunInline(bool all) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (running_) return;  // a job's own call: the loop below goes on after it
  while (!jobs_.empty() && (all || DueLocked())) RunFront(lock);
}

void DelayedWorker::RunFront(std::unique_lock<std::mutex>& lock) {
  // Taken out of the list before it runs, because the job may post others and so shift or
  // reallocate the list.
  Job job = std::move(jobs_.front());
  jobs_.erase(jobs_.begin());
  running_ = true;
  runningOwner_ = job.owner;
  lock.unlock();
  try {
    job.run();
  } catch (const std::exception& e) {
    log::Error(std::string("Ad network job failed: ") + e.what());
  } catch (...) {
    log::Error("Ad network job failed");
  }
  job.run = nullptr;  // what the job holds goes before anyone is told it finished
  lock.lock();
  running_ = false;
  runningOwner_ = nullptr;
}

void DelayedWorker::Loop(uint64_t generation) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (generation != generation_) break;
    // Stepped, jobs run only while Advance waits for them.
    if (!DueLocked() || (stepped_ && !advancing_)) {
      settled_.notify_all();  // idle: whoever waits for the due jobs may go on
      if (jobs_.empty() || stepped_) {
        wake_.wait(lock);
      } else {
        // Due times count from the clock's epoch, as in RealSeconds, so they convert straight
        // back. Waking a little early does no harm: the loop checks the due time again and waits
        // on.
        const auto until = Clock::time_point(std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(jobs_.front().due)));
        wake_.wait_until(lock, until);
      }
      continue;
    }
    RunFront(lock);
    settled_.notify_all();
  }
  settled_.notify_all();
}

}  // namespace engine::ads
