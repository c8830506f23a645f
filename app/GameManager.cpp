// GameManager's shell duties: the main scene's start-up wiring by node name,
// the first frame (sound sources, frame rate, the last used slime), a first
// form of the slime change, the onboarding state and the simulation's hooks.
#include "app/GameManager.h"

#include <string>

#include "app/FingerPanel.h"
#include "create/DataCreator.h"
#include "data/DataStorage.h"
#include "data/MainData.h"
#include "data/SlimeDataFormatError.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "gallery/UIGallery.h"
#include "util/CommonUtils.h"

namespace slimetoy {
namespace {

// Nodes the controller looks up are part of the scene's contract: a missing
// one is the scene's fault, reported once, and the controller goes on without it.
engine::SceneNode* SceneNodeNamed(GameManager& gm, std::string_view name) {
  engine::SceneNode* node = gm.GetScene().FindNode(name, true);
  if (!node) engine::log::Error("GameManager: the scene has no node \"" + std::string(name) + "\"");
  return node;
}

engine::SceneNode* CanvasNodeNamed(std::string_view name) {
  engine::SceneNode* node = nullptr;
  try {
    node = CommonUtils::FindInCanvas(name);
  } catch (const engine::InvalidOperationError& e) {
    engine::log::Error(std::string("GameManager: ") + e.what());
    return nullptr;
  }
  if (!node) engine::log::Error("GameManager: the canvas has no node \"" + std::string(name) + "\"");
  return node;
}

engine::Light* LightOf(GameManager& gm, std::string_view name) {
  engine::SceneNode* node = SceneNodeNamed(gm, name);
  return node ? node->GetComponent<engine::Light>() : nullptr;
}

void SetActive(engine::SceneNode* node, bool on) {
  if (node) node->SetActive(on);
}

engine::FrameTask InitApp(GameManager& gm) {
  co_await engine::NextFrame{};
  if (gm.GetOnboardState() != GameManager::OnboardState::Done) gm.SetMenuState();
  if (gm.appState == AppState::Play)
    if (FingerPanel* hint = FingerPanel::Instance()) hint->OnboardPlay();
}

engine::FrameTask ChangeSlimeTask(GameManager& gm, std::string name) {
  try {
    gm.BusyPanelShow(false);
    // No activity registers a finalizer yet, so nothing has to finish first.
    gm.EnableSlimeGraphics();
    SetActive(gm.CreateBowl, false);
    std::string loaded = name;
    try {
      gm.ChangeSlime(name);
    } catch (const SlimeDataFormatError&) {
      engine::log::Warning("Unable to load slime: " + name + ". Loading default...");
      if (name == GameManager::DEFAULT_SLIME_NAME) throw;
      loaded = GameManager::DEFAULT_SLIME_NAME;
      gm.ChangeSlime(loaded);
    }
    engine::Prefs::SetString("slimeName", loaded);
    gm.InitPlayMode();
    co_await engine::Frames{2};
  } catch (const std::exception& e) {
    engine::log::Error(std::string("Slime change failed: ") + e.what());
  }
  gm.BusyPanelHide();
  gm.isChangeInProgress = false;
  if (FingerPanel* hint = FingerPanel::Instance()) hint->OnboardPlay();
}

}  // namespace

void GameManager::OnCreate() {
  SlimeSimulation::OnCreate();
  instance = this;
  if (wireFromScene) CreateFromScene();
}

void GameManager::OnDestroy() {
  if (instance == this) instance = nullptr;
  SlimeSimulation::OnDestroy();
}

bool GameManager::isSlimePlayable() const { return !(uiGallery && uiGallery->IsGalleryActive()); }

std::optional<engine::Vec3> GameManager::DemoFingerPoint() const {
  const FingerPanel* hint = FingerPanel::Instance();
  if (hint && hint->isPlaying()) return hint->pointPos();
  return std::nullopt;
}

void GameManager::OnRealFingerUp() {
  if (GetOnboardState() != OnboardState::Done)
    if (FingerPanel* panel = FingerPanel::Instance()) panel->OnboardPlay();
  if (DataCreator* creator = DataCreator::Instance()) creator->OnFingerUp();
  if (mViewMode == SlimeViewMode::FullScreen && MainMenu) MainMenu->SetActive(true);
}

int GameManager::GetEventCount(const std::string& name) { return engine::Prefs::GetInt("ACTR-" + name, 0); }

GameManager::OnboardState GameManager::GetOnboardState() const {
  if (!isFirstRun) return OnboardState::Done;
  if (!userPulled) return OnboardState::BeforePlay;
  const DataCreator* creator = DataCreator::Instance();
  if ((creator ? creator->GetCompletedCreationCount() : GetEventCount("CreateDone")) != 0) return OnboardState::Done;
  if (creator && creator->state != DataCreator::State::Inactive) return OnboardState::FirstCreate;
  return OnboardState::BeforeCreate;
}

void GameManager::CreateFromScene() {
  // Own copy of the slime's material: changes must never reach the shared asset.
  if (auto* renderer = Node().GetComponent<engine::MeshRenderer>())
    for (auto& m : renderer->materials)
      if (m) m = std::make_shared<engine::Material>(*m);

  if (engine::SceneNode* cam = SceneNodeNamed(*this, "MainCamera")) {
    MainCamera = cam->GetComponent<engine::Camera>();
    if (MainCamera) initialCameraSize = MainCamera->orthographicSize;
  }
  if (engine::SceneNode* icon = SceneNodeNamed(*this, "IconCamera")) {
    IconCamera = icon->GetComponent<engine::Camera>();
    icon->SetActive(false);
  }

  SlimeChildren = CommonUtils::FindDeepChild(Node(), "Childrens");
  if (!SlimeChildren.Get()) engine::log::Error("GameManager: the slime has no child \"Childrens\"");
  PopUpDialog = CanvasNodeNamed("PopUpDialog");
  SetActive(PopUpDialog, true);
  CloseAllDialogs();

  CreateBowl = SceneNodeNamed(*this, "CreateBowl");
  SetActive(CreateBowl, false);
  DeletePanel = CanvasNodeNamed("DeletePanel");
  SetActive(DeletePanel, false);
  BusyPanel = CanvasNodeNamed("BusyPanel");
  SetActive(BusyPanel, false);
  MainMenu = CanvasNodeNamed("MainMenu");
  SetActive(MainMenu, true);
  mainMenuCanvas = MainMenu ? MainMenu->GetComponent<engine::ui::CanvasGroup>() : nullptr;

  PointLight = LightOf(*this, "PointLight");
  DirectionalLight = LightOf(*this, "DirectionalLight");
  childLight = LightOf(*this, "ChildLight");
  if (PointLight) PointLight->Node().SetActive(false);
  if (DirectionalLight) DirectionalLight->Node().SetActive(true);
  slimelight = DirectionalLight;

  engine::files::CreateDirectories(DataStorage::GetPersistentFilePath());
  engine::files::CreateDirectories(DataStorage::GetPersistentIconPath());

  if (!engine::Prefs::HasKey("FirstRunTime")) {
    isFirstRun = true;
    engine::Prefs::SetString("FirstRunTime", CommonUtils::DateToStr(engine::DateTime::UtcNow()));
  }
  try {
    firstRunTime = CommonUtils::StrToDate(engine::Prefs::GetString("FirstRunTime"));
  } catch (const engine::Error&) {
    engine::log::Error("Invalid firstRunTime");
    firstRunTime = engine::DateTime::UtcNow();
  }
}

void GameManager::OnStart() {
  if (!wireFromScene) return;
  uiGallery = UIGallery::Instance();
  engine::Time::SetVSyncCount(0);
  engine::Time::SetTargetFrameRate(30);

  // Sound sources (and the decorations' parent) under the slime's own node.
  engine::Camera* camera = MainCamera;
  WireFromNode();
  if (camera) MainCamera = camera;

  std::string name = startSlimeOverride;
  if (name.empty()) name = engine::Prefs::GetString("slimeName", DEFAULT_SLIME_NAME);
  try {
    ChangeSlime(name);
  } catch (const SlimeDataFormatError&) {
    engine::log::Warning("Unable to load file. Loading default...");
    ChangeSlime(DEFAULT_SLIME_NAME);
  }

  appState = AppState::Play;
  SetMenuState();
  StartTask(InitApp(*this), "InitApp");
  mViewMode = SlimeViewMode::FullScreen;
}

void GameManager::SetMenuState() {
  switch (GetOnboardState()) {
    case OnboardState::BeforePlay:
    case OnboardState::BeforeCreate: SetActive(MainMenu, false); break;
    case OnboardState::Done: SetActive(MainMenu, true); break;
    case OnboardState::FirstCreate: break;
  }
}

void GameManager::CloseAllDialogs() {
  if (!PopUpDialog) return;
  for (engine::SceneNode* dialog : PopUpDialog->Children()) dialog->SetActive(false);
}

void GameManager::BusyPanelShow(bool isVisible) {
  if (!BusyPanel) return;
  if (auto* image = BusyPanel->GetComponent<engine::ui::Graphic>())
    image->color = isVisible ? engine::Rgba{1, 1, 1, 0.36f} : engine::Rgba{0, 0, 0, 0};
  BusyPanel->SetActive(true);
}

void GameManager::BusyPanelHide() { SetActive(BusyPanel, false); }

void GameManager::EnableSlimeGraphics() {
  if (auto* renderer = Node().GetComponent<engine::MeshRenderer>()) renderer->SetEnabled(true);
  SetActive(SlimeChildren.Get(), true);
}

void GameManager::DisableSlimeGraphics() {
  if (auto* renderer = Node().GetComponent<engine::MeshRenderer>()) renderer->SetEnabled(false);
  SetActive(SlimeChildren.Get(), false);
}

void GameManager::SetViewMode(SlimeViewMode mode) {
  mViewMode = mode;
  if (mode == SlimeViewMode::CreateSlime) {
    engine::SceneNode* area = CreateBowl ? CommonUtils::FindDeepChild(CreateBowl, "CreateSlime") : nullptr;
    blocker = area ? area->GetComponent<engine::BoxCollider2D>() : nullptr;
    SetActive(area, true);
    if (MainCamera) MainCamera->orthographicSize = initialCameraSize * 2;
  } else {
    if (MainCamera) MainCamera->orthographicSize = initialCameraSize;
    blocker = nullptr;
  }
}

void GameManager::ChangeSlime(const std::string& slimename) {
  MainData data = DataStorage::GetSlimeData(slimename);
  data.Apply(*this);
}

void GameManager::OnChangeSlime(const std::string& slimename, const std::string& source) {
  (void)source;  // names the caller; the change is the same for all
  SetActive(MainMenu, true);
  if (isChangeInProgress) throw engine::InvalidOperationError("slime change already in progress");
  isChangeInProgress = true;
  StartTask(ChangeSlimeTask(*this, slimename), "ChangeSlime");
}

void GameManager::InitPlayMode() {
  if (audioSlimeMove) {
    engine::Vec3 p = audioSlimeMove->Node().Position();
    engine::Vec3 slime = Node().Position();
    audioSlimeMove->Node().SetPosition({slime.x, slime.y, p.z});
  }
  CloseAllDialogs();
  Node().SetPosition({0, 0, 0});
  Node().SetLocalScale({1, 1, 1});
  SetViewMode(SlimeViewMode::FullScreen);
  engine::Time::SetTargetFrameRate(30);
  appState = AppState::Play;
  SetMenuState();
}

}  // namespace slimetoy
