// Fold protection geometry, its levels under a fast drag, and the normals
// the mesh gets (always toward the viewer).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gfx/Mesh.h"
#include "tests/sim/SimTestScene.h"

namespace {

using simtest::SimScene;
using simtest::Vec3;
using slimetoy::SlimeSimulation;

TEST(FoldProtection, MoveIsCutBackAtAnEdgeLineItCrosses) {
  struct Case {
    const char* what;
    Vec3 a1, a2, b1, b2;
    Vec3 expected;
  };
  // The move is cut at nine tenths of the way from a1 to the crossing: with the line at x = 0.5, a
  // start at 0 gives 0.45 and a start at 1 gives 0.55. The z of a2 comes through unchanged, cut or
  // not. A move ending on the line is kept whole, one starting on it stays there.
  const std::vector<Case> cases = {
      {"crosses", {0, 0, 0}, {1, 0, 7}, {0.5f, -1, 0}, {0.5f, 1, 0}, {0.45f, 0, 7}},
      {"crossing beyond the move", {0, 0, 0}, {1, 0, 7}, {2, -1, 0}, {2, 1, 0}, {1, 0, 7}},
      {"parallel", {0, 0, 0}, {0, 1, 7}, {0.5f, -1, 0}, {0.5f, 1, 0}, {0, 1, 7}},
      {"no move", {0, 0, 0}, {0, 0, 7}, {0.5f, -1, 0}, {0.5f, 1, 0}, {0, 0, 7}},
      {"ends on the line", {0, 0, 0}, {0.5f, 0, 7}, {0.5f, -1, 0}, {0.5f, 1, 0}, {0.5f, 0, 7}},
      {"starts on the line", {0.5f, 0, 0}, {1, 0, 7}, {0.5f, -1, 0}, {0.5f, 1, 0}, {0.5f, 0, 7}},
      {"leftward", {1, 0, 0}, {0, 0, 7}, {0.5f, -1, 0}, {0.5f, 1, 0}, {0.55f, 0, 7}},
      {"vertical, by y", {0, 0, 0}, {0, 1, 7}, {-1, 0.5f, 0}, {1, 0.5f, 0}, {0, 0.45f, 7}},
      {"only the infinite line counts", {0, 0, 0}, {1, 0, 7}, {0.5f, 5, 0}, {0.5f, 6, 0}, {0.45f, 0, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Vec3 r = SlimeSimulation::HandleTriangleFlip(c.a1, c.a2, c.b1, c.b2);
    EXPECT_FLOAT_EQ(r.x, c.expected.x);
    EXPECT_FLOAT_EQ(r.y, c.expected.y);
    EXPECT_FLOAT_EQ(r.z, c.expected.z);
  }
}

TEST(FoldProtection, FlipTest) {
  // The answers follow the sign of the cross product's z: 1 * -1 = -1 is no flip, 1 * 1 = 1 is
  // one, and parallel arms give 0, which is none.
  EXPECT_FALSE(SlimeSimulation::IsFlip({1, 0, 0}, {0, -1, 0}));
  EXPECT_TRUE(SlimeSimulation::IsFlip({1, 0, 0}, {0, 1, 0}));
  EXPECT_FALSE(SlimeSimulation::IsFlip({1, 0, 0}, {2, 0, 0}));
  // Around an unfolded vertex every neighbour pair turns the same (unflipped) way.
  SimScene t;
  t.sim().Init();
  auto p = [&](int x, int y) { return t.sim().origPos[static_cast<size_t>(t.sim().vi(x, y))]; };
  const Vec3 c = p(10, 10);
  const Vec3 R = p(11, 10), P = p(10, 9), PL = p(9, 9), L = p(9, 10), N = p(10, 11), NR = p(11, 11);
  // The neighbours run clockwise from the right, each paired with the next and the last with the
  // first. Swapping a pair would reverse its turn and read as a flip.
  for (auto [a, b] : {std::pair{R, P}, {P, PL}, {PL, L}, {L, N}, {N, NR}, {NR, R}})
    EXPECT_FALSE(SlimeSimulation::IsFlip(a - c, b - c));
}

// Triangles of the mesh turned over (facing +z in the plane).
int FoldedTriangles(const SlimeSimulation& g) {
  int folded = 0;
  const auto& p = g.NewPosBuffer();
  for (size_t k = 0; k < g.tris.size(); k += 3) {
    const Vec3 a = p[static_cast<size_t>(g.tris[k])], b = p[static_cast<size_t>(g.tris[k + 1])],
               c = p[static_cast<size_t>(g.tris[k + 2])];
    // Only x and y enter this z component, so pressing a vertex deeper never counts as a fold. A
    // triangle squeezed to a line gives 0 and is not counted.
    folded += Vec3::Cross(b - a, c - a).z > 0;
  }
  return folded;
}

TEST(FoldProtection, LevelsUnderAFastDrag) {
  std::map<slimetoy::FlipProtectionLevel, int> folds;
  for (auto level : {slimetoy::FlipProtectionLevel::None, slimetoy::FlipProtectionLevel::Low,
                     slimetoy::FlipProtectionLevel::Med, slimetoy::FlipProtectionLevel::High}) {
    SimScene t;
    t.sim().parameters.flipProtectionLevel = level;
    t.sim().Init();
    t.Down(0, -0.75f, 0);
    t.Frame();
    t.Move(0, 0.75f, 0);  // 1.5 in one step: the grip drags vertices across their neighbours
    t.Frame();
    folds[level] = FoldedTriangles(t.sim());
    // Whatever folds, the mesh shows every normal toward the viewer.
    for (const Vec3& n : t.sim().mesh->Normals()) {
      ASSERT_LE(n.z, 0.0f);
      ASSERT_NEAR(n.Magnitude(), 1.0f, 1e-4f);
    }
  }
  // The drag has to fold the unprotected sheet, or the comparisons below would prove nothing. They
  // hold each level against None only and do not rank the levels among themselves.
  EXPECT_GT(folds[slimetoy::FlipProtectionLevel::None], 10);
  EXPECT_LT(folds[slimetoy::FlipProtectionLevel::Low], folds[slimetoy::FlipProtectionLevel::None]);
  EXPECT_LT(folds[slimetoy::FlipProtectionLevel::Med], folds[slimetoy::FlipProtectionLevel::None]);
  EXPECT_LT(folds[slimetoy::FlipProtectionLevel::High], folds[slimetoy::FlipProtectionLevel::None]);
}

TEST(Normals, FlatSheetFacesTheViewerAndFoldsAreMirrored) {
  SimScene t;
  t.sim().Init();
  // Done after Init, which builds the positions. The normals are compared exactly, so any depth
  // left in the sheet would tilt one and fail the test.
  for (auto& p : t.sim().origPos) p.z = 0;
  for (auto& p : t.sim().newPos) p.z = 0;
  t.sim().parameters.stretchFactor = 0;
  t.Frame();
  for (const Vec3& n : t.sim().mesh->Normals()) ASSERT_EQ(n, (Vec3{0, 0, -1}));

  // Push one vertex across its right neighbour: its triangles turn over.
  const size_t k = static_cast<size_t>(t.sim().vi(20, 20));
  // Columns lie 0.25 apart, so the vertex goes from x = 0 to 0.4, past its right neighbour at
  // 0.25.
  t.sim().newPos[k].x += 0.4f;
  t.Frame();
  ASSERT_GT(FoldedTriangles(t.sim()), 0);
  for (const Vec3& n : t.sim().mesh->Normals()) {
    ASSERT_LE(n.z, 0.0f);
    ASSERT_NEAR(n.Magnitude(), 1.0f, 1e-4f);
  }
}

}  // namespace

