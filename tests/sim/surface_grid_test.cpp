// The surface built by Init: grid, triangles, border, springs, rest shape.
#include <gtest/gtest.h>

#include <cmath>

#include "deco/ChildData.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshFilter.h"
#include "tests/sim/SimTestScene.h"

namespace {

using simtest::SimScene;
using simtest::Vec3;
using slimetoy::Constraint;

// A side of 41 vertices gives 41 * 41 = 1681 positions and 40 * 40 cells, each with two triangles
// of three indices: 9600.
TEST(SurfaceGrid, GridTrianglesAndBorder) {
  SimScene t;
  t.sim().Init();
  auto& g = t.sim();
  ASSERT_EQ(g.newPos.size(), 1681u);
  ASSERT_EQ(g.tris.size(), 9600u);
  // Indices run along x first, so vertex 41 is one row up from vertex 0. The first cell's two
  // triangles share the diagonal from 0 to 42 and have the same winding.
  EXPECT_EQ((std::vector<int>{g.tris[0], g.tris[1], g.tris[2], g.tris[3], g.tris[4], g.tris[5]}),
            (std::vector<int>{0, 41, 42, 42, 1, 0}));
  EXPECT_EQ(g.xmid, 20);
  EXPECT_EQ(g.ymid, 20);
  int fixed = 0;
  for (const auto& v : g.vecData) fixed += v.isPermanentlyFixed;
  // Four sides of 41 share their corners: 4 * 41 - 4 = 160.
  EXPECT_EQ(fixed, 160);
  EXPECT_TRUE(t.Data(0, 7).isPermanentlyFixed && t.Data(40, 7).isPermanentlyFixed && t.Data(7, 40).isPermanentlyFixed);
  EXPECT_FALSE(t.Data(1, 1).isPermanentlyFixed);
  // The mesh on the node's filter shows the rest shape with the grid's texture coordinates.
  auto* filter = t.s.slime->GetComponent<engine::MeshFilter>();
  ASSERT_EQ(filter->mesh, g.mesh);
  EXPECT_TRUE(g.mesh->IsDynamic());
  EXPECT_EQ(g.mesh->Triangles(), g.tris);
  // Column 40 of 0..40 gives u = 1, and row 20 gives v = 20 / 40 = 0.5.
  EXPECT_EQ(g.mesh->UVs()[g.vi(40, 20)], (engine::Vec2{1.0f, 0.5f}));
  EXPECT_FLOAT_EQ(g.origPos[0].x, -5.0f);
  EXPECT_FLOAT_EQ(g.origPos[1680].y, 5.0f);
  // The sheet spans 10 units over 40 cells, hence 0.25 between neighbours.
  EXPECT_FLOAT_EQ(slimetoy::ChildData::defXDist, 0.25f);
  EXPECT_FLOAT_EQ(slimetoy::ChildData::defYDist, 0.25f);
}

TEST(SurfaceGrid, CentreRestsAtDomePlusRipple) {
  SimScene t;
  t.sim().Init();
  // Dome -0.06 at the centre plus the ripple 0.2 sin(4).
  EXPECT_NEAR(t.sim().origPos[840].z, -0.2114f, 1e-4f);
  // Both position buffers start at rest, so the first step sees no displacement.
  EXPECT_EQ(t.sim().newPos[840], t.sim().origPos[840]);
  EXPECT_EQ(t.sim().newPos2[840], t.sim().origPos[840]);
  // Corners lie outside the dome: ripple only.
  EXPECT_FLOAT_EQ(t.sim().origPos[0].z, 0.0f);
  // The ripple's phase is 0 at the first vertex, 4 at the centre and 8 at this last one.
  EXPECT_FLOAT_EQ(t.sim().origPos[1680].z, std::sin(8.0f) * 0.2f);
}

// The far end of a spring, in grid coordinates; vi turns it into the index the constraint stores.
struct SpringEnd {
  int x, y;
  float strength;
};
struct SpringCase {
  int x, y;
  std::vector<SpringEnd> ends;  // in list order
};

// Each spring is stored once, at the end with the lower index. The order is right, up, diagonal,
// then the same three at two cells' distance with strength 0.7. Ends beyond the grid are left out,
// so (40, 40) owns none.
TEST(SurfaceGrid, SpringsOwnedByTheLowerVertex) {
  SimScene t;
  t.sim().Init();
  const std::vector<SpringCase> cases = {
      {5, 5, {{6, 5, 1}, {5, 6, 1}, {6, 6, 1}, {7, 5, 0.7f}, {5, 7, 0.7f}, {7, 7, 0.7f}}},
      {38, 38, {{39, 38, 1}, {38, 39, 1}, {39, 39, 1}, {40, 38, 0.7f}, {38, 40, 0.7f}, {40, 40, 0.7f}}},
      {39, 10, {{40, 10, 1}, {39, 11, 1}, {40, 11, 1}, {39, 12, 0.7f}}},
      {40, 10, {{40, 11, 1}, {40, 12, 0.7f}}},
      {10, 39, {{11, 39, 1}, {10, 40, 1}, {11, 40, 1}, {12, 39, 0.7f}}},
      {40, 40, {}},
  };
  for (const SpringCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "vertex (" << c.x << ", " << c.y << ")");
    const auto& springs = t.Data(c.x, c.y).constraints;
    // Stops here on a mismatch, since the loop below indexes both lists by the same k.
    ASSERT_EQ(springs.size(), c.ends.size());
    for (size_t k = 0; k < springs.size(); ++k) {
      EXPECT_EQ(springs[k].i, t.sim().vi(c.ends[k].x, c.ends[k].y));
      EXPECT_FLOAT_EQ(springs[k].strength, c.ends[k].strength);
      EXPECT_TRUE(springs[k].isActive);
    }
  }
  size_t total = 0;
  for (const auto& v : t.sim().vecData) total += v.constraints.size();
  // Short springs: 1640 + 1640 + 1600 = 4880. Long ones: 1599 + 1599 + 39 * 39 = 4719.
  EXPECT_EQ(total, 9599u);
}

