// GameManager: the application controller of the main scene, a component
// beside the slime simulation on the slime's node (sim/SlimeSimulation.h;
// GameManager adds one when the node has none). At
// start-up it finds and wires the scene's panels, cameras, lights and sound
// sources by name, creates the user folders, records the first run and loads
// the last used slime; it keeps the app state and the view mode, shows and
// hides the main menu, the gallery, the dialogs and the busy panel, changes,
// saves and deletes slimes, and asks the running activities (the workshop)
// to finish before every slime change.
//
// It is the simulation's host (sim/SlimeHost.h): the slime is playable
// unless the gallery shows; the onboarding hint's fingertip drives the
// synthetic finger during the drag demonstration; when a real finger lifts,
// the hint plays again (until onboarding is done), the workshop hears of it,
// and the full screen view brings the main menu back; while the slime is
// touched the main menu fades out, and back 0.3 s after.
//
// Everybody else reaches the slime through Simulation() (sim/Slime.h): its
// parameters, decoration sets and named operations.
//
// Scene contract (with "wireFromScene": true): scene nodes "MainCamera",
// "IconCamera", "CreateBowl" (with "CreateSlime", a BoxCollider2D),
// "PointLight", "DirectionalLight", "ChildLight"; below the own node
// "Childrens", "ChildAudio", "FingerSound"; canvas nodes "PopUpDialog" (each
// direct child a dialog), "DeletePanel" (with "DeleteImage", a RawImage, and
// "YesButton"), "BusyPanel" (an Image), "MainMenu" (a CanvasGroup) and
// "DeveloperPanel" (shown only when authoring). The buttons call the
// handlers named in GameManager::Handlers.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppState.h"
#include "engine/core/DateTime.h"
#include "engine/core/FrameTask.h"
#include "engine/core/Math.h"
#include "gallery/DataUIElement.h"
#include "app/AppOptions.h"
#include "engine/core/Component.h"
#include "engine/core/NodeRef.h"
#include "sim/Slime.h"
#include "sim/SlimeHost.h"
#include "util/Easings.h"

namespace engine {
class AudioSource;
class BoxCollider2D;
class Camera;
class Light;
class SceneNode;
class Texture2D;
namespace ui {
class CanvasGroup;
class RectTransform;
class ScrollView;
}  // namespace ui
}  // namespace engine

namespace slimetoy {

class DataCreator;
class ImportPanel;
class SharePanel;
class SlimeSimulation;
class UIGallery;

class GameManager : public engine::Component, public SlimeHost {
 public:
  enum class SlimeViewMode : int32_t { FullScreen = 0, CreateSlime = 1 };
  enum class OnboardState : int32_t { BeforePlay = 1, BeforeCreate = 2, FirstCreate = 3, Done = 4 };

  // The single instance, or null (also while only a plain SlimeSimulation runs).
  static GameManager* Instance() { return instance; }

  // The slime beside the controller (the SlimeSimulation on the same node).
  // InvalidOperationError when there is none.
  Slime& Simulation() const;

  static constexpr const char* DEFAULT_SLIME_NAME = "Slime1";
  // The render layers drawn into slime icons.
  static inline const std::vector<std::string> slimeRenderLayers{"Default", "ChildAddIn"};
  // Icons are square JPEG pictures of this many pixels a side, at this quality.
  static constexpr int ICON_SIZE = 256;
  static constexpr int ICON_JPEG_QUALITY = 75;

  // The command line's choices for the shell (--slime, --authoring), given
  // by the program before the main scene starts; none for scenes built in code.
  AppOptions options;

  // The handler names the scene's controls call (engine::ui::RegisterHandler),
  // registered while a scene-wired GameManager exists.
  struct Handlers {
    static constexpr const char* OnClickSlimeSelection = "GameManager.OnClickSlimeSelection";
    static constexpr const char* OnCreateStart = "GameManager.OnCreateStart";
    static constexpr const char* OnShareClose = "GameManager.OnShareClose";
    static constexpr const char* OnShareClick = "GameManager.OnShareClick";    // share the current slime
    static constexpr const char* OnImportClick = "GameManager.OnImportClick";  // the import dialog
    static constexpr const char* ChangeToSavedSlime = "GameManager.ChangeToSavedSlime";  // the gallery's way out
    static constexpr const char* CloseDeletePanel = "GameManager.CloseDeletePanel";  // the delete dialog's No
    static constexpr const char* OnFilenameInputEndEdit = "GameManager.OnFilenameInputEndEdit";
    static constexpr const char* OnSave = "GameManager.OnSave";
    static constexpr const char* OnLoad = "GameManager.OnLoad";
  };

