// DataCreator: the creation workshop. It builds a new slime on the live slime
// in stages: the user picks a base, which pours into the bowl and settles
// while they stir; a colour, which shows up as a spot, spreads while they
// stir and dissolves into the slime; decorations and their colours, which
// grow onto the surface while they stir or tap; a label. The finished slime
// is handed to GameManager, which saves it as a user slime with its icon and
// makes it current.
//
// A component on the slime's node, beside GameManager (its node is the
// slime's node, its renderer the slime's renderer); exactly one. Each stir
// stage is a FrameTask whose clock advances only while a finger works the
// slime; it takes over the slime parameters it stirs with
// (TakeOverParameters) and they come back when it ends, finished, cut short
// by a cancel, failed or destroyed. Which stage follows which is the one
// table kStageOrder (DataCreator.cpp). A wind-down
// (cancel, or GameManager finalizing activities) sets Inactive, and every
// running stage ends at its next step.
//
// Code: the flow and its panels here and in DataCreator.cpp; the option
// buttons, locks, the expanded selection and scrolling in
// DataCreatorOptions.cpp; the base and colour stages in
// DataCreatorStages.cpp; the decoration stage in DataCreatorDecorations.cpp;
// the label and the hand-over in DataCreatorLabel.cpp.
//
// Scene contract: the canvas node "CreatePanel" and below it every node named
// in DataCreator::Nodes; the option rows' templates "CreateProtoButtonBase",
// "CreateProtoColorButtonBase", "CreateDecoButtonBase",
// "CreateDecoColorButtonBase" (each with a UIElementButton and a Button);
// the controls call the handlers named in DataCreator::Handlers (an option
// button's click passes the button itself).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "create/UIElement.h"
#include "engine/core/Component.h"
#include "engine/core/FrameTask.h"
#include "engine/core/Math.h"
#include "sim/ParameterTakeover.h"

namespace engine {
class AudioSource;
class SceneNode;
class Texture2D;
namespace ui {
class CanvasGroup;
class RectTransform;
}  // namespace ui
}  // namespace engine

namespace slimetoy {

class GameManager;
class SliderEaser;
class UIElementButton;
struct MainData;

class DataCreator : public engine::Component {
 public:
  enum class State : int32_t {
    Inactive = 0,        // workshop closed
    ProtoSelect = 1,     // base buttons shown
    ProtoStir = 2,       // base animation running
    ColorSelect = 3,     // colour buttons shown
    ColorStir = 4,       // colour animation running
    ChildrenSelect = 5,  // decoration buttons (and then decoration colours) shown
    ChildrenStir = 6,    // decoration animation running
    LabelSelect = 7,     // label entry and done panel
  };

  // The single workshop, or null before one is created.
  static DataCreator* Instance() { return instance; }

  // The handler names the workshop's controls call (engine::ui::RegisterHandler),
  // registered while the workshop exists.
  struct Handlers {
    static constexpr const char* OnCreateProto = "DataCreator.OnCreateProto";        // a base button
    static constexpr const char* OnCreateColor = "DataCreator.OnCreateColor";        // a colour button
    static constexpr const char* OnCreateChildren = "DataCreator.OnCreateChildren";  // a decoration button
    static constexpr const char* OnChangeChildColor = "DataCreator.OnChangeChildColor";  // a decoration colour
    static constexpr const char* OnCreateChildColorDone = "DataCreator.OnCreateChildColorDone";
    static constexpr const char* OnCancelChildColor = "DataCreator.OnCancelChildColor";
    static constexpr const char* CloseChildColorPanel = "DataCreator.CloseChildColorPanel";
    static constexpr const char* OnExpandSelection = "DataCreator.OnExpandSelection";
    static constexpr const char* OnExpandSelectionHide = "DataCreator.OnExpandSelectionHide";
    // A cell of the expanded selection: chooses its option by record.
    static constexpr const char* OnChooseFromSelection = "DataCreator.OnChooseFromSelection";
    static constexpr const char* OnCreateCancel = "DataCreator.OnCreateCancel";
    static constexpr const char* OnCreateCancelConfirm = "DataCreator.OnCreateCancelConfirm";
    static constexpr const char* CloseCancelPanel = "DataCreator.CloseCancelPanel";  // "go on"
    static constexpr const char* OnChangeLabelText = "DataCreator.OnChangeLabelText";  // LabelInput's changes
    static constexpr const char* OnCreateLabelComplete = "DataCreator.OnCreateLabelComplete";
    static constexpr const char* OnCreateDone = "DataCreator.OnCreateDone";
  };

