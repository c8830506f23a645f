// FastScroller: the content component of a vertical scroll view. It stacks
// rows from the top down and keeps the content rectangle exactly as tall as
// its rows plus two margins, so the scroll view scrolls over the right range.
//
//   static rows   AddStaticItem copies a template once under the content,
//                 below the rows so far (the gallery's rows);
//   dynamic rows  AddDynamicItem stores a data object and reserves a slot of
//                 the height of scrollItemProto; display objects copied from
//                 scrollItemProto exist only for the rows that intersect the
//                 visible window and are recycled through a queue.
//
// Coordinates are content units with the content's top edge at y = 0; rows
// extend downwards, so row positions are negative. The scroller's parent is
// the viewport (the visible window). The content and every row template must
// be anchored across the top edge with the pivot at the top centre
// (SetTransformAnchors) for the placement to hold.
//
// The layout pass runs after the frame's steps (late update, before the
// canvas lays out and draws) and from Refresh. The first pass after rows were
// added prepares the list (bottom margin, rows in ascending order); rows added
// after that re-open the list, and the next pass prepares it again.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "ui/IScrollItem.h"

namespace engine {
class NodeTemplate;
class SceneNode;
}  // namespace engine

namespace engine::ui {
class RectTransform;
}

namespace slimetoy {

class FastScroller : public engine::CloneableComponent<FastScroller> {
 public:
  // The visible window in content units: [bottom, top].
  struct Bounds {
    float bottom = 0;
    float top = 0;
  };

  // One dynamic row.
  class ItemInfo {
   public:
    // ArgumentError "data cannot be null", or "miPos > maxPos" for inverted bounds.
    ItemInfo(ScrollDataRef data, float minPos, float maxPos);

    float minPos;                              // bottom edge, content units
    float maxPos;                              // top edge
    ScrollDataRef data;                        // never null
    IScrollItem* displayItem = nullptr;        // the object showing the row, if any
    engine::SceneNode* displayNode = nullptr;  // its node
    uint64_t displaySerial = 0;                // and the node's serial (SceneNode::IsAlive)

    bool IsLess(Bounds b) const { return maxPos < b.bottom; }                        // entirely below the window
    bool IsGreater(Bounds b) const { return minPos > b.top; }                        // entirely above it
    bool IsInside(Bounds b) const { return maxPos >= b.bottom && minPos <= b.top; }  // edges count
    engine::Vec2 GetAnchoredPosition() const { return {0, maxPos}; }
  };

  // lastPos before the first layout.
  static constexpr engine::Vec3 kNoLayout{-9999999, 9999999, 0};

  // Settings. The template of a dynamic row's display object: a rectangle
  // (its height is the row height) and a cloneable IScrollItem component.
  // Static rows do not need it.
  std::shared_ptr<const engine::NodeTemplate> scrollItemProto;
  float marginMin = 5;  // empty space above the first row
  float marginMax = 5;  // empty space below the last row
  // Dynamic rows this far (content units) above and below the window are
  // shown too, so that a row is ready before it scrolls in.
  float viewMargin = 0;
  // Gives a copy of a row template without an IScrollItem one of its own
  // (a plain row template, such as the gallery's); null: such rows stay empty.
  std::function<IScrollItem*(engine::SceneNode& copy)> scrollItemMaker;

  // Late in the frame's call order: after the scroll view has moved the
  // content, before the canvas (1000) lays it out and draws it.
  FastScroller() { SetOrder(900); }
  FastScroller(const FastScroller& o);  // settings only

  // A copy of `row` (a template, or a node to copy) as the content's child,
  // placed below the rows so far; returns the copy. Static rows have no data
  // and are not entered in items(). ArgumentError when the row has no
  // RectTransform; InvalidOperationError when the scroller's node has none.
  engine::SceneNode& AddStaticItem(const engine::NodeTemplate& row);
  engine::SceneNode& AddStaticItem(const engine::SceneNode& row);
  // Appends a dynamic row showing `data`. ArgumentError for null data;
  // InvalidOperationError without a scrollItemProto (or one without a
  // RectTransform), since the row would have no height.
  void AddDynamicItem(ScrollDataRef data);
  // Removes every row, static and dynamic, and destroys every child node
  // (renamed at once, freed at the end of the frame). The next rows start at
  // the top margin again.
  void Clear();
  // Forgets which dynamic rows are shown and runs the layout pass now.
  void Refresh();
  // Runs the layout pass now (after moving the content from code): rows
  // that came into view are shown, those that left released.
  void Layout() { LayoutPass(); }
  // (0, top edge) of the first dynamic row whose data is that same object; (0, 0) if none.
  engine::Vec2 GetItemPosition(const ScrollData* data) const;
  engine::Vec2 GetItemPosition(const ScrollDataRef& data) const { return GetItemPosition(data.get()); }
  // Resizes the content rectangle around its pivot (with the pivot at the
  // top, a taller rectangle grows downwards).
  void SetSize(engine::Vec2 newSize);
  // Pivot (0.5, 1), anchors (0, 1) and (1, 1): stretched across the top edge,
  // pivot at the top centre, as rows and the content need.
  static void SetTransformAnchors(engine::ui::RectTransform& rt);

  // The window the viewport shows: [-a - H, -a] for the content's anchored y
  // a and the viewport's height H.
  Bounds GetBounds() const;
  // Lowest index in lo..hi whose row is not entirely below `b`, by binary
  // search over the prepared (ascending) rows; -1 if none.
  int FindMin(Bounds b, int lo, int hi) const;
  // Highest index in lo..hi whose row is not entirely above `b`; -1 if none.
  int FindMax(Bounds b, int lo, int hi) const;

  // State, read-only.
  float minItemPos() const { return minItemPos_; }  // template's bottom edge relative to its pivot
  float maxItemPos() const { return maxItemPos_; }  // template's top edge
  int minIndex() const { return minIndex_; }        // shown dynamic rows; -1 when none
  int maxIndex() const { return maxIndex_; }
  bool isInited() const { return isInited_; }  // prepared since the last initialisation
  engine::Vec3 lastPos() const { return lastPos_; }
  float size() const { return size_; }  // content height reached so far
  // Dynamic rows: top-down in the order added until prepared, then ascending (index 0 lowest).
  const std::vector<ItemInfo>& items() const { return items_; }
  size_t freeDisplayRows() const { return displayRows_.size(); }  // objects waiting in the queue

  void OnLateUpdate() override;

 private:
  struct DisplayObject {
    IScrollItem* item;
    engine::SceneNode* node;
    uint64_t serial;  // tells the node from a new one at its address
  };

  void Init(bool force);
  void IncreaseSize(float amount);
  void Prepare();
  void Reopen();
  void LayoutPass();
  void ShowRows(int a, int b);
  void ReleaseRows(int a, int b);
  void DisableAllItems();
  float WindowHeight() const;
  engine::SceneNode& PlaceStatic(engine::SceneNode& copy);
  bool TakeDisplayObject(DisplayObject& out);

  engine::ui::RectTransform* rt_ = nullptr;  // set by the first initialisation
  std::vector<ItemInfo> items_;
  std::deque<DisplayObject> displayRows_;
  float minItemPos_ = 0;
  float maxItemPos_ = 0;
  int minIndex_ = -1;
  int maxIndex_ = -1;
  bool isInited_ = false;
  engine::Vec3 lastPos_ = kNoLayout;
  float lastWindowHeight_ = -1;
  float size_ = 0;
  bool warnedNoScrollItem_ = false;
};

}  // namespace slimetoy
