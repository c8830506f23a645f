// A user slime's slime file, icon and label saved as one set: a kill or a
// failure at any step leaves the whole set or none of it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/DataStorage.h"
#include "data/MainData.h"
#include "data/NrbfEncoder.h"
#include "data/SlimeLabel.h"
#include "engine/core/Errors.h"
#include "engine/core/FaultPoint.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

using namespace slimetoy;
namespace fs = std::filesystem;

namespace {

// Every step of a save, in order.
const std::vector<std::string> kSteps = {
    "slimeset.icon-written", "slimeset.label-written",
    "slimeset.slime-written", "slimeset.marked", "slimeset.old-removed", "slimeset.icon-placed",
    "slimeset.label-placed", "slimeset.slime-placed"};

class SlimeSetTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Paths::SetUserDataDir(dir.Path()); }
  void TearDown() override {
    engine::faults::SetHook({});
    engine::Paths::SetUserDataDir("");
  }
  static MainData Slime(float radius) {
    MainData d;
    d.fingerRadius = radius;
    return d;
  }
  // What of the set `name` is there: "" none, "slime icon label" all, or the
  // parts present; with the radius of the slime file when there is one.
  std::string Present(const std::string& name, float* radius = nullptr) const {
    std::string parts;
    auto add = [&](const char* part, const std::string& path) {
      if (engine::files::Exists(path)) parts += std::string(parts.empty() ? "" : " ") + part;
    };
    add("slime", DataStorage::GetPersistentFname(name));
    add("icon", DataStorage::GetPersistentIconFname(name));
    add("label", SlimeLabel::GetPersistentLabelFname(name));
    if (radius && engine::files::Exists(DataStorage::GetPersistentFname(name)))
      *radius = DataStorage::GetSlimeData(name).fingerRadius;
    return parts;
  }
  // Every file of the data folder but the whole sets (temporary files, markers).
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(dir.Path())) {
      const std::string file = e.path().filename().string();
      if (e.is_regular_file() && (file.find(".tmp-") != std::string::npos || file.ends_with(".saving")))
        left.push_back(file);
    }
    return left;
  }
  testsupport::TempDir dir;
  engine::LogCapture log;
  const std::vector<uint8_t> icon = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
};

TEST_F(SlimeSetTest, ASaveWritesTheWholeSet) {
  EXPECT_EQ(DataStorage::SaveSlimeSet("_custom_1", Slime(3), icon, "  My First Slime "),
            DataStorage::GetPersistentFname("_custom_1"));
  float radius = 0;
  EXPECT_EQ(Present("_custom_1", &radius), "slime icon label");
  EXPECT_EQ(radius, 3);
  EXPECT_EQ(engine::files::ReadBytes(DataStorage::GetPersistentIconFname("_custom_1")), icon);
  EXPECT_EQ(SlimeLabel::Load("_custom_1"), "My First Slime");
  EXPECT_TRUE(Leftovers().empty());
  // Saved again under the same name with a blank label: the old label goes.
  DataStorage::SaveSlimeSet("_custom_1", Slime(4), icon, " ");
  EXPECT_EQ(Present("_custom_1", &radius), "slime icon");
  EXPECT_EQ(radius, 4);
  for (const char* bad : {"", ".", "..", "a/b", "a\\b"})
    EXPECT_THROW(DataStorage::SaveSlimeSet(bad, Slime(1), icon, "x"), engine::ArgumentError) << bad;
}

