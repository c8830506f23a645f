#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Errors.h"
#include "engine/gfx/Mesh.h"

using namespace engine;

namespace {

TEST(MeshTest, NormalsWeighFacesByAreaAndAreUnitLength) {
  // Vertex 0 joins a large face in the xy plane (normal +z) and a small face
  // in the xz plane (normal +y): the sum leans toward the large face's normal.
  Mesh m;
  m.SetVertices({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 1}, {1, 0, 0}, {5, 5, 5}});
  m.SetTriangles({0, 1, 2, 0, 3, 4});
  m.RecalculateNormals();
  const auto& n = m.Normals();
  ASSERT_EQ(n.size(), 6u);
  // Face normals (0, 0, 16) and (0, 1, 0), summed then normalised.
  const float len = std::sqrt(16.0f * 16.0f + 1.0f);
  EXPECT_NEAR(n[0].x, 0.0f, 1e-6f);
  EXPECT_NEAR(n[0].y, 1.0f / len, 1e-6f);
  EXPECT_NEAR(n[0].z, 16.0f / len, 1e-6f);
  EXPECT_NEAR(n[1].z, 1.0f, 1e-6f);
  EXPECT_NEAR(n[3].y, 1.0f, 1e-6f);
  EXPECT_EQ(n[5], Vec3(0, 0, 0)) << "a vertex on no triangle";
}

TEST(MeshTest, TinyMeshesStillGetUnitNormals) {
  Mesh m;
  const float s = 1e-4f;
  m.SetVertices({{0, 0, 0}, {s, 0, 0}, {0, s, 0}});
  m.SetTriangles({0, 1, 2});
  m.RecalculateNormals();
  EXPECT_NEAR(m.Normals()[0].z, 1.0f, 1e-5f);
}

TEST(MeshTest, HugeCoordinatesGiveUnitOrZeroNormalsNeverNaN) {
  // A mesh file may hold any finite float. At 1e10 only the squared length
  // overflows, so the direction is still known; at 1e30 the cross product
  // itself overflows and nothing is left to normalise.
  for (float s : {1e10f, 1e19f, 1e30f, 3e38f}) {
    Mesh m;
    m.SetVertices({{0, 0, 0}, {s, 0, 0}, {0, s, 0}});
    m.SetTriangles({0, 1, 2});
    m.RecalculateNormals();
    for (const Vec3& n : m.Normals()) {
      ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)) << s;
      EXPECT_TRUE(n == Vec3(0, 0, 0) || std::fabs(n.z - 1.0f) < 1e-6f) << s << ": " << n.x << " " << n.y << " " << n.z;
    }
    if (s <= 1e19f) {
      EXPECT_NEAR(m.Normals()[0].z, 1.0f, 1e-6f) << s;
    }
  }
}

TEST(MeshTest, SetVerticesReusesStorageAndCountersTrackChanges) {
  Mesh m;
  std::vector<Vec3> v(1681, Vec3{1, 2, 3});
  m.SetVertices(v);
  m.RecalculateNormals();
  const Vec3* before = m.Vertices().data();
  const Vec3* normalsBefore = m.Normals().data();
  const uint64_t vv = m.Version(MeshAttribute::Vertices), nv = m.Version(MeshAttribute::Normals);
  const uint64_t uv = m.Version(MeshAttribute::UVs);
  v[7] = {9, 9, 9};
  m.SetVertices(v);
  m.RecalculateNormals();
  EXPECT_EQ(m.Vertices().data(), before);
  EXPECT_EQ(m.Normals().data(), normalsBefore);
  EXPECT_EQ(m.Vertices()[7], Vec3(9, 9, 9));
  EXPECT_GT(m.Version(MeshAttribute::Vertices), vv);
  EXPECT_GT(m.Version(MeshAttribute::Normals), nv);
  EXPECT_EQ(m.Version(MeshAttribute::UVs), uv);

  Mesh copy(m);
  EXPECT_NE(copy.Id(), m.Id());
  copy.SetVertices(std::vector<Vec3>(1681));
  EXPECT_EQ(m.Vertices()[7], Vec3(9, 9, 9)) << "copies are independent";
}

TEST(MeshTest, InconsistentDataIsRefused) {
  Mesh m("grid");
  m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_THROW(m.SetTriangles({0, 1}), ArgumentError);
  EXPECT_THROW(m.SetTriangles({0, 1, 3}), ArgumentError);
  EXPECT_THROW(m.SetTriangles({0, -1, 2}), ArgumentError);
  EXPECT_THROW(m.SetNormals({{0, 0, 1}}), ArgumentError);
  EXPECT_THROW(m.SetUVs({{0, 0}, {1, 1}}), ArgumentError);
  m.SetTriangles({0, 1, 2});
  EXPECT_THROW(m.SetVertices({{0, 0, 0}, {1, 0, 0}}), ArgumentError) << "triangles would index past the end";
  EXPECT_EQ(m.VertexCount(), 3);

  // Growing the vertex list keeps the other attributes in step.
  m.SetColors({{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}});
  m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  EXPECT_EQ(m.Colors().size(), 4u);
  EXPECT_EQ(m.Colors()[1], Rgba(0, 0, 1, 1));
}

TEST(MeshTest, TangentsFollowTheTextureAndBoundsEncloseTheVertices) {
  Mesh m;
  m.SetVertices({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
  m.SetUVs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  m.SetTriangles({0, 2, 1, 0, 3, 2});
  m.RecalculateNormals();
  m.RecalculateTangents();
  for (const Vec4& t : m.Tangents()) {
    EXPECT_NEAR(t.x, 1.0f, 1e-5f);  // u grows along +x
    EXPECT_NEAR(std::fabs(t.w), 1.0f, 0.0f);
  }
  // A texture mirrored in u: the tangent turns round and the handedness flips.
  m.SetUVs({{1, 0}, {0, 0}, {0, 1}, {1, 1}});
  const float w0 = m.Tangents()[0].w;
  m.RecalculateTangents();
  EXPECT_NEAR(m.Tangents()[0].x, -1.0f, 1e-5f);
  EXPECT_EQ(m.Tangents()[0].w, -w0);

  m.RecalculateBounds();
  EXPECT_EQ(m.GetBounds().center, Vec3(1, 0.5f, 0));
  EXPECT_EQ(m.GetBounds().extents, Vec3(1, 0.5f, 0));
}

}  // namespace
