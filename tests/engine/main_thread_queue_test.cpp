// Work handed to the main thread: order, the posting thread, failures, and
// work that posts more while the queue drains.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

using namespace engine;

namespace {

TEST(MainThreadQueue, WorkPostedFromOtherThreadsRunsOnlyInDrainOnTheDrainingThreadInOrder) {
  MainThreadQueue queue;
  std::vector<int> ran;
  std::vector<std::thread::id> where;
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i) queue.Post([&, i] {
      ran.push_back(i);
      where.push_back(std::this_thread::get_id());
    });
  });
  poster.join();
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(queue.Pending(), 100u);
  EXPECT_EQ(queue.Drain(), 100u);
  ASSERT_EQ(ran.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(ran[static_cast<size_t>(i)], i);
    EXPECT_EQ(where[static_cast<size_t>(i)], std::this_thread::get_id());
  }
  EXPECT_EQ(queue.Drain(), 0u);
}

TEST(MainThreadQueue, AFailingPieceIsLoggedAndTheRestStillRunsWhileNewWorkWaitsForTheNextDrain) {
  LogCapture log;
  MainThreadQueue queue;
  std::string ran;
  queue.Post([&] { ran += "a"; });
  queue.Post([] { throw std::runtime_error("handler broke"); });
  queue.Post([&] {
    ran += "b";
    queue.Post([&] { ran += "c"; });  // posted while draining
    EXPECT_EQ(queue.Drain(), 0u);     // a nested drain leaves it for later
  });
  queue.Post({});  // ignored
  EXPECT_EQ(queue.Drain(), 3u);
  EXPECT_EQ(ran, "ab");
  EXPECT_TRUE(log.Has(LogLevel::Error, "handler broke"));
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_EQ(ran, "abc");
}

}  // namespace
