// The workshop's flow: creation and first frame, entering, the state and the
// progress bar, a lifted finger, cancelling and the wind-down, the activity
// finalizer, Escape, and the handlers the scene's controls call.
#include "create/DataCreator.h"

#include <string>
#include <utility>

#include "app/FingerPanel.h"
#include "app/GameManager.h"
#include "app/InitializationData.h"
#include "create/UIElementButton.h"
#include "data/SlimeDataFormatError.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/SliderEaser.h"
#include "util/CommonUtils.h"

namespace slimetoy {
namespace {

// The panel's group takes touches or lets every one pass.
void AcceptInput(engine::SceneNode* panel, bool accept) {
  // The panel can be null when OnCreate did not find it, and entering and winding down still pass
  // it here.
  if (!panel) return;
  if (auto* group = panel->GetComponent<engine::ui::CanvasGroup>()) {
    group->interactable = accept;
    group->blocksRaycasts = accept;
  }
}

void HideFinger() {
  if (FingerPanel* hint = FingerPanel::Instance()) hint->SetState(FingerPanel::State::OFF);
}

// The option button a widget event came from (its node's UIElementButton).
UIElementButton* ButtonOf(const engine::ui::HandlerCall& call) {
  // Null when the event has no sender or its node carries no UIElementButton; the handlers then
  // ignore the event.
  return call.sender ? call.sender->Node().GetComponent<UIElementButton>() : nullptr;
}

}  // namespace

// --- Lifecycle ---------------------------------------------------------------------

void DataCreator::OnCreate() {
  if (instance) engine::log::Error("Muliple DataCreator instances detected");
  // A second instance is reported but still takes over, which is why OnDestroy clears the pointer
  // only if it is its own.
  instance = this;
  // The GameManager sits on the same node, so moving this node moves the slime. It may be absent,
  // hence the null checks on slimer throughout.
  slimer = Node().GetComponent<GameManager>();
  try {
    MainPanel = CommonUtils::FindInCanvas("CreatePanel");
  } catch (const engine::InvalidOperationError& e) {
    engine::log::Error(std::string("DataCreator: ") + e.what());
  }
  if (!MainPanel) {
    engine::log::Error("DataCreator: the canvas has no node \"CreatePanel\"");
    // Leaving here skips RegisterHandlers, so without a panel no control can reach this object and
    // OnDestroy has nothing to unregister.
    return;
  }
  MainPanel->SetActive(false);
  CreateLabelPanel = Part("CreateLabelPanel");
  // The gallery's "SelectionPanel" comes first in the canvas: the workshop's
  // own is the one below its panel.
  ExpandCreateSelectionPanel = Part("SelectionPanel");
  if (ExpandCreateSelectionPanel) {
    ExpandCreateSelectionPanel->SetActive(false);
    // The resting place of the node the show and hide animations move.
    if (auto* inner = CommonUtils::DeepChild<engine::ui::RectTransform>(ExpandCreateSelectionPanel, "InnerPanel"))
      expandedSelectionInnerPanelInitialPosition = {inner->anchoredPosition.x, inner->anchoredPosition.y, 0};
  }
  // The easing component is added at run time to the bar's node; StirSlider is not set here when
  // that node is missing.
  if (engine::SceneNode* progress = Part("ProgressSlider")) StirSlider = &progress->AddComponent<SliderEaser>();
  elementsToButtons.clear();
  RegisterHandlers();
  ShowLabelsInGallery();
}

void DataCreator::OnStart() {
  // Lets the GameManager wind the workshop down through OnCreateFinalize, whose result tells
  // whether there was an open workshop to close.
  if (slimer) slimer->RegisterActivityFinalization([this] { return OnCreateFinalize(); });
  DuplicateDecoPreviews();
}

void DataCreator::OnDestroy() {
  // The registered callbacks capture this object, so they must be gone before it is. The list has
  // to name each handler that RegisterHandlers adds; one left out would keep a callback to a
  // destroyed object.
  if (handlersRegistered_) {
    for (const char* name :
         {Handlers::OnCreateProto, Handlers::OnCreateColor, Handlers::OnCreateChildren, Handlers::OnChangeChildColor,
          Handlers::OnCreateChildColorDone, Handlers::OnCancelChildColor, Handlers::CloseChildColorPanel,
          Handlers::OnExpandSelection, Handlers::OnExpandSelectionHide, Handlers::OnChooseFromSelection,
          Handlers::OnCreateCancel, Handlers::OnCreateCancelConfirm, Handlers::CloseCancelPanel,
          Handlers::OnChangeLabelText, Handlers::OnCreateLabelComplete, Handlers::OnCreateDone})
      engine::ui::UnregisterHandler(name);
    handlersRegistered_ = false;
  }
  if (instance == this) instance = nullptr;
}

// Binds the names used by the scene's controls to this object's methods. Events from option
// buttons go through ButtonOf and are dropped when no button is found; the rest need no sender.
void DataCreator::RegisterHandlers() {
  using engine::ui::HandlerCall;
  using engine::ui::RegisterHandler;
  // Each option button passes itself.
  RegisterHandler(Handlers::OnCreateProto, [this](const HandlerCall& call) {
    if (UIElementButton* b = ButtonOf(call)) OnCreateProto(*b);
  });
  RegisterHandler(Handlers::OnCreateColor, [this](const HandlerCall& call) {
    if (UIElementButton* b = ButtonOf(call)) OnCreateColor(*b);
  });
  RegisterHandler(Handlers::OnCreateChildren, [this](const HandlerCall& call) {
    if (UIElementButton* b = ButtonOf(call)) OnCreateChildren(*b);
  });
  RegisterHandler(Handlers::OnChangeChildColor, [this](const HandlerCall& call) {
    if (UIElementButton* b = ButtonOf(call)) OnChangeChildColor(*b);
  });
  RegisterHandler(Handlers::OnCreateChildColorDone, [this](const HandlerCall&) { OnCreateChildColorDone(); });
  RegisterHandler(Handlers::OnCancelChildColor, [this](const HandlerCall&) { OnCancelChildColor(); });
  RegisterHandler(Handlers::CloseChildColorPanel,
                  [this](const HandlerCall&) { ShowPart("CreateChildrenColorPanel", false); });
  RegisterHandler(Handlers::OnExpandSelection, [this](const HandlerCall&) { OnExpandSelection(); });
  RegisterHandler(Handlers::OnExpandSelectionHide, [this](const HandlerCall&) { OnExpandSelectionHide(); });
  RegisterHandler(Handlers::OnChooseFromSelection, [this](const HandlerCall& call) {
    UIElementButton* cell = ButtonOf(call);
    // A cell without an element has nothing to choose, and its type could not be read below.
    if (!cell || !cell->uiElement) return;
    // One expanded selection serves several kinds of option, so the element's own type decides
    // which stage's choice is made. These calls pass the element itself, not a button as the row
    // handlers do.
    switch (cell->uiElement->Type()) {
      case UIElement::ElemType::proto: OnCreateProto(*cell->uiElement); break;
      case UIElement::ElemType::color: OnCreateColor(*cell->uiElement); break;
      case UIElement::ElemType::child: OnCreateChildren(*cell->uiElement); break;
      // Decoration colours are not chosen through this handler; they arrive through
      // OnChangeChildColor.
      case UIElement::ElemType::decocolor: break;
    }
  });
  RegisterHandler(Handlers::OnCreateCancel, [this](const HandlerCall&) { OnCreateCancel(); });
  RegisterHandler(Handlers::OnCreateCancelConfirm, [this](const HandlerCall&) { OnCreateCancelConfirm(); });
  RegisterHandler(Handlers::CloseCancelPanel, [this](const HandlerCall&) { ShowPart("CancelPanel", false); });
  RegisterHandler(Handlers::OnChangeLabelText, [this](const HandlerCall& call) { OnChangeLabelText(call.text); });
  RegisterHandler(Handlers::OnCreateLabelComplete, [this](const HandlerCall&) { OnCreateLabelComplete(); });
  RegisterHandler(Handlers::OnCreateDone, [this](const HandlerCall&) { OnCreateDone(); });
  handlersRegistered_ = true;
}

// --- Nodes -------------------------------------------------------------------------

engine::SceneNode* DataCreator::Part(std::string_view name) const {
  // Searches the whole subtree below the workshop's panel, so names shared with other panels in
  // the canvas do not clash. A missing node is logged and returned as null, but a missing panel is
  // not logged again, since OnCreate has already reported it.
  engine::SceneNode* node = MainPanel ? CommonUtils::FindDeepChild(MainPanel, name) : nullptr;
  if (!node && MainPanel) engine::log::Error("DataCreator: \"CreatePanel\" has no node \"" + std::string(name) + "\"");
  return node;
}

void DataCreator::ShowPart(std::string_view name, bool on) const { CommonUtils::SetActive(Part(name), on); }

void DataCreator::PlaySound(std::string_view node) const {
  // Looks the node up directly instead of through Part, so a missing sound is skipped without a
  // log entry.
  engine::SceneNode* n = MainPanel ? CommonUtils::FindDeepChild(MainPanel, node) : nullptr;
  if (auto* source = n ? n->GetComponent<engine::AudioSource>() : nullptr) source->Play();
}

// --- Entering ----------------------------------------------------------------------

void DataCreator::OnCreateAfterAd() {
  // Set on each entry, so a value changed during an earlier visit does not carry over.
  StirDurationFactor = 5;
  if (slimer) slimer->DisableMainUI();
  // The rows are built on the first visit; later visits find no template.
  if (InitializationData* catalogue = InitializationData::Instance()) {
    // Each row is built under its own catch: an engine error in one is logged with its template's
    // name and the remaining rows are still built.
    auto build = [this](const char* templateName, auto& list) {
      try {
        PopulateButtons(templateName, list);
      } catch (const engine::Error& e) {
        engine::log::Error(std::string("Option row ") + templateName + ": " + e.what());
      }
    };
    build("CreateProtoButtonBase", catalogue->protos);
    build("CreateProtoColorButtonBase", catalogue->protoColors);
    build("CreateDecoButtonBase", catalogue->decos);
    build("CreateDecoColorButtonBase", catalogue->decoColors);
  }
  // Entering a state also puts the finger hint away, so a hint from before the visit does not
  // linger over the base selection.
  SetState(State::ProtoSelect);

  // Forgets the choices of the previous visit, which may have been cancelled at any stage.
  createProto.clear();
  createColor = engine::Rgba{0, 0, 0, 0};
  createChild.clear();
  decos = {};
  decosColors = {};

  CommonUtils::SetActive(MainPanel, true);
  // Undoes the input block that CreateFinalizeCR leaves on the panel; without this a second visit
  // would ignore every touch.
  AcceptInput(MainPanel, true);
  if (slimer) {
    CommonUtils::SetActive(slimer->CreateBowl.Get(), true);
    slimer->EnableSlimeGraphics();
    // The default slime is the starting point.
    try {
      // Only a data format error is tolerated, and the visit then goes on with the current slime;
      // other exceptions leave this method before the panels below are set up.
      slimer->ChangeSlime(GameManager::DEFAULT_SLIME_NAME);
    } catch (const SlimeDataFormatError&) {
      engine::log::Warning("The workshop starts from the slime as it is: the default slime cannot be loaded");
    }
  }
  engine::Time::SetTargetFrameRate(30);

  // Every stage's panel is set explicitly, because the last visit may have ended with any of them
  // open. Only the base selection starts visible.
  ShowPart("CreateProtoPanel", true);
  ShowPart("CreateColorPanel", false);
  ShowPart("CreateChildrenPanel", false);
  ShowPart("CreateChildrenColorPanel", false);
  CommonUtils::SetActive(CreateLabelPanel, false);
  if (CreateLabelPanel) {
    // The label starts empty, so the card offers Skip and not OK.
    CommonUtils::SetActive(CommonUtils::FindDeepChild(CreateLabelPanel, "CreateLabelOkButton"), false);
    CommonUtils::SetActive(CommonUtils::FindDeepChild(CreateLabelPanel, "CreateLabelSkipButton"), true);
  }
  ShowPart("CreateDonePanel", false);
  CommonUtils::SetActive(ExpandCreateSelectionPanel, false);

  if (engine::SceneNode* input = Part("LabelInput"))
    if (auto* field = input->GetComponent<engine::ui::InputField>()) field->SetText("");
  if (engine::SceneNode* display = Part("DisplayText"))
    if (auto* text = display->GetComponent<engine::ui::Text>()) text->text.clear();

  // Hides the dialogs one by one and leaves their parent alone, so a later ShowPart on a single
  // dialog, such as "CancelPanel", is enough to show it.
  if (engine::SceneNode* popUps = Part("PopUps"))
    for (engine::SceneNode* dialog : popUps->Children()) dialog->SetActive(false);

  InitStirPanel(false, "");
  // Far behind the bowl; the base stage brings the slime in.
  Node().SetPosition({0, 0, 40});
  if (slimer) {
    slimer->SetViewMode(GameManager::SlimeViewMode::CreateSlime);
    slimer->StartTask(slimer->DelayedHideBusyPanelCR(), "DelayedHideBusyPanelCR");
  }
  StartScroll();
}

// --- State and progress bar ----------------------------------------------------------

void DataCreator::SetState(State s) {
  // Setting the current state again does nothing, so the wind-down can set Inactive twice without
  // harm, and the decoration card is not reset by a repeated ChildrenSelect.
  if (s == state) return;
  HideFinger();
  if (s == State::ChildrenSelect) {
    // Each decoration round starts with nothing selected, even when an earlier round had a choice.
    selectedDecoElement = nullptr;
    ShowPart("CreateChildrenPanel", true);
    if (engine::SceneNode* title = Part("CreateChildrenText"))
      if (auto* text = title->GetComponent<engine::ui::Text>())
        text->text = "Choose Decoration #" + std::to_string((slimer ? slimer->Simulation().currentDecoIndex : 0) + 1);
    StartScroll();
  }
  // Assigned last: whatever the steps above call still sees the state being left.
  state = s;
}

// --- The stages' order -----------------------------------------------------------------

namespace {

// The stages in the order the user meets them: each stir stage, when it ends
// with the workshop still open, opens the selection of the next.
struct StageLink {
  // The stir stage whose end this row handles; OpenStageAfter looks rows up by it, so it should
  // appear once in the table.
  DataCreator::State stir;
  // The method that opens the next selection, called on the workshop instance.
  void (DataCreator::*openNext)();
};
// Selection states have no row here, because they end by a choice and not by stirring. A new stir
// stage needs its own row, or OpenStageAfter throws when it ends.
constexpr StageLink kStageOrder[] = {
    {DataCreator::State::ProtoStir, &DataCreator::OpenColorSelection},      // base, then colour
    {DataCreator::State::ColorStir, &DataCreator::OpenChildrenSelection},   // colour, then decorations
    {DataCreator::State::ChildrenStir, &DataCreator::ShowLabelSelection},   // decorations, then the label
};

}  // namespace

void DataCreator::OpenStageAfter(State stir) {
  // The first matching row wins and ends the search. For example, ProtoStir calls
  // OpenColorSelection, while passing ColorSelect matches no row and reaches the throw.
  for (const StageLink& link : kStageOrder)
    if (link.stir == stir) {
      (this->*link.openNext)();
      return;
    }
  throw engine::ArgumentError("No workshop stage follows " + std::to_string(static_cast<int>(stir)));
}

void DataCreator::OpenChildrenSelection() {
  // SetState does the visible work here: it shows the decoration card, writes its numbered heading
  // and starts the scroll.
  SetState(State::ChildrenSelect);
  InitStirPanel(false, "");  // the decoration card has its own heading
}

ParameterTakeover DataCreator::TakeOverParameters(std::initializer_list<SlimeParameter> taken) {
  // Without a GameManager there is no simulation to take parameters from, so the caller gets a
  // default takeover.
  if (!slimer) return {};
  return ParameterTakeover(slimer->Simulation(), taken);
}

void DataCreator::InitStirPanel(bool isActive, const std::string& titleObjName) {
  engine::SceneNode* bar = Part("ProgessBarPanel");
  CommonUtils::SetActive(bar, isActive);
  engine::SceneNode* headers = bar ? CommonUtils::FindDeepChild(bar, "Headers") : nullptr;
  if (!headers) return;
  // Exactly the headings whose node name equals the given title stay on, so switching stages needs
  // no separate step to hide the old heading. A name that matches none hides them all.
  for (engine::SceneNode* title : headers->Children()) title->SetActive(title->Name() == titleObjName);
}

void DataCreator::OnFingerUp() {
  // Lifting a finger matters only while something has to be stirred; in the selection states and
  // after the workshop has closed it brings up no hint.
  if (state != State::ProtoStir && state != State::ColorStir && state != State::ChildrenStir) return;
  if (FingerPanel* hint = FingerPanel::Instance()) hint->StirSample(4);
}

// --- Cancelling and winding down ----------------------------------------------------

void DataCreator::OnCreateCancel() {
  // Asks first: the state and the slime stay as they are, so closing the dialog returns the user
  // to the same stage. Only OnCreateCancelConfirm ends the visit.
  HideFinger();
  ShowPart("CancelPanel", true);
}

void DataCreator::OnCreateCancelConfirm() {
  // The revert is handed over as a callback because it has to wait until the panel and bowl are
  // hidden, which can be several frames later.
  StartTask(CreateFinalizeCR([this] { ReverseState(); }), "CreateFinalizeCR");
  // Inactive is set here and not left to the task, so an OnCreateFinalize call during the task's
  // wait finds nothing to do and does not start a second wind-down.
  SetState(State::Inactive);
}

void DataCreator::ReverseState() {
  if (slimer) slimer->RevertToPreviousState();
}

engine::FrameTask DataCreator::CreateFinalizeCR(std::function<void()> callback) {
  // The workshop may end while the slime is still deep behind the bowl, so it goes back to the
  // play depth of 0 before anything else.
  Node().SetPosition({0, 0, 0});
  // The panel can stay visible during the wait below, so touches are blocked to keep an option
  // from being chosen while the workshop closes. OnCreateAfterAd lifts the block.
  AcceptInput(MainPanel, false);
  // Only a wind-down in the Play state covers the screen and waits; in any other state the rest
  // follows without a pause.
  if (slimer && slimer->GetAppState() == AppState::Play) {
    ShowPart("EmptyPanel", true);
    slimer->DisableSlimeGraphics();
    // Everything below runs three frames later in this case, so callers must not expect the panel
    // to be hidden when StartTask returns.
    co_await engine::Frames{3};
  }
  // Both callers here set this themselves as well; the repeat has no effect unless the state was
  // changed during the wait.
  SetState(State::Inactive);
  CommonUtils::SetActive(MainPanel, false);
  if (slimer) CommonUtils::SetActive(slimer->CreateBowl.Get(), false);
  // Runs last, with the workshop's panel and bowl already off. It may be empty, as when
  // OnCreateFinalize starts the task.
  if (callback) callback();
}

bool DataCreator::OnCreateFinalize() {
  // False means the workshop was not open, and nothing is started.
  if (state == State::Inactive) return false;
  // Unlike a confirmed cancel, this passes no callback, so the slime is not reverted to its
  // previous state.
  StartTask(CreateFinalizeCR({}), "CreateFinalizeCR");
  SetState(State::Inactive);
  return true;
}

// The figure comes from the GameManager's count of "CreateDone" events, so the workshop keeps no
// counter of its own that could drift from it.
int DataCreator::GetCompletedCreationCount() const { return GameManager::GetEventCount("CreateDone"); }

void DataCreator::OnCreateProtoNoOverride(const std::string& slimename) {
  (void)slimename;
  // Calling this is a programming error whatever name is passed.
  throw engine::ArgumentError("Unsupported: OnCreateProtoNoOverride");
}

void DataCreator::GoBack() {
  // Asks for a node without logging when it is absent, and counts it as shown only if its parents
  // are active too.
  auto shown = [this](std::string_view name) {
    engine::SceneNode* node = MainPanel ? CommonUtils::FindDeepChild(MainPanel, name) : nullptr;
    return node && node->ActiveInHierarchy();
  };
  // The checks run from the topmost layer down and each press closes just one. From a plain
  // selection, a first press opens the cancel dialog and a second closes it again; leaving takes
  // the dialog's confirm button.
  if (ExpandCreateSelectionPanel && ExpandCreateSelectionPanel->ActiveInHierarchy()) {
    OnExpandSelectionHide();
  } else if (shown("CancelPanel")) {
    ShowPart("CancelPanel", false);
  } else if (state == State::ChildrenSelect && shown("CreateChildrenColorPanel")) {
    // The colour card belongs to a decoration choice still in progress, so that choice is
    // cancelled before the card is hidden.
    OnCancelChildColor();
    ShowPart("CreateChildrenColorPanel", false);
  } else {
    OnCreateCancel();
  }
}

}  // namespace slimetoy
