// The log file of a run, and the previous run's kept beside it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace {

// Opening moves the existing log to ".1", replacing the one already there, and starts an empty
// file. After three runs the third is current, the second is in ".1" and the first is gone.
TEST(LogFile, ARunKeepsThePreviousRunsLogAsDotOne) {
  engine::LogCapture quiet;
  testsupport::TempDir dir;
  const std::string log = dir.File("slimetoy.log");
  for (const char* run : {"first run", "second run", "third run"}) {
    EXPECT_TRUE(engine::log::OpenFileKeepingPrevious(log));
    engine::log::Info(run);
  }
  engine::log::OpenFile("");
  EXPECT_EQ(engine::files::ReadText(log), "[info] third run\n");
  EXPECT_EQ(engine::files::ReadText(log + ".1"), "[info] second run\n");
  EXPECT_FALSE(engine::files::Exists(log + ".2")) << "one previous log, not a pile of them";
}

// With nothing to move aside, opening still succeeds and creates no ".1" file.
TEST(LogFile, TheFirstRunHasNoPreviousLog) {
  engine::LogCapture quiet;
  testsupport::TempDir dir;
  EXPECT_TRUE(engine::log::OpenFileKeepingPrevious(dir.File("slimetoy.log")));
  engine::log::OpenFile("");
  EXPECT_TRUE(engine::files::Exists(dir.File("slimetoy.log")));
  EXPECT_FALSE(engine::files::Exists(dir.File("slimetoy.log.1")));
}

}  // namespace
