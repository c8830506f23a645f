// FingerPanel: the animated hint finger drawn over the screen. It shows the
// drag gesture on the slime, the stir gesture in the creation bowl, or points
// at a node, each after an optional delay. The simulation reads isPlaying()
// and pointPos() to press a synthetic finger into the slime during the drag
// demonstration.
//
// The finger's motion is the animator's: entering DRAG_PLAY, DRAG_STIR or
// POINT_BUTTON plays the clip of that name on FingerAnimator from its start.
// The panel works as interface nodes over the canvas (the main scene's) or
// as world nodes: positions go through the main camera where the two meet.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/NodeRef.h"

namespace engine {
class SceneNode;
namespace ui {
class Animator;
}
}  // namespace engine

namespace slimetoy {

class FingerPanel : public engine::Component {
 public:
  enum class State : int32_t {
    OFF = 0,           // hidden
    DELAY = 1,         // waiting delayDuration before nextState
    DRAG_PLAY = 2,     // drag demonstration on the slime
    DRAG_STIR = 3,     // stir demonstration in the creation bowl
    POINT_BUTTON = 4,  // pointing at pointTo
  };

  // The single panel, or null before one is created.
  static FingerPanel* Instance() { return instance; }

  engine::SceneNode* FingerTarget = nullptr;   // child "FingerTarget": the visible finger
  engine::SceneNode* FingerPointer = nullptr;  // child "FingerPointer": the fingertip
  engine::ui::Animator* FingerAnimator = nullptr;  // on the child "FingerAnimator": the finger's motion
  float delayDuration = 1;                     // seconds to stay in DELAY
  // Node pointed at in POINT_BUTTON; the finger shows only while it is shown
  // itself (and follows it), so it never points at a hidden control.
  engine::NodeRef pointTo;
  bool pointDown = false;
  engine::SceneNode* HomeButton = nullptr;
  engine::SceneNode* CreateButton = nullptr;
  // The scene file's node paths (from the panel's node) for the two above,
  // resolved on creation.
  engine::NodeRef HomeButtonPath;
  engine::NodeRef CreateButtonPath;
  State state = State::OFF;
  State nextState = State::OFF;
  float timer = 0;  // seconds since the last state change

  // In the drag demonstration.
  bool isPlaying() const { return state == State::DRAG_PLAY; }
  // World position of the fingertip (the panel's own position without a
  // pointer node). For an interface pointer: the point of the slime's plane
  // under it, seen by the main camera.
  engine::Vec3 pointPos() const;
  // The animator clip of a state: its name ("DRAG_PLAY"), "" for OFF and DELAY.
  static const char* ClipOf(State s);

  void SetState(State s);
  void PlaySample(float delay);
  void StirSample(float delay);
  // Points at `to` (or its descendant "FingerPos") after `delay` seconds;
  // nothing when already pointing at that target.
  void Point(engine::SceneNode* to, float delay, bool down);
  void Hide() { SetState(State::OFF); }
  // Shows the hint that fits the onboarding state.
  void OnboardPlay();

  void OnCreate() override;
  void OnDestroy() override;
  void OnUpdate() override;

 private:
  // Puts FingerTarget where `to` is on the screen (POINT_BUTTON).
  void PlaceAt(const engine::SceneNode& to);
  bool PointToShown() const;
  // POINT_BUTTON: the finger shown at pointTo exactly while pointTo is shown.
  void FollowPointTo();
  static inline FingerPanel* instance = nullptr;
};

}  // namespace slimetoy
