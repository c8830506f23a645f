/*
 * Keeps a mesh's vertex arrays and triangle list consistent and derives normals, tangents and
 * bounds from them. Setters check their input before they store it, then raise the change counter
 * of the array they wrote. Positions come first, since the other attributes and the triangle
 * indices are checked against the current vertex count. Nothing is derived by the setters, so
 * after moving vertices the caller runs RecalculateNormals, then RecalculateTangents, which reads
 * the normals, and RecalculateBounds as needed.
 */
#include "engine/gfx/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "engine/core/Errors.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

uint64_t Mesh::NextId() {
  // Atomic, so meshes made on different threads still get distinct ids.
  static std::atomic<uint64_t> next{1};
  return next++;
}

// versions_ and id_ are not in the list, so their default initialisers run. A new data field has
// to be added both here and in operator=.
Mesh::Mesh(const Mesh& o)
    : name(o.name), vertices_(o.vertices_), normals_(o.normals_), uvs_(o.uvs_), colors_(o.colors_),
      tangents_(o.tangents_), triangles_(o.triangles_), maxIndex_(o.maxIndex_), bounds_(o.bounds_),
      dynamic_(o.dynamic_) {}

// The counters move on from their own values instead of taking those of o, which could repeat a
// number this id has already had for other data.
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
  // Comparing with the stored maximum saves a scan of the triangles. With a highest index of 5,
  // five vertices throw and six pass; without triangles maxIndex_ is -1 and even an empty list
  // passes.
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
  // Stays -1 for an empty list, which removes the lower limit in SetVertices.
  int hi = -1;
  for (int i : tris) {
    if (i < 0 || i >= VertexCount())
      throw ArgumentError("Mesh '" + name + "': triangle index " + std::to_string(i) +
                          " outside [0, " + std::to_string(VertexCount()) + ")");
    hi = std::max(hi, i);
  }
  // Reached only when the whole list has passed, so a throw leaves the old triangles and maxIndex_
  // in place.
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

