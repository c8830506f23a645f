// Whole-file writes and what a killed writer leaves behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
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
