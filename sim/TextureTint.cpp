#include "sim/TextureTint.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#define SLIMETOY_TINT_SIMD 1
#else
#define SLIMETOY_TINT_SIMD 0
#endif

namespace slimetoy::tint {

using engine::Rgba;
using Hsv = std::array<float, 3>;

static_assert(sizeof(Rgba) == 4 * sizeof(float), "pixels packed r, g, b, a");
static_assert(sizeof(Hsv) == 3 * sizeof(float), "(h, s, v) packed");

Rgba TintOne(const Hsv& hsv, float d, float hue, float saturation, float value) {
  float h = hsv[0], s = hsv[1], v = hsv[2];
  if (hue != -1) h = std::fmod(d + h, 1.0f);
  if (saturation != 0) s = engine::mathf::Clamp(s + saturation, 0.0f, 1.0f);
  if (value != 0) v = engine::mathf::Clamp(v + value, 0.0f, 1.0f);
  Rgba rgb = engine::HsvToRgb(h, s, v);
  rgb.a = 1;
  return rgb;
}

#if SLIMETOY_TINT_SIMD
namespace {

// Lanes of four floats (SSE2).
struct Sse {
  using V = __m128;
  static constexpr size_t N = 4;
  static V Set(float x) { return _mm_set1_ps(x); }
  static V Add(V a, V b) { return _mm_add_ps(a, b); }
  static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
  static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
  static V Div(V a, V b) { return _mm_div_ps(a, b); }
  static V Lt(V a, V b) { return _mm_cmplt_ps(a, b); }
  static V Gt(V a, V b) { return _mm_cmpgt_ps(a, b); }
  static V Ge(V a, V b) { return _mm_cmpge_ps(a, b); }
  static V Eq(V a, V b) { return _mm_cmpeq_ps(a, b); }
  static V And(V a, V b) { return _mm_and_ps(a, b); }
  static V Or(V a, V b) { return _mm_or_ps(a, b); }
  static V AndNot(V m, V a) { return _mm_andnot_ps(m, a); }  // a where m is clear
  static V Sel(V m, V a, V b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }  // m ? a : b
  static V Min(V a, V b) { return _mm_min_ps(a, b); }                                         // a < b ? a : b
  static V Trunc(V a) { return _mm_cvtepi32_ps(_mm_cvttps_epi32(a)); }
  static bool All(V m) { return _mm_movemask_ps(m) == 0xF; }
  static V Clamp01(V x) {  // mathf::Clamp(x, 0, 1)
    return Sel(Lt(x, Set(0)), Set(0), Sel(Gt(x, Set(1)), Set(1), x));
  }

  static void LoadRgb(const Rgba* p, V& r, V& g, V& b) {
    V a;
    r = _mm_loadu_ps(&p[0].r), g = _mm_loadu_ps(&p[1].r), b = _mm_loadu_ps(&p[2].r), a = _mm_loadu_ps(&p[3].r);
    _MM_TRANSPOSE4_PS(r, g, b, a);
  }
  static void StoreRgb1(Rgba* p, V r, V g, V b) {
    V a = _mm_set1_ps(1);
    _MM_TRANSPOSE4_PS(r, g, b, a);
    _mm_storeu_ps(&p[0].r, r), _mm_storeu_ps(&p[1].r, g), _mm_storeu_ps(&p[2].r, b), _mm_storeu_ps(&p[3].r, a);
  }
  // a = h0 s0 v0 h1, b = s1 v1 h2 s2, c = v2 h3 s3 v3
  static void LoadHsv(const Hsv* p, V& h, V& s, V& v) {
    const float* f = p->data();
    const V a = _mm_loadu_ps(f), b = _mm_loadu_ps(f + 4), c = _mm_loadu_ps(f + 8);
    h = _mm_shuffle_ps(a, _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 0, 3, 2)), _MM_SHUFFLE(3, 0, 3, 0));
    s = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)), _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)),
                       _MM_SHUFFLE(2, 0, 2, 0));
    v = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)), _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 0, 0)),
                       _MM_SHUFFLE(2, 0, 2, 0));
  }
  static void StoreHsv(Hsv* p, V h, V s, V v) {
    float* f = p->data();
    const V hs01 = _mm_unpacklo_ps(h, s), hs23 = _mm_unpackhi_ps(h, s);  // h0 s0 h1 s1, h2 s2 h3 s3
    _mm_storeu_ps(f, _mm_shuffle_ps(hs01, _mm_shuffle_ps(v, hs01, _MM_SHUFFLE(2, 2, 0, 0)), _MM_SHUFFLE(2, 0, 1, 0)));
    _mm_storeu_ps(f + 4, _mm_shuffle_ps(_mm_shuffle_ps(hs01, v, _MM_SHUFFLE(1, 1, 3, 3)), hs23, _MM_SHUFFLE(1, 0, 2, 0)));
    _mm_storeu_ps(f + 8, _mm_shuffle_ps(_mm_shuffle_ps(v, hs23, _MM_SHUFFLE(2, 2, 2, 2)),
                                        _mm_shuffle_ps(hs23, v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0)));
  }
};

