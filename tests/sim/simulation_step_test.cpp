// The per-frame step: integration, depth pull, springs, the lagging physics
// speed, the move sound and the gallery freeze.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/RenderSettings.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/sim/SimTestScene.h"

namespace {

using simtest::SimScene;
using simtest::Vec3;

// A sheet whose springs do nothing, so each step shows the integration alone.
void WithoutSprings(SimScene& t) {
  t.sim().parameters.stretchFactor = 0;
  t.sim().Init();
}

TEST(SimulationStep, BorderNeverMovesAndDepthIsPulledBack) {
  struct Case {
    float physicsSpeed;
    float pull;  // fraction of the depth error removed per step
  };
  for (Case c : {Case{1.0f, 0.02f}, Case{0.5f, 0.005f}}) {
    SCOPED_TRACE(c.physicsSpeed);
    SimScene t;
    t.sim().parameters.physicsSpeed = c.physicsSpeed;
    WithoutSprings(t);
    const int k = t.sim().vi(12, 17);
    const float rest = t.sim().origPos[static_cast<size_t>(k)].z;
    t.sim().newPos[static_cast<size_t>(k)].z = rest + 1.0f;
    const std::vector<Vec3> border0(t.sim().origPos.begin(), t.sim().origPos.end());
    t.Frame();
    EXPECT_NEAR(t.sim().newPos[static_cast<size_t>(k)].z - rest, 1.0f - c.pull, 1e-5f);
    t.Frames(5);
    EXPECT_NEAR(t.sim().newPos[static_cast<size_t>(k)].z - rest, std::pow(1.0f - c.pull, 6.0f), 1e-4f);
    for (size_t i = 0; i < t.sim().vecData.size(); ++i) {
      if (t.sim().vecData[i].isPermanentlyFixed) {
        ASSERT_EQ(t.sim().newPos[i], border0[i]);
      }
    }
  }
}

TEST(SimulationStep, DepthLeavingTheRangeStopsAtItsEdge) {
  SimScene t;
  WithoutSprings(t);
  t.Data(10, 10).velocity = {0, 0, 100};
  t.Data(30, 30).velocity = {0, 0, -100};
  t.Frame();
  EXPECT_FLOAT_EQ(t.Pos(10, 10).z, 6.0f);
  EXPECT_FLOAT_EQ(t.Pos(30, 30).z, -6.0f);
}

TEST(SimulationStep, StandingBubbleVertexMovesOnlyInThePlane) {
  SimScene t;
  t.sim().Init();
  auto& b = t.Data(20, 20);
  b.isBubble = true;
  b.isCurrentlyFixed = true;
  t.sim().newPos[static_cast<size_t>(t.sim().vi(21, 20))].x += 0.1f;  // stretch the spring to the right
  const Vec3 before = t.Pos(20, 20);
  t.Frame();
  EXPECT_FLOAT_EQ(t.Pos(20, 20).z, before.z);
  EXPECT_GT(t.Pos(20, 20).x, before.x + 0.002f);
  EXPECT_TRUE(b.velocity.x == 0 && b.velocity.y == 0 && b.velocity.z == 0);
  EXPECT_TRUE(b.isCurrentlyFixed);  // the per-step reset leaves bubble vertices fixed
}

TEST(SimulationStep, PhysicsSpeedTakesEffectOneStepLate) {
  SimScene t;
  t.sim().parameters.stretchFactor = 0;
  t.sim().parameters.velocityDecay = 0.01f;
  t.sim().Init();
  auto& v = t.Data(8, 30);
  t.Frame();
  EXPECT_FLOAT_EQ(t.sim().PhysicsStrength(), 1.0f);

  t.sim().parameters.physicsSpeed = 0.5f;
  v.velocity = {1, 0, 0};
  t.Frame();  // still the old speed: strong springs, but the heavy decay of a drop
  EXPECT_FLOAT_EQ(t.sim().PhysicsStrength(), 1.0f);
  EXPECT_FLOAT_EQ(v.velocity.x, 0.7f);
  t.Frame();
  EXPECT_FLOAT_EQ(t.sim().PhysicsStrength(), 0.0625f);
  EXPECT_FLOAT_EQ(v.velocity.x, 0.7f * 0.99f);
}

TEST(SimulationStep, ZeroPhysicsSpeedCoasts) {
  SimScene t;
  t.sim().parameters.physicsSpeed = 0;
  t.sim().Init();
  t.Frames(2);
  EXPECT_EQ(t.sim().PhysicsStrength(), 0.0f);
  // No depth pull and no springs: a displaced vertex only coasts on its velocity.
  const size_t k = static_cast<size_t>(t.sim().vi(15, 15));
  t.sim().newPos[k].z = 2.0f;
  t.sim().vecData[k].velocity = {0, 0, 0.5f};
  t.Frame();
  EXPECT_FLOAT_EQ(t.sim().newPos[k].z, 2.0f + 0.5f * 0.99f);
}

TEST(SimulationStep, SpringsPullAStretchedSheetTogether) {
  SimScene t;
  t.sim().Init();
  const size_t k = static_cast<size_t>(t.sim().vi(20, 20));
  t.sim().newPos[k].x += 0.2f;
  t.Frame();
  // 98 % of a strength-1 spring's error goes per visit; the neighbours follow, the sheet wobbles.
  EXPECT_LT(std::fabs(t.sim().newPos[k].x - t.sim().origPos[k].x), 0.1f);
  EXPECT_GT(t.sim().vecData[k].velocity.SqrMagnitude(), 0.0f);
}

TEST(SimulationStep, MoveSoundFallsAtTheSlimesRate) {
  SimScene t;
  t.sim().Init();
  t.Frame();
  ASSERT_TRUE(t.s.moveSound->isPlaying());
  t.s.moveSound->volume = 1.0f;
  t.Frames(10);
  EXPECT_NEAR(t.s.moveSound->volume, 0.107f, 0.001f);  // 0.8^10

  // A finger going down sets the volume to 1 at once; a fast drag keeps it up.
  t.Down(0, 0, 0);
  t.Frame();
  EXPECT_FLOAT_EQ(t.s.moveSound->volume, 1.0f);
  t.Move(0, 1.0f, 0);
  t.Frame();
  EXPECT_FLOAT_EQ(t.sim().TargetSlimeMoveAudioVol(), 1.0f);
  // The sound source follows the finger on the slime's plane.
  EXPECT_GT(t.s.moveSound->Node().Position().x, 0.2f);
}

}  // namespace
