#include "app/FingerPanel.h"

#include <optional>

#include "app/GameManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/Animator.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "util/CommonUtils.h"

namespace slimetoy {

namespace {

engine::ui::RectTransform* RectOf(const engine::SceneNode* node) {
  return node ? node->GetComponent<engine::ui::RectTransform>() : nullptr;
}

// Depth of the slime's plane in front of the camera (the plane of the hint's
// world positions): the distance to the slime's node along the view.
float PlaneDepth(const engine::Camera& camera) {
  // Without a GameManager the world origin stands in for the slime.
  engine::Vec3 towards = engine::Vec3::Zero() - camera.Node().Position();
  if (GameManager* gm = GameManager::Instance()) towards = gm->Node().Position() - camera.Node().Position();
  // Projecting on the view direction drops any sideways offset: with the camera at z = -10 looking
  // along +z, a slime at (0, 0, 0) and one at (3, 0, 0) both give depth 10.
  return engine::Vec3::Dot(towards, camera.Node().Forward());
}

// Where a node is on the screen: an interface node's pivot, else its world
// position seen by the main camera.
std::optional<engine::Vec2> ScreenPointOf(const engine::SceneNode& node) {
  if (auto* rect = node.GetComponent<engine::ui::RectTransform>()) return rect->ScreenPosition();
  if (engine::Camera* camera = engine::Camera::Main()) {
    engine::Vec3 p = camera->WorldToScreenPoint(node.Position());
    return engine::Vec2{p.x, p.y};
  }
  return std::nullopt;
}

}  // namespace

engine::Vec3 FingerPanel::pointPos() const {
  if (!FingerPointer) return Node().Position();
  engine::ui::RectTransform* rect = RectOf(FingerPointer);
  engine::Camera* camera = engine::Camera::Main();
  // Without a rectangle the node already has a world position; without a camera no conversion is
  // possible, so the raw position is returned.
  if (!rect || !camera) return FingerPointer->Position();
  // An interface node's own position is in screen pixels: the world point is
  // the one the camera shows there, on the slime's plane.
  const engine::Vec2 s = rect->ScreenPosition();
  return camera->ScreenToWorldPoint({s.x, s.y, PlaneDepth(*camera)});
}

const char* FingerPanel::ClipOf(State s) {
  switch (s) {
    case State::DRAG_PLAY: return "DRAG_PLAY";
    case State::DRAG_STIR: return "DRAG_STIR";
    case State::POINT_BUTTON: return "POINT_BUTTON";
    case State::OFF:
    case State::DELAY: break;
  }
  // The empty string tells SetState to stop the animator instead of playing a clip.
  return "";
}

void FingerPanel::OnCreate() {
  instance = this;
  FingerTarget = CommonUtils::FindDeepChild(Node(), "FingerTarget");
  FingerPointer = CommonUtils::FindDeepChild(Node(), "FingerPointer");
  if (engine::SceneNode* animated = CommonUtils::FindDeepChild(Node(), "FingerAnimator"))
    FingerAnimator = animated->GetComponent<engine::ui::Animator>();
  // A button already assigned in code wins over the path from the scene file.
  if (!HomeButton) HomeButton = HomeButtonPath.Get(Node());
  if (!CreateButton) CreateButton = CreateButtonPath.Get(Node());
  // Comes last because SetState needs the target and the animator found above.
  SetState(State::OFF);
}

void FingerPanel::OnDestroy() {
  // A newer panel may have taken over the pointer, and it must stay registered when an older one
  // goes.
  if (instance == this) instance = nullptr;
}

void FingerPanel::SetState(State s) {
  Node().SetActive(true);
  state = s;
  timer = 0;
  switch (s) {
    case State::OFF:
    case State::DELAY:
      if (FingerTarget) FingerTarget->SetActive(false);
      break;
    case State::DRAG_PLAY:
    case State::DRAG_STIR:
      if (FingerTarget) {
        FingerTarget->SetActive(true);
        FingerTarget->SetLocalPosition({0, 0, 0});
        if (auto* rect = RectOf(FingerTarget)) rect->anchoredPosition = {0, 0};
      }
      break;
    case State::POINT_BUTTON: FollowPointTo(); break;
  }
  if (FingerAnimator) {
    if (*ClipOf(s)) FingerAnimator->Play(ClipOf(s));
    else FingerAnimator->Stop();
  }
}

// Requires FingerTarget, which SetState checks before the call. Unless both nodes are in the
// world, the position goes through the screen.
void FingerPanel::PlaceAt(const engine::SceneNode& to) {
  engine::ui::RectTransform* rect = RectOf(FingerTarget);
  if (!rect && !RectOf(&to)) {
    FingerTarget->SetPosition(to.Position());  // both in the world
    return;
  }
  std::optional<engine::Vec2> screen = ScreenPointOf(to);
  // A world target without a main camera has no screen point, so the finger stays where it was.
  if (!screen) return;
  if (rect) {
    rect->SetScreenPosition(*screen);
  } else if (engine::Camera* camera = engine::Camera::Main()) {
    FingerTarget->SetPosition(camera->ScreenToWorldPoint({screen->x, screen->y, PlaneDepth(*camera)}));
  }
}

bool FingerPanel::PointToShown() const {
  const engine::SceneNode* to = pointTo.Get();
  if (!to || !to->ActiveInHierarchy()) return false;
  // A dialog over the target (its dimmed backdrop takes the press) hides it
  // as much as switching it off does.
  const engine::ui::EventSystem* events = engine::ui::EventSystem::current();
  std::optional<engine::Vec2> screen = events ? ScreenPointOf(*to) : std::nullopt;
  if (!screen) return true;
  for (const engine::ui::Graphic* hit : events->RaycastAll(*screen)) {
    const engine::SceneNode& node = hit->Node();
    if (node.IsChildOf(&Node())) continue;  // the finger itself
    return node.IsChildOf(to);
  }
  return true;
}

void FingerPanel::FollowPointTo() {
  if (!FingerTarget) return;
  // Never a finger on a control that is not there: it waits, hidden, while
  // its target is hidden and points again once it shows.
  const bool shown = PointToShown();
  FingerTarget->SetActive(shown);
  if (shown) PlaceAt(*pointTo.Get());
}

void FingerPanel::PlaySample(float delay) {
  delayDuration = delay;
  nextState = State::DRAG_PLAY;
  SetState(State::DELAY);
}

void FingerPanel::StirSample(float delay) {
  delayDuration = delay;
  nextState = State::DRAG_STIR;
  SetState(State::DELAY);
}

void FingerPanel::Point(engine::SceneNode* to, float delay, bool down) {
  engine::SceneNode* target = to;
  if (engine::SceneNode* pos = CommonUtils::FindDeepChild(to, "FingerPos")) target = pos;
  if (state == State::POINT_BUTTON && pointTo.Get() == target) return;
  pointTo = target;
  delayDuration = delay;
  pointDown = down;
  nextState = State::POINT_BUTTON;
  SetState(State::DELAY);
}

void FingerPanel::OnboardPlay() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  switch (gm->GetOnboardState()) {
    case GameManager::OnboardState::BeforePlay:
      delayDuration = 3;
      nextState = State::DRAG_PLAY;
      SetState(State::DELAY);
      break;
    case GameManager::OnboardState::BeforeCreate:
      Point(CreateButton, 3, true);
      break;
    case GameManager::OnboardState::FirstCreate:
    case GameManager::OnboardState::Done:
      break;
  }
}

void FingerPanel::OnUpdate() {
  timer += engine::Time::Delta();
  switch (state) {
    case State::DELAY:
      if (timer > delayDuration) SetState(nextState);
      break;
    case State::DRAG_PLAY:
    case State::DRAG_STIR:
    case State::POINT_BUTTON:
      // Only a real finger on the slime hides the hint, not the synthetic one.
      if (GameManager* gm = GameManager::Instance(); gm && gm->Simulation().IsFingerTouching()) {
        SetState(State::OFF);
        break;
      }
      if (state == State::POINT_BUTTON) FollowPointTo();
      break;
    case State::OFF:
      break;
  }
}

}  // namespace slimetoy
