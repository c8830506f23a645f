/*
 * Builds a ring of star images under a control and animates them all from one clock. Burst creates
 * the nodes and fixes each star's direction, delay, reach and size up front. OnUpdate then either
 * waits on Covered or advances elapsed_, and hands the time to Place, which works out position,
 * size and alpha afresh, so nothing accumulates from frame to frame.
 */
#include "engine/ui/Sparkle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

constexpr float kPi = 3.14159265f;

// A fixed scatter (the same burst every time; the shared generator is the slime's).
float Jitter(int i, int salt) {
  // Unsigned products wrap, which is well defined, and 16 middle bits of the mix become a number
  // from 0 to 1, both ends possible.
  const uint32_t h = static_cast<uint32_t>(i) * 2654435761u ^ static_cast<uint32_t>(salt) * 40503u;
  return static_cast<float>((h >> 8) & 0xFFFF) / 65535.0f;
}

float EaseOut(float t) {
  const float u = 1 - std::clamp(t, 0.0f, 1.0f);
  return 1 - u * u * u;
}

RectTransform& Centred(SceneNode& n) {
  auto& r = n.AddComponent<RectTransform>();
  r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
  return r;
}

}  // namespace

Sparkle& Sparkle::Burst(SceneNode& over, std::function<void()> onStart) {
  SceneNode& root = over.GetScene().CreateNode(kNodeName, &over);
  root.SetLayer(over.Layer());
  auto& rt = root.AddComponent<RectTransform>();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.sizeDelta = {0, 0};
  root.AddComponent<LayoutElement>().ignoreLayout = true;  // never moves the control's own parts
  Sparkle& sparkle = root.AddComponent<Sparkle>();
  sparkle.onStart_ = std::move(onStart);
  sparkle.created_ = Time::UnscaledNow();

  const std::shared_ptr<Texture2D> picture = Resources::Load<Texture2D>(kPicture);
  const Rgba colors[] = {{1, 1, 1, 1}, {1, 0.92f, 0.58f, 1}, {1, 0.72f, 0.87f, 1}, {0.78f, 0.9f, 1, 1}};
  for (int i = 0; i < kStars; ++i) {
    SceneNode& n = over.GetScene().CreateNode("Star", &root);
    n.SetLayer(over.Layer());
    Centred(n);
    auto& image = n.AddComponent<Image>();
    image.raycastTarget = false;
    if (picture) image.SetTexture(picture);
    else image.cornerRadius = 1e4f;  // without the picture: little round sparks
    // Each star strays over at most 0.6 of its own tenth of the circle, so neighbours stay at
    // least 0.4 * 36 = 14.4 degrees apart.
    const float angle = (static_cast<float>(i) + 0.6f * Jitter(i, 1)) / kStars * 2 * kPi;
    Star star;
    star.image = &image;
    star.direction = {std::cos(angle), std::sin(angle)};
    star.delay = 0.12f * Jitter(i, 2);
    star.reach = 0.75f + 0.45f * Jitter(i, 3);
    star.size = 0.16f + 0.12f * Jitter(i, 4);
    star.color = colors[i % 4];
    sparkle.stars_.push_back(star);
  }
  // started_ is still false, so this gives the stars size and alpha 0 until OnUpdate lets the
  // burst begin.
  sparkle.Place(0);
  return sparkle;
}

bool Sparkle::Covered() const {
  const SceneNode* over = Node().Parent();
  const EventSystem* es = EventSystem::current();
  if (!over || !es) return false;
  if (!over->ActiveInHierarchy()) return true;
  const auto hits = es->RaycastAll(ScreenRectOf(*over).Center());
  if (hits.empty()) return true;  // off the screen, or clipped out of its list
  // Uncovered when what a press would reach there is the control, a part of it, or what holds it.
  const SceneNode* hit = &hits.front()->Node();
  for (const SceneNode* n = hit; n; n = n->Parent())
    if (n == over) return false;
  // Walking up from the control covers one that takes no presses itself, where the hit lands on a
  // panel holding it.
  for (const SceneNode* n = over; n; n = n->Parent())
    if (n == hit) return false;
  return true;
}

void Sparkle::Place(float t) {
  const SceneNode* over = Node().Parent();
  const Rect r = over ? CanvasRectOf(*over) : Rect{};
  // For a 200 x 50 control half is 100 and side 50: stars fly from radius 20 out to between 75 and
  // 120, and measure 8 to 14 units at full size.
  const float half = 0.5f * std::max(r.width, r.height);
  const float side = std::min(r.width, r.height);
  // 0.12 is the longest delay Burst hands out; taking it off lets even the last star finish by
  // kSeconds. The two numbers must change together.
  const float run = kSeconds - 0.12f;
  for (const Star& star : stars_) {
    const float u = std::clamp((t - star.delay) / run, 0.0f, 1.0f);
    auto* rt = star.image->Node().GetComponent<RectTransform>();
    const float radius = half * (0.2f + (star.reach - 0.2f) * EaseOut(u));
    rt->anchoredPosition = star.direction * radius;
    // Pops up fast, shrinks a little as it flies; fades over its last 40 %.
    const float pop = u < 0.25f ? EaseOut(u / 0.25f) : 1 - 0.4f * (u - 0.25f) / 0.75f;
    const float s = side * star.size * (started_ ? pop : 0);
    rt->sizeDelta = {s, s};
    Rgba c = star.color;
    c.a = started_ && t >= star.delay ? std::clamp((1 - u) / 0.4f, 0.0f, 1.0f) : 0;
    star.image->color = c;
  }
}

void Sparkle::OnUpdate() {
  if (!started_) {
    if (Time::UnscaledNow() - created_ > kMaxWait) {
      GetScene().Destroy(&Node());
      return;
    }
    if (Covered()) return;
    // Set before the callback, so onStart_ runs once. elapsed_ is still 0, so this frame places
    // the stars at their start.
    started_ = true;
    if (onStart_) onStart_();
  } else {
    elapsed_ += Time::UnscaledDelta();
  }
  if (elapsed_ >= kSeconds) {
    GetScene().Destroy(&Node());
    return;
  }
  Place(elapsed_);
}

}  // namespace engine::ui
