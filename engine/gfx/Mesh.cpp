#include "engine/gfx/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/Errors.h"

namespace engine {

uint64_t Mesh::NextId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

Mesh::Mesh(const Mesh& o)
    : name(o.name), vertices_(o.vertices_), normals_(o.normals_), uvs_(o.uvs_), colors_(o.colors_),
      tangents_(o.tangents_), triangles_(o.triangles_), maxIndex_(o.maxIndex_), bounds_(o.bounds_),
      dynamic_(o.dynamic_) {}

Mesh& Mesh::operator=(const Mesh& o) {
  if (this == &o) return *this;
  name = o.name;
  vertices_ = o.vertices_;
  normals_ = o.normals_;
  uvs_ = o.uvs_;
  colors_ = o.colors_;
  tangents_ = o.tangents_;
  triangles_ = o.triangles_;
  maxIndex_ = o.maxIndex_;
  bounds_ = o.bounds_;
  dynamic_ = o.dynamic_;
  for (auto& v : versions_) ++v;  // the id stays: same GPU slot, everything changed
  return *this;
}

template <class T>
void Mesh::CheckAttributeSize(const std::vector<T>& v, const char* what) const {
  if (!v.empty() && v.size() != vertices_.size())
    throw ArgumentError("Mesh '" + name + "': " + what + " has " + std::to_string(v.size()) +
                        " entries, the mesh has " + std::to_string(vertices_.size()) + " vertices");
}

void Mesh::SetVertices(const std::vector<Vec3>& v) {
  if (maxIndex_ >= static_cast<int>(v.size()))
    throw ArgumentError("Mesh '" + name + "': " + std::to_string(v.size()) +
                        " vertices are fewer than the triangles reference (index " +
                        std::to_string(maxIndex_) + ")");
  if (v.size() != vertices_.size()) {
    // Keep the other attributes consistent with the new count.
    if (!normals_.empty()) { normals_.resize(v.size()); Touch(MeshAttribute::Normals); }
    if (!uvs_.empty()) { uvs_.resize(v.size()); Touch(MeshAttribute::UVs); }
    if (!colors_.empty()) { colors_.resize(v.size()); Touch(MeshAttribute::Colors); }
    if (!tangents_.empty()) { tangents_.resize(v.size()); Touch(MeshAttribute::Tangents); }
  }
  vertices_.assign(v.begin(), v.end());
  Touch(MeshAttribute::Vertices);
}

void Mesh::SetNormals(const std::vector<Vec3>& n) {
  CheckAttributeSize(n, "normals");
  normals_.assign(n.begin(), n.end());
  Touch(MeshAttribute::Normals);
}

void Mesh::SetUVs(const std::vector<Vec2>& uv) {
  CheckAttributeSize(uv, "uv");
  uvs_.assign(uv.begin(), uv.end());
  Touch(MeshAttribute::UVs);
}

void Mesh::SetColors(const std::vector<Rgba>& c) {
  CheckAttributeSize(c, "colors");
  colors_.assign(c.begin(), c.end());
  Touch(MeshAttribute::Colors);
}

void Mesh::SetTangents(const std::vector<Vec4>& t) {
  CheckAttributeSize(t, "tangents");
  tangents_.assign(t.begin(), t.end());
  Touch(MeshAttribute::Tangents);
}

void Mesh::SetTriangles(const std::vector<int>& tris) {
  if (tris.size() % 3 != 0)
    throw ArgumentError("Mesh '" + name + "': triangle index count " + std::to_string(tris.size()) +
                        " is not a multiple of 3");
  int hi = -1;
  for (int i : tris) {
    if (i < 0 || i >= VertexCount())
      throw ArgumentError("Mesh '" + name + "': triangle index " + std::to_string(i) +
                          " outside [0, " + std::to_string(VertexCount()) + ")");
    hi = std::max(hi, i);
  }
  triangles_.assign(tris.begin(), tris.end());
  maxIndex_ = hi;
  Touch(MeshAttribute::Triangles);
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uvs_.clear();
  colors_.clear();
  tangents_.clear();
  triangles_.clear();
  maxIndex_ = -1;
  bounds_ = {};
  for (auto& v : versions_) ++v;
}

void Mesh::RecalculateNormals() {
  const size_t n = vertices_.size();
  normals_.resize(n);
  Vec3* out = normals_.data();
  std::fill(out, out + n, Vec3{});
  const Vec3* p = vertices_.data();
  const int* t = triangles_.data();
  const size_t tn = triangles_.size();
  for (size_t i = 0; i < tn; i += 3) {
    const int a = t[i], b = t[i + 1], c = t[i + 2];
    const Vec3 pa = p[a];
    const float e1x = p[b].x - pa.x, e1y = p[b].y - pa.y, e1z = p[b].z - pa.z;
    const float e2x = p[c].x - pa.x, e2y = p[c].y - pa.y, e2z = p[c].z - pa.z;
    // Unnormalised face normal: its length is twice the area (the weight).
    const float fx = e1y * e2z - e1z * e2y;
    const float fy = e1z * e2x - e1x * e2z;
    const float fz = e1x * e2y - e1y * e2x;
    out[a].x += fx; out[a].y += fy; out[a].z += fz;
    out[b].x += fx; out[b].y += fy; out[b].z += fz;
    out[c].x += fx; out[c].y += fy; out[c].z += fz;
  }
  for (size_t i = 0; i < n; ++i) {
    const float sq = out[i].x * out[i].x + out[i].y * out[i].y + out[i].z * out[i].z;
    // Only a vertex without any (non-degenerate) face stays zero; tiny meshes
    // still get unit normals.
    if (sq > 1e-30f) {
      const float inv = 1.0f / std::sqrt(sq);
      out[i].x *= inv; out[i].y *= inv; out[i].z *= inv;
    } else {
      out[i] = Vec3{};
    }
  }
  Touch(MeshAttribute::Normals);
}

void Mesh::RecalculateTangents() {
  const size_t n = vertices_.size();
  if (normals_.size() != n) RecalculateNormals();
  std::vector<Vec3> tan(n), bit(n);
  if (uvs_.size() == n) {
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
      const int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
      const Vec3 e1 = vertices_[b] - vertices_[a], e2 = vertices_[c] - vertices_[a];
      const Vec2 d1 = uvs_[b] - uvs_[a], d2 = uvs_[c] - uvs_[a];
      const float det = d1.x * d2.y - d2.x * d1.y;
      if (std::fabs(det) < 1e-12f) continue;  // degenerate mapping: no direction
      const float r = 1.0f / det;
      const Vec3 sdir = (e1 * d2.y - e2 * d1.y) * r;
      const Vec3 tdir = (e2 * d1.x - e1 * d2.x) * r;
      for (int v : {a, b, c}) { tan[v] += sdir; bit[v] += tdir; }
    }
  }
  tangents_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec3 nn = normals_[i];
    Vec3 t = tan[i] - nn * Vec3::Dot(nn, tan[i]);  // Gram-Schmidt against the normal
    if (t.SqrMagnitude() < 1e-20f) {
      // No usable direction from the texture: any perpendicular will do.
      Vec3 axis = std::fabs(nn.x) < 0.9f ? Vec3::Right() : Vec3::Up();
      t = Vec3::Cross(axis, nn);
      if (t.SqrMagnitude() < 1e-20f) t = Vec3::Right();
    }
    t = t / t.Magnitude();
    const float w = Vec3::Dot(Vec3::Cross(nn, t), bit[i]) < 0.0f ? -1.0f : 1.0f;
    tangents_[i] = Vec4(t, w);
  }
  Touch(MeshAttribute::Tangents);
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  Vec3 lo = vertices_[0], hi = vertices_[0];
  for (const Vec3& v : vertices_) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  bounds_ = Bounds::FromMinMax(lo, hi);
}

}  // namespace engine
