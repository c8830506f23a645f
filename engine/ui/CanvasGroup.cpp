/*
 * Both functions climb from a node to the root and combine the enabled groups they meet.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Math.h"
#include "engine/core/SceneNode.h"

namespace engine::ui {

float GroupAlphaOf(const SceneNode& node) {
  float a = 1.0f;
  for (const SceneNode* n = &node; n; n = n->Parent()) {
    const CanvasGroup* g = n->GetComponent<CanvasGroup>();
    if (!g || !g->Enabled()) continue;
    a *= mathf::Clamp01(g->alpha);
    // Checked after this group's own alpha went in: 0.8 here under a parent of 0.5 gives 0.8, not
    // 0.4.
    if (g->ignoreParentGroups) break;
  }
  return a;
}

bool GroupsAllowInteraction(const SceneNode& node) {
  for (const SceneNode* n = &node; n; n = n->Parent()) {
    const CanvasGroup* g = n->GetComponent<CanvasGroup>();
    if (!g || !g->Enabled()) continue;
    if (!g->interactable) return false;
    if (g->ignoreParentGroups) break;
  }
  return true;
}

}  // namespace engine::ui
