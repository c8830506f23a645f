#include "sim/SpringSolver.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <utility>

#include "sim/SurfaceLimits.h"

#if defined(__SSE2__)
#include <immintrin.h>
#define SLIMETOY_SPRING_SIMD 1
#else
#define SLIMETOY_SPRING_SIMD 0
#endif
// The four-springs-at-once pass needs AVX, which WebAssembly's SIMD (SSE
// through Emscripten's headers) does not have: the browser takes the narrow one.
#if SLIMETOY_SPRING_SIMD && !defined(__EMSCRIPTEN__)
#define SLIMETOY_SPRING_WIDE 1
#else
#define SLIMETOY_SPRING_WIDE 0
#endif

namespace slimetoy {

using engine::Vec3;

namespace {

constexpr uint8_t kFixed = 1, kBubble = 2;
constexpr uint32_t kNodeBytes = sizeof(SpringSolver::Node);
// A spring goes at least this many groups after the springs it waits for,
// when the order leaves the choice: their results are then ready.
constexpr int kGroupDistance = 3;

#if SLIMETOY_SPRING_SIMD

// One spring, x, y, z in one register: the plain pass's operations in its
// order (the fourth lane is spare).
inline void RelaxOne(char* base, const uint8_t* flags, uint32_t aOff, uint32_t bOff, float rest, float strength,
                     float ps, float sf, float tight) {
  const uint8_t fa = flags[aOff / kNodeBytes], fb = flags[bOff / kNodeBytes];
  if ((fa & fb & kFixed) && !((fa | fb) & kBubble)) return;  // both ends held: nothing would change
  float* na = reinterpret_cast<float*>(base + aOff);
  float* nb = reinterpret_cast<float*>(base + bOff);
  const __m128 A = _mm_load_ps(na), B = _mm_load_ps(nb);
  __m128 d = _mm_sub_ps(B, A);
  const __m128 m = _mm_mul_ps(d, d);
  // (x * x + y * y) + z * z, as Vec3::Magnitude adds them.
  const __m128 sq = _mm_add_ss(_mm_add_ss(m, _mm_shuffle_ps(m, m, 1)), _mm_movehl_ps(m, m));
  const float L = _mm_cvtss_f32(_mm_sqrt_ss(sq));
  if (L > 0) {
    const float gain = 1 - rest * tight / L;
    d = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_mul_ps(d, _mm_set1_ps(strength)), _mm_set1_ps(ps)), _mm_set1_ps(sf)),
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

void RelaxNarrow(const std::vector<SpringSolver::Group>& groups, char* base, const uint8_t* flags, float ps, float sf,
                 float tight) {
  for (const SpringSolver::Group& g : groups)
    for (int l = 0; l < 4; ++l)
      RelaxOne(base, flags, g.aOffset[l], g.bOffset[l], g.restDistance[l], g.strength[l], ps, sf, tight);
}

#if SLIMETOY_SPRING_WIDE

#define SLIMETOY_AVX __attribute__((target("avx")))

SLIMETOY_AVX inline __m128 BoundLanes(__m128 v, __m128 lo, __m128 hi) {
  return _mm_andnot_ps(_mm_cmpunord_ps(v, v), _mm_min_ps(_mm_max_ps(v, lo), hi));
}

SLIMETOY_AVX inline __m128 PositionAt(const char* base, uint32_t offset) {
  return _mm_load_ps(reinterpret_cast<const float*>(base + offset));
}

// c * strength * physicsStrength * stretchFactor * gain, bounded.
SLIMETOY_AVX inline __m128 Scale(__m128 c, __m128 strength, __m128 ps, __m128 sf, __m128 gain, __m128 lo, __m128 hi) {
  return BoundLanes(_mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_mul_ps(c, strength), ps), sf), gain), lo, hi);
}

