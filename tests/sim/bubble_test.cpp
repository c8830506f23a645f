// Bubbles: chance, placement, the places where none may start, sticky
// bubbles standing until a finger pops them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/sim/SimTestScene.h"
#include "tests/sim/SlimeSimulationTestAccess.h"

namespace {

using simtest::SimScene;
using simtest::Vec3;
using slimetoy::SlimeSimulationTestAccess;

int CountBubbles(SimScene& t) {
  int n = 0;
  for (const auto& v : t.sim().vecData) n += v.isBubble;
  return n;
}

// Where the next bubble try with frequency 1 lands, drawn from a copy of the
// shared generator's sequence for `seed`.
std::pair<int, int> NextBubbleCentre(uint32_t seed) {
  engine::Random::Seed(seed);
  const int cx = engine::Random::Range(3, 38);
  const int cy = engine::Random::Range(3, 38);
  engine::Random::Seed(seed);
  return {cx, cy};
}

// A seed whose first bubble lands inside the visible middle of the sheet.
uint32_t SeedForVisibleCentre(std::pair<int, int>& centre) {
  for (uint32_t seed = 1;; ++seed) {
    centre = NextBubbleCentre(seed);
    if (std::abs(centre.first - 20) <= 8 && std::abs(centre.second - 20) <= 12) {
      engine::Random::Seed(seed);
      return seed;
    }
  }
}

TEST(Bubbles, NoneWithoutAPositiveFrequency) {
  for (float f : {0.0f, -0.5f, -1e30f, std::nanf("")}) {
    SCOPED_TRACE(f);
    SimScene t;
    t.sim().parameters.bubbleFrequency = f;
    t.sim().parameters.isStickyBubble = true;
    t.sim().Init();
    bool sound = false;
    for (int i = 0; i < 300; ++i) {
      t.Frame();
      sound |= t.s.bubbleSound->isPlaying();
    }
    EXPECT_EQ(CountBubbles(t), 0);
    EXPECT_FALSE(sound);
  }
}

TEST(Bubbles, StickyBubbleStandsAtItsPlace) {
  SimScene t;
  t.sim().parameters.bubbleFrequency = 1;  // a try every step
  t.sim().parameters.isStickyBubble = true;
  t.sim().Init();
  std::pair<int, int> c;
  SeedForVisibleCentre(c);
  t.Frame();
  const int centre = t.sim().vi(c.first, c.second);
  const auto& v = t.sim().vecData[static_cast<size_t>(centre)];
  ASSERT_TRUE(v.isBubble);
  ASSERT_TRUE(v.childBubbles.has_value());
  const int w = t.sim().xmax;
  const std::array<int, 8> ring{centre + 1,     centre - 1,     centre + w,     centre - w,
                                centre + w + 1, centre + w - 1, centre - w + 1, centre - w - 1};
  EXPECT_EQ(*v.childBubbles, ring);
  EXPECT_EQ(CountBubbles(t), 9);
  // Fixed at their depths through the physics: centre up, direct ring 0.5, diagonals 0.3.
  t.sim().parameters.bubbleFrequency = 0;
  t.Frames(5);
  EXPECT_FLOAT_EQ(t.sim().newPos[static_cast<size_t>(centre)].z, -3.0f);
  for (int k = 0; k < 8; ++k) {
    EXPECT_FLOAT_EQ(t.sim().newPos[static_cast<size_t>(ring[static_cast<size_t>(k)])].z, k < 4 ? 0.5f : 0.3f);
    EXPECT_TRUE(t.sim().vecData[static_cast<size_t>(ring[static_cast<size_t>(k)])].isCurrentlyFixed);
  }
  EXPECT_TRUE(t.s.bubbleSound->isPlaying());
  EXPECT_GE(t.s.bubbleSound->pitch, 0.5f);
  EXPECT_LE(t.s.bubbleSound->pitch, 0.7f);
}

TEST(Bubbles, NoNewBubbleNextToAStandingOne) {
  SimScene t;
  t.sim().parameters.bubbleFrequency = 1;
  t.sim().parameters.isStickyBubble = true;
  t.sim().Init();
  t.Frames(400);
  // Centres at least four rows or columns apart: no 7 x 7 block holds two.
  std::vector<std::pair<int, int>> centres;
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 41; ++x)
      if (t.Data(x, y).childBubbles) centres.push_back({x, y});
  ASSERT_GT(centres.size(), 3u);
  for (size_t a = 0; a < centres.size(); ++a)
    for (size_t b = a + 1; b < centres.size(); ++b)
      EXPECT_TRUE(std::abs(centres[a].first - centres[b].first) > 3 ||
                  std::abs(centres[a].second - centres[b].second) > 3);
}

TEST(Bubbles, PassingBubbleIsPulledBackAtOnce) {
  SimScene t;
  t.sim().parameters.bubbleFrequency = 1;
  t.sim().parameters.isStickyBubble = false;
  t.sim().Init();
  std::pair<int, int> c;
  SeedForVisibleCentre(c);
  const Vec3 rest = t.Pos(c.first, c.second);
  t.Frame();
  EXPECT_EQ(CountBubbles(t), 0);
  EXPECT_FALSE(t.Data(c.first, c.second).isCurrentlyFixed);
  EXPECT_FALSE(t.Data(c.first + 1, c.second).isCurrentlyFixed);
  // Raised to -2.5, the springs of the same step already pulled it most of the
  // way back, and that pull carries on as velocity into the sheet.
  const float z = t.Pos(c.first, c.second).z;
  EXPECT_GT(z, -2.5f);
  EXPECT_NE(z, rest.z);
  EXPECT_GT(t.Data(c.first, c.second).velocity.z, 0.5f);
  EXPECT_TRUE(t.s.bubbleSound->isPlaying());
}

