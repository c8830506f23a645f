/*
 * Shows a long scrolling list with few nodes: static rows are real children, while dynamic rows
 * are only data and a reserved vertical range until they come into view. Adding a row puts it at
 * the current bottom and lengthens the container, with y falling from 0 downward. The first layout
 * pass then adds the bottom margin and reverses the dynamic rows into ascending order for binary
 * search. Each late update compares scroll position and window height with the last pass, returns
 * the nodes of rows that left to a pool and fills those that entered from it. Adding rows later
 * undoes the preparation first.
 */
#include "ui/FastScroller.h"

#include <algorithm>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/NodeTemplate.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/RectTransform.h"
#include "util/CommonUtils.h"

namespace slimetoy {

using engine::SceneNode;
using engine::Vec2;
using engine::Vec3;
using engine::ui::RectTransform;

FastScroller::ItemInfo::ItemInfo(ScrollDataRef d, float min, float max) : minPos(min), maxPos(max), data(std::move(d)) {
  // Checks the member, since d has been moved from.
  if (!data) throw engine::ArgumentError("data cannot be null");
  if (minPos > maxPos) throw engine::ArgumentError("miPos > maxPos");
}

// Copies the settings only. Rows, pool and the cached transform belong to the original's nodes;
// the copy builds its own when rows are added to it.
FastScroller::FastScroller(const FastScroller& o)
    : engine::CloneableComponent<FastScroller>(o),
      scrollItemProto(o.scrollItemProto),
      marginMin(o.marginMin),
      marginMax(o.marginMax),
      viewMargin(o.viewMargin),
      scrollItemMaker(o.scrollItemMaker) {}

// Stretches the rect across its parent's top edge with the pivot there, so it grows downward and y
// = 0 is the parent's top.
void FastScroller::SetTransformAnchors(RectTransform& rt) {
  rt.pivot = {0.5f, 1};
  rt.anchorMin = {0, 1};
  rt.anchorMax = {1, 1};
}

// Without force this runs once, until rt_ is set; with force it forgets all rows and pooled nodes
// but destroys none, which is left to Clear.
void FastScroller::Init(bool force) {
  if (!force && rt_) return;
  RectTransform* own = Node().GetComponent<RectTransform>();
  if (!own) throw engine::InvalidOperationError("FastScroller on \"" + Node().Name() + "\" needs a RectTransform");
  rt_ = own;
  displayRows_.clear();
  minItemPos_ = maxItemPos_ = 0;
  if (scrollItemProto) {
    if (const auto* proto = scrollItemProto->Root().GetComponent<RectTransform>()) {
      const engine::Rect r = proto->rect();
      // Only the difference of the two is used, as the height of every dynamic row; y -60 with
      // height 60 gives 60.
      minItemPos_ = r.y;
      maxItemPos_ = r.y + r.height;
    }
  }
  items_.clear();
  isInited_ = false;
  // The first row starts below the top margin.
  size_ = marginMin;
  minIndex_ = maxIndex_ = -1;
}

// Resizes around the pivot. With pivot y = 1 and 60 more height, the lower edge moves down 60 and
// the upper edge stays. The differences are taken first because each offset change alters the
// rect.
void FastScroller::SetSize(Vec2 newSize) {
  RectTransform& rt = *rt_;
  const engine::Rect r = rt.rect();
  const Vec2 d{newSize.x - r.width, newSize.y - r.height};
  const Vec2 p = rt.pivot;
  rt.SetOffsetMin(rt.offsetMin() - Vec2{p.x * d.x, p.y * d.y});
  rt.SetOffsetMax(rt.offsetMax() + Vec2{(1 - p.x) * d.x, (1 - p.y) * d.y});
}

void FastScroller::IncreaseSize(float amount) {
  size_ += amount;
  SetSize({rt_->rect().width, size_});
}

SceneNode& FastScroller::PlaceStatic(SceneNode& copy) {
  RectTransform* rt = copy.GetComponent<RectTransform>();
  // The row's place is the old bottom, so it is set before size_ grows.
  rt->anchoredPosition = {0, -size_};
  IncreaseSize(rt->rect().height);
  return copy;
}

SceneNode& FastScroller::AddStaticItem(const engine::NodeTemplate& row) {
  // Tested before anything changes, so a refused row leaves the list as it was.
  if (!row.Root().GetComponent<RectTransform>())
    throw engine::ArgumentError("AddStaticItem: the row template \"" + row.Name() + "\" has no RectTransform");
  Init(false);
  Reopen();
  return PlaceStatic(row.Instantiate(Node().GetScene(), &Node()));
}

SceneNode& FastScroller::AddStaticItem(const SceneNode& row) {
  if (!row.GetComponent<RectTransform>())
    throw engine::ArgumentError("AddStaticItem: the row \"" + row.Name() + "\" has no RectTransform");
  Init(false);
  Reopen();
  return PlaceStatic(Node().GetScene().Instantiate(row, &Node()));
}

void FastScroller::AddDynamicItem(ScrollDataRef data) {
  if (!scrollItemProto || !scrollItemProto->Root().GetComponent<RectTransform>())
    throw engine::InvalidOperationError("FastScroller on \"" + Node().Name() +
                                        "\": dynamic rows need a scrollItemProto with a RectTransform");
  Init(false);
  Reopen();
  const float h = maxItemPos_ - minItemPos_;
  // With size_ 10 and height 60 the first row takes -70 to -10 and the next -130 to -70. Null data
  // throws here, before the list has grown.
  items_.emplace_back(std::move(data), -size_ - h, -size_);
  IncreaseSize(h);
}

void FastScroller::Prepare() {
  IncreaseSize(marginMax);
  minIndex_ = maxIndex_ = -1;
  // Rows were added from the top down, with falling positions; FindMin and FindMax need them
  // rising.
  std::reverse(items_.begin(), items_.end());
  lastPos_ = kNoLayout;
  isInited_ = true;
}

// Rows added to a prepared list would break its ascending order and land
// below the bottom margin: take the preparation back first.
void FastScroller::Reopen() {
  if (!isInited_) return;
  // Comes before the reversal, because minIndex_ and maxIndex_ count in the ascending order.
  DisableAllItems();
  std::reverse(items_.begin(), items_.end());
  // The rect itself is corrected by the IncreaseSize of the row that is added next.
  size_ -= marginMax;
  isInited_ = false;
}

float FastScroller::WindowHeight() const {
  const SceneNode* parent = Node().Parent();
  return parent ? engine::ui::CanvasRectOf(*parent).height : 0.0f;
}

FastScroller::Bounds FastScroller::GetBounds() const {
  const float a = rt_ ? rt_->anchoredPosition.y : 0.0f;
  const float h = WindowHeight();
  // The window in the container's own coordinates: scrolled by 100 under a 300 high parent, it
  // spans -400 to -100.
  return {-a - h, -a};
}

// Binary search for the lowest row that is not less than the window, or -1. That row may still lie
// beyond the window, which LayoutPass checks. If rows 0 and 1 of five are less, mid goes 2, 0, 1
// and the result is 2.
int FastScroller::FindMin(Bounds b, int lo, int hi) const {
  if (hi < lo) return -1;
  int result = -1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (items_[static_cast<size_t>(mid)].IsLess(b)) {
      lo = mid + 1;
    } else {
      result = mid;
      hi = mid - 1;
    }
  }
  return result;
}

