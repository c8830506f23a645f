// Fingers on the slime: sub-steps, reach and pins, the neighbour limit, the
// press, lift kicks, touches that must not act, and the synthetic finger.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/sim/SimTestScene.h"
#include "tests/sim/SlimeSimulationTestAccess.h"

namespace {

using simtest::SimScene;
using simtest::Vec3;

// Interior vertices pinned in the last step.
std::set<std::pair<int, int>> Pinned(SimScene& t) {
  std::set<std::pair<int, int>> out;
  for (int y = 1; y < 40; ++y)
    for (int x = 1; x < 40; ++x)
      if (t.Data(x, y).isCurrentlyFixed) out.insert({x, y});
  return out;
}

int Column(float x) { return static_cast<int>(std::lround((x + 5.0f) / 0.25f)); }

TEST(FingerTouch, SubStepsLieAtFractionsOfThePath) {
  struct Case {
    float from, motion;
    std::vector<float> points;  // where the sub-steps press
  };
  const std::vector<Case> cases = {
      {-2.0f, 0.25f, {-2.0f}},                             // slow: one sub-step at the last position
      {-2.0f, 0.5f, {-2.0f, -1.75f}},                      // two
      {-2.0f, 2.5f, {-2.0f, -1.5f, -1.0f, -0.5f, 0.0f}},   // fast: five, the end not reached
      {-2.0f, 5.0f, {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f}},     // no more than five
      {2.0f, -2.5f, {2.0f, 1.5f, 1.0f, 0.5f, 0.0f}},       // the other way
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "motion " << c.motion);
    SimScene t;
    t.sim().parameters.fingerRadius = 0.1f;  // grips only the vertex right under each sub-step point
    t.sim().Init();
    t.Down(0, c.from, 0);
    t.Frame();
    t.Move(0, c.from + c.motion, 0);
    t.Frame();
    std::set<std::pair<int, int>> expected;
    for (float x : c.points) expected.insert({Column(x), 20});
    EXPECT_EQ(Pinned(t), expected);
  }
}

// However far a finger jumps it takes five sub-steps: only the first presses
// the sheet, the last lies far off it and leaves every position as it was.
TEST(FingerTouch, RunawayMotionStillTakesFiveSubSteps) {
  SimScene t;
  t.sim().Init();
  t.Down(0, -2.0f, 0);
  t.Frame();
  const Vec3 before = t.Pos(12, 20);
  t.Move(0, 1.0e9f, 0);
  t.Frame();
  EXPECT_TRUE(t.Data(12, 20).isCurrentlyFixed);  // pinned by the first sub-step
  EXPECT_EQ(t.Pos(12, 20).z, before.z);          // but not pressed by the last
}