TEST(SurfaceGrid, RestLengthsFromTheDome) {
  SimScene t;
  t.sim().Init();
  const auto& s = t.Data(20, 20).constraints;
  // The dome is symmetric about the centre, so these lengths are close to the flat ones.
  EXPECT_NEAR(s[0].restDistance, 0.25f, 1e-3f);
  // Flat diagonals: 0.25 * sqrt(2) = 0.3536 for one cell and 0.7071 for two.
  EXPECT_NEAR(s[2].restDistance, 0.3536f, 1e-3f);
  EXPECT_NEAR(s[3].restDistance, 0.5f, 1e-3f);
  EXPECT_NEAR(s[5].restDistance, 0.7071f, 1e-3f);
  // Outside the dome both ends lie at depth 0: exactly the grid spacing.
  EXPECT_FLOAT_EQ(t.Data(0, 0).constraints[0].restDistance, 0.25f);
}

TEST(SurfaceGrid, InitialWobbleKicksOnlyInteriorVertices) {
  for (bool wobble : {false, true}) {
    SCOPED_TRACE(wobble);
    SimScene t;
    t.sim().parameters.applyInitialForces = wobble;
    t.sim().Init();
    int kicked = 0;
    for (int y = 0; y < 41; ++y)
      for (int x = 0; x < 41; ++x) {
        const Vec3 v = t.Data(x, y).velocity;
        if (v.x == 0 && v.y == 0 && v.z == 0) continue;
        ++kicked;
        // The border and the ring of vertices next to it stay still.
        EXPECT_TRUE(x >= 2 && x <= 38 && y >= 2 && y <= 38) << x << ", " << y;
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.y, 0.0f);
      }
    // Together the two checks demand more than 100 kicks with the wobble on and exactly none with
    // it off.
    EXPECT_EQ(kicked > 100, wobble) << kicked << " vertices kicked";
    EXPECT_EQ(kicked == 0, !wobble);
  }
}

TEST(SurfaceGrid, InitAgainStartsAfresh) {
  SimScene t;
  auto& g = t.sim();
  g.parameters.bubbleFrequency = 1;
  g.parameters.isStickyBubble = true;
  g.Init();
  auto oldMesh = g.mesh;
  g.vecData[500].velocity = {1, 2, 3};
  t.Frames(20);
  int bubbles = 0;
  for (const auto& v : g.vecData) bubbles += v.isBubble;
  // Without standing bubbles here, the checks after the second Init would prove nothing.
  ASSERT_GT(bubbles, 0);
  g.parameters.bubbleFrequency = 0;
  g.Init();
  EXPECT_NE(g.mesh, oldMesh);
  // newPos shares its storage with newPos1 after Init; it is not a third copy.
  EXPECT_EQ(g.newPos.data(), g.newPos1.data());
  size_t springs = 0;
  for (const auto& v : g.vecData) {
    EXPECT_FALSE(v.isBubble);
    EXPECT_FALSE(v.childBubbles.has_value());
    // This holds for the border too, whose pin is kept in isPermanentlyFixed.
    EXPECT_FALSE(v.isCurrentlyFixed);
    EXPECT_TRUE(v.velocity.x == 0 && v.velocity.y == 0 && v.velocity.z == 0);
    springs += v.constraints.size();
  }
  // An Init that appended to the old lists would give twice this count.
  EXPECT_EQ(springs, 9599u);
  for (size_t k = 0; k < g.origPos.size(); ++k) ASSERT_EQ(g.newPos[k], g.origPos[k]);
}

}  // namespace