// The mirror of FindMin: the highest row that is not greater than the window.
int FastScroller::FindMax(Bounds b, int lo, int hi) const {
  if (hi < lo) return -1;
  int result = -1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (items_[static_cast<size_t>(mid)].IsGreater(b)) {
      hi = mid - 1;
    } else {
      result = mid;
      lo = mid + 1;
    }
  }
  return result;
}

void FastScroller::LayoutPass() {
  if (!rt_) return;
  if (!isInited_) Prepare();
  const Vec3 pos{rt_->anchoredPosition.x, rt_->anchoredPosition.y, 0};
  const float windowHeight = WindowHeight();
  // A taller viewport (a resized window) shows more rows without any scrolling.
  if (pos == lastPos_ && windowHeight == lastWindowHeight_) return;
  // Stored before the work, so a pass that throws is not repeated every frame but only after a
  // scroll, a resize or a reset.
  lastPos_ = pos;
  lastWindowHeight_ = windowHeight;

  Bounds b = GetBounds();
  // Widens the window at both ends, so rows are filled shortly before they scroll in.
  b.bottom -= viewMargin;
  b.top += viewMargin;
  const int n = static_cast<int>(items_.size());
  int first = FindMin(b, 0, n - 1);
  // The window lies between two rows (a tall static row among dynamic ones)
  // or past the last row: no dynamic row is in view.
  if (first >= 0 && items_[static_cast<size_t>(first)].IsGreater(b)) first = -1;
  if (first < 0) {
    if (minIndex_ >= 0) ReleaseRows(minIndex_, maxIndex_);
    minIndex_ = maxIndex_ = -1;
    return;
  }
  const int last = FindMax(b, first, n - 1);
  if (last < 0) throw engine::OutOfRangeError("MaxV not found");  // rows out of order
  if (minIndex_ >= 0) {
    // Rows that left are released before new ones are shown, so their nodes can be reused at once.
    // Going from 3-7 to 5-9 releases 3-4 and shows 8-9, leaving 5-7 untouched. A jump to 20-24
    // releases all of 3-7; the min and max turn the ranges that do not apply into empty ones.
    ReleaseRows(minIndex_, std::min(first - 1, maxIndex_));
    ReleaseRows(std::max(last + 1, minIndex_), maxIndex_);
    ShowRows(first, std::min(minIndex_ - 1, last));
    ShowRows(std::max(maxIndex_ + 1, first), last);
  } else {
    ShowRows(first, last);
  }
  minIndex_ = first;
  maxIndex_ = last;
}

