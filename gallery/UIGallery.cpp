#include "gallery/UIGallery.h"

#include "engine/core/SceneNode.h"

namespace slimetoy {

bool UIGallery::IsGalleryActive() const { return SelectionPanel && SelectionPanel->ActiveInHierarchy(); }

void UIGallery::OnCreate() { instance = this; }

void UIGallery::OnDestroy() {
  if (instance == this) instance = nullptr;
}

}  // namespace slimetoy
