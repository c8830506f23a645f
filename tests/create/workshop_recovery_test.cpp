// The workshop when things go wrong: a cancel in the very last frames of a
// stir stage leaves exactly the saved slime (nothing of the stage's stirring
// values on it) and saves nothing; a decoration whose slime file is damaged
// or missing logs the error, keeps the decoration row open and lets another
// decoration finish the creation; a save that fails on a full disk leaves
// nothing, says so and lets done try again; and the colour panel's previews.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "create/UIElementButton.h"
#include "data/DataStorage.h"
#include "data/MainData.h"
#include "data/RecordMembers.h"
#include "engine/core/Errors.h"
#include "engine/core/FaultPoint.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/input/KeyState.h"
#include "engine/ui/Effects.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toast.h"
#include "gallery/UIGallery.h"
#include "data/SlimeLabel.h"
#include "sim/SlimeParameters.h"
#include "tests/create/WorkshopRun.h"
#include "tests/support/TempDir.h"
#include "util/CommonUtils.h"

namespace createtest {
namespace {

namespace fs = std::filesystem;

bool NoUserSlimes(const std::string& dataDir) {
  const std::string slimes = engine::files::Join(dataDir, "Slimes");
  return !fs::exists(slimes) || fs::is_empty(slimes);
}

// Each stage runs ahead with the development shortcut (left Shift with
// --authoring: the stage's clock gains 5 s a frame and needs no finger), so
// its last frames, the wait for the bar to fill, come within a few frames.
class WorkshopRecovery : public WorkshopRun {
 protected:
  void HoldShortcut(bool on) {
    slimetoy::CommonUtils::editorKeys = on;
    engine::KeyState::SetLeftShift(on);
  }
  void TearDown() override {
    HoldShortcut(false);
    engine::faults::SetHook({});
    WorkshopRun::TearDown();
  }
  // Frames from now until the workshop leaves `stir` (at most `limit`).
  int FramesUntilLeaving(State stir, int limit = 400) {
    int n = 0;
    while (Creator().state == stir && n < limit) {
      Frames(1);
      ++n;
    }
    return n;
  }
};

// A first launch's drag, then Classic and no colour (run ahead with the
// shortcut held): the decoration row is up.
Steps UpToDecorations() {
  Steps s;
  s.FirstDrag()
      .Enter()
      .Click("CreateProtoButton-Classic")
      .Expect({{"active", "CreateColorPanel"}}, 60)
      .Wait(3)
      .Click("CreateProtoColorButton-ColorNone")
      .Expect({{"active", "CreateChildrenPanel"}}, 10)
      .Wait(3);
  return s;
}

struct StirStage {
  const char* name;
  State stir;
  std::function<void(Steps&)> upToChoice;  // from the start to the stage's row
  std::function<void(Steps&)> choose;      // the choice that starts the stir
};

TEST_F(WorkshopRecovery, ACancelInAnyOfTheLastTenFramesOfAStirLeavesTheSavedSlime) {
  // Cloud stirs differently from the saved Slime1 (physics speed, press).
  const std::vector<StirStage> stages = {
      {"base", State::ProtoStir, [](Steps& s) { s.FirstDrag().Enter(); },
       [](Steps& s) { s.Click("CreateProtoButton-Cloud").Wait(1); }},
      {"colour", State::ColorStir,
       [](Steps& s) {
         s.FirstDrag().Enter().Click("CreateProtoButton-Cloud").Expect({{"active", "CreateColorPanel"}}, 60).Wait(3);
       },
       [](Steps& s) { s.Click("CreateProtoColorButton-Color2").Wait(1); }},
      {"decorations", State::ChildrenStir,
       [](Steps& s) {
         s.FirstDrag()
             .Enter()
             .Click("CreateProtoButton-Cloud")
             .Expect({{"active", "CreateColorPanel"}}, 60)
             .Wait(3)
             .Click("CreateProtoColorButton-Color2")
             .Expect({{"active", "CreateChildrenPanel"}}, 60)
             .Wait(3)
             .Click("CreateDecoButton-Stars")
             .Expect({{"active", "CreateChildrenColorPanel"}})
             .Wait(3);
       },
       [](Steps& s) { s.Click("CreateChildrenColorOkButton").Wait(1); }},
  };
  // The slime a cancel goes back to (the first launch's: none saved yet).
  const std::string savedFile = slimetoy::DataStorage::SolveSlimeFilename("Slime1");
  const json saved = Dump(savedFile, data);
  const slimetoy::MainData savedRecord = slimetoy::DataStorage::GetSlimeData("Slime1");

  for (const StirStage& stage : stages) {
    SCOPED_TRACE(stage.name);
    auto reachChoice = [&]() {
      Load();
      HoldShortcut(true);
      Steps to;
      stage.upToChoice(to);
      Play(to);
      Steps choose;
      stage.choose(choose);
      Play(choose);
      ASSERT_EQ(Creator().state, stage.stir);
    };
    // How long the stage runs from the choice on.
    reachChoice();
    const int length = FramesUntilLeaving(stage.stir);
    ASSERT_LT(length, 400) << "the stage never ended";
    HoldShortcut(false);

    for (int before = 1; before <= 10 && before < length; ++before) {
      SCOPED_TRACE("cancelled " + std::to_string(before) + " frames before the stage's end");
      reachChoice();
      Frames(length - before);
      ASSERT_EQ(Creator().state, stage.stir);
      Creator().OnCreateCancelConfirm();
      HoldShortcut(false);
      Frames(20);  // the wind-down, the slime change, the busy panel gone
      ASSERT_EQ(Creator().state, State::Inactive);
      ASSERT_FALSE(Slime().isChangeInProgress);

      // The live values are the file's.
      const slimetoy::MainData live(Surface());
      slimetoy::ForEachMember(live, [&](const char* member, const auto& value) {
        if (!slimetoy::IsParameterName(member)) return;
        slimetoy::ForEachMember(savedRecord, [&](const char* other, const auto& expected) {
          if constexpr (std::is_same_v<decltype(value), decltype(expected)>) {
            if (std::string_view(other) == member) {
              EXPECT_TRUE(value == expected) << member;
            }
          }
        });
      });
      // And so is what `slimetoy-cli dump` reads from the live slime saved.
      const std::string liveFile = data.File("live.sdata");
      slimetoy::DataStorage::Save(liveFile, Surface());
      const json now = Dump(liveFile, data);
      slimetoy::ForEachParameter([&](std::string_view name, auto) {
        const std::string key(name);
        EXPECT_EQ(now[key], saved[key]) << key;
      });
      fs::remove(liveFile);
      EXPECT_TRUE(NoUserSlimes(data.Path())) << "a cancelled creation saves nothing";
    }
  }
}

// A copy of the built assets whose "Stars" decoration file is cut short or gone.
class DamagedDecoration : public WorkshopRecovery, public ::testing::WithParamInterface<bool> {
 protected:
  void BeforeLoad() override {
    if (!fs::exists(copy.File("Scenes"))) fs::copy(testsupport::AssetDir(), copy.Path(), fs::copy_options::recursive);
    const std::string file = engine::files::Join(copy.Path(), "Slimes/ChildDeco1.sdata");
    if (truncated()) {
      const std::string whole = engine::files::ReadText(slimetoy::DataStorage::SolveSlimeFilename("ChildDeco1"));
      engine::files::WriteAtomic(file, whole.substr(0, whole.size() / 3));
    } else {
      fs::remove(file);
    }
    engine::Paths::SetAssetDir(copy.Path());
  }
  bool truncated() const { return GetParam(); }
  testsupport::TempDir copy;
};

TEST_P(DamagedDecoration, LogsTheErrorStaysInTheStageAndAnotherDecorationFinishes) {
  HoldShortcut(true);
  Steps s = UpToDecorations();
  s.Click("CreateDecoButton-Stars").Wait(3);
  Play(s);
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "The handler \"DataCreator.OnCreateChildren\" failed"))
      << "the error is logged with the handler's name";
  EXPECT_EQ(Creator().state, State::ChildrenSelect);
  EXPECT_TRUE(Shown("CreateChildrenPanel"));
  EXPECT_FALSE(Shown("CreateChildrenColorPanel"));

