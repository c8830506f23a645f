// Workers: a few threads shared by the whole program for work that may run
// beside the main thread (decoding the images a scene load reads ahead).
// One thread less than the processor has cores, at least one, at most
// eight; made on first use and stopped at exit. Tasks start in the order
// given; a task still waiting at exit is dropped (its owner must not rely on
// it running: a decode that never ran is done where it is needed). A build
// without threads (the browser's, engine/core/Threads.h) has none: Run
// runs the task at once on the caller's thread.
#pragma once

#include <cstddef>
#include <functional>

namespace engine::workers {

// Queues `task`; returns at once. Thread-safe. A task reports its own
// failures (what it throws is dropped).
void Run(std::function<void()> task);
// Number of worker threads (0 without threads).
size_t Count();

}  // namespace engine::workers
