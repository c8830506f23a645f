/*
 * Escape is used up only if a GameManager exists, its wireFromScene is set and GoBack returns
 * true, tested in that order.
 */
#include "app/BackKey.h"

#include "app/GameManager.h"

namespace slimetoy {

bool BackKey::Handle(const engine::KeyPress& key) {
  if (!key.Is("Escape") || key.textFocus || key.AnyModifier()) return false;
  GameManager* gm = GameManager::Instance();
  return gm && gm->wireFromScene && gm->GoBack();
}

}  // namespace slimetoy
