/*
 * Exercises one decoration tied to a triangle of a small point grid: how it picks its spot, and
 * how its node's position, scale and rotation answer when the grid is deformed. Tests build a
 * ChildData with Make, bend a copy of the flat grid and pass it to Update, repeatedly where a
 * value approaches its target in steps. The rest spacing is static and so shared by all instances;
 * the fixture sets it before each test and zeroes it afterwards. The random generator is seeded
 * the same way each time, so the drawn values repeat.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "deco/ChildData.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"

using namespace engine;
using slimetoy::ChildData;

namespace {

constexpr int kCols = 5;
constexpr float kSpacing = 0.25f;

// A flat 5 x 5 grid with rest spacing 0.25, row y above row y - 1.
std::vector<Vec3> FlatGrid() {
  // Points are stored row by row, so point (x, y) has index x + y * kCols.
  std::vector<Vec3> g;
  for (int y = 0; y < kCols; ++y)
    for (int x = 0; x < kCols; ++x) g.push_back({x * kSpacing, y * kSpacing, 0});
  return g;
}

class ChildDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ChildData::defXDist = kSpacing;
    ChildData::defYDist = kSpacing;
    Random::Seed(7);
  }
  // The spacings are static and outlive the fixture, so they are zeroed to keep them from leaking
  // into other tests of the same program.
  void TearDown() override { ChildData::defXDist = ChildData::defYDist = 0; }
  // Each call adds a new node to the scene; the ChildData only points to it, so it must not be
  // used after the scene is gone.
  ChildData Make(bool tilt, bool stretch, float height = 0) {
    SceneNode& node = scene.CreateNode("Deco (Clone)");
    return ChildData(&node, anchor, kCols, 1, height, tilt, stretch);
  }
  Scene scene;
  // An inner point, so its neighbours 7, 11 and 12 all lie inside the 25 points.
  const int anchor = 6;  // column 1, row 1
};

TEST_F(ChildDataTest, ConstructionDrawsAPointOfTheTriangleAndShrinksTheNode) {
  for (int i = 0; i < 200; ++i) {
    ChildData cd = Make(true, i % 2 == 0, 0.5f);
    EXPECT_GE(cd.rPart1, 0);
    EXPECT_GE(cd.rPart2, 0);
    EXPECT_GE(cd.rPart3, 0);
    // Weights that are not negative and add up to 1 place the point inside the triangle or on its
    // edge.
    EXPECT_NEAR(cd.rPart1 + cd.rPart2 + cd.rPart3, 1.0f, 1e-6f);
    // The diagonal from the anchor to kCols + 1 splits the cell in two. The second corner, right
    // neighbour or next row, decides which half is used.
    EXPECT_TRUE(cd.p2IndexDelta == 1 || cd.p2IndexDelta == kCols);
    EXPECT_EQ(cd.p3IndexDelta, kCols + 1);
    EXPECT_EQ(cd.pright, anchor + 1);
    EXPECT_EQ(cd.pbelow, anchor + kCols);
    // The height goes in negated, with at most 0.05 more on top: 0.5 gives -0.55 to -0.5.
    EXPECT_LE(cd.zdelta, -0.5f);
    EXPECT_GE(cd.zdelta, -0.55f);
    if (cd.allowStretch) {
      EXPECT_GE(cd.baseZRotation, -20);
      EXPECT_LE(cd.baseZRotation, 20);
    }
    // Local scale 1 times 0.4 times a factor in [0.8, 1].
    EXPECT_GE(cd.defLocalScale.x, 0.32f - 1e-6f);
    EXPECT_LE(cd.defLocalScale.x, 0.4f + 1e-6f);
    EXPECT_EQ(cd.go->LocalScale(), cd.defLocalScale);
    EXPECT_EQ(cd.zRotation, cd.baseZRotation);
  }
}

TEST_F(ChildDataTest, RestingSheetKeepsScaleAndSpinAndFollowsTheAnchorPoint) {
  std::vector<Vec3> grid = FlatGrid();
  for (Vec3& p : grid) p.z = -0.3f;
  ChildData cd = Make(true, true, 0.1f);
  for (int step = 0; step < 50; ++step) cd.Update(grid);
  EXPECT_NEAR(cd.stretchX, 1.0f, 1e-5f);
  EXPECT_NEAR(cd.stretchY, 1.0f, 1e-5f);
  EXPECT_NEAR(cd.zRotation, cd.baseZRotation, 1e-4f);
  // The weights sum to 1 and the sheet lies level at -0.3, so the expected z comes to -0.3 +
  // zdelta - 0.2.
  Vec3 p1 = grid[anchor], p2 = grid[anchor + cd.p2IndexDelta], p3 = grid[anchor + kCols + 1];
  Vec3 expected = p1 * cd.rPart1 + p2 * cd.rPart2 + p3 * cd.rPart3;
  expected.z += cd.zdelta - 0.2f;
  EXPECT_EQ(cd.go->Position(), expected);
  EXPECT_EQ(cd.go->LocalRotation(), Quat::Euler(0, 0, cd.baseZRotation));
}

TEST_F(ChildDataTest, StretchFactorsSettleWithinTheirBounds) {
  // Spacing factors far outside [0.8, 1.2] count as the bound.
  struct Case {
    // Each expected value fits the clamped factor times 1 + 0.4 * (1 - the other clamped factor),
    // so squeezing one axis widens the other. For 5.0 and 0.1 the factors clamp to 1.2 and 0.8,
    // giving 1.2 * 1.08 = 1.296 and 0.8 * 0.92 = 0.736.
    float xFactor, yFactor, expectX, expectY;
  } cases[] = {
      {0.1f, 0.1f, 0.8f * 1.08f, 0.8f * 1.08f},  // squeezed both ways
      {5.0f, 0.1f, 1.296f, 0.736f},              // the extremes of the range
      {0.1f, 5.0f, 0.736f, 1.296f},
      {5.0f, 5.0f, 1.2f * 0.92f, 1.2f * 0.92f},
      {1.1f, 1.0f, 1.1f, 1.0f * 0.96f},
  };
  for (const Case& c : cases) {
    std::vector<Vec3> grid = FlatGrid();
    for (Vec3& p : grid) {
      p.x *= c.xFactor;
      p.y *= c.yFactor;
    }
    ChildData cd = Make(false, true);
    // The stretch moves toward its target over many updates. The bounds are asserted at every
    // step, so an overshoot on the way is caught as well as a wrong end value.
    for (int step = 0; step < 600; ++step) {
      cd.Update(grid);
      ASSERT_GE(cd.stretchX, 0.736f - 1e-5f);
      ASSERT_LE(cd.stretchX, 1.296f + 1e-5f);
      ASSERT_GE(cd.stretchY, 0.736f - 1e-5f);
      ASSERT_LE(cd.stretchY, 1.296f + 1e-5f);
    }
    EXPECT_NEAR(cd.stretchX, c.expectX, 1e-4f) << c.xFactor << " x " << c.yFactor;
    EXPECT_NEAR(cd.stretchY, c.expectY, 1e-4f) << c.xFactor << " x " << c.yFactor;
    EXPECT_NEAR(cd.go->LocalScale().x, cd.stretchX * cd.defLocalScale.x, 1e-6f);
    EXPECT_EQ(cd.go->LocalScale().z, cd.defLocalScale.z);
  }
}

TEST_F(ChildDataTest, SpinApproachesAtMostTwentyDegreesOfShearByTenPercent) {
  std::vector<Vec3> grid = FlatGrid();
  for (int y = 0; y < kCols; ++y)
    for (int x = 0; x < kCols; ++x) grid[x + y * kCols].y += x * 10.0f;  // steep shear
  ChildData cd = Make(false, false);
  const float base = cd.baseZRotation;
  // The right neighbour sits 10 higher over a width of 0.25, nearly 89 degrees, which counts as
  // 20. One update covers a tenth of the gap: 2 degrees, then 3.8 after the next.
  cd.Update(grid);
  EXPECT_NEAR(cd.zRotation, base + 2.0f, 1e-3f);
  for (int step = 0; step < 300; ++step) {
    cd.Update(grid);
    ASSERT_LE(cd.zRotation, base + 20.0f + 1e-3f);
  }
  EXPECT_NEAR(cd.zRotation, base + 20.0f, 1e-3f);
}

TEST_F(ChildDataTest, ZeroWidthNeighbourAndUnsetSpacingStayFinite) {
  std::vector<Vec3> grid = FlatGrid();
  // With no width between the two points there is no slope to divide out, so Update has to leave
  // the spin alone.
  grid[anchor + 1].x = grid[anchor].x;  // right neighbour straight above the anchor
  grid[anchor + 1].y += 0.3f;
  ChildData cd = Make(true, true);
  // Starting 5 degrees off the base tells holding still from easing back, which would give 4.5.
  cd.zRotation = cd.baseZRotation + 5.0f;
  cd.Update(grid);
  EXPECT_EQ(cd.zRotation, cd.baseZRotation + 5.0f);  // unchanged for this step
  EXPECT_TRUE(std::isfinite(cd.stretchX));

  // Before any surface is built the rest spacing is 0: no division by it.
  ChildData::defXDist = ChildData::defYDist = 0;
  ChildData unset = Make(true, true);
  for (int step = 0; step < 20; ++step) unset.Update(FlatGrid());
  EXPECT_NEAR(unset.stretchX, 1.0f, 1e-5f);
  EXPECT_NEAR(unset.stretchY, 1.0f, 1e-5f);
  EXPECT_TRUE(unset.go->LocalScale().IsFinite());
}

TEST_F(ChildDataTest, TiltFollowsTheSlopeOnlyWhenAllowedAndSaturates) {
  std::vector<Vec3> grid = FlatGrid();
  for (int y = 0; y < kCols; ++y)
    for (int x = 0; x < kCols; ++x) grid[x + y * kCols].z = -0.5f * x - 0.5f * y;  // steep slope
  ChildData flat = Make(false, false);
  ChildData tilted = Make(true, false);
  flat.Update(grid);
  tilted.Update(grid);
  EXPECT_EQ(flat.go->LocalRotation(), Quat::Euler(0, 0, flat.zRotation));
  // Depth differences of 0.5 saturate both tilt angles at -20 degrees.
  EXPECT_EQ(tilted.go->LocalRotation(), Quat::Euler(-20, -20, tilted.zRotation));
}

TEST_F(ChildDataTest, DestroyRemovesTheNodeAtTheEndOfTheFrame) {
  ChildData cd = Make(false, false);
  // Destroy clears cd.go, so the pointer and serial are taken first. The node itself lives on
  // until FlushDestroyed, which is why it can still be asked whether it is pending.
  SceneNode* node = cd.go;
  const uint64_t serial = node->Serial();
  cd.Destroy();
  EXPECT_EQ(cd.go, nullptr);
  EXPECT_TRUE(node->IsDestroyPending());
  scene.FlushDestroyed();
  EXPECT_FALSE(SceneNode::IsAlive(node, serial));
  cd.Destroy();  // a second call is harmless
}

}  // namespace
