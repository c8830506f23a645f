// GameManager's shell duties: the main scene's start-up wiring by node name,
// the first frame, the app state, view mode, panels and busy panel, the
// activities' finalizers, the onboarding state and the simulation's hooks.
// Changing, saving and deleting slimes are in GameManagerSlimes.cpp.
#include "app/GameManager.h"

#include <string>
#include <utility>

#include "ads/AdManager.h"
#include "app/FingerPanel.h"
#include "app/ImportPanel.h"
#include "app/SharePanel.h"
#include "create/DataCreator.h"
#include "data/DataStorage.h"
#include "data/SlimeDataFormatError.h"
#include "engine/ads/TestAdvertView.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/NodeRef.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toast.h"
#include "gallery/UIGallery.h"
#include "sim/SlimeSimulation.h"
#include "util/CommonUtils.h"

namespace slimetoy {
namespace {

// Nodes the controller looks up are part of the scene's contract: a missing
// one is the scene's fault, reported once, and the controller goes on without it.
engine::SceneNode* SceneNodeNamed(GameManager& gm, std::string_view name) {
  // Every lookup made through here may therefore yield null, and the fields filled from it are
  // tested before they are dereferenced.
  engine::SceneNode* node = gm.GetScene().FindNode(name, true);
  if (!node) engine::log::Error("GameManager: the scene has no node \"" + std::string(name) + "\"");
  return node;
}

// Looks a node up under the canvas and turns both kinds of failure, an exception from the search
// and a plain miss, into one logged error and null. Start-up can then go on to wire the remaining
// panels.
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

// Null has two causes here: the node is missing, which SceneNodeNamed logs, or the node carries no
// Light, which passes silently.
engine::Light* LightOf(GameManager& gm, std::string_view name) {
  engine::SceneNode* node = SceneNodeNamed(gm, name);
  return node ? node->GetComponent<engine::Light>() : nullptr;
}

// Started at the end of OnStart. The body after the wait runs a frame later, when the first slime
// has been opened, and reads the onboarding and app state afresh, so a gallery opened in between
// gets no play hint.
engine::FrameTask InitApp(GameManager& gm) {
  co_await engine::NextFrame{};
  if (gm.GetOnboardState() != GameManager::OnboardState::Done) gm.SetMenuState();
  if (gm.appState == AppState::Play)
    if (FingerPanel* hint = FingerPanel::Instance()) hint->OnboardPlay();
}

}  // namespace

// The simulation has to be found or added, and its lifetime token taken, before CreateFromScene
// runs, because that calls Sim(), which throws without them. With wireFromScene off, no scene
// nodes are looked up and no handlers are registered.
void GameManager::OnCreate() {
  if (instance) engine::log::Error("Muliple Slimer instances detected");
  instance = this;
  // The slime beside the controller; a node without one gets one, called in
  // the controller's place.
  simulation_ = Node().GetComponent<SlimeSimulation>();
  if (!simulation_) {
    simulation_ = &Node().AddComponent<SlimeSimulation>();
    simulation_->SetOrder(Order());
  }
  // The raw pointer cannot tell whether the component still exists. This token expires with it, so
  // code that may run late checks the token before touching simulation_.
  simulationAlive_ = simulation_->Lifetime();
  simulation_->SetHost(this);
  activityFinalizers.clear();
  dataCreator = Node().GetComponent<DataCreator>();
  if (wireFromScene) CreateFromScene();
}

void GameManager::OnDestroy() {
  // The registered callbacks capture `this`, so they must be gone before the object is. The names
  // below have to match those in RegisterHandlers: one added there and forgotten here would leave
  // a callback into a destroyed controller.
  if (handlersRegistered_) {
    for (const char* name : {Handlers::OnClickSlimeSelection, Handlers::OnCreateStart, Handlers::OnShareClose,
                             Handlers::OnShareClick, Handlers::OnImportClick,
                             Handlers::ChangeToSavedSlime, Handlers::CloseDeletePanel,
                             Handlers::OnFilenameInputEndEdit, Handlers::OnSave, Handlers::OnLoad})
      engine::ui::UnregisterHandler(name);
    handlersRegistered_ = false;
  }
  // Another controller may have taken over the static pointer in its own OnCreate; only the
  // current holder clears it.
  if (instance == this) instance = nullptr;
  // The simulation may be destroyed before the controller, and it may have been given another host
  // since. The token is tested first because Host() must not be called on a dead component.
  if (!simulationAlive_.expired() && simulation_->Host() == this) simulation_->SetHost(nullptr);
}

// Checked access for code that cannot work without the simulation. Paths that may run during
// teardown, such as GetOnboardState and SetViewMode, test simulationAlive_ themselves instead, so
// they do not throw.
SlimeSimulation& GameManager::Sim() const {
  if (!simulation_ || simulationAlive_.expired())
    throw engine::InvalidOperationError("GameManager: no slime simulation beside it");
  return *simulation_;
}

Slime& GameManager::Simulation() const { return Sim(); }

// uiGallery is filled in OnStart of a wired scene. Before that, or in a scene built without
// wiring, the gallery's own static instance is used, which may be null too.
UIGallery* GameManager::Gallery() const { return uiGallery ? uiGallery : UIGallery::Instance(); }

// A scene without a gallery counts as playable.
bool GameManager::isSlimePlayable() const {
  const UIGallery* gallery = Gallery();
  return !(gallery && gallery->IsGalleryActive());
}

// Yields a point only during DRAG_PLAY. The stir and button hints move a finger on the screen too,
// but give nullopt here and so do not press into the slime.
std::optional<engine::Vec3> GameManager::DemoFingerPoint() const {
  const FingerPanel* hint = FingerPanel::Instance();
  if (hint && hint->isPlaying()) return hint->pointPos();
  return std::nullopt;
}

// A real touch switches the hint off (FingerPanel::OnUpdate), so lifting the finger is the moment
// to schedule the next one. If the slime has been pulled by then, the onboarding state has moved
// to BeforeCreate and the hint points at the create button after three seconds.
void GameManager::OnRealFingerUp() {
  if (GetOnboardState() != OnboardState::Done)
    if (FingerPanel* panel = FingerPanel::Instance()) panel->OnboardPlay();
  if (DataCreator* creator = DataCreator::Instance()) creator->OnFingerUp();
  if (mViewMode == SlimeViewMode::FullScreen) CommonUtils::SetActive(MainMenu.Get(), true);
}

void GameManager::OnSlimeTouched(std::optional<float> lastFingerTouchTime) {
  if (!mainMenuCanvas) return;
  // Fully shown while the slime is frozen; fading out while it is touched, and back 0.3 s after.
  if (!lastFingerTouchTime) {
    // No touch time means frozen: the menu jumps to full opacity instead of fading.
    mainMenuCanvas->alpha = 1;
    mainMenuCanvas->interactable = true;
  } else if (engine::Time::Now() - *lastFingerTouchTime > 0.3f) {
    // The fade moves 0.1 per call, so a full fade takes about ten calls, while `interactable`
    // switches at once. With a last touch at 5.0 s, a call at 5.2 s still fades the menu out and
    // one at 5.4 s fades it in.
    mainMenuCanvas->alpha = engine::mathf::Clamp01(mainMenuCanvas->alpha + 0.1f);
    mainMenuCanvas->interactable = true;
  } else {
    mainMenuCanvas->alpha = engine::mathf::Clamp01(mainMenuCanvas->alpha - 0.1f);
    mainMenuCanvas->interactable = false;
  }
}

// --- Onboarding ------------------------------------------------------------------

int GameManager::GetEventCount(const std::string& name) { return engine::Prefs::GetInt(GetEventCountKey(name), 0); }

void GameManager::SetEventCount(const std::string& name, int count) {
  // Changes the preference in memory; it reaches the disk with the next Prefs::Save.
  engine::Prefs::SetInt(GetEventCountKey(name), count);
}

// The state is worked out on each call, never stored, so it cannot drift from its sources. The
// order of the tests matters: a first run with no pull is BeforePlay whatever else holds; after a
// pull, a completed count of 1 gives Done even while the creator is active again; with a count of
// 0, an active creator gives FirstCreate and an inactive one BeforeCreate.
GameManager::OnboardState GameManager::GetOnboardState() const {
  if (!isFirstRun) return OnboardState::Done;
  if (simulationAlive_.expired() || !simulation_->UserPulled()) return OnboardState::BeforePlay;
  const DataCreator* creator = DataCreator::Instance();
  // A live creator's own count takes precedence; the stored event count stands in when there is no
  // creator.
  if ((creator ? creator->GetCompletedCreationCount() : GetEventCount("CreateDone")) != 0) return OnboardState::Done;
  if (creator && creator->state != DataCreator::State::Inactive) return OnboardState::FirstCreate;
  return OnboardState::BeforeCreate;
}

// --- Start-up --------------------------------------------------------------------

void GameManager::CreateFromScene() {
  // Own copy of the slime's material: changes must never reach the shared asset.
  if (auto* renderer = Node().GetComponent<engine::MeshRenderer>())
    for (auto& m : renderer->materials)
      if (m) m = std::make_shared<engine::Material>(*m);

  if (engine::SceneNode* cam = SceneNodeNamed(*this, "MainCamera")) {
    MainCamera = cam->GetComponent<engine::Camera>();
    if (MainCamera) {
      // Kept as the base for SetViewMode, which sets the camera from this value rather than from
      // the current size.
      initialCameraSize = MainCamera->orthographicSize;
      MainCamera->fillTaller = true;  // the slime fills a tall phone; the bowl view fits instead
    }
  }
  if (engine::SceneNode* icon = SceneNodeNamed(*this, "IconCamera")) {
    IconCamera = icon->GetComponent<engine::Camera>();
    icon->SetActive(false);
  }

  SlimeChildren = CommonUtils::FindDeepChild(Node(), "Childrens");
  if (!SlimeChildren.Get()) engine::log::Error("GameManager: the slime has no child \"Childrens\"");
  PopUpDialog = CanvasNodeNamed("PopUpDialog");
  // The container itself stays active and its children are the dialogs. Opening or closing one
  // means switching the child, which is also how GoBack detects an open dialog.
  CommonUtils::SetActive(PopUpDialog.Get(), true);
  CloseAllDialogs();
  if (engine::SceneNode* dialogs = PopUpDialog.Get())
    for (engine::SceneNode* dialog : dialogs->Children()) {
      // Only direct children of the container are examined, so a panel nested deeper would not be
      // found and its pointer would stay as it was.
      if (auto* share = dialog->GetComponent<SharePanel>()) sharePanel = share;
      if (auto* import = dialog->GetComponent<ImportPanel>()) importPanel = import;
    }
  // The gallery is created after this: its user rows get the share button's
  // action ("RowShareButton", shown with the delete button) from the first build on.
  if (sharePanel)
    if (engine::SceneNode* galleryNode = GetScene().FindNode("Gallery", true))
      if (auto* gallery = galleryNode->GetComponent<UIGallery>())
        gallery->AddRowExtension([this](engine::SceneNode& row, const DataUIElement& entry, UIGallery::Group group) {
          // Shipped slimes get no share action. The listener below copies `entry`, because the
          // click comes long after this callback and its reference argument are gone.
          if (group != UIGallery::Group::User) return;
          if (auto* share = CommonUtils::DeepChild<engine::ui::Button>(&row, "RowShareButton"))
            share->onClick.AddListener([this, entry] { OnShareSlimeClick(entry); });
        });

  CreateBowl = SceneNodeNamed(*this, "CreateBowl");
  CommonUtils::SetActive(CreateBowl.Get(), false);
  DeletePanel = CanvasNodeNamed("DeletePanel");
  CommonUtils::SetActive(DeletePanel.Get(), false);
  BusyPanel = CanvasNodeNamed("BusyPanel");
  CommonUtils::SetActive(BusyPanel.Get(), false);
  MainMenu = CanvasNodeNamed("MainMenu");
  CommonUtils::SetActive(MainMenu.Get(), true);
  mainMenuCanvas = MainMenu.Get() ? MainMenu.Get()->GetComponent<engine::ui::CanvasGroup>() : nullptr;
  DeveloperPanel = CanvasNodeNamed("DeveloperPanel");
  // The developer panel is shown only when the options ask for authoring.
  CommonUtils::SetActive(DeveloperPanel.Get(), options.authoring);

  PointLight = LightOf(*this, "PointLight");
  DirectionalLight = LightOf(*this, "DirectionalLight");
  childLight = LightOf(*this, "ChildLight");
  if (PointLight) PointLight->Node().SetActive(false);
  if (DirectionalLight) DirectionalLight->Node().SetActive(true);
  // The directional light starts as the slime's active light, matching the two switches just
  // above.
  slimelight = DirectionalLight;
  // The controller and the simulation each hold these references, so a change to one side here
  // does not reach the other by itself. OnStart brings them together again after WireFromNode.
  SlimeSimulation& sim = Sim();
  sim.MainCamera = MainCamera;
  sim.PointLight = PointLight;
  sim.DirectionalLight = DirectionalLight;
  sim.childLight = childLight;
  sim.slimelight = slimelight;
  sim.SlimeChildren = SlimeChildren;

  // Decided once at start-up; OnStart shows the read-only note when it is false.
  canSave_ = PrepareUserFolders();

  // The missing key is what marks a first run. Writing it straight away makes later runs count as
  // returning ones, for which GetOnboardState answers Done.
  if (!engine::Prefs::HasKey("FirstRunTime")) {
    isFirstRun = true;
    engine::Prefs::SetString("FirstRunTime", CommonUtils::DateToStr(engine::DateTime::UtcNow()));
  }
  try {
    firstRunTime = CommonUtils::StrToDate(engine::Prefs::GetString("FirstRunTime"));
  } catch (const engine::Error&) {
    engine::log::Error("Invalid firstRunTime");
    // The unreadable text stays in the preferences; only this run's value is replaced by the
    // current time.
    firstRunTime = engine::DateTime::UtcNow();
  }
  RegisterHandlers();
}

// Returns whether saving is possible. Creating folders that already exist can succeed even when
// they take no files, so each one is also tested for writing, the data folder itself included.
bool GameManager::PrepareUserFolders() {
  const std::string data = engine::Paths::UserDataDir();
  const std::string slimes = DataStorage::GetPersistentFilePath();
  const std::string icons = DataStorage::GetPersistentIconPath();
  try {
    engine::files::CreateDirectories(slimes);
    engine::files::CreateDirectories(icons);
  } catch (const engine::IoError& e) {
    // A read-only folder still plays: what it holds is read, nothing is written.
    engine::log::Warning(std::string("The user data folder takes no saves: ") + e.what());
    return false;
  }
  for (const std::string& folder : {data, slimes, icons})
    if (!engine::files::IsWritableFolder(folder)) {
      engine::log::Warning("The user data folder takes no saves: " + folder + " is read-only");
      return false;
    }
  return true;
}

// Binds handler names to this controller's methods. The callbacks hold a bare `this`, and the flag
// set at the end tells OnDestroy to remove them.
void GameManager::RegisterHandlers() {
  using engine::ui::HandlerCall;
  using engine::ui::RegisterHandler;
  RegisterHandler(Handlers::OnClickSlimeSelection, [this](const HandlerCall&) { OnClickSlimeSelection(); });
  RegisterHandler(Handlers::OnCreateStart, [this](const HandlerCall&) { OnCreateStart(); });
  RegisterHandler(Handlers::OnShareClose, [this](const HandlerCall&) { OnShareClose(); });
  RegisterHandler(Handlers::OnShareClick, [this](const HandlerCall&) { OnShareClick(); });
  RegisterHandler(Handlers::OnImportClick, [this](const HandlerCall&) { OnImportClick(); });
  RegisterHandler(Handlers::ChangeToSavedSlime, [this](const HandlerCall&) { ChangeToSavedSlime(); });
  RegisterHandler(Handlers::CloseDeletePanel, [this](const HandlerCall&) { CommonUtils::SetActive(DeletePanel.Get(), false); });
  RegisterHandler(Handlers::OnFilenameInputEndEdit,
                  [this](const HandlerCall& call) { OnFilenameInputEndEdit(call.text); });
  RegisterHandler(Handlers::OnSave, [this](const HandlerCall&) { OnSave(); });
  RegisterHandler(Handlers::OnLoad, [this](const HandlerCall&) { OnLoad(); });
  handlersRegistered_ = true;
}

void GameManager::OnStart() {
  // Without wiring, no slime is opened and no frame rate, menu or view mode is set here; whoever
  // built the scene does that.
  if (!wireFromScene) return;
  // Fetched here rather than in OnCreate because the gallery is created after the controller.
  uiGallery = UIGallery::Instance();
  SlimeSimulation& sim = Sim();
  sim.fingerDataDict.clear();
  engine::Time::SetVSyncCount(0);
  engine::Time::SetTargetFrameRate(30);

  // Sound sources (and the decorations' parent) under the slime's own node.
  sim.WireFromNode();
  // The scene's main camera wins over whatever WireFromNode chose; if the scene had none, the next
  // line adopts the simulation's. The remaining fields are copied the other way, from the
  // simulation to the controller.
  if (MainCamera) sim.MainCamera = MainCamera;
  MainCamera = sim.MainCamera;
  SlimeChildren = sim.SlimeChildren;
  audioSlimeMove = sim.audioSlimeMove;
  audioBubble = sim.audioBubble;
  audioBubblePop = sim.audioBubblePop;
  audioDrip = sim.audioDrip;
  audioPour = sim.audioPour;

  // Order of choice: the slime named in the options, then the one remembered in "slimeName", then
  // the default. The existence check applies to the option alone and needs the gallery's
  // dictionary; without a gallery the name is tried as given.
  std::string name = options.slime;
  if (!name.empty() && uiGallery && !uiGallery->nameToSlimeDict.contains(name)) {
    // A slime asked for on the command line that the app does not know.
    engine::log::Warning("The slime \"" + name + "\" does not exist; opening " + DEFAULT_SLIME_NAME);
    name = DEFAULT_SLIME_NAME;
  }
  if (name.empty()) name = engine::Prefs::GetString("slimeName", DEFAULT_SLIME_NAME);
  // A slime whose data has a bad format must not stop the program from starting, so the default is
  // opened instead. Other exceptions are not caught here.
  try {
    ChangeSlime(name);
  } catch (const SlimeDataFormatError&) {
    engine::log::Warning("Unable to load file. Loading default...");
    ChangeSlime(DEFAULT_SLIME_NAME);
  }

  appState = AppState::Play;
  SetMenuState();
  StartTask(InitApp(*this), "InitApp");
  // Assigned directly, not through SetViewMode: CreateFromScene has already left the camera at its
  // full-screen settings.
  mViewMode = SlimeViewMode::FullScreen;
  if (!canSave_) engine::ui::Toast::Show(GetScene(), READ_ONLY_NOTE, SAVE_NOTE_SECONDS);
}

// --- App state, view mode, panels --------------------------------------------------

void GameManager::SetAppState(AppState state) {
  // Must be set before a hint is considered: InitApp reads it to decide whether one may start.
  appState = state;
  SetMenuState();
  if (state != AppState::Play)
    if (FingerPanel* hint = FingerPanel::Instance()) hint->SetState(FingerPanel::State::OFF);
}

// Brings the main menu in line with the onboarding state. FirstCreate deliberately changes
// nothing, so the menu stays as the creation left it.
void GameManager::SetMenuState() {
  switch (GetOnboardState()) {
    case OnboardState::BeforePlay: CommonUtils::SetActive(MainMenu.Get(), false); break;
    // After the first drag the hint points at the create button: the menu
    // must be there to be pointed at (the first drag shows it too).
    case OnboardState::BeforeCreate:
    case OnboardState::Done: CommonUtils::SetActive(MainMenu.Get(), true); break;
    case OnboardState::FirstCreate: break;
  }
}

// Switches between the full-screen slime and the creation bowl: camera framing, plus the collider
// handed to the simulation as its blocker.
void GameManager::SetViewMode(SlimeViewMode mode) {
  mViewMode = mode;
  if (mode == SlimeViewMode::CreateSlime) {
    engine::SceneNode* area = CreateBowl.Get() ? CommonUtils::FindDeepChild(CreateBowl.Get(), "CreateSlime") : nullptr;
    blocker = area ? area->GetComponent<engine::BoxCollider2D>() : nullptr;
    CommonUtils::SetActive(area, true);
    if (MainCamera) {
      // Doubled from the initial size, so repeated calls do not add up: an initial 5 gives 10
      // however often this runs, and leaving the mode gives 5 again.
      MainCamera->orthographicSize = initialCameraSize * 2;
      MainCamera->fillTaller = false;  // the whole bowl stays in view on a tall screen
    }
  } else {
    if (MainCamera) {
      MainCamera->orthographicSize = initialCameraSize;
      MainCamera->fillTaller = true;
    }
    blocker = nullptr;
  }
  // Handed over in both modes; the null of the full-screen mode is what removes the bowl's blocker
  // from the simulation.
  if (!simulationAlive_.expired()) simulation_->blocker = blocker;
}

void GameManager::ShowSlimeSelection() {
  // Preferences changed during play, event counts among them, are written to disk on the way into
  // the gallery.
  engine::Prefs::Save();
  SetAppState(AppState::Select);
  if (UIGallery* gallery = Gallery()) gallery->Show();
  DisableSlimeGraphics();
  engine::Time::SetTargetFrameRate(60);
}

// Re-enters the screen that appState currently names. The creator does not change appState through
// this method, so Select reopens the gallery and Play goes back to the saved slime.
void GameManager::RevertToPreviousState() {
  switch (appState) {
    case AppState::Select: ShowSlimeSelection(); return;
    case AppState::Play: ChangeToSavedSlime(); return;
  }
  // Reached only by a value outside the enum, for example one cast from an integer.
  throw engine::ArgumentError("Unsupported state: " + ToString(appState));
}

void GameManager::CloseAllDialogs() {
  engine::SceneNode* dialogs = PopUpDialog.Get();
  if (!dialogs) return;
  for (engine::SceneNode* dialog : dialogs->Children()) dialog->SetActive(false);
}

// The panel becomes active for either argument. `false` makes it fully transparent but still
// present, so GoBack keeps swallowing Escape; only BusyPanelHide takes it away.
void GameManager::BusyPanelShow(bool isVisible) {
  engine::SceneNode* panel = BusyPanel.Get();
  if (!panel) return;
  if (auto* image = panel->GetComponent<engine::ui::Graphic>())
    image->color = isVisible ? engine::Rgba{1, 1, 1, 0.36f} : engine::Rgba{0, 0, 0, 0};
  panel->SetActive(true);
}

void GameManager::BusyPanelHide() { CommonUtils::SetActive(BusyPanel.Get(), false); }

engine::FrameTask GameManager::DelayedHideBusyPanelCR() {
  co_await engine::Frames{2};
  BusyPanelHide();
}

void GameManager::RegisterActivityFinalization(std::function<bool()> finalizer) {
  // Empty functions are dropped here because FinalizeAllActivities calls each entry without
  // testing it, and calling an empty std::function throws.
  if (finalizer) activityFinalizers.push_back(std::move(finalizer));
}

// Asks each registered activity to finish, then closes the dialogs. Entries stay registered
// afterwards, so a finalizer is called again on the next change and has to cope with having
// nothing to do.
engine::FrameTask GameManager::FinalizeAllActivities() {
  // A copy: a finalizer may register another while the list is walked.
  const std::vector<std::function<bool()>> finalizers = activityFinalizers;
  bool finishing = false;
  // The call stands left of `||` on purpose: the other way round, the first true would
  // short-circuit and skip the remaining finalizers.
  for (const auto& finalize : finalizers) finishing = finalize() || finishing;
  // Waits three frames only when some finalizer returned true; otherwise the dialogs close without
  // a delay.
  if (finishing) co_await engine::Frames{3};
  CloseAllDialogs();
}

void GameManager::EnableSlimeGraphics() {
  if (auto* renderer = Node().GetComponent<engine::MeshRenderer>()) renderer->SetEnabled(true);
  CommonUtils::SetActive(SlimeChildren.Get(), true);
}

// Hides the slime by its renderer and decorations, not by switching the node off, since the
// controller and the simulation live on that same node.
void GameManager::DisableSlimeGraphics() {
  if (auto* renderer = Node().GetComponent<engine::MeshRenderer>()) renderer->SetEnabled(false);
  CommonUtils::SetActive(SlimeChildren.Get(), false);
}

void GameManager::DisableMainUI() {
  if (UIGallery* gallery = Gallery()) gallery->Hide();
  CommonUtils::SetActive(MainMenu.Get(), false);
}

engine::FrameTask GameManager::MoveToAnchoredPos(engine::ui::RectTransform& rect, engine::Vec2 to, float duration,
                                                 engine::ui::ScrollView* scrollView, EaseFunc ef) {
  // The rectangle and the scroll view may go while the task waits: both are
  // reached through their nodes, which read as gone once destroyed.
  const engine::NodeRef rectNode(&rect.Node());
  const engine::NodeRef scrollNode(scrollView ? &scrollView->Node() : nullptr);
  // Tests the node first and only then returns the raw pointer, so a destroyed scroll view reads
  // as null.
  auto liveScroll = [&]() { return scrollNode.Get() ? scrollView : nullptr; };
  const engine::Vec2 from = rect.anchoredPosition;
  const float start = engine::Time::Now();
  for (;;) {
    if (!rectNode.Get()) co_return;
    const float elapsed = engine::Time::Now() - start;
    // Sets the exact target instead of an eased value, so no rounding remains. A duration of zero
    // or less lands here on the first pass, without waiting a frame.
    if (elapsed >= duration) {
      rect.anchoredPosition = to;
      if (auto* view = liveScroll()) view->StopMovement();
      co_return;
    }
    // Repeated each frame so that the scroll view's own movement does not compete with the
    // animated position.
    if (auto* view = liveScroll()) view->StopMovement();
    rect.anchoredPosition = Easings::Apply(from, to, elapsed, duration, ef, 1);
    co_await engine::NextFrame{};
  }
}

// --- Keys ------------------------------------------------------------------------

bool GameManager::GoBack() {
  // The busy panel swallows every touch while a change runs: keys too.
  if (isChangeInProgress || (BusyPanel.Get() && BusyPanel.Get()->ActiveInHierarchy())) return true;
  // A test advert is closed by its own control.
  if (GetScene().FindNode(engine::ads::TestAdvertView::kNodeName)) return true;
  // From here on the first open layer takes the key and the rest stay untouched: delete
  // confirmation, dialogs, workshop, gallery. With a dialog open over the gallery, one press
  // closes the dialog and a second leaves the gallery.
  if (engine::SceneNode* panel = DeletePanel.Get(); panel && panel->ActiveInHierarchy()) {
    panel->SetActive(false);
    return true;
  }
  if (engine::SceneNode* dialogs = PopUpDialog.Get())
    for (engine::SceneNode* dialog : dialogs->Children())
      if (dialog->ActiveSelf()) {
        CloseAllDialogs();
        return true;
      }
  if (dataCreator && dataCreator->IsActive()) {
    // The key counts as used whatever the creator does with the request, so Escape during a
    // creation never reaches the engine.
    dataCreator->GoBack();
    return true;
  }
  if (appState == AppState::Select) {
    ChangeToSavedSlime();
    return true;
  }
  // Nothing was open, so the key is left to the engine, which closes the window.
  return false;
}

}  // namespace slimetoy
