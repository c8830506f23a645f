// Slime files can hold any float in any parameter (a missing member reads as
// 0). Whatever they hold, positions, velocities and texture coordinates stay
// within the surface's limits (+-kMaxCoordinate) and normals finite, through
// touches, lifts, bubbles and relaxing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>

#include "engine/audio/AudioSource.h"
#include "engine/gfx/Mesh.h"
#include "tests/sim/SimTestScene.h"

namespace {

using simtest::SimScene;
using slimetoy::SlimeSimulation;

struct Param {
  const char* name;
  std::function<void(SlimeSimulation&, float)> set;
};

// Every float parameter of the table (sim/SlimeParameters.h).
const std::vector<Param>& Params() {
  static const std::vector<Param> list = [] {
    std::vector<Param> out;
    slimetoy::ForEachParameter([&out](std::string_view name, auto member) {
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(slimetoy::SlimeParameters{}.*member)>, float>)
        out.push_back({name.data(), [member](SlimeSimulation& g, float v) { g.parameters.*member = v; }});
    });
    return out;
  }();
  return list;
}

const float kInf = std::numeric_limits<float>::infinity();
const std::vector<float> kHostile = {0.0f,  -1.0f,  -0.5f, 1.5f,  3.0f,   1e-30f, 1e30f, -1e30f,
                                     3e38f, -3e38f, kInf,  -kInf, std::nanf(""), std::numeric_limits<float>::denorm_min()};

// Within the surface's limits (a NaN is not).
bool Within(float v) { return std::fabs(v) <= slimetoy::kMaxCoordinate; }
bool Within(simtest::Vec3 v) { return Within(v.x) && Within(v.y) && Within(v.z); }

// Presses, drags fast, holds, lifts, presses again on the other side; after
// Init and every frame it checks that the surface keeps its limits.
void Play(SimScene& t, const std::string& what) {
  auto check = [&](int frame) {
    auto& g = t.sim();
    for (size_t k = 0; k < g.vecData.size(); ++k) {
      ASSERT_TRUE(Within(g.newPos[k])) << what << " frame " << frame << " vertex " << k << " position";
      ASSERT_TRUE(Within(g.vecData[k].velocity)) << what << " frame " << frame << " vertex " << k << " velocity";
      ASSERT_TRUE(g.mesh->Normals()[k].IsFinite()) << what << " frame " << frame << " vertex " << k;
      const auto uv = g.mesh->UVs()[k];
      ASSERT_TRUE(Within(uv.x) && Within(uv.y)) << what << " frame " << frame << " vertex " << k << " uv";
    }
    ASSERT_TRUE(std::isfinite(static_cast<float>(t.s.moveSound->volume))) << what;
  };
  int frame = 0;
  check(0);
  if (testing::Test::HasFatalFailure()) return;
  auto run = [&](int n) {
    for (int i = 0; i < n; ++i) {
      t.Frame();
      check(++frame);
      if (testing::Test::HasFatalFailure()) return;
    }
  };
  t.Down(0, -1.0f, 0.5f);
  run(3);
  for (int i = 1; i <= 6 && !testing::Test::HasFatalFailure(); ++i) {
    t.Move(0, -1.0f + 0.6f * static_cast<float>(i), 0.5f - 0.2f * static_cast<float>(i));  // fast: five sub-steps
    run(1);
  }
  run(4);
  t.Up(0);
  run(2);
  t.Down(1, 0.3f, -0.3f);
  t.Down(2, -0.25f, 0.0f);
  run(4);
  t.Up(1);
  t.Up(2);
  run(20);
}

