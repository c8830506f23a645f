/*
 * Generates and shapes float samples for the sound makers. Random numbers and filter outputs come
 * one sample at a time, while the fade, mean, peak and loop functions work on whole buffers. The
 * generator and both filters carry state between calls, so samples must be fed in time order and
 * each signal needs its own filter object. Normalise belongs last, since fading or removing the
 * mean changes the peak.
 */
#include "tools/soundgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace soundgen {

Rng::Rng(uint64_t seed) : state_(seed * 6364136223846793005ull + 1442695040888963407ull) { Next(); }

uint32_t Rng::Next() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ull + 1442695040888963407ull;
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = static_cast<uint32_t>(old >> 59u);
  // When rot is 0 the left shift would be by 32, which is undefined for a 32-bit value; the mask
  // turns it into 0 and the result is xorshifted itself.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

double Rng::Uniform() { return Next() / 4294967296.0; }
double Rng::Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

void OnePole::SetCutoff(double cutoff) {
  a_ = static_cast<float>(1.0 - std::exp(-kTau * cutoff / kSampleRate));
}

Svf::Out Svf::Process(float x, double cutoff, double q) {
  // tan grows without bound towards half the sample rate, 24000 Hz, so the cutoff stops at 21600
  // Hz. The lower limit keeps g positive when modulation pushes the cutoff below zero.
  double g = std::tan(kTau / 2 * std::clamp(cutoff, 10.0, 0.45 * kSampleRate) / kSampleRate);
  double k = 1.0 / q;
  double a1 = 1.0 / (1.0 + g * (g + k));
  double a2 = g * a1;
  double a3 = g * a2;
  double v3 = x - ic2_;
  double v1 = a1 * ic1_ + a2 * v3;
  double v2 = ic2_ + a2 * ic1_ + a3 * v3;
  ic1_ = 2 * v1 - ic1_;
  ic2_ = 2 * v2 - ic2_;
  return {static_cast<float>(v2), static_cast<float>(v1), static_cast<float>(x - k * v1 - v2)};
}

float Ramp(double t, double length) {
  if (t <= 0) return 0;
  if (t >= length) return 1;
  return static_cast<float>(0.5 - 0.5 * std::cos(kTau / 2 * t / length));
}

void FadeEdges(std::vector<float>& s, double seconds) {
  size_t n = std::min(s.size() / 2, static_cast<size_t>(seconds * kSampleRate));
  for (size_t i = 0; i < n; ++i) {
    float g = Ramp(static_cast<double>(i), static_cast<double>(n));
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
}

void RemoveDc(std::vector<float>& s) {
  if (s.empty()) return;
  double sum = 0;
  for (float v : s) sum += v;
  float mean = static_cast<float>(sum / static_cast<double>(s.size()));
  for (float& v : s) v -= mean;
}

void Normalise(std::vector<float>& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::fabs(v));
  // A silent buffer has no peak to scale from; leaving it alone avoids dividing by zero.
  if (m <= 0) return;
  float g = peak / m;
  for (float& v : s) v *= g;
}

std::vector<float> MakeSeamlessLoop(const std::vector<float>& extended, size_t fade) {
  if (fade == 0 || extended.size() <= 2 * fade) throw std::invalid_argument("loop too short for its crossfade");
  size_t loop = extended.size() - fade;
  std::vector<float> out(extended.begin(), extended.begin() + static_cast<std::ptrdiff_t>(loop));
  // At i = 0 the gains are 0 and 1, so out[0] is extended[loop], the sample that follows the last
  // one kept.
  for (size_t i = 0; i < fade; ++i) {
    double u = static_cast<double>(i) / static_cast<double>(fade);
    float in = static_cast<float>(std::sin(kTau / 4 * u));
    float outGain = static_cast<float>(std::cos(kTau / 4 * u));
    out[i] = extended[i] * in + extended[loop + i] * outGain;
  }
  return out;
}

}  // namespace soundgen
