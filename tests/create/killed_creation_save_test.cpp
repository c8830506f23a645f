// The real program killed at each step of a creation's save (a "fault" step
// of its input script ends it with SIGKILL there), then started again: the
// new slime is there whole (slime file, icon and label, listed in the
// gallery) or not at all, and nothing of the cut-short save is left.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "tests/create/WorkshopRun.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace createtest {
namespace {

namespace fs = std::filesystem;

// A returning user (the first run lies behind, the first-launch unlocks are written at start).
constexpr const char* kReturningUser = R"({"version": 1, "values": {"FirstRunTime": {"string": "5251023808535236717"}}})";

// The shortest creation, up to the done card: Classic, no colour, no decoration, a label.
Steps UpToDone() {
  Steps s;
  s.Wait(3).Enter().Base("Classic");
  s.Click("CreateProtoColorButton-ColorNone")
      .Expect({{"active", "CreateChildrenPanel"}}, 10)
      .Wait(3)
      .Click("CreateDecoButton-ChildDecoNone")
      .Expect({{"active", "CreateLabelPanel"}}, 30)
      .Click("LabelInput")
      .Add({{"type", "Cut short"}})
      .Click("CreateLabelOkButton")
      .Expect({{"active", "CreateDonePanel"}})
      .Wait(3);
  return s;
}

// What the folder holds of the creation: its name and which of its files.
struct Found {
  std::string name;
  bool slime = false, icon = false, label = false;
  std::vector<std::string> leftovers;  // temporary files and save markers
};

Found Look(const std::string& dataDir) {
  Found f;
  for (const char* folder : {"Slimes", "Icons"}) {
    const fs::path dir = fs::path(dataDir) / folder;
    if (!fs::exists(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string file = e.path().filename().string();
      if (file.find(".tmp-") != std::string::npos || file.ends_with(".saving")) {
        f.leftovers.push_back(std::string(folder) + "/" + file);
        continue;
      }
      const std::string name = file.substr(0, file.find('.'));
      f.name = name;
      if (file == name + ".sdata") f.slime = true;
      if (file == name + ".jpg") f.icon = true;
      if (file == name + ".label.json") f.label = true;
    }
  }
  return f;
}

struct KilledRun {
  std::string step;
  bool whole;  // the save counts as done: the next start finds the whole set
  std::unique_ptr<testsupport::TempDir> dir;
  std::unique_ptr<testsupport::ProgramRun> run;
  std::string Data() const { return dir->File("data"); }
  std::vector<std::string> Args(const std::string& script) const {
    return {"--headless", "--seed", "7", "--assets", testsupport::AssetDir(), "--data-dir", Data(), "--script", script};
  }
};

TEST(KilledCreationSave, AKillAtAnyStepLeavesTheWholeSlimeOrNoneAndTheNextStartIsClean) {
  std::vector<KilledRun> runs;
  for (const char* step : {"slimeset.icon-written", "slimeset.label-written", "slimeset.slime-written",
                           "slimeset.marked", "slimeset.old-removed", "slimeset.icon-placed",
                           "slimeset.label-placed"})
    runs.push_back({step, false, std::make_unique<testsupport::TempDir>(), nullptr});
  runs.push_back({"slimeset.slime-placed", true, std::make_unique<testsupport::TempDir>(), nullptr});

  // The killed runs, four at a time.
  for (size_t first = 0; first < runs.size(); first += 4) {
    for (size_t i = first; i < std::min(first + 4, runs.size()); ++i) {
      KilledRun& r = runs[i];
      fs::create_directories(r.Data());
      engine::files::WriteAtomic(r.dir->File("data/prefs.json"), std::string(kReturningUser));
      Steps s = UpToDone();
      s.Add({{"fault", r.step}, {"then", "kill"}}).Click("CreateDoneButton").Wait(30);
      engine::files::WriteAtomic(r.dir->File("kill.json"), s.Json());
      r.run = std::make_unique<testsupport::ProgramRun>(r.Args(r.dir->File("kill.json")), r.dir->File("kill.out"));
    }
    for (size_t i = first; i < std::min(first + 4, runs.size()); ++i) {
      const auto ended = runs[i].run->Wait();
      EXPECT_EQ(ended.signal, SIGKILL) << runs[i].step << ": not killed at its step\n" << runs[i].run->Output();
    }
  }

  for (KilledRun& r : runs) {
    SCOPED_TRACE(r.step);
    const Found killed = Look(r.Data());
    ASSERT_FALSE(killed.name.empty() && killed.leftovers.empty()) << "the save had not begun";
    // The next start: the gallery lists the whole slime, or no user slime at all.
    Steps again;
    again.Wait(3).Click("GalleryButton").Expect({{"active", "SelectionPanel"}}, 5).Wait(3).Click("User").Wait(3);
    if (r.whole) again.Expect({{"active", "AlbumRow " + killed.name}});
    else again.Expect({{"active", "EmptyUser"}});
    engine::files::WriteAtomic(r.dir->File("again.json"), again.Json());
    testsupport::ProgramRun start(r.Args(r.dir->File("again.json")), r.dir->File("again.out"));
    const auto ended = start.Wait();
    EXPECT_TRUE(ended.exited && ended.status == 0) << start.Output();

    const Found after = Look(r.Data());
    EXPECT_TRUE(after.leftovers.empty()) << after.leftovers.front();
    if (r.whole) {
      EXPECT_TRUE(after.slime && after.icon && after.label) << after.name;
      EXPECT_NE(start.Output().find("Finished the interrupted save of the slime " + killed.name), std::string::npos);
    } else {
      EXPECT_TRUE(after.name.empty()) << "a part of the set is left: " << after.name;
    }
  }
}

}  // namespace
}  // namespace createtest