TEST(HostileParameters, EachParameterAloneStaysFinite) {
  for (const Param& p : Params()) {
    for (float v : kHostile) {
      const std::string what = std::string(p.name) + " = " + std::to_string(v);
      SimScene t;
      t.sim().parameters.isStickyBubble = true;
      t.sim().parameters.bubbleFrequency = 1;  // bubbles rise (unless this case changes it)
      p.set(t.sim(), v);
      t.sim().parameters.flipProtectionLevel = slimetoy::FlipProtectionLevel::Med;
      t.sim().Init();
      Play(t, what);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(HostileParameters, AllZeroLikeAnEmptyFile) {
  SimScene t;
  for (const Param& p : Params()) p.set(t.sim(), 0.0f);
  t.sim().parameters.isFixedDuringSwipe = false;
  t.sim().Init();
  const std::vector<simtest::Vec3> rest(t.sim().newPos.begin(), t.sim().newPos.end());
  Play(t, "all zero");
  // No decay, no springs, no depth pull, and a finger of radius 0 reaches no
  // vertex: the sheet stays exactly where it was built.
  for (size_t k = 0; k < rest.size(); ++k) ASSERT_EQ(t.sim().newPos[k], rest[k]) << k;
}

TEST(HostileParameters, AllAtOnce) {
  for (float v : kHostile) {
    SimScene t;
    for (const Param& p : Params()) p.set(t.sim(), v);
    t.sim().parameters.isStickyBubble = true;
    t.sim().parameters.applyInitialForces = true;
    t.sim().Init();
    Play(t, "all = " + std::to_string(v));
    if (HasFatalFailure()) return;
  }
}

// Values a slime file can hold that once drove the surface past its limits
// (through many springs adding up, or a huge refraction level), and mixes.
TEST(HostileParameters, TheSurfaceKeepsItsLimits) {
  struct Case {
    const char* what;
    std::function<void(SlimeSimulation&)> set;
  } cases[] = {
      {"physicsSpeed 100", [](SlimeSimulation& g) { g.parameters.physicsSpeed = 100; }},
      {"physicsSpeed 3, velocityDecay -0.2", [](SlimeSimulation& g) { g.parameters.physicsSpeed = 3, g.parameters.velocityDecay = -0.2f; }},
      {"physicsSpeed 1e30, stretchFactor -3e38", [](SlimeSimulation& g) { g.parameters.physicsSpeed = 1e30f, g.parameters.stretchFactor = -3e38f; }},
      {"tightnessFactor -1e30, stretchFactor 2", [](SlimeSimulation& g) { g.parameters.tightnessFactor = -1e30f, g.parameters.stretchFactor = 2; }},
      {"refractionLevel 1e30", [](SlimeSimulation& g) { g.parameters.refractionLevel = 1e30f; }},
      {"refractionLevel -3e38, physicsSpeed 100", [](SlimeSimulation& g) { g.parameters.refractionLevel = -3e38f, g.parameters.physicsSpeed = 100; }},
      {"fingerPressStrength 1e30, materialStickiness 1e30, pokeEffect 1e30",
       [](SlimeSimulation& g) { g.parameters.fingerPressStrength = g.parameters.materialStickiness = g.parameters.pokeEffect = 1e30f; }},
      {"fingerRadius 3e38, relativeMovementConstraint 1e30", [](SlimeSimulation& g) {
         g.parameters.fingerRadius = 3e38f, g.parameters.relativeMovementConstraint = 1e30f, g.parameters.flipProtectionLevel = slimetoy::FlipProtectionLevel::High;
       }},
  };
  for (const Case& c : cases) {
    SimScene t;
    c.set(t.sim());
    t.sim().parameters.applyInitialForces = true;
    t.sim().Init();
    Play(t, c.what);
    if (HasFatalFailure()) return;
  }
}

TEST(HostileParameters, NanActsAsTheStartValue) {
  // Two runs: one with NaN everywhere, one with the start values; they agree.
  SimScene a;
  for (const Param& p : Params()) p.set(a.sim(), std::nanf(""));
  a.sim().Init();
  a.Down(0, 0, 0);
  a.Frames(3);
  a.Move(0, 0.6f, 0.2f);
  a.Frames(5);
  const std::vector<simtest::Vec3> nanRun(a.sim().newPos.begin(), a.sim().newPos.end());
  a.scene.reset();
  SimScene b;
  b.sim().Init();
  b.Down(0, 0, 0);
  b.Frames(3);
  b.Move(0, 0.6f, 0.2f);
  b.Frames(5);
  for (size_t k = 0; k < nanRun.size(); ++k) ASSERT_EQ(nanRun[k], b.sim().newPos[k]) << k;
}

}  // namespace
