// Reaches the private passes of SlimeSimulation for tests that need one pass alone.
#pragma once

#include <array>
#include <vector>

#include "sim/SlimeSimulation.h"

namespace slimetoy {

struct SlimeSimulationTestAccess {
  static void CreateBubbleEffect(SlimeSimulation& g) {
    g.UpdateStepParams();
    g.CreateBubbleEffect();
  }
  // The spring pass as written: every visited vertex's springs in turn, then
  // the surface held within its limits, as the scheduled pass leaves it.
  static void PlainSpringPass(SlimeSimulation& g, float physicsStrength) {
    g.UpdateStepParams();
    g.physicsStrength = physicsStrength;
    for (int i : g.springOrder_) g.ApplyMaterialStretch(i);
    for (size_t k = 0; k < g.vecData.size(); ++k) {
      g.newPos[k] = Bound(g.newPos[k]);
      g.vecData[k].velocity = Bound(g.vecData[k].velocity);
    }
  }
  // Chooses between the AVX and the SSE2 form of the scheduled pass (the
  // processor decides at Init); returns whether the AVX form was in use.
  static bool SetWideSpringPass(SlimeSimulation& g, bool wide) {
    const bool was = g.springSolver_.wide;
    g.springSolver_.wide = wide;
    return was;
  }
  // The spring pass the step runs.
  static void ScheduledSpringPass(SlimeSimulation& g, float physicsStrength) {
    g.UpdateStepParams();
    g.physicsStrength = physicsStrength;
    g.springSolver_.Relax(g.newPos, g.vecData, physicsStrength, g.eff_.stretchFactor, g.eff_.tightnessFactor);
  }
  // One finger sub-step as the touch pass runs it (far vertices only copied),
  // or as written: CalculateFingerTouch on every interior vertex in turn.
  static void FingerSubStep(SlimeSimulation& g, const engine::Finger& f, engine::Vec3 fp, engine::Vec3 motion,
                            bool asWritten) {
    g.UpdateStepParams();
    if (!asWritten) {
      g.MeasureRows();
      g.SweepSubStep(f, fp, motion);
      return;
    }
    for (int r = 0; r < g.ymax - 2; ++r) {
      const int row = motion.y > 0 ? g.ymax - 2 - r : 1 + r;
      for (int c = 0; c < g.xmax - 2; ++c) {
        const int col = motion.x > 0 ? g.xmax - 2 - c : 1 + c;
        const int i = g.vi(col, row);
        g.CalculateFingerTouch(f, i, g.prevPos[static_cast<size_t>(i)], fp, motion);
      }
    }
  }
  static std::vector<std::array<float, 3>> GetPixelHSVs(const std::vector<engine::Rgba>& p) {
    return SlimeSimulation::GetPixelHSVs(p);
  }
  static float GetAverageHue(const std::vector<engine::Rgba>& p) { return SlimeSimulation::GetAverageHue(p); }
};

}  // namespace slimetoy
