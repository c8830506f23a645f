// HorizontalList: sizes a horizontal scroll area (its own rectangle) to the
// list inside it (its first child, which carries a HorizontalLayoutGroup):
// FixList makes the area as wide as the list, at most maxWidth, so a short
// list needs no scrolling and a long one scrolls inside maxWidth. Enabling
// the area scrolls the list back to its start.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace engine::ui {
class HorizontalLayoutGroup;
class RectTransform;
}  // namespace engine::ui

namespace slimetoy {

class HorizontalList : public engine::CloneableComponent<HorizontalList> {
 public:
  float maxWidth = 610;    // largest width of the scroll area, canvas units
  float spaceForTwo = -1;  // spacing when exactly two list entries are active; ignored unless positive
  // A handler name scene events can bind to call FixList ("onClick":
  // "FixChips"); registered while the component exists. Empty: none.
  std::string fixListHandler;

  engine::ui::RectTransform* rtScroll = nullptr;         // the own rectangle
  engine::ui::RectTransform* rtList = nullptr;           // the first child's
  engine::ui::HorizontalLayoutGroup* hlgList = nullptr;  // the list's layout group
  float origSpacing = 0;                                 // the list's spacing found on creation
  bool ready = false;

  HorizontalList() = default;
  HorizontalList(const HorizontalList& o);  // settings only

  // Spacing back to the original (or spaceForTwo for two active entries),
  // the list laid out at once, then the area's width = min(maxWidth, list width).
  // Does nothing before creation or without a list.
  void FixList();

  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  bool ListAlive() const;
  engine::SceneNode* listNode_ = nullptr;
  uint64_t listSerial_ = 0;
};

}  // namespace slimetoy
