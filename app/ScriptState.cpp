/*
 * Looks the controller up anew on each call and keeps no pointer to it, so a missing controller
 * gives an empty result instead of a stale one.
 */
#include "app/ScriptState.h"

#include "app/AppState.h"
#include "app/GameManager.h"

namespace slimetoy::scriptstate {

std::optional<std::string> AppStateName() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return std::nullopt;
  return ToString(gm->GetAppState());
}

std::optional<std::string> OnboardStateName() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return std::nullopt;
  switch (gm->GetOnboardState()) {
    case GameManager::OnboardState::BeforePlay: return "BeforePlay";
    case GameManager::OnboardState::BeforeCreate: return "BeforeCreate";
    case GameManager::OnboardState::FirstCreate: return "FirstCreate";
    case GameManager::OnboardState::Done: return "Done";
  }
  // Reached only by a value outside the four cases, which is returned as its number: 7 would give
  // "7".
  return std::to_string(static_cast<int32_t>(gm->GetOnboardState()));
}

engine::SceneNode* SlimeNode() {
  GameManager* gm = GameManager::Instance();
  return gm ? &gm->Node() : nullptr;
}

}  // namespace slimetoy::scriptstate