  // Set by the main scene's file: the creation step and the first frame then
  // find the scene's nodes by name (tests and tools that build a scene in code
  // leave it off and wire the simulation themselves).
  bool wireFromScene = false;

  // --- Shell state -----------------------------------------------------------------
  AppState appState = AppState::Play;
  SlimeViewMode mViewMode = SlimeViewMode::FullScreen;
  // Activities to finish before a slime change; each returns true when it had one.
  std::vector<std::function<bool()>> activityFinalizers;
  DataCreator* dataCreator = nullptr;  // the workshop on the same node
  UIGallery* uiGallery = nullptr;      // UIGallery::Instance(), from the first frame
  engine::Camera* MainCamera = nullptr;  // also the simulation's
  engine::Camera* IconCamera = nullptr;  // its node is active only while an icon renders
  float initialCameraSize = 0;           // MainCamera's orthographic size at start-up
  engine::NodeRef SlimeChildren;         // "Childrens" below the slime: the decorations' parent
  engine::NodeRef PopUpDialog;
  engine::NodeRef CreateBowl;
  engine::NodeRef DeletePanel;
  engine::NodeRef BusyPanel;
  engine::NodeRef MainMenu;
  engine::NodeRef DeveloperPanel;
  engine::ui::CanvasGroup* mainMenuCanvas = nullptr;  // the group on MainMenu, faded while the slime is touched
  // Lights of "PointLight", "DirectionalLight", "ChildLight"; slimelight is the
  // directional one (the simulation gets them all).
  engine::Light* PointLight = nullptr;
  engine::Light* DirectionalLight = nullptr;
  engine::Light* childLight = nullptr;
  engine::Light* slimelight = nullptr;
  // The slime's sound sources (found on the first frame below the slime's node).
  engine::AudioSource* audioSlimeMove = nullptr;
  engine::AudioSource* audioBubble = nullptr;
  engine::AudioSource* audioBubblePop = nullptr;
  engine::AudioSource* audioDrip = nullptr;
  engine::AudioSource* audioPour = nullptr;
  // The touch area: none in full-screen view, the bowl's area ("CreateSlime"
  // below CreateBowl) in creation view; the simulation gets it too.
  engine::BoxCollider2D* blocker = nullptr;
  SharePanel* sharePanel = nullptr;    // the dialog "SharePanel" below PopUpDialog, if the scene has it
  ImportPanel* importPanel = nullptr;  // the dialog "ImportPanel" below PopUpDialog, if the scene has it
  bool isFirstRun = false;        // from the first launch on this install until the process ends
  engine::DateTime firstRunTime;  // the first run's moment (UTC)
  bool isChangeInProgress = false;
  // The name the live slime is saved under; none until the first save of the
  // process (set by InitSlimeAndSave and OnFilenameInputEndEdit only).
  std::optional<std::string> slimeName;

  // --- Controller ------------------------------------------------------------------
  // Creation step of the main scene: finds cameras, panels, lights and
  // folders by name, records the first run.
  void CreateFromScene();
  // First frame of the main scene: sound sources, frame rate, the last used slime.
  void OnStart() override;
  bool IsFirstRun() const { return isFirstRun; }
  AppState GetAppState() const { return appState; }
  // Stores the state and sets the menu; any state but Play hides the hint finger.
  void SetAppState(AppState state);
  // The main menu by the onboarding state: hidden before the first drag,
  // shown after it (the hint then points at its create button) and when
  // done, left alone during the first creation.
  void SetMenuState();
  // CreateSlime: the bowl's touch area and the camera zoomed out (x2);
  // FullScreen: the start size and no touch area.
  void SetViewMode(SlimeViewMode mode);
  // Into the gallery: preferences written, state Select, gallery shown, slime hidden, 60 fps.
  void ShowSlimeSelection();
  // The workshop's cancel: back to the gallery (Select) or the saved slime
  // (Play). ArgumentError "Unsupported state: NAME" for any other state.
  void RevertToPreviousState();
  // Deactivates every direct child of PopUpDialog.
  void CloseAllDialogs();
  // Shows the busy panel, which swallows every touch; it dims the screen
  // only when `isVisible` (the app always passes false).
  void BusyPanelShow(bool isVisible);
  void BusyPanelHide();
  // Hides the busy panel two frames after it starts.
  engine::FrameTask DelayedHideBusyPanelCR();
  // Adds an activity to finish before every slime change.
  void RegisterActivityFinalization(std::function<bool()> finalizer);
  // Asks every registered activity to finish (all of them, in order); waits
  // three frames when one had something to finish; then closes the dialogs.
  engine::FrameTask FinalizeAllActivities();
  // The slime's mesh renderer and its decorations on or off.
  void EnableSlimeGraphics();
  void DisableSlimeGraphics();
  // The gallery and the main menu hidden.
  void DisableMainUI();
  // Moves the rectangle's anchored position to `to` over `duration` seconds
  // of engine time with easing `ef`, holding the scroll view (may be null)
  // still meanwhile. Ends early when the rectangle's node goes.
  static engine::FrameTask MoveToAnchoredPos(engine::ui::RectTransform& rect, engine::Vec2 to, float duration,
                                             engine::ui::ScrollView* scrollView, EaseFunc ef);

