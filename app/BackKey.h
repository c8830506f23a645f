// BackKey: the toy's Escape, offered every key press by AppKeys before the
// engine's own handling. Escape is one step back: it closes the delete
// confirmation or a dialog, leaves the gallery for the slime, and asks the
// workshop to cancel (GameManager::GoBack). On the play screen, and in
// scenes without the toy, it is left to the engine, which closes the window.
// A key typed into an input field is the field's.
#pragma once

#include "engine/platform/KeyPress.h"

namespace slimetoy {

class BackKey {
 public:
  // True when the key was the toy's (then done).
  static bool Handle(const engine::KeyPress& key);
};

}  // namespace slimetoy
