// The scheduled spring pass gives bit for bit what relaxing each visited
// vertex's springs in turn gives, pins, bubbles and runaway values included.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

#include "sim/SurfaceLimits.h"

#include "tests/sim/SimTestScene.h"
#include "tests/sim/SlimeSimulationTestAccess.h"

namespace {

using simtest::SimScene;
using simtest::Vec3;
using slimetoy::SlimeSimulationTestAccess;

struct State {
  std::vector<Vec3> pos, vel;
};

State Take(slimetoy::SlimeSimulation& g) {
  State s{{g.newPos.begin(), g.newPos.end()}, {}};
  for (const auto& v : g.vecData) s.vel.push_back(v.velocity);
  return s;
}
void Put(slimetoy::SlimeSimulation& g, const State& s) {
  std::copy(s.pos.begin(), s.pos.end(), g.newPos.begin());
  for (size_t k = 0; k < s.vel.size(); ++k) g.vecData[k].velocity = s.vel[k];
}
bool SameBits(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)) == 0;
}

TEST(SpringPass, ScheduleMatchesThePlainPassBitForBit) {
  struct Case {
    const char* what;
    float stretch, tightness, strength;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Case> cases = {
      {"start values", 0.49f, 1, 1},
      {"stiff and tight", 0.9f, 1.6f, 0.0625f},
      {"runaway gain", 1e30f, 1, 1e10f},
      {"infinite tightness", 0.49f, inf, 1},
      {"zero gain", 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimScene t;
    t.sim().parameters.bubbleFrequency = 1;
    t.sim().parameters.isStickyBubble = true;
    t.sim().Init();
    // A dented, dragged sheet with pins and standing bubbles.
    t.Down(0, -0.5f, 0.3f);
    t.Frames(20);
    t.Move(0, 0.4f, -0.2f);
    t.Frame();
    t.sim().parameters.stretchFactor = c.stretch;
    t.sim().parameters.tightnessFactor = c.tightness;
    t.sim().newPos[static_cast<size_t>(t.sim().vi(30, 30))] = t.sim().newPos[static_cast<size_t>(t.sim().vi(31, 30))];
    // The sheet has what the pass treats apart: pins and standing bubbles.
    int pinned = 0, bubbles = 0;
    for (const auto& v : t.sim().vecData) {
      pinned += v.isCurrentlyFixed && !v.isPermanentlyFixed && !v.isBubble;
      bubbles += v.isBubble;
    }
    ASSERT_GT(pinned, 0);
    ASSERT_GT(bubbles, 0);
    const State before = Take(t.sim());
    SlimeSimulationTestAccess::PlainSpringPass(t.sim(), c.strength);
    const State plain = Take(t.sim());
    Put(t.sim(), before);
    SlimeSimulationTestAccess::ScheduledSpringPass(t.sim(), c.strength);
    const State scheduled = Take(t.sim());
    EXPECT_TRUE(SameBits(plain.pos, scheduled.pos));
    EXPECT_TRUE(SameBits(plain.vel, scheduled.vel));
    EXPECT_FALSE(SameBits(plain.pos, before.pos) && c.stretch != 0);
  }
}

// The spring pass exactly as the step's rule words it: rows from the centre
// row outward (ymid, ymid - 1, ..., 0, ymid + 1, ...), in each row the columns
// in the same pattern, each vertex's springs in list order, corrections in
// place (with the bound that keeps runaway values finite), and the surface held
// within its limits at the end.
void WrittenSpringPass(slimetoy::SlimeSimulation& g, float physicsStrength, float stretchFactor, float tightness) {
  std::vector<slimetoy::VectorData>& vd = g.vecData;
  for (int r = 0; r < g.ymax; ++r) {
    for (int c = 0; c < g.xmax; ++c) {
      const int row = g.ymid - r >= 0 ? g.ymid - r : r;
      const int col = g.xmid - c >= 0 ? g.xmid - c : c;
      const size_t i = static_cast<size_t>(col + row * g.xmax);
      for (const slimetoy::Constraint& s : vd[i].constraints) {
        if (!s.isActive) continue;
        const size_t j = static_cast<size_t>(s.i);
        Vec3 d = g.newPos[j] - g.newPos[i];
        const float L = d.Magnitude();
        if (L > 0)
          d = slimetoy::Bound(d * s.strength * physicsStrength * stretchFactor *
                              (1 - s.restDistance * (2 - tightness) / L));
        if (!vd[i].isCurrentlyFixed) {
          vd[i].velocity += d;
          g.newPos[i] += d;
        } else if (vd[i].isBubble) {
          g.newPos[i] += Vec3{d.x, d.y, 0};
        }
        if (!vd[j].isCurrentlyFixed) {
          vd[j].velocity -= d;
          g.newPos[j] -= d;
        } else if (vd[j].isBubble) {
          g.newPos[j] -= Vec3{d.x, d.y, 0};
        }
      }
    }
  }
  // The pass leaves the surface within its limits.
  for (size_t k = 0; k < vd.size(); ++k) {
    g.newPos[k] = slimetoy::Bound(g.newPos[k]);
    vd[k].velocity = slimetoy::Bound(vd[k].velocity);
  }
}

// Random sheets with every mix of free, pinned, bubble and pinned bubble
// vertices, coincident neighbours and far-flung ones: the scheduled pass, in
// both its forms, gives the written order's bits.
TEST(SpringPass, AnyPinsAndBubblesMatchTheWrittenOrderBitForBit) {
  struct Case {
    float physicsStrength, stretch, tightness;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Case> cases = {
      {1, 0.49f, 1},     {0.0625f, 0.9f, 1.6f}, {1.5f, 0.3f, 0.2f}, {1, -0.7f, 3},
      {1e10f, 1e30f, 1}, {1, 0.49f, inf},        {0, 0.49f, 1},
  };
  SimScene t;
  t.sim().Init();
  slimetoy::SlimeSimulation& g = t.sim();
  const bool wideAtInit = SlimeSimulationTestAccess::SetWideSpringPass(g, false);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> jitter(-0.2f, 0.2f);
  for (int sheet = 0; sheet < 4; ++sheet) {
    for (size_t k = 0; k < g.vecData.size(); ++k) {
      auto& v = g.vecData[k];
      const unsigned roll = rng() % 8;
      v.isCurrentlyFixed = v.isPermanentlyFixed || roll == 0 || roll == 1;
      v.isBubble = roll == 1 || roll == 2;
      g.newPos[k] = g.origPos[k] + Vec3{jitter(rng), jitter(rng), 4 * jitter(rng)};
      v.velocity = Vec3{jitter(rng), jitter(rng), jitter(rng)} * 0.1f;
    }
    g.newPos[static_cast<size_t>(g.vi(10, 12))] = g.newPos[static_cast<size_t>(g.vi(11, 12))];  // L = 0
    g.newPos[static_cast<size_t>(g.vi(25, 30))] = {9000, -9000, 9000};                           // far out
    const State start = Take(g);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "sheet " << sheet << ", strength " << c.physicsStrength << ", stretch "
                                      << c.stretch << ", tightness " << c.tightness);
      g.parameters.stretchFactor = c.stretch;
      g.parameters.tightnessFactor = c.tightness;
      Put(g, start);
      WrittenSpringPass(g, c.physicsStrength, c.stretch, c.tightness);
      const State written = Take(g);
      if (c.physicsStrength != 0) {
        ASSERT_FALSE(SameBits(written.pos, start.pos));
      }
      for (bool wide : {false, true}) {
        if (wide && !wideAtInit) continue;  // the processor has no AVX: the step never takes that form
        SCOPED_TRACE(wide ? "AVX" : "SSE2");
        SlimeSimulationTestAccess::SetWideSpringPass(g, wide);
        Put(g, start);
        SlimeSimulationTestAccess::ScheduledSpringPass(g, c.physicsStrength);
        const State scheduled = Take(g);
        EXPECT_TRUE(SameBits(written.pos, scheduled.pos));
        EXPECT_TRUE(SameBits(written.vel, scheduled.vel));
      }
      Put(g, start);
      SlimeSimulationTestAccess::PlainSpringPass(g, c.physicsStrength);
      EXPECT_TRUE(SameBits(written.pos, Take(g).pos));
    }
  }
}

// The schedule is kept from one Build to the next only for the same springs:
// changed rest lengths, strengths, ends or a spring switched off make a new one.
TEST(SpringPass, ChangedSpringsGetANewSchedule) {
  SimScene t;
  t.sim().Init();
  slimetoy::SlimeSimulation& g = t.sim();
  std::vector<int> order;
  for (int r = 0; r < g.ymax; ++r)
    for (int c = 0; c < g.xmax; ++c)
      order.push_back(g.vi(g.xmid - c >= 0 ? g.xmid - c : c, g.ymid - r >= 0 ? g.ymid - r : r));
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
  for (size_t k = 0; k < g.vecData.size(); ++k) g.newPos[k] = g.origPos[k] + Vec3{jitter(rng), jitter(rng), jitter(rng)};
  const State start = Take(g);
  slimetoy::SpringSolver solver;
  auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    solver.Build(g.vecData, order);
    Put(g, start);
    solver.Relax(g.newPos, g.vecData, 1, g.parameters.stretchFactor, g.parameters.tightnessFactor);
    const State scheduled = Take(g);
    Put(g, start);
    WrittenSpringPass(g, 1, g.parameters.stretchFactor, g.parameters.tightnessFactor);
    EXPECT_TRUE(SameBits(Take(g).pos, scheduled.pos));
    EXPECT_TRUE(SameBits(Take(g).vel, scheduled.vel));
  };
  check("as built");
  check("the same springs again");
  g.vecData[static_cast<size_t>(g.vi(20, 20))].constraints[0].restDistance *= 1.5f;
  check("a longer rest length");
  g.vecData[static_cast<size_t>(g.vi(7, 30))].constraints[1].strength = 0.2f;
  check("a weaker spring");
  g.vecData[static_cast<size_t>(g.vi(12, 12))].constraints[2].isActive = false;
  check("a spring switched off");
  g.vecData[static_cast<size_t>(g.vi(30, 9))].constraints[0].i = g.vi(32, 9);
  check("a spring to another vertex");
}

}  // namespace