  Steps rest;
  rest.Click("CreateDecoButton-Hearts")
      .Expect({{"active", "CreateChildrenColorPanel"}})
      .Wait(3)
      .Click("CreateChildrenColorOkButton")
      .Wait(3)
      .Stir(90)
      .Expect({{"active", "CreateLabelPanel"}}, 60)
      .Click("CreateLabelOkButton")
      .Expect({{"active", "CreateDonePanel"}})
      .Wait(3)
      .Click("CreateDoneButton")
      .Expect({{"inactive", "CreatePanel"}})
      .Expect({{"appState", "Play"}});
  Play(rest);
  EXPECT_EQ(Creator().state, State::Inactive);
  EXPECT_FALSE(NoUserSlimes(data.Path())) << "the creation was saved";
}

INSTANTIATE_TEST_SUITE_P(TruncatedAndMissing, DamagedDecoration, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Truncated" : "Missing"; });

// A full disk while the finished slime is saved: nothing of it is listed or
// left on disk, a toast says why, and the done card stays with the slime, so
// done saves it once the disk has room (under the name the failed save had).
TEST_F(WorkshopRecovery, ASaveThatFailsLeavesNothingSaysSoAndDoneWorksAgainOnceTheDiskHasRoom) {
  HoldShortcut(true);
  Steps s = UpToDecorations();
  s.Click("CreateDecoButton-ChildDecoNone")
      .Expect({{"active", "CreateLabelPanel"}}, 30)
      .Click("CreateLabelOkButton")  // the first creation's label, "My First Slime"
      .Expect({{"active", "CreateDonePanel"}})
      .Wait(3);
  Play(s);
  HoldShortcut(false);
  slimetoy::GameManager& gm = Slime();
  const slimetoy::MainData finished(Surface());

  // Before anything is in place, and after the icon and the label are.
  std::optional<std::string> name;
  for (const char* failing : {"slimeset.icon-written", "slimeset.label-placed"}) {
    SCOPED_TRACE(failing);
    engine::faults::SetHook([failing](std::string_view point) {
      if (point == failing) throw engine::IoError("No space left on device");
    });
    log.Clear();
    Play(Steps().Click("CreateDoneButton").Wait(2));
    EXPECT_EQ(Creator().state, State::LabelSelect);
    EXPECT_TRUE(Shown("CreateDonePanel"));
    // Said in the alert dialog, which stays until its OK (the done card stays below it).
    auto alertShown = [] {
      engine::SceneNode* alert = slimetoy::CommonUtils::FindInCanvas("AlertPanel");
      return alert && alert->ActiveInHierarchy();
    };
    EXPECT_TRUE(alertShown());
    EXPECT_EQ(slimetoy::CommonUtils::FindInCanvas("AlertMessage")->GetComponent<engine::ui::Text>()->text,
              "Your slime could not be saved (no space left on device). It is still here: make some room, then try again.");
    Play(Steps().Click("AlertOkButton").Wait(1));
    EXPECT_FALSE(alertShown());
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, "The new slime could not be saved: "));
    EXPECT_TRUE(NoUserSlimes(data.Path()));
    EXPECT_TRUE(fs::is_empty(data.File("Icons")));
    for (const auto& [key, entry] : slimetoy::UIGallery::Instance()->nameToSlimeDict)
      EXPECT_FALSE(entry.isDeletionAllowed) << key << " is listed as the user's";
    EXPECT_EQ(slimetoy::GameManager::GetEventCount("CreateDone"), 0);
    ASSERT_TRUE(gm.slimeName.has_value());
    if (name) {
      EXPECT_EQ(*gm.slimeName, *name) << "the retry keeps the name";
    }
    name = gm.slimeName;
  }

  engine::faults::SetHook({});
  Play(Steps().Click("CreateDoneButton").Expect({{"inactive", "CreatePanel"}}, 3).Expect({{"appState", "Play"}}).Wait(3));
  EXPECT_EQ(Creator().state, State::Inactive);
  EXPECT_EQ(*gm.slimeName, *name);
  EXPECT_TRUE(engine::files::Exists(slimetoy::DataStorage::GetPersistentFname(*name)));
  EXPECT_TRUE(engine::files::Exists(slimetoy::DataStorage::GetPersistentIconFname(*name)));
  EXPECT_EQ(slimetoy::SlimeLabel::Load(*name), "My First Slime");
  EXPECT_EQ(slimetoy::DataStorage::GetSlimeData(*name).textureOverrideColor, finished.textureOverrideColor)
      << "the slime the failed saves had";
  EXPECT_TRUE(slimetoy::UIGallery::Instance()->nameToSlimeDict.at(*name).isDeletionAllowed);
  EXPECT_EQ(slimetoy::GameManager::GetEventCount("CreateDone"), 1);
  EXPECT_EQ(engine::Prefs::GetString("slimeName"), *name) << "the saved slime is current";
}