  // --- Changing slimes -------------------------------------------------------------
  // Shows the main menu, resolves the name through the gallery and starts the change.
  void OnChangeSlime(const std::string& slimename, const std::string& source = "");
  // The slime change, over frames: busy panel, activities finished, the slime
  // loaded (falling back to DEFAULT_SLIME_NAME, with the warning "Unable to
  // load slime: NAME. Loading default...") and remembered as "slimeName",
  // play state, the busy panel hidden two frames later. `source` names the
  // caller ("create", "gallery" or "") and changes nothing. InvalidOperationError
  // "slime change already in progress" while one runs.
  void OnChangeSlime(const DataUIElement& slime, const std::string& source = "");
  // The gallery's entry for a name (UIGallery::SlimeNameToElement; the name
  // as it is when the scene has no gallery).
  DataUIElement ResolveSlime(std::string_view name) const;
  // Loads and applies the slime at once (the name resolved through the
  // gallery). SlimeDataFormatError when it cannot be decoded.
  void ChangeSlime(const std::string& slimename);
  void ChangeSlime(const DataUIElement& slimeUIElement);
  // The change to the preference "slimeName" (default Slime1).
  void ChangeToSavedSlime();
  // Back to the playing screen: gallery and dialogs hidden, the slime at the
  // origin at full size, full-screen view at 30 fps, state Play, the menu set.
  void InitPlayMode();
  // Waits while a change runs, at most maxWait frames (then the error
  // "Timeout for WaitForChangeSlime (maxWait=N)").
  engine::FrameTask WaitForChangeSlime(int maxWait);

  // --- Saving ----------------------------------------------------------------------
  // Saves the live slime as a new user slime with its icon and, when
  // `label` is not blank, its label beside it (SlimeLabel), all three or
  // none (DataStorage::SaveSlimeSet); counts the creation ("CreateDone") and
  // rebuilds the gallery's list. Each call that follows an earlier save
  // takes a name of its own, so no creation ever replaces another's files.
  // A save that fails (a full disk, a read-only data folder) leaves nothing
  // on disk, says why in the alert dialog and returns false; the count, the gallery
  // and the name stay, so the next call tries the same slime again.
  bool InitSlimeAndSave(const std::string& label = {});
  bool TempSaveSlime() { return InitSlimeAndSave(); }
  // Whether the user data folder takes saves; a read-only one is found at
  // start-up: the toy plays, kept icons stay in memory, and every save is
  // refused with READ_ONLY_NOTE on screen.
  bool CanSave() const { return canSave_; }
  static constexpr const char* READ_ONLY_NOTE =
      "This data folder is read-only: play as you like, but nothing can be saved.";
  // How long a toast about saving stays (long enough to read twice).
  static constexpr float SAVE_NOTE_SECONDS = 6.0f;
  // A save's failure in a few words for the screen ("no space left on
  // device"): the reason at the end of the error's message, without paths.
  static std::string SaveFailureReason(const std::exception& error);
  // A note about a save the user asked for, in the alert dialog (a toast
  // when the scene has no ad manager and so no alert).
  void ShowSaveNote(const std::string& message);
  // A name for a new user slime (DataStorage::CreateUserFname) that no slime
  // or icon file of the user's has yet.
  static std::string NewUserSlimeName();
  // RenderSlimeIcon(256) as a JPEG (quality 75) at `path`, replacing any file there.
  void SaveIcon(const std::string& path);
  // The bytes SaveIcon writes: RenderSlimeIcon(256) as a JPEG (quality 75).
  std::vector<uint8_t> SlimeIconJpeg();
  // The icon camera's picture of the layers "Default" and "ChildAddIn".
  // InvalidOperationError without an icon camera or a renderer.
  std::shared_ptr<engine::Texture2D> RenderSlimeIcon(int squareSize);
  // The icon of slimeName: the user's when both its icon and its slime file
  // exist, else the shipped one; null (warning "Error loading icon file -
  // PATH: ERROR") when it cannot be read.
  std::shared_ptr<engine::Texture2D> GetSlimeIconTexture();

