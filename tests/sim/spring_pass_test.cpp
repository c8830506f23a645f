// The scheduled spring pass gives bit for bit what relaxing each visited
// vertex's springs in turn gives, pins, bubbles and runaway values included.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "tests/sim/GameManagerTestAccess.h"
#include "tests/sim/SimTestScene.h"

namespace {

using simtest::SimScene;
using simtest::Vec3;
using slimetoy::GameManagerTestAccess;

struct State {
  std::vector<Vec3> pos, vel;
};

State Take(slimetoy::GameManager& g) {
  State s{{g.newPos.begin(), g.newPos.end()}, {}};
  for (const auto& v : g.vecData) s.vel.push_back(v.velocity);
  return s;
}
void Put(slimetoy::GameManager& g, const State& s) {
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
    t.gm().bubbleFrequency = 1;
    t.gm().isStickyBubble = true;
    t.gm().Init();
    // A dented, dragged sheet with pins and standing bubbles.
    t.Down(0, -0.5f, 0.3f);
    t.Frames(20);
    t.Move(0, 0.4f, -0.2f);
    t.Frame();
    t.gm().stretchFactor = c.stretch;
    t.gm().tightnessFactor = c.tightness;
    t.gm().newPos[static_cast<size_t>(t.gm().vi(30, 30))] = t.gm().newPos[static_cast<size_t>(t.gm().vi(31, 30))];
    const State before = Take(t.gm());
    GameManagerTestAccess::PlainSpringPass(t.gm(), c.strength);
    const State plain = Take(t.gm());
    Put(t.gm(), before);
    GameManagerTestAccess::ScheduledSpringPass(t.gm(), c.strength);
    const State scheduled = Take(t.gm());
    EXPECT_TRUE(SameBits(plain.pos, scheduled.pos));
    EXPECT_TRUE(SameBits(plain.vel, scheduled.vel));
    EXPECT_FALSE(SameBits(plain.pos, before.pos) && c.stretch != 0);
  }
}

}  // namespace
