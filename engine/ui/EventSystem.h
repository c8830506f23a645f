// EventSystem: routes pointer and keyboard input to interface widgets. The
// most recently enabled one on an active node is current(); the platform
// feeds it (mouse = pointer 0, touches = their own ids; screen pixels,
// bottom-left origin) and it handles what was fed at the start of its next
// per-frame step (it runs before other components), after the touch layer
// has seen the same frame:
//   press    the nearest press handler above the topmost widget hit
//   release  goes to the widget pressed; a click follows when the pointer is
//            released over that same widget and no drag began
//   drag     once the pointer moves past the drag threshold, the nearest drag
//            handler above the pressed point (a scroll view, a slider) takes
//            the drag; when that is not the pressed widget, the press is
//            cancelled, so a drag that starts on a button in a scroll view
//            scrolls the view
//   scroll   wheel steps go to the nearest scroll handler under the pointer
//   hover    pointers that move while up highlight what they are over
//   keys     typed text and keys go to the selected widget (an input field
//            selected by pressing on it; pressing elsewhere deselects it)
// Ray casts (RaycastAll) see widgets that are active, enabled, ray cast
// targets, not hidden by a canvas group that does not block ray casts, and
// inside every mask above them.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

class Graphic;

class EventSystem : public CloneableComponent<EventSystem> {
 public:
  EventSystem();
  EventSystem(const EventSystem& o);
  ~EventSystem() override;

  // The current event system, or null when none is active.
  static EventSystem* current();

  // Movement in pixels (at 96 dpi; scaled with Screen::Dpi()) before a press becomes a drag.
  float pixelDragThreshold = 10;

  // --- input from the platform (handled at the next ProcessEvents) -----------
  void PointerDown(int pointerId, Vec2 screen);
  void PointerMove(int pointerId, Vec2 screen);  // pressed or hovering
  void PointerUp(int pointerId, Vec2 screen);
  // The pointer left (window left, touch ended): hover ends, a press is cancelled.
  void PointerCancel(int pointerId);
  // Wheel steps at a screen point: y > 0 scrolls up (content moves down).
  void Scroll(Vec2 screen, Vec2 steps);
  // UTF-8 text typed (one key or a whole composition).
  void TextInput(std::string utf8);
  void KeyDown(Key key, KeyMods mods = {});

  // Handles everything fed so far, in order. OnUpdate calls it; call it
  // directly for input outside the frame loop.
  void ProcessEvents();
  // Whether the selected widget takes typed text (the platform starts text input then).
  bool WantsTextInput() const;

  // The selected widget's node (an input field being edited), or null.
  SceneNode* Selected() const;
  // Selects the handler component on `node` (null: deselect).
  void SetSelected(SceneNode* node);

  // Widgets hit at a screen point (pixels), topmost first: enabled graphics
  // with raycastTarget on active nodes below an active canvas, not under a
  // CanvasGroup whose blocksRaycasts is false, inside every RectMask above
  // them. Later siblings and their subtrees lie on top of earlier ones;
  // canvases of a higher sortingOrder on top of lower ones, later canvases on
  // top of earlier ones of the same order.
  std::vector<Graphic*> RaycastAll(Vec2 screenPoint) const;
  // Whether RaycastAll would hit anything; stops at the first hit.
  bool RaycastAny(Vec2 screenPoint) const;
  // The widget a press at a screen point would go to as things stand (the
  // nearest handler of presses, clicks or selection above the topmost widget
  // hit), or null. The browser's page asks it within the touch's own event,
  // before the toy's next frame handles the press.
  Component* PressTargetAt(Vec2 screenPoint) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  struct Fed;
  struct Pointer;
  struct Handle {
    SceneNode* node = nullptr;
    uint64_t serial = 0;  // the node's, so a later node at its address is not taken for it
    Component* component = nullptr;
    PointerHandler* Get() const;  // null when gone
    bool operator==(const Handle& o) const { return component == o.component; }
  };
  Pointer& PointerFor(int id);
  void HandleDown(int id, Vec2 p);
  void HandleMove(int id, Vec2 p);
  void HandleUp(int id, Vec2 p, bool cancelled);
  void HandleScroll(Vec2 p, Vec2 steps);
  void UpdateHover(Pointer& ptr, const Handle& now);
  Handle HandlerAt(Vec2 p, unsigned kind) const;
  static Handle HandlerAbove(SceneNode* node, unsigned kind);
  void LayOutCanvases();

  std::vector<Fed> fed_;
  std::vector<Pointer> pointers_;
  Handle selected_;
};

}  // namespace engine::ui
