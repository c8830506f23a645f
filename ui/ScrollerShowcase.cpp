/*
 * Fills the scroller at creation, shows the starting chips on the first frame, and in each late
 * update resizes the bands when the safe area changed and rewrites the status when its counts
 * changed. The chip handlers go through ShowChips, which keeps chipsShown in range and ends in the
 * strip's FixList. References are resolved at each use, and a missing target skips only the work
 * that needs it.
 */
#include "ui/ScrollerShowcase.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/NodeTemplate.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Screen.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/FastScroller.h"
#include "ui/HorizontalList.h"
#include "ui/OffsetFitter.h"

namespace slimetoy {

namespace {
constexpr const char* kMoreChips = "ScrollerShowcase.MoreChips";
constexpr const char* kFewerChips = "ScrollerShowcase.FewerChips";
}  // namespace

ScrollerShowcase::ScrollerShowcase(const ScrollerShowcase& o)
    : engine::CloneableComponent<ScrollerShowcase>(o),
      scroller(o.scroller.CopyFor(o.Node())),
      status(o.status.CopyFor(o.Node())),
      header(o.header),
      rows(o.rows),
      chips(o.chips.CopyFor(o.Node())),
      chipsShown(o.chipsShown),
      topBand(o.topBand.CopyFor(o.Node())),
      bottomBand(o.bottomBand.CopyFor(o.Node())) {}

// Index 23 gives "No. 24  Butter Berry": 23 % 10 picks Butter and 23 / 10 picks Berry. The names
// repeat after 70 rows, but the number does not.
std::string ScrollerShowcase::RowLabel(int index) {
  static const char* const kLooks[] = {"Glitter", "Cloud", "Jelly",  "Butter", "Crunchy",
                                       "Clear",   "Foam",  "Glossy", "Fluffy", "Galaxy"};
  static const char* const kFlavours[] = {"Mint", "Peach", "Berry", "Lemon", "Lilac", "Ocean", "Candy"};
  return "No. " + std::to_string(index + 1) + "  " + kLooks[index % 10] + " " + kFlavours[(index / 10) % 7];
}

void ScrollerShowcase::OnCreate() {
  // Registered before the scroller is looked up, so OnDestroy can unregister both handlers even
  // when there is no list to fill.
  engine::ui::RegisterHandler(kMoreChips, [this](const engine::ui::HandlerCall&) { ShowChips(chipsShown + 1); });
  engine::ui::RegisterHandler(kFewerChips, [this](const engine::ui::HandlerCall&) { ShowChips(chipsShown - 1); });
  FastScroller* list = scroller.Get(Node());
  if (!list) {
    engine::log::Warning("ScrollerShowcase on \"" + Node().Name() + "\": no FastScroller to fill");
    return;
  }
  if (header) list->AddStaticItem(*header);
  for (int i = 0; i < rows; ++i) list->AddDynamicItem(MakeScrollValue(RowLabel(i)));
}

void ScrollerShowcase::OnDestroy() {
  engine::ui::UnregisterHandler(kMoreChips);
  engine::ui::UnregisterHandler(kFewerChips);
}

void ScrollerShowcase::OnStart() { ShowChips(chipsShown); }

void ScrollerShowcase::ShowChips(int count) {
  HorizontalList* strip = chips.Get(Node());
  if (!strip || !strip->rtList) return;
  engine::SceneNode& list = strip->rtList->Node();
  if (list.ChildCount() == 0) return;
  // An empty list has already returned, so the upper bound is at least 1. Storing the clamped
  // count keeps repeated presses at either end from building up.
  chipsShown = std::clamp(count, 1, static_cast<int>(list.ChildCount()));
  for (size_t i = 0; i < list.ChildCount(); ++i) list.Child(i)->SetActive(static_cast<int>(i) < chipsShown);
  strip->FixList();
}

void ScrollerShowcase::UpdateBands() {
  const engine::Rect safe = engine::Screen::SafeArea();
  if (safe == bandsFor_) return;
  bandsFor_ = safe;
  const float h = static_cast<float>(engine::Screen::Height());
  if (auto* top = topBand.Get(Node()))
    top->sizeDelta.y = std::max(0.0f, h - safe.yMax()) * OffsetFitter::UnitsPerPixel(*top);
  if (auto* bottom = bottomBand.Get(Node()))
    bottom->sizeDelta.y = std::max(0.0f, safe.yMin()) * OffsetFitter::UnitsPerPixel(*bottom);
}

void ScrollerShowcase::OnLateUpdate() {
  UpdateBands();
  FastScroller* list = scroller.Get(Node());
  engine::ui::Text* text = status.Get(Node());
  if (!list || !text) return;
  // Both indices are inclusive: 9 to 20 makes 12 rows, and a negative minIndex counts as none.
  const int shown = list->minIndex() < 0 ? 0 : list->maxIndex() - list->minIndex() + 1;
  // The header is a child too but does not serve a dynamic row, so it is taken off the count.
  const size_t objects = list->Node().ChildCount() - (header ? 1 : 0);
  if (shown == shownRows_ && objects == objects_) return;
  shownRows_ = shown;
  objects_ = objects;
  text->text = std::to_string(list->items().size()) + " rows, " + std::to_string(shown) + " in view, " +
               std::to_string(objects) + " row objects";
}

}  // namespace slimetoy
