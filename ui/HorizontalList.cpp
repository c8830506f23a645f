/*
 * Finds the area, the list and its layout group once at creation, then sizes the area to the list
 * whenever FixList is called directly or through the registered handler. The ready flag and
 * ListAlive guard the cached pointers, since a failed setup or a destroyed list leaves nothing to
 * size.
 */
#include "ui/HorizontalList.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace slimetoy {

using engine::ui::RectTransform;

HorizontalList::HorizontalList(const HorizontalList& o)
    : engine::CloneableComponent<HorizontalList>(o),
      maxWidth(o.maxWidth),
      spaceForTwo(o.spaceForTwo),
      fixListHandler(o.fixListHandler) {}

void HorizontalList::OnCreate() {
  rtScroll = Node().GetComponent<RectTransform>();
  engine::SceneNode* list = Node().ChildCount() > 0 ? Node().Child(0) : nullptr;
  rtList = list ? list->GetComponent<RectTransform>() : nullptr;
  hlgList = list ? list->GetComponent<engine::ui::HorizontalLayoutGroup>() : nullptr;
  if (!rtScroll || !rtList || !hlgList) {
    engine::log::Warning("HorizontalList on \"" + Node().Name() +
                         "\" needs a RectTransform and a first child with a RectTransform and a HorizontalLayoutGroup");
    return;
  }
  listNode_ = list;
  // The serial is kept with the pointer so that ListAlive can check the node without relying on
  // the pointer alone.
  listSerial_ = list->Serial();
  origSpacing = hlgList->spacing;
  ready = true;
  if (!fixListHandler.empty())
    engine::ui::RegisterHandler(fixListHandler, [this](const engine::ui::HandlerCall&) { FixList(); });
}

// The list may be destroyed before the area.
bool HorizontalList::ListAlive() const {
  return ready && engine::SceneNode::IsAlive(listNode_, listSerial_) && !listNode_->IsDestroyPending();
}

void HorizontalList::OnEnable() {
  if (ListAlive()) rtList->anchoredPosition.x = 0;
}

void HorizontalList::OnDestroy() {
  if (ready && !fixListHandler.empty()) engine::ui::UnregisterHandler(fixListHandler);
}

void HorizontalList::FixList() {
  if (!ListAlive()) return;
  // Starting from the original spacing undoes an earlier spaceForTwo once a third entry becomes
  // active.
  hlgList->spacing = origSpacing;
  if (spaceForTwo > 0) {
    int active = 0;
    for (size_t i = 0; i < rtList->Node().ChildCount(); ++i)
      if (rtList->Node().Child(i)->ActiveSelf()) ++active;
    if (active == 2) hlgList->spacing = spaceForTwo;
  }
  // The width read below must already reflect the new spacing. With maxWidth 610, a list 450 wide
  // gives 450 and one 900 wide gives 610.
  engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*rtList);
  rtScroll->sizeDelta.x = std::min(maxWidth, rtList->rect().width);
}

}  // namespace slimetoy
