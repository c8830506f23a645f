#include "sim/SpringSolver.h"

#include <algorithm>
#include <cmath>

#include "sim/SurfaceLimits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace slimetoy {

using engine::Vec3;

namespace {

constexpr uint8_t kFixed = 1, kBubble = 2;

#if defined(__SSE2__)

// One spring with x, y, z in one register: the same IEEE single-precision
// operations, in the same order, as the plain pass (the fourth lane is spare).
inline void RelaxOne(SpringSolver::Node* nodes, const uint8_t* flags, const SpringSolver::Spring& s, float ps,
                     float sf, float tight) {
  const uint8_t fa = flags[s.a], fb = flags[s.b];
  if ((fa & fb & kFixed) && !((fa | fb) & kBubble)) return;  // both ends held: nothing would change
  float* na = nodes[s.a].f;
  float* nb = nodes[s.b].f;
  const __m128 A = _mm_load_ps(na), B = _mm_load_ps(nb);
  __m128 d = _mm_sub_ps(B, A);
  const __m128 m = _mm_mul_ps(d, d);
  // (x * x + y * y) + z * z, as Vec3::Magnitude adds them.
  const __m128 sq = _mm_add_ss(_mm_add_ss(m, _mm_shuffle_ps(m, m, 1)), _mm_movehl_ps(m, m));
  const float L = _mm_cvtss_f32(_mm_sqrt_ss(sq));
  if (L > 0) {
    const float gain = 1 - s.restDistance * tight / L;
    d = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_mul_ps(d, _mm_set1_ps(s.strength)), _mm_set1_ps(ps)), _mm_set1_ps(sf)),
                   _mm_set1_ps(gain));
    // The bound, lane by lane: the identity in range, the limit beyond, 0 for NaN.
    const __m128 lim = _mm_set1_ps(kMaxCoordinate);
    const __m128 nan = _mm_cmpunord_ps(d, d);
    d = _mm_andnot_ps(nan, _mm_min_ps(_mm_max_ps(d, _mm_sub_ps(_mm_setzero_ps(), lim)), lim));
  }
  // x and y of a fixed bubble vertex move; its depth stays bit for bit.
  const __m128 xyFromSum = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0));
  if (!(fa & kFixed)) {
    _mm_store_ps(na + 4, _mm_add_ps(_mm_load_ps(na + 4), d));
    _mm_store_ps(na, _mm_add_ps(A, d));
  } else if (fa & kBubble) {
    _mm_store_ps(na, _mm_or_ps(_mm_and_ps(xyFromSum, _mm_add_ps(A, d)), _mm_andnot_ps(xyFromSum, A)));
  }
  if (!(fb & kFixed)) {
    _mm_store_ps(nb + 4, _mm_sub_ps(_mm_load_ps(nb + 4), d));
    _mm_store_ps(nb, _mm_sub_ps(B, d));
  } else if (fb & kBubble) {
    _mm_store_ps(nb, _mm_or_ps(_mm_and_ps(xyFromSum, _mm_sub_ps(B, d)), _mm_andnot_ps(xyFromSum, B)));
  }
}

#else

inline void RelaxOne(SpringSolver::Node* nodes, const uint8_t* flags, const SpringSolver::Spring& s, float ps,
                     float sf, float tight) {
  float* na = nodes[s.a].f;
  float* nb = nodes[s.b].f;
  Vec3 pa{na[0], na[1], na[2]}, pb{nb[0], nb[1], nb[2]};
  Vec3 d = pb - pa;
  const float L = d.Magnitude();
  if (L > 0) d = Bound(d * s.strength * ps * sf * (1 - s.restDistance * tight / L));
  const uint8_t fa = flags[s.a], fb = flags[s.b];
  if (!(fa & kFixed)) {
    na[4] += d.x, na[5] += d.y, na[6] += d.z;
    na[0] += d.x, na[1] += d.y, na[2] += d.z;
  } else if (fa & kBubble) {
    na[0] += d.x, na[1] += d.y;
  }
  if (!(fb & kFixed)) {
    nb[4] -= d.x, nb[5] -= d.y, nb[6] -= d.z;
    nb[0] -= d.x, nb[1] -= d.y, nb[2] -= d.z;
  } else if (fb & kBubble) {
    nb[0] -= d.x, nb[1] -= d.y;
  }
}

#endif

}  // namespace

void SpringSolver::Build(const std::vector<VectorData>& vecData, std::span<const int> order) {
  struct Entry {
    int wave;
    Spring spring;
  };
  std::vector<int> lastWave(vecData.size(), -1);
  std::vector<Entry> entries;
  for (int i : order) {
    for (const Constraint& c : vecData[static_cast<size_t>(i)].constraints) {
      if (!c.isActive) continue;  // skipped by the pass: no effect, no order
      int& wi = lastWave[static_cast<size_t>(i)];
      int& wj = lastWave[static_cast<size_t>(c.i)];
      const int w = std::max(wi, wj) + 1;
      wi = wj = w;
      entries.push_back({w, Spring{i, c.i, c.restDistance, c.strength}});
    }
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) { return x.wave < y.wave; });
  springs_.clear();
  springs_.reserve(entries.size());
  waves_ = entries.empty() ? 0 : static_cast<size_t>(entries.back().wave) + 1;
  for (const Entry& e : entries) springs_.push_back(e.spring);
  nodes_.assign(vecData.size(), Node{});
  flags_.assign(vecData.size(), 0);
}

void SpringSolver::Relax(std::span<Vec3> pos, std::vector<VectorData>& vecData, float physicsStrength,
                         float stretchFactor, float tightnessFactor) {
  const size_t n = vecData.size();
  for (size_t k = 0; k < n; ++k) {
    const Vec3 p = pos[k], v = vecData[k].velocity;
    nodes_[k] = Node{{p.x, p.y, p.z, 0, v.x, v.y, v.z, 0}};
    flags_[k] = static_cast<uint8_t>((vecData[k].isCurrentlyFixed ? kFixed : 0) | (vecData[k].isBubble ? kBubble : 0));
  }
  const float tight = 2 - tightnessFactor;
  Node* nodes = nodes_.data();
  const uint8_t* flags = flags_.data();
  for (const Spring& s : springs_) RelaxOne(nodes, flags, s, physicsStrength, stretchFactor, tight);
  for (size_t k = 0; k < n; ++k) {
    const Node& nd = nodes_[k];
    pos[k] = {nd.f[0], nd.f[1], nd.f[2]};
    vecData[k].velocity = {nd.f[4], nd.f[5], nd.f[6]};
  }
}

}  // namespace slimetoy