// Adds (kAdd) or subtracts the correction d at one end of a spring, position
// and velocity in one 8-float operation: a free vertex moves and gains the
// velocity; a fixed bubble vertex moves in x and y only, its depth kept bit
// for bit; any other fixed vertex stays.
template <bool kAdd>
SLIMETOY_AVX inline void ApplyEnd(char* base, uint32_t offset, __m128 d, const uint8_t* flags) {
  float* node = reinterpret_cast<float*>(base + offset);
  const __m256 pv = _mm256_load_ps(node);
  const __m256 dd = _mm256_insertf128_ps(_mm256_castps128_ps256(d), d, 1);
  const __m256 moved = kAdd ? _mm256_add_ps(pv, dd) : _mm256_sub_ps(pv, dd);
  if (!(_mm256_movemask_ps(pv) & 0x80)) {  // the fixed mark is the velocity's fourth float
    _mm256_store_ps(node, moved);
  } else if (flags[offset / kNodeBytes] & kBubble) {
    _mm_store_ps(node, _mm_blend_ps(_mm256_castps256_ps128(pv), _mm256_castps256_ps128(moved), 3));
  }
}

SLIMETOY_AVX void RelaxWide(const std::vector<SpringSolver::Group>& groups, char* base, const uint8_t* flags, float ps,
                            float sf, float tight) {
  const __m128 ps4 = _mm_set1_ps(ps), sf4 = _mm_set1_ps(sf), tight4 = _mm_set1_ps(tight);
  const __m128 one = _mm_set1_ps(1), zero = _mm_setzero_ps();
  const __m128 hi = _mm_set1_ps(kMaxCoordinate), lo = _mm_set1_ps(-kMaxCoordinate);
  for (const SpringSolver::Group& g : groups) {
    // d = pb - pa of the four springs, then lanes to springs: dx, dy, dz (the fourth row is 0 - 0).
    __m128 dx = _mm_sub_ps(PositionAt(base, g.bOffset[0]), PositionAt(base, g.aOffset[0]));
    __m128 dy = _mm_sub_ps(PositionAt(base, g.bOffset[1]), PositionAt(base, g.aOffset[1]));
    __m128 dz = _mm_sub_ps(PositionAt(base, g.bOffset[2]), PositionAt(base, g.aOffset[2]));
    __m128 dw = _mm_sub_ps(PositionAt(base, g.bOffset[3]), PositionAt(base, g.aOffset[3]));
    _MM_TRANSPOSE4_PS(dx, dy, dz, dw);
    // L = |d| with (x * x + y * y) + z * z, as Vec3::Magnitude adds them.
    const __m128 L = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
    // 1 - rest * (2 - tightness) / L, then d * strength * physicsStrength * stretchFactor * that.
    const __m128 gain = _mm_sub_ps(one, _mm_div_ps(_mm_mul_ps(_mm_load_ps(g.restDistance), tight4), L));
    const __m128 strength = _mm_load_ps(g.strength);
    __m128 cx = Scale(dx, strength, ps4, sf4, gain, lo, hi);
    __m128 cy = Scale(dy, strength, ps4, sf4, gain, lo, hi);
    __m128 cz = Scale(dz, strength, ps4, sf4, gain, lo, hi);
    // Where L is not above 0, d stays as it is (spare lanes have L = 1).
    const __m128 stretched = _mm_cmpgt_ps(L, zero);
    if (_mm_movemask_ps(stretched) != 0xF) {
      cx = _mm_blendv_ps(dx, cx, stretched);
      cy = _mm_blendv_ps(dy, cy, stretched);
      cz = _mm_blendv_ps(dz, cz, stretched);
    }
    __m128 cw = zero;
    _MM_TRANSPOSE4_PS(cx, cy, cz, cw);  // back to one spring per register
    ApplyEnd<true>(base, g.aOffset[0], cx, flags);
    ApplyEnd<false>(base, g.bOffset[0], cx, flags);
    ApplyEnd<true>(base, g.aOffset[1], cy, flags);
    ApplyEnd<false>(base, g.bOffset[1], cy, flags);
    ApplyEnd<true>(base, g.aOffset[2], cz, flags);
    ApplyEnd<false>(base, g.bOffset[2], cz, flags);
    ApplyEnd<true>(base, g.aOffset[3], cw, flags);
    ApplyEnd<false>(base, g.bOffset[3], cw, flags);
  }
}

#undef SLIMETOY_AVX

#endif  // SLIMETOY_SPRING_WIDE

