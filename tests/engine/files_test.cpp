// Whole-file writes and what a killed writer leaves behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace {

namespace files = engine::files;
namespace fs = std::filesystem;

void DieNow(int) { ::raise(SIGKILL); }

// Forks a process that starts replacing `path` with `size` bytes and is
// SIGKILLed in the middle of the write (the moment it has written `cut`
// bytes, through a file-size limit). Returns its pid once it is dead.
pid_t KilledWriter(const std::string& path, size_t size, rlim_t cut) {
  pid_t pid = ::fork();
  if (pid == 0) {
    rlimit limit{cut, cut};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, DieNow);
    try {
      files::WriteAtomic(path, std::string(size, 'n'));
    } catch (...) {
    }
    ::_exit(0);  // not reached: the write dies first
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not killed mid-write";
  return pid;
}

TEST(FilesTest, AKilledSaveLeavesTheOldFileAndItsLeftoverGoesAtTheNextStart) {
  testsupport::TempDir dir, elsewhere;
  const std::string slime = dir.File("Slimes/Slime9.sdata");
  files::WriteAtomic(slime, std::string("the old slime"));
  const pid_t dead = KilledWriter(slime, 1 << 20, 64 << 10);
  const std::string leftover = slime + ".tmp-" + std::to_string(dead);
  ASSERT_TRUE(files::Exists(leftover));
  EXPECT_EQ(fs::file_size(leftover), 64u << 10) << "cut off in the middle";
  EXPECT_EQ(files::ReadText(slime), "the old slime");

  // Around it: what must survive the clean-up.
  const std::string deadPid = std::to_string(dead);
  const std::string inProgress = dir.File("prefs.json.tmp-" + std::to_string(::getppid()));  // a live process's save
  const std::string notOurs = dir.File("Icons/a.jpg.tmp-12x");
  const std::string aFolder = dir.File("Icons/old.tmp-" + deadPid);
  const std::string outside = elsewhere.File("keep.sdata.tmp-" + deadPid);  // reached only through links
  const std::string link = dir.File("Slimes/link.sdata.tmp-" + deadPid);
  files::WriteAtomic(inProgress, std::string("saving"));
  files::WriteAtomic(notOurs, std::string("x"));
  files::WriteAtomic(outside, std::string("x"));
  files::CreateDirectories(aFolder);
  fs::create_symlink(outside, link);
  fs::create_directory_symlink(elsewhere.Path(), dir.File("Slimes/linked"));
  // And more leftovers of dead saves, an icon and the preferences.
  const std::string icon = dir.File("Icons/_custom_1.jpg.tmp-" + deadPid);
  const std::string prefs = dir.File("prefs.json.tmp-" + deadPid);
  files::WriteAtomic(icon, std::string("half an icon"));
  files::WriteAtomic(prefs, std::string("{\"val"));

  engine::LogCapture log;
  std::vector<std::string> removed = files::RemoveInterruptedWrites(dir.Path());
  std::sort(removed.begin(), removed.end());
  std::vector<std::string> expected = {icon, leftover, prefs};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(removed, expected);
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "Removed the temporary file of an interrupted save: "), 3);
  EXPECT_EQ(files::ReadText(slime), "the old slime");
  for (const std::string& kept : {inProgress, notOurs, outside, aFolder})
    EXPECT_TRUE(files::Exists(kept)) << kept;
  EXPECT_TRUE(fs::is_symlink(link));
  // Nothing left to do the second time.
  EXPECT_TRUE(files::RemoveInterruptedWrites(dir.Path()).empty());
}

}  // namespace

namespace {

// A planted link where a temporary file, the log or a folder of the data
// folder goes: the write never lands outside the data folder.
TEST(FilesTest, WritesNeverFollowALinkOutOfTheDataFolder) {
  engine::LogCapture quiet;
  testsupport::TempDir data, elsewhere;
  engine::Paths::SetUserDataDir(data.Path());
  const std::string target = elsewhere.File("victim");
  files::WriteAtomic(target, std::string("untouched"));
  // The temporary file's name taken by a link (and by a leftover).
  const std::string prefs = data.File("prefs.json");
  const std::string planted = prefs + ".tmp-" + std::to_string(::getpid());
  fs::create_symlink(target, planted);
  files::WriteAtomic(prefs, std::string("{}"));
  EXPECT_EQ(files::ReadText(prefs), "{}");
  EXPECT_EQ(files::ReadText(target), "untouched");
  EXPECT_TRUE(fs::is_symlink(planted)) << "passed over, not removed or followed";
  // A link standing for a folder of the data folder.
  fs::create_directory_symlink(elsewhere.Path(), data.File("Slimes"));
  EXPECT_THROW(files::WriteAtomic(data.File("Slimes/a.sdata"), std::string("x")), engine::IoError);
  EXPECT_FALSE(files::Exists(elsewhere.File("a.sdata")));
  // A link at the file itself is replaced, its target left alone.
  fs::create_symlink(target, data.File("slime.label.json"));
  files::WriteAtomic(data.File("slime.label.json"), std::string("new"));
  EXPECT_FALSE(fs::is_symlink(data.File("slime.label.json")));
  EXPECT_EQ(files::ReadText(target), "untouched");
  // Leftovers of the second name are cleaned up like the first's.
  const std::string second = data.File("x.sdata.tmp-999999-2");
  files::WriteAtomic(second, std::string("half"));
  EXPECT_EQ(files::RemoveInterruptedWrites(data.Path()), std::vector<std::string>{second});
  engine::Paths::SetUserDataDir("");
}

TEST(FilesTest, ReadsRefuseFifosDevicesAndFilesOverTheirLimitWithoutWaitingOrAllocating) {
  testsupport::TempDir dir;
  const std::string fifo = dir.File("slime.sdata");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  try {
    files::ReadBytes(fifo);  // would block forever if it waited for a writer
    ADD_FAILURE() << "a FIFO was read";
  } catch (const engine::IoError& e) {
    EXPECT_NE(std::string(e.what()).find("is a FIFO, not a file"), std::string::npos) << e.what();
  }
  EXPECT_THROW(files::ReadBytes("/dev/zero"), engine::IoError);
  EXPECT_THROW(files::ReadBytes(dir.File("missing")), engine::FileNotFoundError);
  // A huge (sparse) file is refused from its size alone.
  const std::string big = dir.File("big.sdata");
  files::WriteAtomic(big, std::string("x"));
  fs::resize_file(big, uint64_t{3} << 30);
  try {
    files::ReadBytes(big, 1 << 20);
    ADD_FAILURE() << "read past the limit";
  } catch (const files::FileTooLargeError& e) {
    EXPECT_EQ(e.size, uint64_t{3} << 30);
    EXPECT_EQ(e.limit, 1u << 20);
  }
  fs::resize_file(big, 1 << 20);
  EXPECT_EQ(files::ReadBytes(big, 1 << 20).size(), 1u << 20) << "a file of exactly the limit is read";
}

}  // namespace
