// Reaches the private passes of GameManager for tests that need one pass alone.
#pragma once

#include <array>
#include <vector>

#include "sim/GameManager.h"

namespace slimetoy {

struct GameManagerTestAccess {
  static void CreateBubbleEffect(GameManager& g) {
    g.UpdateStepParams();
    g.CreateBubbleEffect();
  }
  // The spring pass as written: every visited vertex's springs in turn.
  static void PlainSpringPass(GameManager& g, float physicsStrength) {
    g.UpdateStepParams();
    g.physicsStrength = physicsStrength;
    for (int i : g.springOrder_) g.ApplyMaterialStretch(i);
  }
  // The spring pass the step runs.
  static void ScheduledSpringPass(GameManager& g, float physicsStrength) {
    g.UpdateStepParams();
    g.physicsStrength = physicsStrength;
    g.springSolver_.Relax(g.newPos, g.vecData, physicsStrength, g.eff_.stretchFactor, g.eff_.tightnessFactor);
  }
  static std::vector<std::array<float, 3>> GetPixelHSVs(const std::vector<engine::Rgba>& p) {
    return GameManager::GetPixelHSVs(p);
  }
  static float GetAverageHue(const std::vector<engine::Rgba>& p) { return GameManager::GetAverageHue(p); }
};

}  // namespace slimetoy
