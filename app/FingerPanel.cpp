#include "app/FingerPanel.h"

#include "app/GameManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "util/CommonUtils.h"

namespace slimetoy {

engine::Vec3 FingerPanel::pointPos() const {
  return FingerPointer ? FingerPointer->Position() : Node().Position();
}

void FingerPanel::OnCreate() {
  instance = this;
  FingerTarget = CommonUtils::FindDeepChild(Node(), "FingerTarget");
  FingerPointer = CommonUtils::FindDeepChild(Node(), "FingerPointer");
  SetState(State::OFF);
}

void FingerPanel::OnDestroy() {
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
      }
      break;
    case State::POINT_BUTTON:
      if (FingerTarget) {
        FingerTarget->SetActive(true);
        if (pointTo) FingerTarget->SetPosition(pointTo->Position());
      }
      break;
  }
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
  if (state == State::POINT_BUTTON && pointTo == target) return;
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
      if (GameManager* gm = GameManager::Instance(); gm && gm->IsFingerTouching()) SetState(State::OFF);
      break;
    case State::OFF:
      break;
  }
}

}  // namespace slimetoy