  // --- Deleting --------------------------------------------------------------------
  // Opens the delete confirmation for a user slime: its icon, and Yes bound to OnDeleteOk.
  void OnDeleteSlimeClick(const DataUIElement& slimeElement);
  // The confirmed delete: files removed, "slimeName" back to Slime1, the
  // gallery rebuilt and shown. The live slime stays until another is picked.
  // With a read-only data folder nothing is removed: the dialog closes and
  // READ_ONLY_NOTE shows.
  void OnDeleteOk(const DataUIElement& slime);
  // Removes the user icon, the user slime file and its label of slime.name
  // when they exist: any name the gallery lists from the folder ("." and ".."
  // too, whose files are "..sdata" and "...sdata"); a name with "/" or NUL,
  // which would lead elsewhere, is refused with an error logged.
  void DeleteSlime(const DataUIElement& slime);

  // --- Menu handlers ---------------------------------------------------------------
  void OnClickSlimeSelection();  // the gallery button (an interstitial may show first)
  void OnCreateStart();          // the create button
  // Closes the share dialog: back to play (InitPlayMode), or, when it was
  // opened from the gallery, back to the gallery.
  void OnShareClose();
  // The share dialog for the current slime (the preference "slimeName").
  void OnShareClick();
  // The share dialog for a gallery entry.
  void OnShareSlimeClick(const DataUIElement& slime);
  // The import dialog.
  void OnImportClick();

  // --- Authoring (the developer panel; writes into the asset folder) ----------------
  void OnFilenameInputEndEdit(const std::string& text);
  // Saves the live slime as a shipped slime named slimeName, with its icon,
  // and lists it in "SlimeList.txt" when it is not listed yet. Names that
  // are not plain file names are refused (error logged, nothing written).
  void OnSave();
  // Opens the slime named slimeName at once.
  void OnLoad();

  // --- Identifiers -----------------------------------------------------------------
  // A new random UUID's 16 bytes in URL-safe Base64: 22 characters.
  static std::string CreateSlimeUUID();
  // SHA-1 of the text's UTF-8 bytes: 40 lower-case hexadecimal digits.
  static std::string GetHashStr(const std::string& str);

  // --- Onboarding ------------------------------------------------------------------
  OnboardState GetOnboardState() const;
  void OnBoardComplete() {}  // nothing calls it
  // The event counter "ACTR-" + name, 0 when absent.
  static int GetEventCount(const std::string& name);

  // --- Keys ------------------------------------------------------------------------
  // Escape: one step back. Closes the delete confirmation or a dialog, leaves
  // the gallery for the saved slime, goes one step back in the workshop
  // (DataCreator::GoBack); ignored
  // while a change runs or an advert shows. False on the play screen, where
  // there is nothing to go back to (the program then quits).
  bool GoBack();

  void OnCreate() override;
  void OnDestroy() override;

 private:
  // --- The simulation's host ---------------------------------------------------------
  bool isSlimePlayable() const override;
  std::optional<engine::Vec3> DemoFingerPoint() const override;
  void OnRealFingerUp() override;
  void OnSlimeTouched(std::optional<float> lastFingerTouchTime) override;

  SlimeSimulation& Sim() const;
  static std::string GetEventCountKey(const std::string& name) { return "ACTR-" + name; }
  static void SetEventCount(const std::string& name, int count);
  UIGallery* Gallery() const;
  void RegisterHandlers();

  static inline GameManager* instance = nullptr;
  SlimeSimulation* simulation_ = nullptr;
  std::weak_ptr<Slime* const> simulationAlive_;
  bool handlersRegistered_ = false;
  // The name the last InitSlimeAndSave gave: the next creation needs another.
  std::optional<std::string> savedCreationName_;
  bool canSave_ = true;  // false for a read-only user data folder
  // The user's slime and icon folders made when missing; false when they,
  // or the data folder, cannot take files.
  static bool PrepareUserFolders();
};

}  // namespace slimetoy
