// The desktop program's habits around the toy: the keys (F12 screenshot into
// the pictures folder with a toast, M mute, not while a field has the
// keyboard), through the platform's key handling as the window's keys and
// scripts' key steps go, and what it remembers between runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppKeys.h"
#include "app/Desktop.h"
#include "engine/audio/AudioMixer.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toast.h"
#include "tests/app/GameSceneRun.h"
#include "tests/support/ScopedEnv.h"

namespace {

using testsupport::ScopedEnv;

class DesktopKeys : public apptest::GameSceneRun {
 protected:
  void SetUp() override {
    // The pictures folder the desktop names, in a home of the test's own.
    engine::files::WriteAtomic(home.File(".config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/Shots\"\n");
    apptest::GameSceneRun::SetUp();
    keys = std::make_unique<slimetoy::AppKeys>(*loop);
    Frames(2);
  }
  void TearDown() override {
    keys.reset();
    apptest::GameSceneRun::TearDown();
  }
  engine::ui::Toast* Toast() { return engine::ui::Toast::Find(engine::SceneManager::ActiveScene()); }
  std::vector<std::string> Shots() { return engine::files::ListFiles(home.File("Shots")); }

  testsupport::TempDir home;
  ScopedEnv homeEnv{"HOME", home.Path()};
  ScopedEnv configEnv{"XDG_CONFIG_HOME", nullptr};
  std::unique_ptr<slimetoy::AppKeys> keys;
};

TEST_F(DesktopKeys, F12WritesAScreenshotIntoThePicturesFolderAndAToastSaysWhere) {
  auto before = Picture();
  Play(R"({"steps": [{"key": "F12"}]})");  // as a script's key step presses it
  std::vector<std::string> shots = Shots();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].rfind("slimetoy-", 0), 0u) << shots[0];
  EXPECT_EQ(engine::files::Extension(shots[0]), ".png");
  auto shot = engine::ImageCodec::DecodePng(engine::files::ReadBytes(home.File("Shots/" + shots[0])));
  ASSERT_EQ(shot->Width(), 540);
  ASSERT_EQ(shot->Height(), 960);
  EXPECT_LT(Difference(*shot, *before, 270, 480, 270), 2.0) << "the picture is what the window shows";
  ASSERT_NE(Toast(), nullptr);
  EXPECT_TRUE(Toast()->Showing());
  EXPECT_NE(Toast()->Message().find("~/Shots"), std::string::npos) << Toast()->Message();
  EXPECT_NE(Toast()->Message().find(shots[0]), std::string::npos) << Toast()->Message();
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Screenshot saved to " + home.File("Shots/" + shots[0])));

  // The toast shows on screen, above the slime, but never in the next picture,
  // and the next picture never replaces the first (same second, same name).
  Frames(1);
  auto withToast = Picture();
  const engine::Rect box = engine::ui::ScreenRectOf(*engine::SceneManager::ActiveScene().FindNode("ToastBox"));
  const int cx = static_cast<int>(box.Center().x), cy = static_cast<int>(box.Center().y);
  EXPECT_GT(Difference(*withToast, *before, cx, cy, 10), 30.0) << "the toast is drawn";
  loop->PressKey("F12");
  ASSERT_EQ(Shots().size(), 2u);
  for (const std::string& name : Shots()) {
    auto again = engine::ImageCodec::DecodePng(engine::files::ReadBytes(home.File("Shots/" + name)));
    EXPECT_LT(Difference(*again, *before, cx, cy, 10), 2.0) << name << " has no toast in it";
  }

  // The toast goes by itself after a few seconds (30 headless frames a second).
  Frames(30 * 4);
  EXPECT_FALSE(Toast()->Showing());
}

TEST_F(DesktopKeys, MMutesAndUnmutesAndTheStateIsKeptForTheNextRun) {
  EXPECT_FALSE(keys->Muted());
  loop->PressKey("M");
  EXPECT_TRUE(loop->Mixer().muted);
  EXPECT_EQ(engine::Prefs::GetInt("desktop.muted", 0), 1);
  EXPECT_NE(Toast()->Message().find("Sound off"), std::string::npos);
  // The next run starts muted: the store was written at once.
  keys.reset();
  Load();
  keys = std::make_unique<slimetoy::AppKeys>(*loop);
  EXPECT_TRUE(loop->Mixer().muted);
  loop->PressKey("M");
  EXPECT_FALSE(loop->Mixer().muted);
  EXPECT_EQ(engine::Prefs::GetInt("desktop.muted", 1), 0);
  // With Ctrl or Alt held M is some other shortcut, not ours.
  EXPECT_FALSE(keys->Handle({.name = "M", .ctrl = true}));
  EXPECT_FALSE(keys->Handle({.name = "M", .alt = true}));
  EXPECT_FALSE(loop->Mixer().muted);
}

TEST_F(DesktopKeys, KeysTheProgramDoesNotKnowGoOnToTheEngine) {
  EXPECT_TRUE(keys->Handle({.name = "F11"}));     // headless: no window, nothing to do
  EXPECT_TRUE(keys->Handle({.name = "Return", .alt = true}));
  EXPECT_FALSE(keys->Handle({.name = "Return"}));  // the selected field's Enter
  EXPECT_FALSE(keys->Handle({.name = "Escape"}));  // closes the window
  EXPECT_FALSE(keys->Handle({.name = "A"}));
  loop->PressKey("Escape");
  EXPECT_TRUE(loop->QuitRequested()) << "Escape still closes the toy";
}

