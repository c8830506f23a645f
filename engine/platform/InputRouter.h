// InputRouter: the one way pointer and keyboard input enters the engine. The
// window's mouse and touch events and input scripts both come through here.
// Every pointer goes, under the same finger index, to the touch layer
// (FingerInput) and to the interface's event system, so a touch that begins
// on a button presses the button and never the slime.
//
// Screen positions are pixels from the bottom-left corner, as Camera and
// FingerInput use them. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class InputRouter {
 public:
  // The mouse is finger 0; touch screens and scripts use other indices.
  static constexpr int kMouseFinger = 0;

  // A finger that is already down only moves.
  static void PointerDown(int finger, Vec2 screen);
  // Ignored for a finger that is not down.
  static void PointerMove(int finger, Vec2 screen);
  // Lifts at the finger's last position; ignored for a finger that is not down.
  static void PointerUp(int finger);
  // Lifts every finger that is down (focus lost, scene change).
  static void ReleaseAll();
  static bool IsDown(int finger);
  // Last position fed for a finger that is down ((0, 0) otherwise).
  static Vec2 Position(int finger);
  // A pointer moving while up (the mouse hovering): the interface only.
  static void Hover(int finger, Vec2 screen);
  // The hovering pointer left the window.
  static void HoverEnd(int finger);
  // Mouse wheel steps at a point (y > 0: away from the user).
  static void Scroll(Vec2 screen, Vec2 steps);

  // Typed text (UTF-8) and editing keys, for the selected input field.
  static void Text(std::string_view utf8);
  static void KeyDown(ui::Key key, ui::KeyMods mods = {});
  // Whether the interface wants typed text now (an input field is selected).
  static bool WantsText();
  // The text of the selected input field while it can be typed into;
  // nullopt when none is selected or it is read-only.
  static std::optional<std::string> SelectedFieldText();

  // Forgets every finger without lifting anything (tests).
  static void Reset();
};

}  // namespace engine
