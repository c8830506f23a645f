// The real main scene, headless: a temporary user data folder, the built
// asset tree, an EGL main loop at 540 x 960 (or width x height), the toy's components and scenes,
// and "GameScene" loaded. Scripts feed it as the program's --script does.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "app/App.h"
#include "app/GameManager.h"
#include "app/InputScript.h"
#include "sim/SlimeSimulation.h"
#include "engine/core/DateTime.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gfx/GlRenderer.h"
#include "engine/gfx/Texture2D.h"
#include "engine/input/FingerInput.h"
#include "engine/platform/InputRouter.h"
#include "engine/platform/MainLoop.h"
#include "tests/support/TempDir.h"
#include "util/CommonUtils.h"

namespace apptest {

class GameSceneRun : public ::testing::Test {
 protected:
  // What to do before the scene loads (preferences of an earlier run, files).
  virtual void BeforeLoad() {}
  // The scene the run opens.
  virtual std::string FirstScene() const { return "GameScene"; }

  void SetUp() override { Load(); }

  // (Re)starts from nothing: a fresh loop, clock, generator and scene.
  void Load() {
    engine::SceneManager::Reset();
    loop.reset();
    engine::Paths::SetUserDataDir(data.Path());
    engine::Paths::SetAssetDir(testsupport::AssetDir());
    engine::Prefs::Unload();
    engine::Resources::Clear();
    engine::SceneManager::Reset();
    engine::Time::Reset();
    engine::FingerInput::Reset();
    engine::InputRouter::Reset();
    engine::Random::Seed(7);
    BeforeLoad();
    engine::MainLoopSettings settings;
    settings.headless = true;
    settings.width = width;
    settings.height = height;
    loop = std::make_unique<engine::MainLoop>(settings);
    slimetoy::App::RegisterToy(options);
    engine::SceneManager::LoadScene(FirstScene());
    engine::SceneManager::Tick();
  }
  void TearDown() override {
    engine::SceneManager::Reset();
    loop.reset();
    engine::FingerInput::Reset();
    engine::InputRouter::Reset();
    engine::Prefs::Unload();
    engine::Resources::Clear();
    engine::Screen::Reset();
    engine::Paths::SetUserDataDir("");
    engine::Paths::SetAssetDir("");
  }

  // A returning user: the first run lies behind, so the main menu shows.
  static void MarkFirstRunDone() {
    engine::Prefs::SetString("FirstRunTime", slimetoy::CommonUtils::DateToStr(engine::DateTime::UtcNow()));
  }

  // Plays the script to its end (frames counted from now).
  void Play(const std::string& scriptJson) {
    script.emplace(slimetoy::InputScript::Parse(scriptJson, "test script"));
    script->Attach(loop.get());  // key steps press through the loop
    const int64_t first = loop->FramesRun();
    loop->SetFrameStart([this, first](int64_t frame) { script->Feed(frame - first); });
    loop->Run(first + script->FrameCount());
    loop->SetFrameStart({});
  }
  void Frames(int64_t n) { loop->Run(loop->FramesRun() + n); }

  std::shared_ptr<engine::Texture2D> Picture() { return loop->CaptureFrame(); }

  // Mean absolute channel difference (0..255) of two pictures over a box of
  // half-size `r` pixels centred on (cx, cy), bottom-left origin.
  static double Difference(const engine::Texture2D& a, const engine::Texture2D& b, int cx, int cy, int r) {
    const auto& pa = a.GetPixels32();
    const auto& pb = b.GetPixels32();
    double sum = 0;
    int n = 0;
    for (int y = std::max(0, cy - r); y < std::min(a.Height(), cy + r); ++y)
      for (int x = std::max(0, cx - r); x < std::min(a.Width(), cx + r); ++x) {
        const auto& p = pa[static_cast<size_t>(x + y * a.Width())];
        const auto& q = pb[static_cast<size_t>(x + y * b.Width())];
        sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        n += 3;
      }
    return n ? sum / n : 0;
  }

  slimetoy::GameManager& Slime() { return *slimetoy::GameManager::Instance(); }
  // The slime itself, beside the controller.
  slimetoy::Slime& Sim() { return Slime().Simulation(); }
  // The same with its surface arrays, for tests that read them.
  slimetoy::SlimeSimulation& Surface() { return *Slime().Node().GetComponent<slimetoy::SlimeSimulation>(); }

  int width = 540, height = 960;  // of the headless frame, set before Load()
  slimetoy::AppOptions options;    // the command line's choices, set before Load() or in BeforeLoad()
  engine::LogCapture log;  // from before the scene loads
  testsupport::TempDir data;
  std::unique_ptr<engine::MainLoop> loop;
  std::optional<slimetoy::InputScript> script;
};

}  // namespace apptest
