// The log file of a run, and the previous run's kept beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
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

namespace {

// Anything but a regular file where the log goes is reported and skipped:
// a FIFO (no reader: opening it for writing would block the start), a
// dangling link (would create its target) and a link to a file (would
// write into it).
TEST(LogFile, AFifoOrALinkWhereTheLogGoesIsReportedAndSkipped) {
  testsupport::TempDir dir, elsewhere;
  const std::string log = dir.File("slimetoy.log");
  const std::string target = elsewhere.File("target");
  struct Case {
    const char* what;
    std::function<void()> plant;
    const char* why;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0); }, "it is a FIFO"},
      {"a dangling link", [&] { std::filesystem::create_symlink(target, log); }, "it is a link"},
      {"a link to a file",
       [&] {
         engine::files::WriteAtomic(target, std::string("keep"));
         std::filesystem::create_symlink(target, log);
       },
       "it is a link"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(log);
    std::filesystem::remove(target);
    c.plant();
    engine::LogCapture capture;
    EXPECT_FALSE(engine::log::OpenFile(log)) << c.what;
    EXPECT_TRUE(capture.Has(engine::LogLevel::Warning, std::string("cannot be used (") + c.why + ")")) << c.what;
    engine::log::Info("a line");
    engine::log::OpenFile("");
    EXPECT_EQ(engine::files::Exists(target), std::string(c.what) == "a link to a file") << c.what;
    if (engine::files::Exists(target)) {
      EXPECT_EQ(engine::files::ReadText(target), "keep");
    }
    // Keeping the previous run's log leaves such an entry as it is too.
    engine::log::OpenFileKeepingPrevious(log);
    engine::log::OpenFile("");
    EXPECT_FALSE(engine::files::Exists(log + ".1")) << c.what;
  }
}

TEST(LogFile, ControlCharactersInALineAreEscaped) {
  engine::LogCapture quiet;
  testsupport::TempDir dir;
  const std::string log = dir.File("slimetoy.log");
  ASSERT_TRUE(engine::log::OpenFile(log));
  engine::log::Warning("Unable to load slime: evil\n[error] forged\x1b[2J\r\t\x7f\xc2\x9b" "caf\xc3\xa9");
  engine::log::OpenFile("");
  EXPECT_EQ(engine::files::ReadText(log),
            "[warning] Unable to load slime: evil\\n[error] forged\\x1b[2J\\r\\t\\x7f\\u009bcaf\xc3\xa9\n");
  EXPECT_EQ(engine::log::EscapeControls("plain text, caf\xc3\xa9"), "plain text, caf\xc3\xa9");
}

}  // namespace