// engine::RgbToHsv, lane by lane; returns the pixels done (a multiple of L::N).
template <class L>
size_t HsvLanes(const Rgba* px, Hsv* out, size_t n) {
  using V = typename L::V;
  const V zero = L::Set(0), one = L::Set(1), two = L::Set(2), four = L::Set(4), six = L::Set(6);
  size_t i = 0;
  for (; i + L::N <= n; i += L::N) {
    V r, g, b;
    L::LoadRgb(px + i, r, g, b);
    // The dominant channel (blue, else green, else red) and the other two.
    const V isB = L::And(L::Gt(b, g), L::Gt(b, r));
    const V isG = L::AndNot(isB, L::Gt(g, r));
    const V dom = L::Sel(isB, b, L::Sel(isG, g, r));
    const V c1 = L::Sel(isB, r, L::Sel(isG, b, g));
    const V c2 = L::Sel(isB, g, L::Sel(isG, r, b));
    const V offset = L::Sel(isB, four, L::And(isG, two));
    const V delta = L::Sub(dom, L::Min(c2, c1));  // std::min(c1, c2)
    const V grey = L::Or(L::Eq(dom, zero), L::Eq(delta, zero));
    const V s = L::AndNot(grey, L::Div(delta, dom));
    V h = L::Div(L::Add(offset, L::Div(L::Sub(c1, c2), delta)), six);
    h = L::AndNot(grey, L::Sel(L::Lt(h, zero), L::Add(h, one), h));
    L::StoreHsv(out + i, h, s, dom);
  }
  return i;
}

// TintOne, lane by lane, for groups of hues in [0, 1) after the turn (sectors
// 0 to 5 of HsvToRgb); any other group goes through TintOne itself.
template <class L>
size_t TintLanes(const Hsv* hsv, Rgba* out, size_t n, float d, float hue, float saturation, float value) {
  using V = typename L::V;
  const V zero = L::Set(0), one = L::Set(1), two = L::Set(2), six = L::Set(6);
  const V dd = L::Set(d), sat = L::Set(saturation), val = L::Set(value);
  size_t i = 0;
  for (; i + L::N <= n; i += L::N) {
    V h, s, v;
    L::LoadHsv(hsv + i, h, s, v);
    bool fast = true;
    if (hue != -1) {
      // fmod(x, 1) of x in [0, 2) is x, or x - 1 (exact); other x take fmod itself.
      const V x = L::Add(dd, h);
      fast = L::All(L::And(L::Ge(x, zero), L::Lt(x, two)));
      h = L::Sel(L::Ge(x, one), L::Sub(x, one), x);
    }
    if (!fast || !L::All(L::And(L::Ge(h, zero), L::Lt(h, one)))) {
      for (size_t k = i; k < i + L::N; ++k) out[k] = TintOne(hsv[k], d, hue, saturation, value);
      continue;
    }
    if (saturation != 0) s = L::Clamp01(L::Add(s, sat));
    if (value != 0) v = L::Clamp01(L::Add(v, val));
    const V h6 = L::Mul(h, six);
    const V sector = L::Trunc(h6);  // floor: h6 >= 0
    const V f = L::Sub(h6, sector);
    const V p = L::Mul(v, L::Sub(one, s));
    const V q = L::Mul(v, L::Sub(one, L::Mul(s, f)));
    const V t = L::Mul(v, L::Sub(one, L::Mul(s, L::Sub(one, f))));
    const V m0 = L::Eq(sector, zero), m1 = L::Eq(sector, one), m2 = L::Eq(sector, two), m3 = L::Eq(sector, L::Set(3)),
            m4 = L::Eq(sector, L::Set(4)), m5 = L::Eq(sector, L::Set(5));
    // The sectors' (r, g, b): (v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q); no
    // saturation: grey (v, v, v).
    const V grey = L::Eq(s, zero);
    const V r = L::Sel(L::Or(grey, L::Or(m0, m5)), v, L::Sel(m1, q, L::Sel(L::Or(m2, m3), p, t)));
    const V g = L::Sel(L::Or(grey, L::Or(m1, m2)), v, L::Sel(m0, t, L::Sel(m3, q, p)));
    const V b = L::Sel(L::Or(grey, L::Or(m3, m4)), v, L::Sel(L::Or(m0, m1), p, L::Sel(m2, t, q)));
    L::StoreRgb1(out + i, r, g, b);
  }
  return i;
}

}  // namespace
#endif

void PixelsToHsv(const Rgba* px, Hsv* out, size_t n) {
  size_t i = 0;
#if SLIMETOY_TINT_SIMD
  i = HsvLanes<Sse>(px, out, n);
#endif
  for (; i < n; ++i) engine::RgbToHsv(px[i], out[i][0], out[i][1], out[i][2]);
}

void TintPixels(const Hsv* hsv, Rgba* out, size_t n, float d, float hue, float saturation, float value) {
  size_t i = 0;
#if SLIMETOY_TINT_SIMD
  i = TintLanes<Sse>(hsv, out, n, d, hue, saturation, value);
#endif
  for (; i < n; ++i) out[i] = TintOne(hsv[i], d, hue, saturation, value);
}

}  // namespace slimetoy::tint
