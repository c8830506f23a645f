// SlimeHost: what the simulation's step asks of the application around the
// slime. The main scene's GameManager answers it (app/GameManager.h); a
// simulation without a host (headless runs, tests, benchmarks) is always
// playable, has no onboarding finger and tells nobody of lifted fingers.
#pragma once

#include <optional>

#include "engine/core/Math.h"

namespace slimetoy {

class SlimeHost {
 public:
  virtual ~SlimeHost() = default;
  // Whether the slime can be played with: false while the gallery is showing,
  // which freezes the step (the move sound stops).
  virtual bool isSlimePlayable() const { return true; }
  // The world point of the onboarding hint's fingertip while the hint plays
  // its drag demonstration; none otherwise. The step presses the synthetic
  // finger there.
  virtual std::optional<engine::Vec3> DemoFingerPoint() const { return std::nullopt; }
  // A real finger that acted on the slime lifted this step (called from the
  // touch pass, after userPulled is up to date).
  virtual void OnRealFingerUp() {}
  // The slime was touched: called once per step right after the touch pass
  // with the engine time of the last step in which a real finger touched it
  // (-9999 before any), or with none in a frozen step (not playable).
  virtual void OnSlimeTouched(std::optional<float> lastFingerTouchTime) { (void)lastFingerTouchTime; }
};

}  // namespace slimetoy