TEST(Bubbles, NotWhereTheyCannotBeSeenOrTouched) {
  enum class Where { UnderFinger, OffScreen, UnderButton };
  for (Where where : {Where::UnderFinger, Where::OffScreen, Where::UnderButton}) {
    SCOPED_TRACE(static_cast<int>(where));
    slimetoy::SlimeSceneOptions options;
    if (where == Where::OffScreen) options.orthographicSize = 0.05f;  // the camera sees the very centre only
    SimScene t(options);
    t.sim().parameters.bubbleFrequency = 1;
    t.sim().parameters.isStickyBubble = true;
    t.sim().Init();
    std::pair<int, int> c;
    SeedForVisibleCentre(c);
    if (where == Where::OffScreen && c.first == 20 && c.second == 20) GTEST_SKIP() << "centre on screen";
    if (where == Where::UnderFinger) {
      // The touch pass pins the vertex before the step's bubble try.
      const Vec3 p = t.sim().origPos[static_cast<size_t>(t.sim().vi(c.first, c.second))];
      t.Down(0, p.x, p.y);
    }
    if (where == Where::UnderButton) {
      auto& button = t.s.canvas->CreateChild("Button");
      button.AddComponent<engine::ui::RectTransform>().StretchToParent();
      button.AddComponent<engine::ui::Graphic>();
    }
    t.Frame();  // one try, at the drawn place
    EXPECT_EQ(CountBubbles(t), 0);
    EXPECT_FALSE(t.s.bubbleSound->isPlaying());
  }
}

TEST(Bubbles, RingVertexAlreadyPinnedStaysOutButListed) {
  SimScene t;
  t.sim().parameters.bubbleFrequency = 1;
  t.sim().parameters.isStickyBubble = true;
  t.sim().parameters.fingerRadius = 0.1f;  // pins one vertex
  t.sim().Init();
  std::pair<int, int> c;
  const uint32_t seed = SeedForVisibleCentre(c);
  const int centre = t.sim().vi(c.first, c.second);
  const int right = centre + 1;
  t.Down(0, t.sim().origPos[static_cast<size_t>(right)].x, t.sim().origPos[static_cast<size_t>(right)].y);
  t.sim().parameters.bubbleFrequency = 0;
  t.Frame();
  ASSERT_TRUE(t.sim().vecData[static_cast<size_t>(right)].isCurrentlyFixed);
  const Vec3 before = t.sim().newPos[static_cast<size_t>(right)];
  t.sim().parameters.bubbleFrequency = 1;
  engine::Random::Seed(seed);
  SlimeSimulationTestAccess::CreateBubbleEffect(t.sim());
  const auto& v = t.sim().vecData[static_cast<size_t>(centre)];
  ASSERT_TRUE(v.childBubbles.has_value());
  EXPECT_EQ((*v.childBubbles)[0], right);
  EXPECT_FALSE(t.sim().vecData[static_cast<size_t>(right)].isBubble);
  EXPECT_EQ(t.sim().newPos[static_cast<size_t>(right)], before);
  EXPECT_EQ(CountBubbles(t), 8);
}

TEST(Bubbles, FingerOnTheCentrePopsTheWholeBubbleOnce) {
  SimScene t;
  t.sim().parameters.bubbleFrequency = 1;
  t.sim().parameters.isStickyBubble = true;
  t.sim().Init();
  std::pair<int, int> c;
  SeedForVisibleCentre(c);
  t.Frame();
  ASSERT_EQ(CountBubbles(t), 9);
  t.sim().parameters.bubbleFrequency = 0;
  const int centre = t.sim().vi(c.first, c.second);
  t.s.popSound->Stop();

  // A finger on a ring vertex, out of reach of the centre, neither pops nor drags.
  t.sim().parameters.fingerRadius = 0.1f;
  const Vec3 ringPos = t.sim().newPos[static_cast<size_t>(centre + 1)];
  t.Down(0, ringPos.x, ringPos.y);
  t.Frame();
  EXPECT_EQ(CountBubbles(t), 9);
  EXPECT_FALSE(t.s.popSound->isPlaying());
  // Not dragged: still a bubble vertex at its depth (only its springs move it in the plane).
  EXPECT_TRUE(t.sim().vecData[static_cast<size_t>(centre + 1)].isBubble);
  EXPECT_FLOAT_EQ(t.sim().newPos[static_cast<size_t>(centre + 1)].z, 0.5f);
  t.Up(0);
  t.Frames(2);

  const Vec3 at = t.sim().newPos[static_cast<size_t>(centre)];
  t.sim().parameters.fingerRadius = 1;
  t.Down(1, at.x, at.y);
  t.Frame();
  EXPECT_EQ(CountBubbles(t), 0);
  EXPECT_FALSE(t.sim().vecData[static_cast<size_t>(centre)].childBubbles.has_value());
  EXPECT_TRUE(t.s.popSound->isPlaying());
  EXPECT_FLOAT_EQ(t.s.popSound->Node().Position().x, at.x);
  // Released at the next step: the sheet relaxes where the bubble stood.
  t.Up(1);
  t.Frames(30);
  EXPECT_GT(t.sim().newPos[static_cast<size_t>(centre)].z, -1.0f);
}

}  // namespace