// A kill (SIGKILL from the fault hook) at each step, then the next start's
// clean-up: the new set whole, or none of it; and over an existing set of the
// same name, the new set whole, or the old one whole, or none.
TEST_F(SlimeSetTest, AKillAtAnyStepLeavesTheWholeSetOrNoneOfIt) {
  for (bool replacing : {false, true}) {
    for (const std::string& step : kSteps) {
      for (const auto& e : fs::directory_iterator(dir.Path())) fs::remove_all(e.path());
      if (replacing) DataStorage::SaveSlimeSet("_custom_1", Slime(1), icon, "old label");
      pid_t pid = ::fork();
      if (pid == 0) {
        engine::faults::SetHook([&step](std::string_view point) {
          if (point == step) ::raise(SIGKILL);
        });
        DataStorage::SaveSlimeSet("_custom_1", Slime(2), icon, "new label");
        ::_exit(0);
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      const bool killed = WIFSIGNALED(status);
      EXPECT_TRUE(killed) << step;
      engine::files::RemoveInterruptedWrites(dir.Path());
      DataStorage::RecoverInterruptedSaves();
      float radius = 0;
      const std::string present = Present("_custom_1", &radius);
      const std::string where = step + (replacing ? " (replacing)" : "");
      EXPECT_TRUE(present == "" || present == "slime icon label") << where << ": " << present;
      if (!present.empty()) {
        EXPECT_TRUE(radius == 2 || (replacing && radius == 1)) << where;
        EXPECT_EQ(SlimeLabel::Load("_custom_1"), radius == 2 ? "new label" : "old label") << where;
      }
      // Once the slime file is in place, the save counts as done.
      if (step == "slimeset.slime-placed") {
        EXPECT_EQ(radius, 2) << where;
      }
      EXPECT_TRUE(Leftovers().empty()) << where;
    }
  }
}

// Another instance starting while one saves must not undo that save: a
// marker naming a live process is left alone; once that process is gone (or
// the marker names this one, an earlier process's number) it is recovered.
TEST_F(SlimeSetTest, ARecoveryLeavesASaveInProgressInAnotherLiveInstanceAlone) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t other = ::fork();
  if (other == 0) {  // the other instance, mid-save: waits until told to go
    char c;
    ::close(pipeFds[1]);
    [[maybe_unused]] ssize_t n = ::read(pipeFds[0], &c, 1);
    ::_exit(0);
  }
  ::close(pipeFds[0]);
  const std::string marker = DataStorage::GetPersistentFilePath() + "_custom_1.saving";
  const std::string otherPid = std::to_string(other), ownPid = std::to_string(::getpid());
  for (const auto& [holds, recovered] : std::vector<std::pair<std::string, bool>>{
           {otherPid, false}, {ownPid, true}, {"", true}, {"damaged", true}}) {
    for (const auto& e : fs::directory_iterator(dir.Path())) fs::remove_all(e.path());
    engine::files::WriteAtomic(DataStorage::GetPersistentIconFname("_custom_1"), icon);
    engine::files::WriteAtomic(marker, holds);
    EXPECT_EQ(DataStorage::RecoverInterruptedSaves().size(), recovered ? 1u : 0u) << holds;
    EXPECT_EQ(Present("_custom_1"), recovered ? "" : "icon") << holds;
    EXPECT_EQ(engine::files::Exists(marker), !recovered) << holds;
  }
  engine::files::WriteAtomic(DataStorage::GetPersistentIconFname("_custom_1"), icon);
  engine::files::WriteAtomic(marker, otherPid);
  ::close(pipeFds[1]);
  int status = 0;
  ::waitpid(other, &status, 0);
  EXPECT_EQ(DataStorage::RecoverInterruptedSaves().size(), 1u) << "the other instance is gone";
  EXPECT_EQ(Present("_custom_1"), "");
  // A marker written by a save holds its process's id.
  engine::faults::SetHook([&](std::string_view point) {
    if (point == "slimeset.marked") {
      EXPECT_EQ(engine::files::ReadText(marker), ownPid);
    }
  });
  DataStorage::SaveSlimeSet("_custom_1", Slime(2), icon, "");
}

TEST_F(SlimeSetTest, AFailureAtAnyStepRemovesWhatItWroteAndIsReported) {
  for (const std::string& step : kSteps) {
    if (step == "slimeset.slime-placed") continue;  // the set is whole by then
    for (const auto& e : fs::directory_iterator(dir.Path())) fs::remove_all(e.path());
    engine::faults::SetHook([&step](std::string_view point) {
      if (point == step) throw engine::IoError("No space left on device");
    });
    try {
      DataStorage::SaveSlimeSet("_custom_1", Slime(2), icon, "label");
      ADD_FAILURE() << step << ": no failure reported";
    } catch (const engine::IoError& e) {
      EXPECT_NE(std::string(e.what()).find("Cannot save the slime _custom_1: No space left on device"),
                std::string::npos)
          << e.what();
    }
    engine::faults::SetHook({});
    EXPECT_EQ(Present("_custom_1"), "") << step;
    EXPECT_TRUE(Leftovers().empty()) << step;
  }
}

}  // namespace