// The touch pass only copies vertices it can tell are out of reach: whatever
// the finger, its radius and the sheet, a sub-step leaves exactly what
// CalculateFingerTouch on every interior vertex in turn leaves.
TEST(FingerTouch, SkippingFarVerticesChangesNothing) {
  SimScene t;
  slimetoy::SlimeSimulation& g = t.sim();
  g.parameters.bubbleFrequency = 1;
  g.parameters.isStickyBubble = true;
  g.parameters.materialStickiness = 0.4f;
  g.parameters.pokeEffect = 0.3f;
  g.parameters.flipProtectionLevel = slimetoy::FlipProtectionLevel::Med;
  g.Init();
  t.Down(0, 0.5f, -0.5f);
  t.Frames(12);  // a dented, wobbling sheet with standing bubbles
  t.Move(0, 1.5f, 0.5f);
  t.Frame();

  struct Snapshot {
    std::vector<Vec3> a, b;
    std::vector<slimetoy::VectorData> data;
  };
  auto take = [&g] { return Snapshot{g.newPos1, g.newPos2, g.vecData}; };
  auto put = [&g](const Snapshot& s) {
    std::copy(s.a.begin(), s.a.end(), g.newPos1.begin());
    std::copy(s.b.begin(), s.b.end(), g.newPos2.begin());
    g.vecData = s.data;
  };
  auto same = [](const Snapshot& x, const Snapshot& y) {
    if (std::memcmp(x.a.data(), y.a.data(), x.a.size() * sizeof(Vec3)) != 0) return false;
    if (std::memcmp(x.b.data(), y.b.data(), x.b.size() * sizeof(Vec3)) != 0) return false;
    for (size_t k = 0; k < x.data.size(); ++k) {
      const auto &p = x.data[k], &q = y.data[k];
      if (p.isCurrentlyFixed != q.isCurrentlyFixed || p.isBubble != q.isBubble || p.childBubbles != q.childBubbles ||
          std::memcmp(&p.velocity, &q.velocity, sizeof(Vec3)) != 0)
        return false;
    }
    return true;
  };
  int bubbles = 0;
  for (const auto& v : g.vecData) bubbles += v.childBubbles.has_value();
  ASSERT_GT(bubbles, 0);

  const Snapshot start = take();
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> on(-6, 6), step(-2, 2);
  for (float radius : {0.0f, 0.1f, 0.6f, 1.0f, 2.5f, 1e20f}) {
    for (bool lifting : {false, true}) {
      for (int k = 0; k < 12; ++k) {
        engine::Finger f;
        f.index = 0;
        f.set = !lifting;
        f.lastSet = true;
        const Vec3 fp{on(rng), on(rng), 0}, motion{step(rng), step(rng), 0};
        SCOPED_TRACE(testing::Message() << "radius " << radius << (lifting ? " lifting" : "") << " at " << fp.x
                                        << ", " << fp.y << " moving " << motion.x << ", " << motion.y);
        g.parameters.fingerRadius = radius;
        put(start);
        slimetoy::SlimeSimulationTestAccess::FingerSubStep(g, f, fp, motion, true);
        const Snapshot written = take();
        put(start);
        slimetoy::SlimeSimulationTestAccess::FingerSubStep(g, f, fp, motion, false);
        EXPECT_TRUE(same(written, take()));
      }
    }
  }
}

TEST(FingerTouch, PinsOnlyWhenFixedDuringSwipe) {
  for (bool pin : {true, false}) {
    SCOPED_TRACE(pin);
    SimScene t;
    t.sim().parameters.isFixedDuringSwipe = pin;
    t.sim().Init();
    t.Down(0, 0, 0);
    t.Frame();
    EXPECT_EQ(t.Data(20, 20).isCurrentlyFixed, pin);
    EXPECT_EQ(Pinned(t).empty(), !pin);
    EXPECT_TRUE(t.sim().IsFingerTouching());
  }
}

TEST(FingerTouch, LongDragAgainstNeighboursIsRefused) {
  struct Case {
    float motion;
    int column;  // the vertex right under the last sub-step: 2/3 of 1.0, 4/5 of 3.0
    bool moves;
  };
  for (Case c : {Case{1.0f, 23, true}, Case{3.0f, 30, false}}) {
    SCOPED_TRACE(c.motion);
    SimScene t;
    t.sim().Init();
    t.Down(0, 0, 0);
    t.Frame();
    const Vec3 before = t.Pos(c.column, 20);
    t.Move(0, c.motion, 0);
    t.Frame();
    const Vec3 after = t.Pos(c.column, 20);
    ASSERT_TRUE(t.Data(c.column, 20).isCurrentlyFixed);
    if (c.moves) {
      EXPECT_NEAR(after.x - before.x, c.motion, 0.01f);  // dragged with the finger
    } else {
      EXPECT_FLOAT_EQ(after.x, before.x);  // more than 2 units from its neighbours: left where it was...
      EXPECT_FLOAT_EQ(after.y, before.y);
      EXPECT_NE(after.z, before.z);  // ...and pressed in place
    }
  }
}

TEST(FingerTouch, HeldFingerPressesTowardItsDepthLimit) {
  struct Case {
    float press;
    float depth;  // 3.4 * press * (0.5 w + 0.5) with w ~ 1 under a wide finger; 0 eases to the plane
  };
  // A strong press goes past the depth range of free vertices: the pinned ones hold it.
  for (Case c : {Case{0.5f, 1.7f}, Case{-0.5f, -1.7f}, Case{0.0f, 0.0f}, Case{0.25f, 0.85f}, Case{2.5f, 8.5f}}) {
    SCOPED_TRACE(c.press);
    SimScene t;
    t.sim().parameters.fingerPressStrength = c.press;
    t.sim().parameters.fingerRadius = 3;
    t.sim().Init();
    t.Down(0, 0, 0);
    const float rest = t.Pos(20, 20).z;
    t.Frame();
    // One step pushes in by at most 0.3 w press before the smoothing.
    EXPECT_LE(std::fabs(t.Pos(20, 20).z - rest), 0.3f * std::fabs(c.press) + 0.05f);
    t.Frames(300);
    EXPECT_NEAR(t.Pos(20, 20).z, c.depth, 0.02f);
  }
}

