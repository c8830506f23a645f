// KeyState: keys held down right now, as the window's keyboard reports them
// (headless runs hold none). For development shortcuts that act while a key
// is held; typing and key presses go through the event system instead.
#pragma once

namespace engine {

class KeyState {
 public:
  static bool LeftShift() { return leftShift_; }
  // The platform's keyboard events (and tests) set it; losing the focus clears it.
  static void SetLeftShift(bool held) { leftShift_ = held; }

 private:
  static inline bool leftShift_ = false;
};

}  // namespace engine
