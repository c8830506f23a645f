// FingerInput: the touch layer. A source (the platform's mouse and touch
// events, or a script) feeds "finger i down at p", "moved to p" and "up"
// between frames; the main loop calls Update() once per frame, after
// Time::BeginFrame and before the scene's frame, which turns the events fed
// since the last Update into the frame's list of fingers:
//   - a finger that went down reads Down() in that frame; its start, last
//     and current positions are all the down point;
//   - each later frame its last position is the previous frame's current one;
//   - a lifted finger stays listed for the one frame in which it reads Up(),
//     then leaves the list. A down and an up fed in the same frame give one
//     Down frame and one Up frame, in that order.
// Fingers are listed in the order they went down (see ListFirst). Index 99
// is used by the toy's synthetic onboarding finger: sources should not feed it.
#pragma once

#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Finger.h"

namespace engine {

class FingerInput {
 public:
  // Fingers beyond this many at once are ignored (a warning is logged).
  static constexpr int kMaxFingers = 20;

  // --- Feed (screen pixels, bottom-left origin) ------------------------------
  // A down for an index that is already down counts as a move.
  static void FingerDown(int index, Vec2 screen);
  // Ignored for an index that is not down.
  static void FingerMove(int index, Vec2 screen);
  // Ignored for an index that is not down.
  static void FingerUp(int index);

  // Applies the fed events (see the file comment); age grows by Time::UnscaledDelta().
  static void Update();

  // The fingers of this frame, including those that read Up(). The pointers
  // stay valid while the finger is listed.
  static const std::vector<Finger*>& Fingers();
  // The listed finger with this index, or null.
  static Finger* Find(int index);
  // Moves the listed fingers with these indices to the front, in this order;
  // the others keep their order behind them. Unlisted indices are skipped.
  static void ListFirst(std::span<const int> indices);

  // World point `distance` in front of the main camera under a screen point.
  // InvalidOperationError when there is no main camera.
  static Vec3 ScreenToWorld(Vec2 screen, float distance);

  // Whether a screen point is over the interface: a finger that goes down
  // there reads startedOverInterface. The interface layer sets it when its
  // event system is enabled; without one no point is.
  using InterfaceHitTest = bool (*)(Vec2 screen);
  static void SetInterfaceHitTest(InterfaceHitTest test);

  // No fingers, no pending events (tests, scene restarts).
  static void Reset();
};

}  // namespace engine