TEST(FingerTouch, LiftingKicksTheReleasedVertices) {
  struct Case {
    float stickiness, poke;
    Vec3 kick;  // for a vertex pressed to depth 1 under the finger's centre
  };
  const std::vector<Case> cases = {
      {0, 0, {0, 0, 0}},
      {0.5f, 0, {0, 0, -1.15f}},    // (0.5 + 0.5 * 1 * 0.15) * -2
      {0, 1.0f, {0, 0.05f, 2.3f}},  // poke 1 * 1 * 0.05 up; stick (0 - 1) * 1.15 * -2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stickiness " << c.stickiness << " poke " << c.poke);
    SimScene t;
    t.sim().parameters.materialStickiness = c.stickiness;
    t.sim().parameters.pokeEffect = c.poke;
    t.sim().parameters.velocityDecay = 0;  // the kick is all the velocity after the step
    t.sim().parameters.stretchFactor = 0;
    t.sim().Init();
    t.Down(0, 0, 0);
    t.Frames(2);
    t.sim().newPos[static_cast<size_t>(t.sim().vi(20, 20))].z = 1.0f;
    t.Up(0);
    t.Frame();
    const Vec3 v = t.Data(20, 20).velocity;
    EXPECT_NEAR(v.x, c.kick.x, 1e-5f);
    EXPECT_NEAR(v.y, c.kick.y, 1e-4f);
    EXPECT_NEAR(v.z, c.kick.z, 1e-3f);
    EXPECT_FALSE(t.Data(20, 20).isCurrentlyFixed);  // released
  }
}

TEST(FingerTouch, TouchesBegunElsewhereNeverDeform) {
  enum class Start { OnButton, OutsideBowl, InsideBowl };
  for (Start start : {Start::OnButton, Start::OutsideBowl, Start::InsideBowl}) {
    SCOPED_TRACE(static_cast<int>(start));
    SimScene t;
    t.sim().Init();
    // A button over the lower left of the screen.
    auto& button = t.s.canvas->CreateChild("Button");
    auto& rect = button.AddComponent<engine::ui::RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
    rect.sizeDelta = {150, 150};
    button.AddComponent<engine::ui::Graphic>();
    if (start != Start::OnButton) {
      // Creation view: only the bowl's area acts on the slime.
      auto& bowl = t.Scene().CreateNode("CreateSlime");
      auto& area = bowl.AddComponent<engine::BoxCollider2D>();
      area.size = {2, 2};
      t.sim().blocker = &area;
    }
    const float sx = start == Start::InsideBowl ? 0.5f : -2.2f, sy = start == Start::InsideBowl ? 0.0f : -4.2f;
    t.Down(0, sx, sy);
    bool everTouched = false, everPinned = false;
    for (int i = 1; i <= 10; ++i) {
      t.Frame();
      everTouched |= t.sim().IsFingerTouching();
      everPinned |= !Pinned(t).empty();
      t.Move(0, sx + (0.0f - sx) * static_cast<float>(i) / 10, sy + (0.0f - sy) * static_cast<float>(i) / 10);
    }
    EXPECT_EQ(everTouched, start == Start::InsideBowl);
    EXPECT_EQ(everPinned, start == Start::InsideBowl);
  }
}

TEST(FingerTouch, DisabledFingersActAgainOnlyAfterANewPress) {
  SimScene t;
  t.sim().Init();
  t.Down(0, 0, 0);
  t.Frame();
  ASSERT_FALSE(Pinned(t).empty());
  t.sim().DisableFingers();
  t.Move(0, 0.3f, 0);
  t.Frame();
  EXPECT_TRUE(Pinned(t).empty());
  EXPECT_FALSE(t.sim().IsFingerTouching());
  t.Up(0);
  t.Frames(2);
  t.Down(0, 0, 0);
  t.Frame();
  EXPECT_FALSE(Pinned(t).empty());
}

}  // namespace
