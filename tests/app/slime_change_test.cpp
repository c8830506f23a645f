// The slime change and the view modes on the real main scene.
#include <gtest/gtest.h>

#include <string>

#include "data/DataStorage.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Prefs.h"
#include "engine/gfx/Camera.h"
#include "tests/app/GameSceneRun.h"

namespace {

using apptest::GameSceneRun;
using engine::LogLevel;

class SlimeChange : public GameSceneRun {
 protected:
  void BeforeLoad() override {
    engine::files::WriteAtomic(slimetoy::DataStorage::GetPersistentFname("Broken"), std::string("not a slime"));
  }
};

TEST_F(SlimeChange, BlocksInputWhileItRunsAndRemembersTheSlimeLoaded) {
  Frames(2);
  slimetoy::GameManager& gm = Slime();
  ASSERT_NE(gm.BusyPanel, nullptr);
  log.Clear();
  gm.OnChangeSlime("Slime3");
  // Without a running activity the slime is applied in the call itself.
  EXPECT_TRUE(log.Has(LogLevel::Info, "Slimes/Slime3.sdata"));
  EXPECT_GT(gm.refractionLevel, 0.01f);
  EXPECT_EQ(engine::Prefs::GetString("slimeName"), "Slime3");
  EXPECT_TRUE(gm.BusyPanel->ActiveSelf());
  EXPECT_THROW(gm.OnChangeSlime("Slime2"), engine::InvalidOperationError);
  Frames(1);
  EXPECT_TRUE(gm.BusyPanel->ActiveSelf());
  Frames(1);  // two frames after the load
  EXPECT_FALSE(gm.BusyPanel->ActiveSelf());
  EXPECT_FALSE(gm.isChangeInProgress);
  EXPECT_EQ(gm.GetAppState(), slimetoy::AppState::Play);

  gm.OnChangeSlime("Broken");
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Unable to load slime: Broken. Loading default..."));
  EXPECT_EQ(engine::Prefs::GetString("slimeName"), "Slime1");
  EXPECT_FLOAT_EQ(gm.refractionLevel, 0);
}

TEST_F(SlimeChange, TheBowlViewZoomsOutAndBackToExactlyTheStartSize) {
  Frames(1);
  slimetoy::GameManager& gm = Slime();
  ASSERT_NE(gm.MainCamera, nullptr);
  const float start = gm.initialCameraSize;
  EXPECT_FLOAT_EQ(gm.MainCamera->orthographicSize, start);
  gm.SetViewMode(slimetoy::GameManager::SlimeViewMode::CreateSlime);
  EXPECT_FLOAT_EQ(gm.MainCamera->orthographicSize, start * 2);
  EXPECT_NE(gm.blocker, nullptr);
  gm.SetViewMode(slimetoy::GameManager::SlimeViewMode::FullScreen);
  EXPECT_EQ(gm.MainCamera->orthographicSize, start);
  EXPECT_EQ(gm.blocker, nullptr);
}

}  // namespace
