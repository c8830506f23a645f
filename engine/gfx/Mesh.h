// Mesh: an indexed triangle list with per-vertex positions, normals, texture
// coordinates, colours and tangents. Shared between renderers through
// std::shared_ptr<Mesh>; copying makes an independent mesh.
//
// Every attribute has a change counter that moves on each Set/Recalculate, so
// the renderer re-uploads only what changed. Attribute arrays other than the
// positions are either empty or hold exactly VertexCount() entries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/gfx/Bounds.h"
#include "engine/gfx/Vec4.h"

namespace engine {

enum class MeshAttribute { Vertices, Normals, UVs, Colors, Tangents, Triangles };
constexpr int kMeshAttributeCount = 6;

class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string meshName) : name(std::move(meshName)) {}
  // Copies the data; the copy gets its own identity and fresh counters.
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);

  std::string name;

  int VertexCount() const { return static_cast<int>(vertices_.size()); }
  const std::vector<Vec3>& Vertices() const { return vertices_; }
  const std::vector<Vec3>& Normals() const { return normals_; }
  const std::vector<Vec2>& UVs() const { return uvs_; }
  const std::vector<Rgba>& Colors() const { return colors_; }
  const std::vector<Vec4>& Tangents() const { return tangents_; }
  const std::vector<int>& Triangles() const { return triangles_; }
  int TriangleCount() const { return static_cast<int>(triangles_.size() / 3); }

  // Copies into the existing storage (no reallocation when the size is
  // unchanged). A new vertex count resizes the other non-empty attributes
  // (new entries zero); ArgumentError when the triangles index past the end.
  void SetVertices(const std::vector<Vec3>& v);
  // ArgumentError unless empty or VertexCount() entries.
  void SetNormals(const std::vector<Vec3>& n);
  void SetUVs(const std::vector<Vec2>& uv);
  void SetColors(const std::vector<Rgba>& c);
  void SetTangents(const std::vector<Vec4>& t);
  // Three indices per triangle, each in [0, VertexCount()); ArgumentError otherwise.
  void SetTriangles(const std::vector<int>& tris);
  // Removes every attribute and triangle (counters move on).
  void Clear();

  // Normals from the triangles: each face's cross product (its length is
  // twice the face area, so larger faces weigh more) summed per vertex, then
  // normalised. Vertices on no triangle get a zero normal. No allocation once
  // the normal array has its size.
  void RecalculateNormals();
  // Tangents from positions, normals and texture coordinates (w = handedness).
  // Without texture coordinates any unit vector perpendicular to the normal.
  void RecalculateTangents();
  // Box around the vertices (zero box for an empty mesh).
  void RecalculateBounds();
  const Bounds& GetBounds() const { return bounds_; }
  void SetBounds(const Bounds& b) { bounds_ = b; }

  // Hint that the vertices change often (the renderer streams them).
  void MarkDynamic() { dynamic_ = true; }
  bool IsDynamic() const { return dynamic_; }

  // Change counter of one attribute; starts at 0 and only grows.
  uint64_t Version(MeshAttribute a) const { return versions_[static_cast<int>(a)]; }
  // Unique per mesh object for its whole life (renderer cache key).
  uint64_t Id() const { return id_; }

 private:
  void Touch(MeshAttribute a) { ++versions_[static_cast<int>(a)]; }
  template <class T>
  void CheckAttributeSize(const std::vector<T>& v, const char* what) const;
  static uint64_t NextId();

  std::vector<Vec3> vertices_;
  std::vector<Vec3> normals_;
  std::vector<Vec2> uvs_;
  std::vector<Rgba> colors_;
  std::vector<Vec4> tangents_;
  std::vector<int> triangles_;
  // RecalculateNormals' working arrays: positions and face-normal sums padded
  // to four floats, so that each takes one SIMD load or store.
  struct alignas(16) Padded {
    float v[4];
  };
  std::vector<Padded> paddedPositions_, normalSums_;
  int maxIndex_ = -1;  // highest index in triangles_
  Bounds bounds_;
  bool dynamic_ = false;
  uint64_t versions_[kMeshAttributeCount] = {};
  uint64_t id_ = NextId();
};

}  // namespace engine