  // The label given on the first creation, while onboarding is not done.
  static constexpr const char* FIRST_SLIME_LABEL = "My First Slime";

  // --- Fields ------------------------------------------------------------------------
  State state = State::Inactive;
  GameManager* slimer = nullptr;                          // the controller on the same node
  engine::SceneNode* MainPanel = nullptr;                 // canvas node "CreatePanel"
  engine::SceneNode* CreateLabelPanel = nullptr;          // "CreateLabelPanel" below MainPanel
  engine::SceneNode* ExpandCreateSelectionPanel = nullptr;  // "SelectionPanel" below MainPanel
  UIElementDeco* selectedDecoElement = nullptr;           // decoration chosen in this stage, or null
  UIElementDecoColor* selectedDecoColor = nullptr;        // decoration colour chosen, or null
  // The choice record of one visit, reset on entry.
  std::string createProto;                // the chosen base's name
  engine::Rgba createColor;               // the chosen colour
  std::string createChild;                // the chosen decoration's name; "" for none
  std::vector<std::string> decos;         // decorations chosen in this visit, in order
  std::vector<std::string> decosColors;   // decoration colours chosen in this visit, in order
  SliderEaser* StirSlider = nullptr;      // the stir stages' eased progress bar ("ProgressSlider")
  bool createChildOverrideSound = false;  // copied from the chosen decoration; nothing acts on it
  // 256 x 256 picture of the finished slime, rendered at the end of the
  // decoration stage and shown by the label and done panels.
  std::shared_ptr<engine::Texture2D> slimeIcon;
  // Every option's button, by record (the catalogue's records).
  std::map<const UIElement*, UIElementButton*> elementsToButtons;
  // Scale of every stir duration; 5 on each entry (base and colour 10 s, decorations 50 steps).
  float StirDurationFactor = 1;
  // The expanded selection's inner panel at rest (its anchored position).
  engine::Vec3 expandedSelectionInnerPanelInitialPosition;
  // Option to scroll into view at the next opportunity, or null.
  const UIElement* scrollTo = nullptr;

  // --- Flow ----------------------------------------------------------------------------
  bool IsActive() const { return state != State::Inactive; }
  // Enters the workshop: the option rows (built on the first visit), the
  // default slime, the base panel, the bowl view. GameManager::OnCreateStart
  // has hidden the main interface and shown the busy panel; it goes two frames later.
  void OnCreateAfterAd();
  // Changes the state; nothing when it is the current one. Hides the hint
  // finger; entering ChildrenSelect opens the decoration panel for the next set.
  void SetState(State s);
  // Shows the progress bar (or hides it) with the one title named
  // `titleObjName` among the children of "Headers"; "" hides every title.
  void InitStirPanel(bool isActive, const std::string& titleObjName);
  // A real finger lifted: during a stir the stir hint comes back 4 s later.
  void OnFingerUp();
  // The cancel control: the confirmation dialog.
  void OnCreateCancel();
  // The confirmation: winds down and goes back to where the user came from.
  void OnCreateCancelConfirm();
  // GameManager::RevertToPreviousState: the gallery or the saved slime.
  void ReverseState();
  // The wind-down: the slime back at the origin, the panel refusing input;
  // in play state the slime hidden behind "EmptyPanel" for three frames;
  // then Inactive, the panel and the bowl hidden, and `callback` (may be empty).
  engine::FrameTask CreateFinalizeCR(std::function<void()> callback);
  // The activity finalizer: false when inactive, else winds down and returns true.
  bool OnCreateFinalize();
  // Creations completed so far (the event counter "CreateDone").
  int GetCompletedCreationCount() const;
  // Not supported: always ArgumentError "Unsupported: OnCreateProtoNoOverride".
  void OnCreateProtoNoOverride(const std::string& slimename);
  // Escape in the workshop, one step back: closes the expanded selection,
  // the cancel confirmation or the decoration colour panel, else asks to cancel.
  void GoBack();