// The colour panel's previews: each slot at the decoration's relative size,
// Lerp(0.4, 1, (childScale - 1) / 5), with one shadow under it.
TEST_F(WorkshopRecovery, PreviewsShowTheDecorationsSizeWithOneShadowEach) {
  HoldShortcut(true);
  Play(UpToDecorations());
  // Pearls sits beyond the row's visible part: chosen as its button would.
  auto* button = slimetoy::CommonUtils::DeepChild<slimetoy::UIElementButton>(Creator().MainPanel, "CreateDecoButton-Pearls");
  ASSERT_NE(button, nullptr);
  Creator().OnCreateChildren(*button);
  Frames(3);
  ASSERT_TRUE(Shown("CreateChildrenColorPanel"));
  const slimetoy::MainData pearls = slimetoy::DataStorage::GetSlimeData("ChildDeco4");
  ASSERT_TRUE(pearls.decoData && !pearls.decoData->empty() && pearls.decoData->front());
  ASSERT_FLOAT_EQ(pearls.decoData->front()->childScale, 1.5f);
  const float expected = 0.4f + 0.6f * (1.5f - 1) / 5;

  engine::SceneNode* preview = slimetoy::CommonUtils::FindDeepChild(WorkshopNode("CreateChildrenColorPanel"), "Preview");
  ASSERT_NE(preview, nullptr);
  int shown = 0;
  for (int slot = 0; slot < 3; ++slot) {
    const std::vector<engine::SceneNode*> nodes =
        slimetoy::CommonUtils::FindDeepChildren(preview, "C" + std::to_string(slot));
    if (nodes.empty() || !nodes.front()->ActiveSelf()) continue;
    ++shown;
    // The slot and the plain copy inside it: drawn twice, shadowed once.
    ASSERT_EQ(nodes.size(), 2u) << "slot " << slot;
    int shadows = 0;
    for (engine::SceneNode* n : nodes) shadows += static_cast<int>(n->GetComponents<engine::ui::Shadow>().size());
    EXPECT_EQ(shadows, 1) << "slot " << slot;
    EXPECT_NEAR(nodes.front()->LocalScale().x, expected, 1e-5) << "slot " << slot;
  }
  EXPECT_GT(shown, 0) << "Pearls has materials to preview";
}

}  // namespace
}  // namespace createtest
