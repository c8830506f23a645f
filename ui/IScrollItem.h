// IScrollItem and ScrollData: the two sides of a FastScroller dynamic row.
//
// A dynamic row stores only a data object. Data objects derive from
// ScrollData and are held by shared reference (ScrollDataRef): the scroller
// and the row showing it share them, rows are found again by the identity of
// their data (GetItemPosition), and a display object reads its own type back
// with As<T>(), which gives null for data of another type instead of a wrong
// cast. ScrollValue<T> wraps a plain value for rows that need no class.
#pragma once

#include <memory>
#include <utility>

namespace slimetoy {

class ScrollData {
 public:
  virtual ~ScrollData() = default;
  // This object as T, or null when it is not one.
  template <class T>
  const T* As() const {
    return dynamic_cast<const T*>(this);
  }
  template <class T>
  T* As() {
    return dynamic_cast<T*>(this);
  }
};

using ScrollDataRef = std::shared_ptr<ScrollData>;

template <class T>
class ScrollValue : public ScrollData {
 public:
  explicit ScrollValue(T v) : value(std::move(v)) {}
  T value;
};

// A new shared ScrollValue<T>: AddDynamicItem(MakeScrollValue(std::string("Row 1"))).
template <class T>
ScrollDataRef MakeScrollValue(T value) {
  return std::make_shared<ScrollValue<T>>(std::move(value));
}

// Implemented by a component on the root of a dynamic row's display object
// (a node with a RectTransform). The component must be cloneable, since
// display objects are copies of the scroller's row template.
class IScrollItem {
 public:
  virtual ~IScrollItem() = default;
  // The object now shows the row holding `data` (never null); called each
  // time the object is given a row, including a reused object's new row.
  virtual void SetData(const ScrollDataRef& data) = 0;
};

}  // namespace slimetoy