#else

void RelaxPlain(const std::vector<SpringSolver::Group>& groups, SpringSolver::Node* nodes, const uint8_t* flags,
                float ps, float sf, float tight) {
  for (const SpringSolver::Group& g : groups) {
    for (int l = 0; l < 4; ++l) {
      const uint32_t a = g.aOffset[l] / kNodeBytes, b = g.bOffset[l] / kNodeBytes;
      float* na = nodes[a].f;
      float* nb = nodes[b].f;
      Vec3 d = Vec3{nb[0], nb[1], nb[2]} - Vec3{na[0], na[1], na[2]};
      const float L = d.Magnitude();
      if (L > 0) d = Bound(d * g.strength[l] * ps * sf * (1 - g.restDistance[l] * tight / L));
      if (!(flags[a] & kFixed)) {
        na[4] += d.x, na[5] += d.y, na[6] += d.z;
        na[0] += d.x, na[1] += d.y, na[2] += d.z;
      } else if (flags[a] & kBubble) {
        na[0] += d.x, na[1] += d.y;
      }
      if (!(flags[b] & kFixed)) {
        nb[4] -= d.x, nb[5] -= d.y, nb[6] -= d.z;
        nb[0] -= d.x, nb[1] -= d.y, nb[2] -= d.z;
      } else if (flags[b] & kBubble) {
        nb[0] -= d.x, nb[1] -= d.y;
      }
    }
  }
}

#endif

}  // namespace

void SpringSolver::Build(const std::vector<VectorData>& vecData, std::span<const int> order) {
  std::vector<Written> written;
  written.reserve(springCount_);
  for (int i : order)
    for (const Constraint& c : vecData[static_cast<size_t>(i)].constraints)
      if (c.isActive) written.push_back({i, c.i, c.restDistance, c.strength});  // inactive: skipped by the pass
#if SLIMETOY_SPRING_WIDE
  wide = __builtin_cpu_supports("avx");
#endif
  // The same springs as the last Build (every slime of the same grid): its groups stand.
  if (written == written_ && nodes_.size() == vecData.size() + 2) return;
  const size_t m = written.size();
  springCount_ = m;

  // Each spring waits for the spring before it at each of its two vertices.
  std::vector<int> lastAt(vecData.size(), -1), waiting(m, 0);
  std::vector<std::pair<int, int>> next(m, {-1, -1});  // the next spring at a, at b
  for (size_t k = 0; k < m; ++k) {
    const int ends[2] = {written[k].a, written[k].b};
    for (int e = 0; e < (ends[1] == ends[0] ? 1 : 2); ++e) {  // (the surface's springs join two vertices)
      int& last = lastAt[static_cast<size_t>(ends[e])];
      if (last >= 0) {
        std::pair<int, int>& n = next[static_cast<size_t>(last)];
        (written[static_cast<size_t>(last)].a == ends[e] ? n.first : n.second) = static_cast<int>(k);
        ++waiting[k];
      }
      last = static_cast<int>(k);
    }
  }
  // Greedy groups of four among the springs whose waits are over, earliest
  // wanted group first, then written order.
  std::vector<int> wanted(m, 0);
  using Ready = std::pair<int, int>;  // wanted group, spring
  std::priority_queue<Ready, std::vector<Ready>, std::greater<Ready>> ready;
  for (size_t k = 0; k < m; ++k)
    if (waiting[k] == 0) ready.push({0, static_cast<int>(k)});
  const uint32_t spareA = static_cast<uint32_t>(vecData.size()) * kNodeBytes, spareB = spareA + kNodeBytes;
  groups_.clear();
  groups_.reserve(m / 4 + 64);
  std::vector<int> chosen;
  while (!ready.empty()) {
    Group g{};
    chosen.clear();
    for (int l = 0; l < 4; ++l) {
      if (ready.empty()) {
        g.aOffset[l] = spareA;
        g.bOffset[l] = spareB;
        continue;
      }
      const Written& s = written[static_cast<size_t>(ready.top().second)];
      chosen.push_back(ready.top().second);
      ready.pop();
      g.aOffset[l] = static_cast<uint32_t>(s.a) * kNodeBytes;
      g.bOffset[l] = static_cast<uint32_t>(s.b) * kNodeBytes;
      g.restDistance[l] = s.restDistance;
      g.strength[l] = s.strength;
    }
    // Springs freed by this group wait for a later one.
    const int here = static_cast<int>(groups_.size());
    for (int k : chosen) {
      for (int n : {next[static_cast<size_t>(k)].first, next[static_cast<size_t>(k)].second}) {
        if (n < 0) continue;
        wanted[static_cast<size_t>(n)] = std::max(wanted[static_cast<size_t>(n)], here + kGroupDistance);
        if (--waiting[static_cast<size_t>(n)] == 0) ready.push({wanted[static_cast<size_t>(n)], n});
      }
    }
    groups_.push_back(g);
  }

  // The spare nodes lie one unit apart, so a spare lane is an ordinary stretched spring that writes nothing.
  nodes_.assign(vecData.size() + 2, Node{});
  nodes_[vecData.size() + 1].f[0] = 1;
  for (size_t k = vecData.size(); k < nodes_.size(); ++k) nodes_[k].f[7] = -1;
  flags_.assign(vecData.size() + 2, kFixed);
  written_ = std::move(written);
}

