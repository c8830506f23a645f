// KeyPress: a key pressed on the keyboard, as the program around the engine
// sees it (no SDL types): the key's name as SDL names it ("F11", "F12",
// "Return", "Escape", "M"), the modifiers held, and whether an input field
// has the keyboard. The window's keys and input scripts' key steps come
// through the same path; auto-repeated presses of a held key do not.
#pragma once

#include <functional>
#include <string_view>

namespace engine {

// Modifier keys held with a key (for key presses made by the program: input scripts).
struct KeyModifiers {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool gui = false;
};

struct KeyPress {
  std::string_view name;
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool gui = false;        // the "Windows"/command key
  bool textFocus = false;  // an input field is selected: letters are its text

  bool Is(std::string_view keyName) const { return name == keyName; }
  bool AnyModifier() const { return alt || ctrl || gui; }  // shift aside
};

// Takes a key before the engine does: true when it was handled (the engine
// then ignores it). Keys it leaves edit the selected input field; Escape
// without one closes the window.
using KeyHandler = std::function<bool(const KeyPress&)>;

}  // namespace engine