  // --- Options -------------------------------------------------------------------------
  // Builds one row of option buttons from the template named `templateName`
  // below MainPanel (clones named after the options, the template destroyed);
  // nothing when the template is gone (the row was built before).
  template <class Record>
  void PopulateButtons(const std::string& templateName, std::vector<Record>& elements);
  // Offers the rewarded video for a locked option; the reward unlocks the
  // button (it is not chosen: the user taps it again).
  void OfferRewardVideo(UIElementButton& button);
  // The expanded selection: a full-screen grid of the current stage's options.
  void OnExpandSelection();
  void OnExpandSelectionHide();
  // Hides the expanded selection at once.
  void ExpandedSelectionHideFinalize();
  // Choosing from the expanded selection: the option's row button is chosen,
  // then the selection is hidden. std::out_of_range for an option without a button.
  void OnCreateProto(const UIElement& ce);
  void OnCreateColor(const UIElement& ce);
  void OnCreateChildren(const UIElement& ce);
  void ScrollTo(const UIElement* element) { scrollTo = element; }
  // Brings scrollTo's button into view in its row (eased), a frame after it starts.
  engine::FrameTask ScrollToElement();

  // --- Base and colour stages ------------------------------------------------------------
  void OnCreateProto(UIElementButton& button);
  void OnCreateColor(UIElementButton& button);
  // The slime's parameters `taken` over for a stage: they come back when
  // the returned object goes (or at its Restore()).
  ParameterTakeover TakeOverParameters(std::initializer_list<SlimeParameter> taken);
  // Opens the stage that follows the stir stage `stir` (kStageOrder).
  void OpenStageAfter(State stir);
  void OpenColorSelection();     // the colour row, its swatches in the colours the slime will take
  // What a colour option makes of the slime as it is: the mean of its
  // texture tinted with the option's colour, times its material's colour.
  engine::Rgba SwatchOf(const UIElementColor& option) const;
  // Every colour button (and cell of the expanded selection) shows SwatchOf.
  void ShowHonestSwatches();
  void OpenChildrenSelection();  // the decoration row
  engine::FrameTask CreateProtoWithAnimation(UIElementProto cep, float duration);
  engine::FrameTask CreateColorNoneCR();
  engine::FrameTask CreateColorWithAnimation(engine::Rgba newColor, float duration);

  // --- Decoration stage ------------------------------------------------------------------
  // Gives every preview layer below "PreviewChilds" a plain inner copy of itself.
  void DuplicateDecoPreviews();
  void OnCreateChildren(UIElementButton& button);
  void OnChangeChildColor(UIElementButton& colorButton);
  engine::FrameTask ChangeChildColorGrad();
  // The colour panel's cancel: the tentative decoration set is removed.
  void OnCancelChildColor();
  // The colour panel's confirm (also the decoration without colours): the stir.
  void OnCreateChildColorDone();
  // A decoration slows the slime a little: toward its physics speed by 40 %,
  // never below 60 % of the slime's and never faster.
  static void ChangePhysicsSpeedByChild(GameManager& slimer, const MainData& decoData);
  engine::FrameTask CreateChildObjectsWithAnimation(std::string childname, int frames, bool autoColor,
                                                    bool overrideSound);

  // --- Label and completion --------------------------------------------------------------
  void ShowLabelSelection();
  void OnChangeLabelText(const std::string& label);
  void OnCreateLabelComplete();
  // Hands the live slime over: saved as a new user slime (with the label
  // beside it), the workshop closed, the new slime current.
  void OnCreateDone();
  // Gives the gallery's rows of user slimes their labels (on creation).
  void ShowLabelsInGallery();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  // A node below MainPanel (null without one; the scene's fault, logged once).
  engine::SceneNode* Part(std::string_view name) const;
  void ShowPart(std::string_view name, bool on) const;
  // The options of the current stage (empty where the stage offers none)
  // and the stage's title.
  std::vector<UIElement*> CurrentOptions(std::string& title) const;
  // The expanded selection's cells for `options`, in rows that fit its width.
  void FillSelectionGrid(const std::vector<UIElement*>& options, const std::string& title);
  void PlaySound(std::string_view node) const;
  void RegisterHandlers();
  void StartScroll();
  engine::FrameTask ExpandSelectionShow();
  engine::FrameTask ExpandSelectionHide();
  engine::FrameTask SlideSelection(uint64_t run, engine::ui::RectTransform& inner, engine::ui::CanvasGroup* panelGroup,
                                   engine::Vec2 from, engine::Vec2 to, float duration, bool fadeIn);
  engine::FrameTask PopIn(size_t setIndex, size_t first, size_t last, uint64_t generation);

  static inline DataCreator* instance = nullptr;
  bool handlersRegistered_ = false;
  // Shown-to-hidden order of the expanded selection: a hide that starts while
  // the show still runs wins (the show's later steps see a newer number).
  uint64_t selectionAnimation_ = 0;
};

}  // namespace slimetoy
