// ScrollerShowcase: the behaviour of the scroller showcase scene
// (Scenes/ScrollerShowcase): it fills a FastScroller with a static header row
// and `rows` dynamic rows of slime names, and writes into a status text how
// many rows exist, how many are in view and how many display objects serve
// them. It also drives the scene's fitters: the handlers
// "ScrollerShowcase.MoreChips" and "ScrollerShowcase.FewerChips" show one
// chip more or less in a HorizontalList and fit it, and two band nodes
// (anchored to the top and bottom edges) are sized to the screen's unsafe
// bands so the picture shows what a notch and a home indicator would cover.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/NodeRef.h"
#include "engine/core/Rect.h"

namespace engine {
class NodeTemplate;
}
namespace engine::ui {
class RectTransform;
class Text;
}  // namespace engine::ui

namespace slimetoy {

class FastScroller;
class HorizontalList;

class ScrollerShowcase : public engine::CloneableComponent<ScrollerShowcase> {
 public:
  engine::Ref<FastScroller> scroller;              // the list's content
  engine::Ref<engine::ui::Text> status;            // optional status line
  std::shared_ptr<const engine::NodeTemplate> header;  // optional static first row
  int rows = 1000;                                     // dynamic rows to add
  engine::Ref<HorizontalList> chips;               // optional chip strip
  int chipsShown = 3;                                  // chips active at the start
  engine::Ref<engine::ui::RectTransform> topBand;  // optional unsafe-band overlays
  engine::Ref<engine::ui::RectTransform> bottomBand;

  // After the scroller's layout pass, so the status shows this frame's rows.
  ScrollerShowcase() { SetOrder(950); }
  ScrollerShowcase(const ScrollerShowcase& o);

  // The label of dynamic row `index` (0-based): "No. 1  Glitter Mint", ...
  static std::string RowLabel(int index);
  // Shows the first `count` chips of the strip (clamped) and fits the strip.
  void ShowChips(int count);

  void OnCreate() override;
  void OnStart() override;
  void OnLateUpdate() override;
  void OnDestroy() override;

 private:
  void UpdateBands();
  int shownRows_ = -1;
  size_t objects_ = 0;
  engine::Rect bandsFor_{-1, -1, -1, -1};
};

}  // namespace slimetoy
