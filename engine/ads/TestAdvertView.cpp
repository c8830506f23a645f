/*
 * Builds a full-screen advert out of interface nodes, counts it down and reports what happens
 * through the hooks its opener passed in. Open makes the root node and the view, and Build adds
 * the parts, keeping pointers to those that change later. OnUpdate then lowers secondsLeft_ frame
 * by frame and Refresh puts it on screen. Close, Abandon and OnDestroy are the ways out; they
 * share closed_, so the closed hook runs at most once whichever comes first.
 */
#include "engine/ads/TestAdvertView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Effects.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Theme.h"

namespace engine::ads {
namespace {

using ui::Image;
using ui::RectTransform;
using ui::Text;
using ui::TextAnchor;

// The layout is made for a portrait 540 x 960 canvas; wider screens get more
// canvas units across, so the card always fits.
constexpr float kLayoutWidth = 540;
constexpr float kLayoutHeight = 960;
// Width of the progress track, and of its fill when the countdown is over.
constexpr float kProgressWidth = 420;

// Colours of the advert (plain drawn shapes until the interface art exists).
const Rgba kBackdropTop{0.40f, 0.26f, 0.60f, 1};
const Rgba kBackdropBottom{0.12f, 0.08f, 0.20f, 1};
const Rgba kBadge{1.0f, 0.84f, 0.30f, 1};
const Rgba kBadgeText{0.30f, 0.20f, 0.04f, 1};
const Rgba kCard{1, 1, 1, 0.98f};
const Rgba kInk{0.30f, 0.20f, 0.42f, 1};
const Rgba kSoftInk{0.44f, 0.38f, 0.52f, 1};
const Rgba kPink{0.97f, 0.52f, 0.76f, 1};
const Rgba kWhite{1, 1, 1, 1};
const Rgba kMint{0.56f, 0.90f, 0.80f, 1};

const char* const kRewardedBody =
    "A test advert of the built-in test ad network. Watch it to the end to earn the reward. "
    "No real advertiser is contacted.";
const char* const kInterstitialBody =
    "A test advert of the built-in test ad network. No real advertiser is contacted.";
const char* const kLearnMoreBody =
    "A real advert would take you to the advertiser now. The test network keeps you here.";

// A node with a rectangle anchored (and pivoted) at `anchor` of its parent.
SceneNode& Box(SceneNode& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size) {
  SceneNode& n = parent.CreateChild(name);
  auto& r = n.AddComponent<RectTransform>();
  // With anchor and pivot at the same point, the position is the gap between matching corners or
  // edges: anchor {1, 1} with {-26, -22} puts the box's top right corner 26 left of and 22 below
  // the parent's.
  r.anchorMin = r.anchorMax = r.pivot = anchor;
  r.anchoredPosition = position;
  r.sizeDelta = size;
  return n;
}

SceneNode& Stretched(SceneNode& parent, const char* name) {
  SceneNode& n = parent.CreateChild(name);
  n.AddComponent<RectTransform>().StretchToParent();
  return n;
}

Image& Paint(SceneNode& n, Rgba color, float cornerRadius = 0, bool hit = false) {
  auto& img = n.AddComponent<Image>();
  img.color = color;
  img.cornerRadius = cornerRadius;
  // Off unless asked for, so decorative shapes do not take touches meant for a control or the
  // backdrop.
  img.raycastTarget = hit;
  return img;
}

Text& Words(SceneNode& n, std::string text, float size, Rgba color, bool bold = false,
            TextAnchor align = TextAnchor::MiddleCenter) {
  auto& t = n.AddComponent<Text>();
  t.text = std::move(text);
  t.fontSize = size;
  t.color = color;
  t.bold = bold;
  t.alignment = align;
  t.raycastTarget = false;
  return t;
}

// A rounded button with a centred label; `onPress` runs on a click.
ui::Button& PillButton(SceneNode& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, Rgba fill,
                       const std::string& label, float fontSize, Rgba labelColor, std::function<void()> onPress) {
  SceneNode& n = Box(parent, name, anchor, position, size);
  // Half the height as radius makes the ends full half circles, 34 for a button 68 high. The shape
  // has to take touches for the button to be pressed.
  Paint(n, fill, size.y / 2, true);
  auto& b = n.AddComponent<ui::Button>();
  b.onClick.AddListener(std::move(onPress));
  Text& words = Words(Stretched(n, "Label"), label, fontSize, labelColor, true);
  words.horizontalOverflow = ui::HorizontalWrapMode::Overflow;
  // The interface's rounded display face, as every other button has, where the theme has one.
  if (!ui::Theme::Current().Empty()) words.face = "display";
  return b;
}

void Dot(SceneNode& parent, const char* name, Vec2 position, float diameter, Rgba color) {
  Paint(Box(parent, name, {0.5f, 0.5f}, position, {diameter, diameter}), color, diameter / 2);
}

// The advert's picture: a cheerful blob on a candy gradient, drawn from
// rounded shapes. (The interface art kit's advert picture goes here.)
void Picture(SceneNode& card) {
  SceneNode& art = Box(card, "AdvertArt", {0.5f, 1}, {0, -30}, {400, 250});
  Image& bg = Paint(art, {0.78f, 0.68f, 1.0f, 1}, 28);
  bg.gradientTop = Rgba{1.0f, 0.72f, 0.86f, 1};
  Dot(art, "Sparkle1", {-150, 80}, 16, {1, 1, 1, 0.75f});
  Dot(art, "Sparkle2", {146, 66}, 10, {1, 1, 1, 0.75f});
  Dot(art, "Sparkle3", {128, -84}, 18, {1, 1, 1, 0.6f});
  Dot(art, "Sparkle4", {-128, -70}, 8, {1, 1, 1, 0.7f});
  SceneNode& blob = Box(art, "Blob", {0.5f, 0.5f}, {0, -14}, {190, 160});
  Image& body = Paint(blob, kMint, 80);
  body.gradientTop = Rgba{0.70f, 0.97f, 0.88f, 1};
  auto& shadow = blob.AddComponent<ui::Shadow>();
  shadow.effectColor = {0.25f, 0.12f, 0.35f, 0.25f};
  shadow.effectDistance = {0, -8};
  shadow.softness = 14;
  Paint(Box(blob, "Shine", {0.5f, 0.5f}, {-46, 42}, {44, 24}), {1, 1, 1, 0.6f}, 12);
  // Both eyes mirror around the middle, at -36 and 36, but both pupils shift 3 to the right, to
  // -33 and 39, so the blob looks to one side instead of squinting.
  for (float side : {-1.0f, 1.0f}) {
    Dot(blob, side < 0 ? "EyeLeft" : "EyeRight", {side * 36, 6}, 38, kWhite);
    Dot(blob, side < 0 ? "PupilLeft" : "PupilRight", {side * 36 + 3, 2}, 18, {0.20f, 0.14f, 0.26f, 1});
  }
  for (float side : {-1.0f, 1.0f})
    Paint(Box(blob, side < 0 ? "CheekLeft" : "CheekRight", {0.5f, 0.5f}, {side * 62, -22}, {30, 16}),
          {1.0f, 0.52f, 0.68f, 0.8f}, 8);
  // A smile: the lower half of a disc, cut by a mask.
  SceneNode& mouth = Box(blob, "Smile", {0.5f, 0.5f}, {0, -32}, {40, 18});
  // The mask is 18 high and the disc's top edge lies 20 above it, so what shows is the part from
  // 20 to 38 of the disc's 40 units, just below its middle.
  mouth.AddComponent<ui::RectMask>();
  Paint(Box(mouth, "Disc", {0.5f, 1}, {0, 20}, {40, 40}), {0.20f, 0.14f, 0.26f, 1}, 20);
}

}  // namespace

// The scene owns the node, so the caller must not use the returned view once the advert has
// closed.
TestAdvertView& TestAdvertView::Open(Kind kind, float seconds, Hooks hooks) {
  Scene& scene = SceneManager::ActiveScene();
  SceneNode& root = scene.CreateNode(kNodeName);
  root.SetLayer(Layers::NameToLayer("UI"));
  // A scene change while the advert shows must not take it away, as that would count as closing
  // it.
  root.SetKeepAcrossLoads(true);
  auto& canvas = root.AddComponent<ui::Canvas>();
  canvas.sortingOrder = kSortingOrder;
  canvas.scaleWith = ui::CanvasScaleWith::Width;  // FitCanvas fits the whole layout through the width
  // Buttons need an event system to get clicks. One made here sits on the advert's root and goes
  // away with it; an existing one is used as it is.
  if (!ui::EventSystem::current()) root.AddComponent<ui::EventSystem>();
  auto& view = root.AddComponent<TestAdvertView>();
  view.kind_ = kind;
  // 0 becomes 1, 5000 becomes 3600, and NaN or infinity becomes 1. Refresh divides by this value,
  // so it must stay above zero.
  view.seconds_ = std::isfinite(seconds) ? std::clamp(seconds, 1.0f, 3600.0f) : 1.0f;
  view.secondsLeft_ = view.seconds_;
  view.hooks_ = std::move(hooks);
  // Comes after the fields are set: Build picks its texts by kind_ and ends with a Refresh that
  // reads the seconds.
  view.Build();
  return view;
}

void TestAdvertView::Build() {
  SceneNode& root = Node();
  FitCanvas();

  // The backdrop covers the screen and takes every touch meant for what lies below.
  Image& backdrop = Paint(Stretched(root, "AdvertBackdrop"), kBackdropBottom, 0, true);
  backdrop.gradientTop = kBackdropTop;

  SceneNode& badge = Box(root, "TestAdvertBadge", {0, 1}, {28, -30}, {170, 44});
  Paint(badge, kBadge, 22);
  Words(Stretched(badge, "Label"), "Test advert", 21, kBadgeText, true);

  // The close control (the art kit's close icon would replace the drawn circle and cross).
  SceneNode& close = Box(root, "AdvertClose", {1, 1}, {-26, -22}, {64, 64});
  closeButton_ = &Paint(close, {1, 1, 1, 0.18f}, 32, true);
  // Capturing this is fine for as long as the button is a child of the view's own node and goes
  // with it.
  close.AddComponent<ui::Button>().onClick.AddListener([this] { OnClosePressed(); });
  closeLabel_ = &Words(Stretched(close, "Label"), "\u00d7", 40, kWhite);

  SceneNode& card = Box(root, "AdvertCard", {0.5f, 0.5f}, {0, 40}, {460, 580});
  Paint(card, kCard, 36);
  auto& cardShadow = card.AddComponent<ui::Shadow>();
  cardShadow.effectColor = {0.05f, 0.02f, 0.1f, 0.45f};
  cardShadow.effectDistance = {0, -12};
  cardShadow.softness = 28;
  Picture(card);
  Words(Box(card, "AdvertTitle", {0.5f, 1}, {0, -300}, {410, 44}), "Your advert here", 32, kInk, true);
  body_ = &Words(Box(card, "AdvertBody", {0.5f, 1}, {0, -352}, {400, 110}),
                 kind_ == Kind::Rewarded ? kRewardedBody : kInterstitialBody, 21, kSoftInk, false,
                 TextAnchor::UpperCenter);
  PillButton(card, "AdvertLearnMore", {0.5f, 0}, {0, 34}, {240, 68}, kPink, "Learn more", 27, kWhite,
             [this] { OnLearnMore(); });

  SceneNode& track = Box(root, "AdvertProgress", {0.5f, 0}, {0, 150}, {kProgressWidth, 12});
  Paint(track, {1, 1, 1, 0.2f}, 6);
  // Anchored at the track's left edge with no width, so it grows to the right as Refresh widens
  // it.
  progressFill_ = &Paint(Box(track, "Fill", {0, 0.5f}, {0, 0}, {0, 12}), kPink, 6);
  status_ = &Words(Box(root, "AdvertCountdown", {0.5f, 0}, {0, 52}, {480, 80}), "", 23, kWhite, false,
                   TextAnchor::UpperCenter);

  // Asked when a rewarded advert is closed before its end.
  confirm_ = &Stretched(root, "AdvertConfirm");
  // This shade takes touches too, so the close control and "Learn more" below cannot be pressed
  // while the question is open.
  Paint(*confirm_, {0.04f, 0.02f, 0.08f, 0.6f}, 0, true);
  SceneNode& ask = Box(*confirm_, "Card", {0.5f, 0.5f}, {0, 0}, {480, 280});
  Paint(ask, kCard, 30);
  Words(Box(ask, "Title", {0.5f, 1}, {0, -36}, {400, 40}), "Close the advert?", 30, kInk, true);
  Words(Box(ask, "Text", {0.5f, 1}, {0, -88}, {400, 60}), "You will not get the reward.", 23, kSoftInk);
  // Room for "Keep watching" with a margin at both ends.
  PillButton(ask, "AdvertCloseAnyway", {0.5f, 0}, {-112, 34}, {208, 64}, {0.93f, 0.90f, 0.97f, 1}, "Close", 22,
             kInk, [this] { Close(); });
  PillButton(ask, "AdvertKeepWatching", {0.5f, 0}, {112, 34}, {208, 64}, kPink, "Keep watching", 22, kWhite,
             [this] { confirm_->SetActive(false); });
  // Hidden until OnClosePressed shows it. IsAsking reads this same state, and the countdown stands
  // still while it is visible.
  confirm_->SetActive(false);

  // Has to stay last, since it writes through the pointers set above.
  Refresh();
}

bool TestAdvertView::IsAsking() const { return confirm_ && confirm_->ActiveSelf(); }

void TestAdvertView::FitCanvas() {
  auto* canvas = Node().GetComponent<ui::Canvas>();
  if (!canvas) return;
  const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  // Keeps the canvas at least 540 wide and 960 high. A 1080 x 1920 screen gives 540; 1920 x 1080
  // gives about 1707 across, which leaves 960 down; 1080 x 2400 would give 432 and is raised to
  // 540. The inner max avoids dividing by a height of zero.
  canvas->referenceWidth = std::max(kLayoutWidth, kLayoutHeight * w / std::max(h, 1.0f));
}

void TestAdvertView::Refresh() {
  // Rounded up, so 14.2 seconds left reads 15 and 0 appears only when the time is really over.
  const int whole = static_cast<int>(std::ceil(secondsLeft_));
  const bool done = secondsLeft_ <= 0;
  // The words change once a second; only then is the text rebuilt.
  const int shown = rewardEarned_ ? -1 : whole;
  // An earned reward counts as -1, which no countdown value equals, so the change to the closing
  // words is noticed as well.
  if (shown != shownSecond_) {
    shownSecond_ = shown;
    if (kind_ == Kind::Rewarded) {
      status_->text = rewardEarned_ ? "Reward earned!\nClose the advert to go on."
                                    : "Reward in " + std::to_string(whole) + " s";
    } else {
      status_->text = done ? "Thanks for watching"
                           : "Ends in " + std::to_string(whole) + " s\nYou can close it at any time";
    }
  }
  // With 6 of 15 seconds left this is 0.6, a fill 252 wide. Any fill above zero is at least 12
  // wide, as wide as it is high, so its rounded ends keep their shape; at zero it is faded out.
  const float fraction = std::clamp(1.0f - secondsLeft_ / seconds_, 0.0f, 1.0f);
  if (auto* r = progressFill_->Node().GetComponent<RectTransform>())
    r->sizeDelta.x = fraction > 0 ? std::max(12.0f, kProgressWidth * fraction) : 0;
  progressFill_->fade = fraction > 0 ? 1.0f : 0.0f;
  // Once nothing is lost by closing, the close control stands out.
  const bool free = kind_ == Kind::Interstitial || rewardEarned_;
  closeButton_->color = free ? Rgba{1, 1, 1, 0.95f} : Rgba{1, 1, 1, 0.18f};
  closeLabel_->color = free ? kInk : kWhite;
}

void TestAdvertView::OnUpdate() {
  // Runs before the early return, so the layout follows a resized window even while the question
  // is open or after the countdown has ended.
  FitCanvas();
  if (closed_ || IsAsking() || secondsLeft_ <= 0) return;
  // Unscaled time, so a game paused through its time scale does not hold up the advert. Stopping
  // at exactly 0 keeps later frames from counting on.
  secondsLeft_ = std::max(0.0f, secondsLeft_ - Time::UnscaledDelta());
  if (secondsLeft_ <= 0 && kind_ == Kind::Rewarded && !rewardEarned_) {
    // The reward is earned in the frame the countdown ends, not on closing, so how the advert is
    // closed afterwards cannot take it back. The flag keeps the hook to one call.
    rewardEarned_ = true;
    if (hooks_.rewardEarned) hooks_.rewardEarned();
  }
  Refresh();
}

void TestAdvertView::OnClosePressed() {
  // Only a rewarded advert that is still counting has something to lose; the others close without
  // a question.
  if (kind_ == Kind::Rewarded && !rewardEarned_) {
    confirm_->SetActive(true);
    return;
  }
  Close();
}

// Swaps the body text and reports the press, but leaves the advert open and the countdown running.
// Each further press is reported again.
void TestAdvertView::OnLearnMore() {
  body_->text = kLearnMoreBody;
  if (hooks_.learnMore) hooks_.learnMore();
}

void TestAdvertView::Close() {
  if (closed_) return;
  // Set before the node is destroyed, so that OnDestroy does not report the closing a second time.
  closed_ = true;
  GetScene().Destroy(&Node());
  // Held in a local during the call, so the function stays alive even if it leads to Abandon,
  // which empties hooks_.
  if (auto closed = std::move(hooks_.closed)) closed();
  hooks_ = {};
}

// Removes the advert without telling anyone: the hooks go first, so neither this call nor the
// OnDestroy that follows can reach them. After a Close it merely empties them.
void TestAdvertView::Abandon() {
  hooks_ = {};
  if (closed_) return;
  closed_ = true;
  GetScene().Destroy(&Node());
}

void TestAdvertView::OnDestroy() {
  // Gone some other way (a scene reset, the node destroyed): still a closed advert.
  if (!closed_) {
    // Reached only when neither Close nor Abandon ran. A countdown cut short this way reports
    // closed but no reward.
    closed_ = true;
    if (auto closed = std::move(hooks_.closed)) closed();
  }
  hooks_ = {};
}

}  // namespace engine::ads
