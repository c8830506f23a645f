// What the event system tells widgets, and the interface a widget component
// implements to hear it. The event system finds, for each event, the nearest
// component on the hit node or its ancestors that declares the event in
// PointerEvents() (so a press on a button's label reaches the button).
#pragma once

#include <string_view>

#include "engine/core/Math.h"

namespace engine::ui {

// Keys the interface reacts to (the platform maps its key codes onto these;
// the last four are the platform's shortcuts: Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V).
enum class Key { Backspace, Delete, Left, Right, Home, End, Enter, Escape, Tab, Up, Down, SelectAll, Copy, Cut, Paste };

// Modifiers held with a key: Shift extends a selection, word moves by words (Ctrl).
struct KeyMods {
  bool shift = false;
  bool word = false;
};

struct PointerEventData {
  int pointerId = 0;
  Vec2 position;         // screen pixels, bottom-left origin
  Vec2 delta;            // movement since the previous event of this pointer
  Vec2 pressPosition;    // where the pointer went down
  Vec2 scrollDelta;      // wheel steps: x to the right, y up (away from the user)
  bool dragging = false;
  bool eligibleForClick = false;
};

class PointerHandler {
 public:
  enum : unsigned {
    kDown = 1u << 0,    // OnPointerDown / OnPointerUp
    kClick = 1u << 1,   // OnPointerClick
    kDrag = 1u << 2,    // OnInitializePotentialDrag, OnBeginDrag, OnDrag, OnEndDrag
    kScroll = 1u << 3,  // OnScroll
    kHover = 1u << 4,   // OnPointerEnter / OnPointerExit
    kSelect = 1u << 5,  // OnSelect / OnDeselect, then keyboard input while selected
  };
  virtual ~PointerHandler() = default;
  // The events this handler takes (the bits above).
  virtual unsigned PointerEvents() const = 0;

  virtual void OnPointerDown(PointerEventData&) {}
  virtual void OnPointerUp(PointerEventData&) {}
  virtual void OnPointerClick(PointerEventData&) {}
  virtual void OnInitializePotentialDrag(PointerEventData&) {}
  virtual void OnBeginDrag(PointerEventData&) {}
  virtual void OnDrag(PointerEventData&) {}
  virtual void OnEndDrag(PointerEventData&) {}
  virtual void OnScroll(PointerEventData&) {}
  virtual void OnPointerEnter(PointerEventData&) {}
  virtual void OnPointerExit(PointerEventData&) {}
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  virtual void OnTextInput(std::string_view) {}
  virtual void OnKeyDown(Key, KeyMods) {}
  // True while the selected handler wants typed text (the platform turns on text input).
  virtual bool WantsTextInput() const { return false; }
};

}  // namespace engine::ui