// A user typing a name with an "m" in it must not mute the toy.
TEST(DesktopKeysInAField, MIsALetterWhileAnInputFieldHasTheKeyboard) {
  engine::LogCapture quiet;
  testsupport::TempDir data;
  engine::Paths::SetUserDataDir(data.Path());
  engine::Paths::SetAssetDir(testsupport::AssetDir());
  engine::Prefs::Unload();
  engine::SceneManager::Reset();
  engine::InputRouter::Reset();
  {
    engine::MainLoopSettings settings;
    settings.headless = true;
    engine::MainLoop loop(settings);
    slimetoy::App::RegisterToy();
    engine::SceneManager::LoadScene("Showcase");
    engine::SceneManager::Tick();
    slimetoy::AppKeys keys(loop);
    loop.Run(2);
    engine::Scene& scene = engine::SceneManager::ActiveScene();
    engine::SceneNode* fieldNode = scene.FindNode("NameInput");
    ASSERT_NE(fieldNode, nullptr);
    const engine::Vec2 at = engine::ui::ScreenRectOf(*fieldNode).Center();
    engine::InputRouter::PointerDown(1, at);
    loop.Run(loop.FramesRun() + 1);
    engine::InputRouter::PointerUp(1);
    loop.Run(loop.FramesRun() + 1);
    ASSERT_TRUE(fieldNode->GetComponent<engine::ui::InputField>()->isFocused());
    ASSERT_TRUE(engine::InputRouter::WantsText());
    loop.PressKey("M");
    EXPECT_FALSE(loop.Mixer().muted);
    EXPECT_EQ(engine::ui::Toast::Find(scene), nullptr) << "nothing was said either";
    // Once the field lets go of the keyboard, M is ours again.
    loop.PressKey("Return");
    loop.Run(loop.FramesRun() + 1);
    ASSERT_FALSE(engine::InputRouter::WantsText());
    loop.PressKey("M");
    EXPECT_TRUE(loop.Mixer().muted);
    engine::SceneManager::Reset();
  }
  engine::InputRouter::Reset();
  engine::Prefs::Unload();
  engine::Paths::SetUserDataDir("");
  engine::Paths::SetAssetDir("");
}

class DesktopPrefs : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Paths::SetUserDataDir(data.Path());
    engine::Prefs::Unload();
  }
  void TearDown() override {
    engine::Prefs::Unload();
    engine::Paths::SetUserDataDir("");
  }
  testsupport::TempDir data;
};

TEST_F(DesktopPrefs, TheWindowPlacementSurvivesTheStoreAndOddValuesAreNone) {
  using slimetoy::desktop::LoadWindowPlacement;
  EXPECT_FALSE(LoadWindowPlacement()) << "a first run remembers nothing";
  slimetoy::desktop::SaveWindowPlacement({800, 600, -1200, 40, true});
  engine::Prefs::Save();
  engine::Prefs::Unload();
  std::optional<engine::WindowPlacement> p = LoadWindowPlacement();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 800);
  EXPECT_EQ(p->height, 600);
  EXPECT_EQ(p->x, -1200) << "a display left of the primary one";
  EXPECT_EQ(p->y, 40);
  EXPECT_TRUE(p->maximized);

  slimetoy::desktop::SaveWindowPlacement({540, 960, std::nullopt, std::nullopt, false});
  p = LoadWindowPlacement();
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->x) << "no position: centred";
  EXPECT_FALSE(p->maximized);

  for (int bad : {0, -5, 15, 100000}) {
    engine::Prefs::SetInt(slimetoy::desktop::kWindowWidth, bad);
    EXPECT_FALSE(LoadWindowPlacement()) << bad;
  }
  engine::Prefs::SetString(slimetoy::desktop::kWindowWidth, "wide");
  EXPECT_FALSE(LoadWindowPlacement());
}

TEST_F(DesktopPrefs, TheRememberedPlacementOpensTheWindowUnlessTheSizeWasGiven) {
  slimetoy::desktop::SaveWindowPlacement({700, 500, 30, 60, false});
  engine::MainLoopSettings settings;
  slimetoy::desktop::PrepareWindow(settings, false);
  EXPECT_EQ(settings.title, "Slime Toy");
  EXPECT_EQ(settings.width, 700);
  EXPECT_EQ(settings.height, 500);
  EXPECT_EQ(settings.windowX, 30);
  EXPECT_EQ(settings.windowY, 60);
  engine::MainLoopSettings given;
  given.width = 360;
  given.height = 640;
  slimetoy::desktop::PrepareWindow(given, true);
  EXPECT_EQ(given.width, 360);
  EXPECT_EQ(given.height, 640);
  EXPECT_FALSE(given.windowX);
}

TEST(DesktopNames, ScreenshotsAreNamedByTheirLocalDateAndTimeInSortingOrder) {
  EXPECT_EQ(slimetoy::desktop::ScreenshotStem(engine::DateTime(2025, 3, 1, 14, 5, 9)), "slimetoy-2025-03-01_14-05-09");
  EXPECT_LT(slimetoy::desktop::ScreenshotStem(engine::DateTime(2025, 3, 1, 9, 59, 59)),
            slimetoy::desktop::ScreenshotStem(engine::DateTime(2025, 3, 1, 10, 0, 0)));
}

}  // namespace
