// The workshop's option buttons: building the rows, locks opened by a
// rewarded video, the expanded selection (a full-screen grid of the current
// stage's options, shown and hidden with an animation) and the task that
// scrolls a chosen option's button into view.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "app/GameManager.h"
#include "app/InitializationData.h"
#include "create/DataCreator.h"
#include "create/UIElementButton.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/NodeRef.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sparkle.h"
#include "engine/ui/Text.h"
#include "engine/ui/Theme.h"
#include "util/CommonUtils.h"
#include "util/Easings.h"

namespace slimetoy {
namespace {

// Every "Base" of the template's name removed: "CreateProtoButtonBase" -> "CreateProtoButton".
std::string WithoutBase(std::string name) {
  // Each search starts where the last cut was made, so occurrences that follow one another
  // directly all go: "BaseBase" becomes an empty string.
  for (size_t at = name.find("Base"); at != std::string::npos; at = name.find("Base", at)) name.erase(at, 4);
  return name;
}

// Null both for a missing node and for a node without a group, so callers can pass on the result
// of a failed lookup.
engine::ui::CanvasGroup* GroupOf(engine::SceneNode* node) {
  return node ? node->GetComponent<engine::ui::CanvasGroup>() : nullptr;
}

// While input is ignored the group stops catching taps but stays visible; a null group is skipped.
void IgnoreInput(engine::ui::CanvasGroup* group, bool ignore) {
  if (group) group->blocksRaycasts = !ignore;
}

// Layout of the expanded selection's grid, canvas units.
constexpr float kCellSpacing = 18;
// Taken off both sides of the grid's width before the columns are counted.
constexpr float kGridPadding = 24;
// Each row is this much taller than its buttons, which leaves a band for the captions hanging
// under the cells.
constexpr float kCaptionHeight = 30;

// A size of the theme's type scale; `fallback` without a theme (bare scenes).
float ThemeSize(const char* name, float fallback) {
  try {
    return engine::ui::Theme::Current().FontSize(name);
  } catch (const engine::Error&) {
    return fallback;
  }
}

// What a cell of the grid says under its option.
std::string CaptionOf(const UIElement& option) {
  // The two "no choice" options are recognised differently: the decoration by its button label,
  // the colour by its record name.
  if (option.buttonLabel == "ChildDecoNone" || option.name == "ColorNone") return "None";
  return CommonUtils::ClearNewlines(option.buttonLabel.empty() ? option.name : option.buttonLabel);
}

}  // namespace

// --- Rows ----------------------------------------------------------------------------

template <class Record>
void DataCreator::PopulateButtons(const std::string& templateName, std::vector<Record>& elements) {
  // Without the panel or the template nothing is built, and the records get no entry in
  // elementsToButtons.
  engine::SceneNode* found = MainPanel ? CommonUtils::FindDeepChild(MainPanel, templateName) : nullptr;
  if (!found) return;
  // The component is added to the template itself, so every clone below has one and the unchecked
  // button pointer holds.
  if (!found->GetComponent<UIElementButton>()) {
    engine::log::Error("DataCreator: the option template \"" + templateName + "\" has no UIElementButton");
    found->AddComponent<UIElementButton>();
  }
  const std::string prefix = WithoutBase(templateName);
  engine::Scene& scene = MainPanel->GetScene();
  for (Record& record : elements) {
    engine::SceneNode* original = CommonUtils::FindDeepChild(MainPanel, templateName);
    engine::SceneNode& clone = scene.Instantiate(*original, original->Parent());
    UIElementButton* button = clone.GetComponent<UIElementButton>();
    button->SetElementData(record, prefix);
    // The key is the record's address, not its name. The vector must not grow or move its records
    // while the map is in use, or the lookups by address in the grid and in the OnCreate methods
    // miss.
    elementsToButtons[&record] = button;
  }
  // The template served only as a pattern and would otherwise stay in the row as a button without
  // a record. An empty list therefore leaves the row with no buttons.
  CommonUtils::SafeDestroy(CommonUtils::FindDeepChild(MainPanel, templateName));
}

// The template's body lives in this source file, so other files can link only against the record
// types instantiated here; a new record type needs its own line.
template void DataCreator::PopulateButtons(const std::string&, std::vector<UIElementProto>&);
template void DataCreator::PopulateButtons(const std::string&, std::vector<UIElementColor>&);
template void DataCreator::PopulateButtons(const std::string&, std::vector<UIElementDeco>&);
template void DataCreator::PopulateButtons(const std::string&, std::vector<UIElementDecoColor>&);

// --- Locks ---------------------------------------------------------------------------

void DataCreator::OfferRewardVideo(UIElementButton& button) {
  AdManager* ads = AdManager::Instance();
  if (!ads) {
    engine::log::Warning("No advert manager: the option stays locked");
    return;
  }
  // The reward may come after the scene is gone: reach the button through its node.
  const engine::NodeRef node(&button.Node());
  ads->ShowRewardVideo([this, node](bool rewarded) {
    // An advert that earned no reward leaves the option locked.
    if (!rewarded) return;
    engine::SceneNode* n = node.Get();
    UIElementButton* unlocked = n ? n->GetComponent<UIElementButton>() : nullptr;
    // Both the button and the workshop may have gone while the advert played, so the unlock needs
    // the node to be alive and this workshop to be the current one still.
    if (!unlocked || instance != this) return;
    // This only opens the lock; the option is not chosen until its button is tapped again.
    unlocked->SetUnlocked();
    // A sparkle on the button with the unlock sound, once the advert has gone.
    engine::ui::Sparkle::Burst(unlocked->Node(), [this] { PlaySound("UnlockSound"); });
  });
}

// --- Expanded selection ---------------------------------------------------------------

std::vector<UIElement*> DataCreator::CurrentOptions(std::string& title) const {
  // Stays empty without a catalogue or in a state that offers no options, and OnExpandSelection
  // then opens nothing. The title is left as it was in those cases.
  std::vector<UIElement*> out;
  InitializationData* catalogue = InitializationData::Instance();
  if (!catalogue) return out;
  // Collects pointers to the catalogue's own records rather than copies, because elementsToButtons
  // is searched by address.
  auto add = [&out](auto& list) {
    for (auto& record : list) out.push_back(&record);
  };
  switch (state) {
    case State::ProtoSelect:
      title = "Choose a base";
      add(catalogue->protos);
      break;
    case State::ColorSelect:
      title = "Choose a colour";
      add(catalogue->protoColors);
      break;
    case State::ChildrenSelect:
      // The index counts from zero and the heading from one: index 0 reads "Choose Decoration #1".
      // Without a slimer, index 0 is assumed.
      title = "Choose Decoration #" + std::to_string((slimer ? slimer->Simulation().currentDecoIndex : 0) + 1);
      add(catalogue->decos);
      break;
    default: break;
  }
  return out;
}

void DataCreator::FillSelectionGrid(const std::vector<UIElement*>& options, const std::string& title) {
  engine::SceneNode* grid = CommonUtils::FindDeepChild(ExpandCreateSelectionPanel, "UIGrid");
  if (!grid) return;
  if (auto* heading = CommonUtils::DeepChild<engine::ui::Text>(ExpandCreateSelectionPanel, "SelectionTitle"))
    heading->text = title;
  // The rows of the previous opening go first, or the options of two stages would pile up in one
  // grid.
  for (engine::SceneNode* old : grid->Children()) CommonUtils::SafeDestroy(old);

  // As many columns of the row buttons' size as the grid's width takes.
  const UIElementButton* first = nullptr;
  // The first option that has a row button sets the cell size for the whole grid; if none has one,
  // the grid stays empty.
  for (UIElement* option : options)
    if (auto it = elementsToButtons.find(option); it != elementsToButtons.end()) {
      first = it->second;
      break;
    }
  if (!first) return;
  const engine::Rect cellRect = engine::ui::CanvasRectOf(first->Node());
  // At least one unit each way, so a button without a size yet cannot bring the column count's
  // divisor down to the bare spacing.
  const float cellW = std::max(1.0f, cellRect.width), cellH = std::max(1.0f, cellRect.height);
  const float width = engine::ui::CanvasRectOf(*grid).width - 2 * kGridPadding;
  // n columns take n cells and n - 1 gaps, so one gap is added to the width before dividing. A
  // grid 700 wide leaves 652; with cells of 150 that is 670 / 168, rounded down to 3 columns. A
  // grid too narrow for one cell still gets one.
  const int columns = std::max(1, static_cast<int>(std::floor((width + kCellSpacing) / (cellW + kCellSpacing))));
  // The width of a full row, 486 in that example. A shorter last row keeps it too, so with left
  // alignment its cells line up under the first columns.
  const float rowWidth = static_cast<float>(columns) * cellW + static_cast<float>(columns - 1) * kCellSpacing;

  engine::Scene& scene = grid->GetScene();
  engine::SceneNode* row = nullptr;
  // Counting as full from the start makes the first placed option open the first row.
  int inRow = columns;
  for (UIElement* option : options) {
    auto it = elementsToButtons.find(option);
    // Skipped before a row is opened or counted, so an option without a button leaves neither a
    // gap nor an empty row.
    if (it == elementsToButtons.end()) continue;
    if (inRow == columns) {
      row = &scene.CreateNode("SelectionRow", grid);
      row->SetLayer(grid->Layer());
      auto& rt = row->AddComponent<engine::ui::RectTransform>();
      rt.anchorMin = rt.anchorMax = {0.5f, 1};
      rt.pivot = {0.5f, 1};
      rt.sizeDelta = {rowWidth, cellH + kCaptionHeight};
      auto& layout = row->AddComponent<engine::ui::HorizontalLayoutGroup>();
      layout.spacing = kCellSpacing;
      layout.childAlignment = engine::ui::TextAnchor::UpperLeft;
      inRow = 0;
    }
    engine::SceneNode& cell = scene.Instantiate(it->second->Node(), row);
    // The copy is switched on whatever state its row button was in, and the selection mark it may
    // have brought along is hidden.
    cell.SetActive(true);
    if (auto* selector = CommonUtils::FindDeepChild(cell, "Selector")) selector->SetActive(false);
    UIElementButton* button = cell.GetComponent<UIElementButton>();
    // The map is not updated here: it keeps pointing at the row's button, which is the one the
    // OnCreate methods act on after a choice in the grid.
    button->SetElementData(*option, "SelectionCell");
    // Only real colours get a swatch, computed against the current base as in ShowHonestSwatches;
    // "ColorNone" and the other kinds of option keep their own look.
    if (const auto* color = dynamic_cast<const UIElementColor*>(option); color && color->name != "ColorNone")
      button->ShowSwatch(SwatchOf(*color));
    // The whole handler list is replaced, so a tap on the cell does not also run what the row
    // button's copy brought with it.
    if (auto* click = cell.GetComponent<engine::ui::Button>()) click->onClickHandlers = {Handlers::OnChooseFromSelection};

    // The row's own caption line when its buttons have one (the bases'), else a new one.
    engine::ui::Text* text = CommonUtils::DeepChild<engine::ui::Text>(cell, "Caption");
    if (!text) {
      engine::SceneNode& caption = scene.CreateNode("Caption", &cell);
      caption.SetLayer(cell.Layer());
      auto& crt = caption.AddComponent<engine::ui::RectTransform>();
      // Stretched along the cell's bottom edge and hung from its own top edge, the caption lies
      // just below the cell. The width of 24 is added to the cell's, 12 on either side.
      crt.anchorMin = {0, 0};
      crt.anchorMax = {1, 0};
      crt.pivot = {0.5f, 1};
      crt.sizeDelta = {24, kCaptionHeight};
      text = &caption.AddComponent<engine::ui::Text>();
      text->fontSize = ThemeSize("small", 18);
      text->bold = true;
      text->color = engine::Rgba{0.36f, 0.29f, 0.48f, 1};
      text->alignment = engine::ui::TextAnchor::MiddleCenter;
      // Taps on the caption are not caught by the text itself.
      text->raycastTarget = false;
      if (!engine::ui::Theme::Current().Empty()) text->face = "display";
    }
    text->text = CaptionOf(*option);
    ++inRow;
  }
}

void DataCreator::OnExpandSelection() {
  if (!ExpandCreateSelectionPanel) return;
  std::string title;
  const std::vector<UIElement*> options = CurrentOptions(title);
  // Checked before anything is shown, so a stage without options never opens an empty panel.
  if (options.empty()) return;
  FillSelectionGrid(options, title);
  StartTask(ExpandSelectionShow(), "ExpandSelectionShow");
}

void DataCreator::OnExpandSelectionHide() {
  // Hiding a closed panel does nothing, which spares the frame rate and the running animation
  // number a pointless change.
  if (!ExpandCreateSelectionPanel || !ExpandCreateSelectionPanel->ActiveSelf()) return;
  StartTask(ExpandSelectionHide(), "ExpandSelectionHide");
}

// The expanded selection's inner panel eased from `from` to `to` while the
// panel fades in or out; ends early when another show or hide starts.
engine::FrameTask DataCreator::SlideSelection(uint64_t run, engine::ui::RectTransform& inner,
                                              engine::ui::CanvasGroup* panelGroup, engine::Vec2 from, engine::Vec2 to,
                                              float duration, bool fadeIn) {
  const float t0 = engine::Time::Now();
  float now = t0;
  // The position is set before the elapsed time is tested, so even a zero duration gives one step,
  // and the pass that reaches the duration is still shown. At 0, 0.1 and 0.2 s of a 0.2 s slide,
  // all three steps are drawn.
  do {
    now = engine::Time::Now();
    const float a = Easings::Apply(0, 1, now - t0, duration, EaseFunc::SineEaseInOut, 1);
    inner.anchoredPosition = engine::Vec2::Lerp(from, to, a);
    if (panelGroup) panelGroup->alpha = fadeIn ? a : 1 - a;
    co_await engine::NextFrame{};
    // Tested after each wait, since another show or hide can only have started meanwhile. The
    // caller cannot tell this early end from a finished slide and must compare the number again
    // itself.
    if (run != selectionAnimation_) co_return;
  } while (now - t0 < duration);
}

engine::FrameTask DataCreator::ExpandSelectionShow() {
  // Each show, hide or finalize takes a new number, and a task that wakes with an old one leaves
  // the panel alone. If this show holds 5 and a hide takes 6, the show stops at its next check.
  const uint64_t run = ++selectionAnimation_;
  engine::SceneNode* panel = ExpandCreateSelectionPanel;
  engine::SceneNode* innerNode = CommonUtils::FindDeepChild(panel, "InnerPanel");
  auto* inner = innerNode ? innerNode->GetComponent<engine::ui::RectTransform>() : nullptr;
  engine::ui::CanvasGroup* panelGroup = GroupOf(panel);
  engine::ui::CanvasGroup* innerGroup = GroupOf(innerNode);
  if (!inner) co_return;
  panel->SetActive(true);
  // The panel has to be active for a frame before it is measured and moved; both groups are
  // transparent meanwhile, so it does not flash up at its resting place.
  if (panelGroup) panelGroup->alpha = 0;
  if (innerGroup) innerGroup->alpha = 0;
  co_await engine::NextFrame{};
  if (run != selectionAnimation_) co_return;  // hidden meanwhile

  if (innerGroup) innerGroup->alpha = 1;
  IgnoreInput(innerGroup, true);
  const engine::Vec2 target{expandedSelectionInnerPanelInitialPosition.x, expandedSelectionInnerPanelInitialPosition.y};
  const float h = engine::ui::CanvasRectOf(*panel).height;
  // One panel height below the resting place: at rest on y = 0 with a height of 1200, the slide
  // starts from y = -1200.
  const engine::Vec2 start = target - engine::Vec2{0, h};
  constexpr float kDuration = 0.5f;
  co_await SlideSelection(run, *inner, panelGroup, start, target, kDuration, /*fadeIn=*/true);
  if (run != selectionAnimation_) co_return;
  IgnoreInput(innerGroup, false);
  // Only now does the panel cover the slime fully, so its drawing can stop. Hiding and finalizing
  // both turn it on again and set the frame rate back to 30.
  if (slimer) slimer->DisableSlimeGraphics();
  engine::Time::SetTargetFrameRate(60);
}

engine::FrameTask DataCreator::ExpandSelectionHide() {
  const uint64_t run = ++selectionAnimation_;
  // Done before the slide, so the slime is already drawn behind the panel as it fades out.
  if (slimer) slimer->EnableSlimeGraphics();
  engine::Time::SetTargetFrameRate(30);
  engine::SceneNode* panel = ExpandCreateSelectionPanel;
  engine::SceneNode* innerNode = CommonUtils::FindDeepChild(panel, "InnerPanel");
  auto* inner = innerNode ? innerNode->GetComponent<engine::ui::RectTransform>() : nullptr;
  engine::ui::CanvasGroup* panelGroup = GroupOf(panel);
  engine::ui::CanvasGroup* innerGroup = GroupOf(innerNode);
  if (!inner) co_return;
  IgnoreInput(innerGroup, true);
  const engine::Vec2 start{expandedSelectionInnerPanelInitialPosition.x, expandedSelectionInnerPanelInitialPosition.y};
  const float h = engine::ui::CanvasRectOf(*panel).height;
  const engine::Vec2 target = start - engine::Vec2{0, h};
  constexpr float kDuration = 0.2f;
  co_await SlideSelection(run, *inner, panelGroup, start, target, kDuration, /*fadeIn=*/false);
  if (run != selectionAnimation_) co_return;  // shown again meanwhile
  IgnoreInput(innerGroup, false);
  // Back at rest for the next opening, before the panel is switched off.
  inner->anchoredPosition = start;
  panel->SetActive(false);
}

void DataCreator::ExpandedSelectionHideFinalize() {
  ++selectionAnimation_;  // a show or hide still running stops here
  if (ExpandCreateSelectionPanel) {
    ExpandCreateSelectionPanel->SetActive(false);
    engine::SceneNode* innerNode = CommonUtils::FindDeepChild(ExpandCreateSelectionPanel, "InnerPanel");
    if (auto* inner = innerNode ? innerNode->GetComponent<engine::ui::RectTransform>() : nullptr)
      inner->anchoredPosition = {expandedSelectionInnerPanelInitialPosition.x,
                                 expandedSelectionInnerPanelInitialPosition.y};
    // A show or hide stopped halfway leaves the inner panel ignoring taps, so input is given back
    // here.
    IgnoreInput(GroupOf(innerNode), false);
  }
  // Outside the panel check, so the slime and the frame rate come back even when there is no
  // panel.
  if (slimer) slimer->EnableSlimeGraphics();
  engine::Time::SetTargetFrameRate(30);
}

// The choice from the grid is carried out on the option's row button. A record without one makes
// at() throw.
void DataCreator::OnCreateProto(const UIElement& ce) {
  UIElementButton& button = *elementsToButtons.at(&ce);
  // Read before the choice is passed on, because that call can offer the video whose reward
  // changes the lock.
  const bool locked = button.isUnlocked() != 1;
  OnCreateProto(button);
  // Closes the panel at once, without the slide, so it does not lie over the stage or the advert
  // that follows.
  ExpandedSelectionHideFinalize();
  // A locked option stays in its row: show it there for the second tap.
  if (locked) {
    ScrollTo(&ce);
    StartScroll();
  }
}

void DataCreator::OnCreateColor(const UIElement& ce) {
  UIElementButton& button = *elementsToButtons.at(&ce);
  // "ColorNone" needs no unlocking: the button overload also handles it before it looks at the
  // lock.
  const bool locked = ce.name != "ColorNone" && button.isUnlocked() != 1;
  OnCreateColor(button);
  ExpandedSelectionHideFinalize();
  if (locked) {
    ScrollTo(&ce);
    StartScroll();
  }
}

void DataCreator::OnCreateChildren(const UIElement& ce) {
  UIElementButton& button = *elementsToButtons.at(&ce);
  const bool locked = button.isUnlocked() != 1;
  OnCreateChildren(button);
  ExpandedSelectionHideFinalize();
  if (locked) {
    ScrollTo(&ce);
    StartScroll();
  }
}

// --- Scrolling into view ---------------------------------------------------------------

void DataCreator::StartScroll() { StartTask(ScrollToElement(), "ScrollToElement"); }

engine::FrameTask DataCreator::ScrollToElement() {
  co_await engine::NextFrame{};  // freshly shown panels are laid out
  // StartScroll is also called when a stage opens, with or without an option waiting to be shown.
  if (!scrollTo || !MainPanel) co_return;
  UIElementButton* button = nullptr;
  for (UIElementButton* b : MainPanel->GetComponentsInChildren<UIElementButton>())
    if (b->uiElement == scrollTo) {
      button = b;
      break;
    }
  if (!button) co_return;  // scrollTo stays for a later run
  scrollTo = nullptr;

  auto* item = button->Node().GetComponent<engine::ui::RectTransform>();
  engine::SceneNode* contentNode = button->Node().Parent();
  auto* content = contentNode ? contentNode->GetComponent<engine::ui::RectTransform>() : nullptr;
  // The scroll view holds the content through its viewport: the nearest one above.
  engine::SceneNode* viewNode = contentNode ? contentNode->Parent() : nullptr;
  while (viewNode && !viewNode->GetComponent<engine::ui::ScrollView>()) viewNode = viewNode->Parent();
  auto* view = viewNode ? viewNode->GetComponent<engine::ui::ScrollView>() : nullptr;
  if (!item || !content || !view) co_return;
  // Movement left over from the user's last drag would otherwise pull against the animated one.
  view->StopMovement();

  const auto* viewRect = viewNode->GetComponent<engine::ui::RectTransform>();
  const float vw = viewRect ? viewRect->rect().width : engine::ui::CanvasRectOf(*viewNode).width;
  const float iw = item->rect().width;
  const float contentWidth = content->sizeDelta.x;
  // Also keeps the clamp below valid, as its lower bound would be above zero for content narrower
  // than the view.
  if (vw > contentWidth) co_return;  // everything is visible
  // Centres the item, then keeps the content's ends from leaving the view. With a view of 600,
  // content of 1500 and an item 120 wide at 700, x is -700 + 240 = -460. An item at 100 would give
  // 140 and is held at 0; one at 1400 would give -1160 and is held at -900.
  const float x = std::clamp(-item->anchoredPosition.x + (vw - iw) * 0.5f, vw - contentWidth, 0.0f);
  const engine::Vec2 to{x, content->anchoredPosition.y};
  const float width = content->rect().width;
  // The speed is one content width per second, so moving 460 across content 1500 wide takes about
  // 0.31 s. Content without a width gets a duration of zero instead of a division by zero.
  const float duration = width > 0 ? engine::Vec2::Distance(content->anchoredPosition, to) / width : 0;
  StartTask(GameManager::MoveToAnchoredPos(*content, to, duration, view, EaseFunc::SineEaseOut), "MoveToAnchoredPos");
}

}  // namespace slimetoy