void SpringSolver::Relax(std::span<Vec3> pos, std::vector<VectorData>& vecData, float physicsStrength,
                         float stretchFactor, float tightnessFactor) {
  const size_t n = vecData.size();
  for (size_t k = 0; k < n; ++k) {
    // Field by field: a whole-node temporary would be read back before its parts are stored.
    const VectorData& vd = vecData[k];
    float* f = nodes_[k].f;
    f[0] = pos[k].x, f[1] = pos[k].y, f[2] = pos[k].z, f[3] = 0;
    f[4] = vd.velocity.x, f[5] = vd.velocity.y, f[6] = vd.velocity.z, f[7] = vd.isCurrentlyFixed ? -1.0f : 0.0f;
    flags_[k] = static_cast<uint8_t>((vd.isCurrentlyFixed ? kFixed : 0) | (vd.isBubble ? kBubble : 0));
  }
  const float tight = 2 - tightnessFactor;
#if SLIMETOY_SPRING_SIMD
  char* base = reinterpret_cast<char*>(nodes_.data());
#if SLIMETOY_SPRING_WIDE
  if (wide)
    RelaxWide(groups_, base, flags_.data(), physicsStrength, stretchFactor, tight);
  else
#endif
    RelaxNarrow(groups_, base, flags_.data(), physicsStrength, stretchFactor, tight);
#else
  RelaxPlain(groups_, nodes_.data(), flags_.data(), physicsStrength, stretchFactor, tight);
#endif
  // The results, each component held within the bound (Bound, lane by lane):
  // each correction is bounded, but the dozen springs of a vertex can add up
  // past it under runaway parameters (a physics speed of 100).
#if SLIMETOY_SPRING_SIMD
  const __m128 lim = _mm_set1_ps(kMaxCoordinate), low = _mm_sub_ps(_mm_setzero_ps(), lim);
  auto bounded = [&](const float* f) {
    const __m128 v = _mm_load_ps(f);
    return _mm_andnot_ps(_mm_cmpunord_ps(v, v), _mm_min_ps(_mm_max_ps(v, low), lim));
  };
  static_assert(sizeof(Vec3) == 3 * sizeof(float));  // x, y, z packed: two floats, then one
  auto store = [](Vec3& out, __m128 v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(&out.x), v);
    _mm_store_ss(&out.z, _mm_movehl_ps(v, v));
  };
  for (size_t k = 0; k < n; ++k) {
    store(pos[k], bounded(nodes_[k].f));
    store(vecData[k].velocity, bounded(nodes_[k].f + 4));
  }
#else
  for (size_t k = 0; k < n; ++k) {
    const Node& nd = nodes_[k];
    pos[k] = Bound(Vec3{nd.f[0], nd.f[1], nd.f[2]});
    vecData[k].velocity = Bound(Vec3{nd.f[4], nd.f[5], nd.f[6]});
  }
#endif
}

}  // namespace slimetoy