bool FastScroller::TakeDisplayObject(DisplayObject& out) {
  while (!displayRows_.empty()) {
    out = displayRows_.front();
    displayRows_.pop_front();
    // A pooled node may have been destroyed meanwhile; the serial tells it from a live one, and
    // stale entries are dropped.
    if (SceneNode::IsAlive(out.node, out.serial) && !out.node->IsDestroyPending()) return true;
  }
  if (!scrollItemProto) return false;
  const SceneNode& proto = scrollItemProto->Root();
  // The maker is used only when the template brings no IScrollItem of its own.
  const bool made = !proto.GetComponent<IScrollItem>() && scrollItemMaker;
  if (!proto.GetComponent<IScrollItem>() && !made) {
    if (!warnedNoScrollItem_)
      engine::log::Warning("FastScroller on \"" + Node().Name() + "\": the row template \"" + proto.Name() +
                           "\" has no IScrollItem component; dynamic rows stay empty");
    warnedNoScrollItem_ = true;
    return false;
  }
  SceneNode& copy = scrollItemProto->Instantiate(Node().GetScene(), &Node());
  copy.SetAsFirstSibling();
  IScrollItem* item = made ? scrollItemMaker(copy) : copy.GetComponent<IScrollItem>();
  if (!item) {  // its component could not be copied or made
    // The copy is already a child of the list, so it must go or it would stay as an empty row.
    Node().GetScene().Destroy(&copy);
    if (!warnedNoScrollItem_)
      engine::log::Warning("FastScroller on \"" + Node().Name() + "\": the IScrollItem of \"" + proto.Name() +
                           "\" cannot be copied; dynamic rows stay empty");
    warnedNoScrollItem_ = true;
    return false;
  }
  out = {item, &copy, copy.Serial()};
  return true;
}

// A range with a > b does nothing, which LayoutPass relies on. A row that gets no node stays empty
// while the others go on.
void FastScroller::ShowRows(int a, int b) {
  for (int i = a; i <= b; ++i) {
    DisplayObject obj{};
    if (!TakeDisplayObject(obj)) continue;
    ItemInfo& row = items_[static_cast<size_t>(i)];
    obj.item->SetData(row.data);
    if (auto* rt = obj.node->GetComponent<RectTransform>()) rt->anchoredPosition = row.GetAnchoredPosition();
    row.displayItem = obj.item;
    row.displayNode = obj.node;
    row.displaySerial = obj.serial;
  }
}

void FastScroller::ReleaseRows(int a, int b) {
  for (int i = a; i <= b; ++i) {
    ItemInfo& row = items_[static_cast<size_t>(i)];
    if (row.displayItem && SceneNode::IsAlive(row.displayNode, row.displaySerial) &&
        !row.displayNode->IsDestroyPending())
      displayRows_.push_back({row.displayItem, row.displayNode, row.displaySerial});
    // Cleared so that a row never points to a node that the pool may hand to another.
    row.displayItem = nullptr;
    row.displayNode = nullptr;
    row.displaySerial = 0;
  }
}

void FastScroller::DisableAllItems() {
  if (minIndex_ >= 0) ReleaseRows(minIndex_, maxIndex_);
  minIndex_ = maxIndex_ = -1;
  lastPos_ = kNoLayout;
}

void FastScroller::Clear() {
  // Rows and pool let go of their nodes before the children, static rows included, are destroyed.
  DisableAllItems();
  Init(true);
  for (SceneNode* child : Node().Children())
    if (!child->IsDestroyPending()) CommonUtils::SafeDestroy(child);
}

// Every visible row passes through the pool and gets SetData again, so changed data appears
// without scrolling.
void FastScroller::Refresh() {
  DisableAllItems();
  LayoutPass();
}

// Finds a dynamic row by the identity of its data, not by equal content; data not in the list
// gives {0, 0}.
Vec2 FastScroller::GetItemPosition(const ScrollData* data) const {
  for (const ItemInfo& row : items_)
    if (row.data.get() == data) return row.GetAnchoredPosition();
  return {0, 0};
}

void FastScroller::OnLateUpdate() {
  try {
    LayoutPass();
  } catch (const engine::Error& e) {
    // The frame goes on; the list shows what it showed before.
    engine::log::Error("FastScroller on \"" + Node().Name() + "\": " + e.what());
  }
}

}  // namespace slimetoy
