// CanvasGroup: settings shared by an interface node and everything below it.
// Alphas multiply down the tree; interactable and blocksRaycasts hold when
// every group above agrees (up to a group that ignores its parents).
#pragma once

#include "engine/core/Component.h"

namespace engine::ui {

class CanvasGroup : public CloneableComponent<CanvasGroup> {
 public:
  float alpha = 1.0f;              // opacity multiplier of the subtree, 0..1
  bool interactable = true;        // widgets of the subtree react to input
  bool blocksRaycasts = true;      // false: the subtree is invisible to ray casts
  bool ignoreParentGroups = false; // true: groups above this one do not apply
};

// Product of the alphas of the enabled groups on `node` and above it.
float GroupAlphaOf(const SceneNode& node);
// Whether the enabled groups on `node` and above let its widgets react.
bool GroupsAllowInteraction(const SceneNode& node);

}  // namespace engine::ui
