// GameManager: the central component of the main scene, the slime simulation
// (sim/SlimeSimulation.h) with the application controller around it. At
// start-up it finds and wires the scene's panels, cameras, lights and sound
// sources by name, creates the user folders, records the first run and loads
// the last used slime; it keeps the app state and the view mode, shows and
// hides the main menu, the dialogs and the busy panel, and changes slimes.
//
// It answers the simulation's hooks: the slime is playable unless the
// gallery shows; the onboarding hint's fingertip drives the synthetic finger
// during the drag demonstration; when a real finger lifts, the hint plays
// again (until onboarding is done), the workshop hears of it, and the full
// screen view brings the main menu back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/AppState.h"
#include "engine/core/DateTime.h"
#include "engine/core/Math.h"
#include "sim/SlimeSimulation.h"

namespace engine {
class Camera;
class SceneNode;
}  // namespace engine

namespace slimetoy {

class UIGallery;

class GameManager : public SlimeSimulation {
 public:
  enum class SlimeViewMode : int32_t { FullScreen = 0, CreateSlime = 1 };
  enum class OnboardState : int32_t { BeforePlay = 1, BeforeCreate = 2, FirstCreate = 3, Done = 4 };

  // The single instance, or null (also while only a plain SlimeSimulation runs).
  static GameManager* Instance() { return instance; }

  static constexpr const char* DEFAULT_SLIME_NAME = "Slime1";
  // Slime to open at start instead of the preference "slimeName" (command line); "" for none.
  static inline std::string startSlimeOverride;

  // Set by the main scene's file: the creation step and the first frame then
  // find the scene's nodes by name (tests and tools that build a scene in code
  // leave it off and wire the simulation themselves).
  bool wireFromScene = false;
  engine::Camera* IconCamera = nullptr;
  float initialCameraSize = 0;
  engine::SceneNode* PopUpDialog = nullptr;
  engine::SceneNode* CreateBowl = nullptr;
  engine::SceneNode* DeletePanel = nullptr;
  engine::SceneNode* BusyPanel = nullptr;
  engine::SceneNode* MainMenu = nullptr;
  UIGallery* uiGallery = nullptr;
  SlimeViewMode mViewMode = SlimeViewMode::FullScreen;
  bool isFirstRun = false;
  engine::DateTime firstRunTime;
  AppState appState = AppState::Play;
  bool isChangeInProgress = false;

  // Creation step of the main scene: finds cameras, panels, lights and
  // folders by name, records the first run.
  void CreateFromScene();
  // First frame of the main scene: sound sources, frame rate, the last used slime.
  void OnStart() override;
  AppState GetAppState() const { return appState; }
  void SetMenuState();
  void CloseAllDialogs();
  void BusyPanelShow(bool isVisible);
  void BusyPanelHide();
  void EnableSlimeGraphics();
  void DisableSlimeGraphics();
  void SetViewMode(SlimeViewMode mode);
  // Loads and applies the named slime at once. SlimeDataFormatError when it cannot be decoded.
  void ChangeSlime(const std::string& slimename);
  // The slime change: busy panel, load with the fall-back to DEFAULT_SLIME_NAME,
  // remembered as "slimeName", back to play. InvalidOperationError
  // "slime change already in progress" while one runs.
  void OnChangeSlime(const std::string& slimename, const std::string& source = "");
  void InitPlayMode();

  // --- Onboarding ----------------------------------------------------------------
  OnboardState GetOnboardState() const;
  // The event counter "ACTR-" + name, 0 when absent.
  static int GetEventCount(const std::string& name);

  void OnCreate() override;
  void OnDestroy() override;

 protected:
  bool isSlimePlayable() const override;
  std::optional<engine::Vec3> DemoFingerPoint() const override;
  void OnRealFingerUp() override;

 private:
  static inline GameManager* instance = nullptr;
};

}  // namespace slimetoy