// Corner order decides the side a normal points to: (0, 0, 0), (1, 0, 0), (0, 1, 0) give e1 = (1,
// 0, 0), e2 = (0, 1, 0) and the normal (0, 0, 1). Swapping two corners turns it round.
void Mesh::RecalculateNormals() {
  const size_t n = vertices_.size();
  normals_.resize(n);
  paddedPositions_.resize(n);
  normalSums_.resize(n);
  for (size_t i = 0; i < n; ++i) paddedPositions_[i] = Padded{{vertices_[i].x, vertices_[i].y, vertices_[i].z, 0}};
  // resize keeps the sums of an earlier call, so they must be zeroed before faces are added.
  std::fill(normalSums_.begin(), normalSums_.end(), Padded{});
  const Padded* p = paddedPositions_.data();
  Padded* sum = normalSums_.data();
  const int* t = triangles_.data();
  const size_t tn = triangles_.size();
  // Each face's unnormalised normal, e1 x e2 (its length is twice the area:
  // the weight), added to its three corners in triangle order. Lane by lane
  // these are the same float operations as the plain cross product.
#if defined(__SSE2__)
  for (size_t i = 0; i < tn; i += 3) {
    const int a = t[i], b = t[i + 1], c = t[i + 2];
    // _mm_load_ps needs 16-byte alignment, which Padded guarantees.
    const __m128 pa = _mm_load_ps(p[a].v);
    const __m128 e1 = _mm_sub_ps(_mm_load_ps(p[b].v), pa);
    const __m128 e2 = _mm_sub_ps(_mm_load_ps(p[c].v), pa);
    // (e1y e2z - e1z e2y, e1z e2x - e1x e2z, e1x e2y - e1y e2x)
    const __m128 e1yzx = _mm_shuffle_ps(e1, e1, _MM_SHUFFLE(3, 0, 2, 1));
    // _MM_SHUFFLE names the source lanes from the highest down: (3, 1, 0, 2) puts z, x, y into
    // lanes 0, 1, 2 and leaves the padding in lane 3.
    const __m128 e1zxy = _mm_shuffle_ps(e1, e1, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 e2yzx = _mm_shuffle_ps(e2, e2, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 e2zxy = _mm_shuffle_ps(e2, e2, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 f = _mm_sub_ps(_mm_mul_ps(e1yzx, e2zxy), _mm_mul_ps(e1zxy, e2yzx));
    _mm_store_ps(sum[a].v, _mm_add_ps(_mm_load_ps(sum[a].v), f));
    _mm_store_ps(sum[b].v, _mm_add_ps(_mm_load_ps(sum[b].v), f));
    _mm_store_ps(sum[c].v, _mm_add_ps(_mm_load_ps(sum[c].v), f));
  }
#else
  for (size_t i = 0; i < tn; i += 3) {
    const int a = t[i], b = t[i + 1], c = t[i + 2];
    const float* pa = p[a].v;
    const float e1x = p[b].v[0] - pa[0], e1y = p[b].v[1] - pa[1], e1z = p[b].v[2] - pa[2];
    const float e2x = p[c].v[0] - pa[0], e2y = p[c].v[1] - pa[1], e2z = p[c].v[2] - pa[2];
    const float f[3] = {e1y * e2z - e1z * e2y, e1z * e2x - e1x * e2z, e1x * e2y - e1y * e2x};
    for (int k = 0; k < 3; ++k) {
      sum[a].v[k] += f[k];
      sum[b].v[k] += f[k];
      sum[c].v[k] += f[k];
    }
  }
#endif
  Vec3* out = normals_.data();
  for (size_t i = 0; i < n; ++i) {
    const float x = sum[i].v[0], y = sum[i].v[1], z = sum[i].v[2];
    // Overflows to infinity once a component passes about 1.8e19, hence the upper limit in the
    // first test.
    const float sq = x * x + y * y + z * z;
    // Only a vertex without any (non-degenerate) face stays zero; tiny meshes
    // still get unit normals.
    if (sq > 1e-30f && sq <= std::numeric_limits<float>::max()) {
      const float inv = 1.0f / std::sqrt(sq);
      out[i] = {x * inv, y * inv, z * inv};
    } else if (sq > 1e-30f && std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) {
      // Only the squared length overflowed (huge coordinates): the direction
      // is still there once the sum is scaled down by its largest component.
      const float m = std::max(std::fabs(x), std::max(std::fabs(y), std::fabs(z)));
      // The largest component becomes 1 or -1, so the squared length lies between 1 and 3. A sum
      // of (3e20, 4e20, 0) scales to (0.75, 1, 0) and ends as (0.6, 0.8, 0).
      const float sx = x / m, sy = y / m, sz = z / m;
      const float inv = 1.0f / std::sqrt(sx * sx + sy * sy + sz * sz);
      out[i] = {sx * inv, sy * inv, sz * inv};
    } else {
      out[i] = Vec3{};  // no face, or the face normal itself overflowed (inf/NaN)
    }
  }
  Touch(MeshAttribute::Normals);
}

void Mesh::RecalculateTangents() {
  const size_t n = vertices_.size();
  // Normals of the right count are used as they are, even if the positions have changed since.
  if (normals_.size() != n) RecalculateNormals();
  std::vector<Vec3> tan(n), bit(n);
  // Without texture coordinates both sums stay zero, so each vertex takes the fallback direction
  // below and w = 1.
  if (uvs_.size() == n) {
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
      const int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
      const Vec3 e1 = vertices_[b] - vertices_[a], e2 = vertices_[c] - vertices_[a];
      const Vec2 d1 = uvs_[b] - uvs_[a], d2 = uvs_[c] - uvs_[a];
      const float det = d1.x * d2.y - d2.x * d1.y;
      if (std::fabs(det) < 1e-12f) continue;  // degenerate mapping: no direction
      const float r = 1.0f / det;
      // Solves e1 = d1.x * sdir + d1.y * tdir and the same for e2, giving the directions in which
      // u and v grow. Edges (2, 0, 0) and (0, 2, 0) with d1 = (1, 0), d2 = (0, 1) have det 1, sdir
      // (2, 0, 0) and tdir (0, 2, 0).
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
      // A zero normal makes the cross product zero too; a fixed axis keeps the division by the
      // length defined.
      if (t.SqrMagnitude() < 1e-20f) t = Vec3::Right();
    }
    t = t / t.Magnitude();
    // Mirrored texture coordinates give -1. Normal (0, 0, 1) and tangent (1, 0, 0) cross to (0, 1,
    // 0); against a bit sum of (0, -2, 0) the dot product is -2, so w = -1.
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
  // Starting from a vertex instead of zero keeps the origin out of the box of a mesh that lies
  // away from it.
  Vec3 lo = vertices_[0], hi = vertices_[0];
  for (const Vec3& v : vertices_) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  bounds_ = Bounds::FromMinMax(lo, hi);
}

}  // namespace engine
