/*
 * Shows one reusable message box per scene, timed by an age that grows with each update. Show
 * finds or builds the nodes, resets age and opacity, activates the node and fits the box; OnUpdate
 * then advances the age, sets the fade and fits again until the time is up, when Hide deactivates
 * the node. Showing and Opacity work from the age, the two durations and the node's active flag.
 * Build fills the member pointers that Show and OnUpdate use, so it runs right after the component
 * is added.
 */
#include "engine/ui/Toast.h"

#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ui {
namespace {

// Canvas units (the shorter screen side is 540 of them).
constexpr float kBottom = 168;     // above the main menu's buttons
constexpr float kMargin = 24;      // from the screen's sides at the least
constexpr float kPadX = 22, kPadY = 14;
constexpr float kMaxWidth = 720;   // long messages wrap instead
constexpr float kFontSize = 21;
constexpr Rgba kBoxColor{0.24f, 0.18f, 0.32f, 0.88f};

}  // namespace

Toast* Toast::Find(const Scene& scene) {
  SceneNode* node = scene.FindNode(kNodeName, true);
  return node ? node->GetComponent<Toast>() : nullptr;
}

Toast& Toast::Show(std::string_view message, float seconds) { return Show(SceneManager::ActiveScene(), message, seconds); }

Toast& Toast::Show(Scene& scene, std::string_view message, float seconds) {
  Toast* toast = Find(scene);
  if (!toast) {
    SceneNode& root = scene.CreateNode(kNodeName);
    toast = &root.AddComponent<Toast>();
    toast->Build();
  }
  toast->message_ = std::string(message);
  // A negative time counts as 0, which starts the fade at once.
  toast->seconds_ = std::max(0.0f, seconds);
  toast->age_ = 0;
  toast->label_->text = toast->message_;
  // A toast that was fading or had ended still carries the lowered alpha from its last update.
  toast->group_->alpha = 1;
  toast->Node().SetActive(true);
  toast->Fit();
  return *toast;
}

void Toast::Build() {
  SceneNode& root = Node();
  root.SetLayer(Layers::NameToLayer("UI"));
  Canvas& canvas = root.AddComponent<Canvas>();
  canvas.sortingOrder = kSortingOrder;
  group_ = &root.AddComponent<CanvasGroup>();
  group_->interactable = false;
  group_->blocksRaycasts = false;

  SceneNode& boxNode = root.GetScene().CreateNode("ToastBox", &root);
  box_ = &boxNode.AddComponent<RectTransform>();
  box_->anchorMin = box_->anchorMax = {0.5f, 0};
  box_->pivot = {0.5f, 0};
  box_->anchoredPosition = {0, kBottom};
  Image& image = boxNode.AddComponent<Image>();
  image.color = kBoxColor;
  image.raycastTarget = false;

  SceneNode& labelNode = root.GetScene().CreateNode("ToastText", &boxNode);
  RectTransform& rt = labelNode.AddComponent<RectTransform>();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.sizeDelta = {-2 * kPadX, -2 * kPadY};
  label_ = &labelNode.AddComponent<Text>();
  label_->fontSize = kFontSize;
  label_->color = Rgba::White();
  label_->alignment = TextAnchor::MiddleCenter;
  label_->raycastTarget = false;
}

Rect Toast::Band() const {
  // The last active band in drawing order: a dialog's over the screen's below it.
  Rect band{};
  bool found = false;
  for (const Canvas* c : CanvasesBottomFirst(Node().GetScene())) {
    if (&c->Node() == &Node()) continue;
    WalkCanvas(*c, [&](WalkState& s) {
      if (s.ghost) return false;  // a panel that has gone
      if (s.node->Name() == kBandName) {
        band = s.screen;
        found = true;
      }
      return true;
    });
  }
  return found ? band : Rect{};
}

void Toast::Fit() {
  const Canvas* canvas = Node().GetComponent<Canvas>();
  if (!canvas || !box_ || !label_) return;
  const Rect root = canvas->RootRect();
  const Rect band = Band();
  // Fit runs on every update, so unchanged input stops here, before the text is measured and the
  // box resized.
  if (root == fittedRoot_ && message_ == fittedMessage_ && band == fittedBand_) return;
  fittedRoot_ = root;
  fittedMessage_ = message_;
  fittedBand_ = band;
  // On a canvas 540 units wide this gives min(720, 540 - 48) = 492. The lower bound of 45 keeps
  // one unit for the text between the paddings on a very narrow canvas.
  float widest = std::max(2 * kPadX + 1, std::min(kMaxWidth, root.width - 2 * kMargin));
  const float k = canvas->ScaleFactor();
  if (band.width > 0 && k > 0) widest = std::max(2 * kPadX + 1, std::min(widest, band.width / k));
  // The label is the box less its paddings, so the extra 2 leaves it slightly wider than the text
  // it must hold on one line.
  box_->sizeDelta.x = std::min(label_->PreferredWidth() + 2 * kPadX + 2, widest);
  // Must follow the width: the preferred height counts lines wrapped at the label's current width.
  box_->sizeDelta.y = label_->PreferredHeight() + 2 * kPadY;
  // In the screen's toast band when it has one (so it covers no control), else above the bottom edge.
  if (band.width > 0 && k > 0) {
    // The band is in screen pixels and k turns them into canvas units. With k = 2, a root 540
    // wide, a band centred at (540, 300) and a box 50 high, x is (540 - 540) / 2 = 0 and y is 150
    // - 25 = 125.
    box_->anchoredPosition = {(band.Center().x - root.width * k * 0.5f) / k,
                              std::max(0.0f, band.Center().y / k - box_->sizeDelta.y * 0.5f)};
  } else {
    box_->anchoredPosition = {0, kBottom};
  }
  Image* image = box_->Node().GetComponent<Image>();
  if (image) image->cornerRadius = std::min(box_->sizeDelta.y * 0.5f, 22.0f);
}

void Toast::Hide() {
  // With the age at its end, Showing stays false even if the node is activated again without Show.
  age_ = seconds_ + fadeSeconds;
  Node().SetActive(false);
}

bool Toast::Showing() const { return Node().ActiveSelf() && age_ < seconds_ + fadeSeconds; }

float Toast::Opacity() const {
  if (!Showing()) return 0;
  if (age_ <= seconds_ || fadeSeconds <= 0) return 1;
  return std::clamp(1 - (age_ - seconds_) / fadeSeconds, 0.0f, 1.0f);
}

void Toast::OnUpdate() {
  age_ += Time::UnscaledDelta();
  if (!Showing()) {
    Hide();
    return;
  }
  const float t = Opacity();
  // Smoothstep: 1 and 0 stay as they are, while 0.25 becomes 0.0625 * 2.5, about 0.16.
  group_->alpha = t * t * (3 - 2 * t);  // eases out at the end of the fade
  Fit();  // the window may have changed size
}

}  // namespace engine::ui
