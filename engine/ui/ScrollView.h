// ScrollView: moves its content rectangle inside the viewport by dragging and
// the mouse wheel, horizontally and/or vertically. With inertia the content
// keeps gliding after a drag and slows down by decelerationRate per second;
// Elastic lets it be pulled past the ends and springs back (elasticity is
// the time, in seconds, it takes), Clamped stops it at the ends. The velocity
// (canvas units per second) can be read and set (set it to zero to stop).
// The viewport should carry a RectMask so content outside it is clipped.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Cloneable.h"
#include "engine/core/NodeRef.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollView : public CloneableComponent<ScrollView>, public PointerHandler {
 public:
  ScrollView() = default;
  ScrollView(const ScrollView& o);

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // unset: the scroll view's own rectangle
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  float scrollSensitivity = 40;     // canvas units per wheel step
  Event<Vec2> onValueChanged;       // normalized position after each move
  std::vector<std::string> onValueChangedHandlers;

  Vec2 velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = {0, 0}; }
  bool IsDragging() const { return dragging_; }

  // 0..1 along each axis: 0 = left / bottom end shown, 1 = right / top end.
  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float x);
  void SetVerticalNormalizedPosition(float y);

  RectTransform* Content() const { return content.Get(Node()); }
  // The viewport's rectangle node (own node when unset).
  const SceneNode& ViewportNode() const;

  unsigned PointerEvents() const override { return kDrag | kScroll; }
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;
  void OnLateUpdate() override;
  void OnDisable() override;

  // How far the content must move (canvas units) to be back inside its bounds.
  Vec2 OutOfBounds(Vec2 extraMove = {0, 0}) const;

 private:
  struct Bounds {
    Rect view, content;  // in the viewport's parent space, canvas units
  };
  bool GetBounds(Bounds& b) const;
  Vec2 ToCanvas(Vec2 screenDelta) const;
  void MoveContentTo(Vec2 anchoredPosition);
  void Notify();

  Vec2 velocity_{0, 0};
  bool dragging_ = false;
  Vec2 dragStartContent_{0, 0};
  Vec2 dragStartPointer_{0, 0};  // screen pixels
  Vec2 prevPosition_{0, 0};
  Vec2 lastNotified_{-1, -1};
};

}  // namespace engine::ui
