// Small building blocks for synthesising sounds deterministically: a seeded
// noise source, filters, envelopes and the loop seam. Same seed, same samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundgen {

constexpr int kSampleRate = 48000;
constexpr double kTau = 6.283185307179586;

// PCG32: a fixed, portable generator, independent of the engine's shared one.
class Rng {
 public:
  explicit Rng(uint64_t seed);
  uint32_t Next();
  double Uniform();                    // [0, 1)
  double Range(double lo, double hi);  // [lo, hi)
  float Noise() { return static_cast<float>(Range(-1.0, 1.0)); }

 private:
  uint64_t state_;
};

// One-pole low-pass (6 dB/octave), cutoff in Hz.
class OnePole {
 public:
  explicit OnePole(double cutoff) { SetCutoff(cutoff); }
  void SetCutoff(double cutoff);
  float LowPass(float x) { return y_ += a_ * (x - y_); }
  float HighPass(float x) { return x - LowPass(x); }

 private:
  float a_ = 1, y_ = 0;
};

// State-variable filter (trapezoidal), stable under fast cutoff modulation.
class Svf {
 public:
  struct Out {
    float low, band, high;
  };
  Out Process(float x, double cutoff, double q);

 private:
  double ic1_ = 0, ic2_ = 0;
};

// Raised-cosine ramp from 0 to 1 over `length` seconds at t = 0.. length.
float Ramp(double t, double length);
// Fades the first and last `seconds` of the buffer with raised-cosine ramps.
void FadeEdges(std::vector<float>& s, double seconds);
// Removes the mean.
void RemoveDc(std::vector<float>& s);
// Scales so the largest magnitude is `peak`.
void Normalise(std::vector<float>& s, float peak);
// Folds the last `fade` samples of a buffer of loop + fade samples onto its
// start with an equal-power crossfade and drops them: the result repeats
// without a seam, because its last sample is followed in the source by the
// one that now opens it.
std::vector<float> MakeSeamlessLoop(const std::vector<float>& extended, std::size_t fade);

}  // namespace soundgen
