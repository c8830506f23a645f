#include "tools/soundgen/UiSounds.h"

#include <cmath>

#include "tools/soundgen/Synth.h"

namespace soundgen {
namespace {

size_t Samples(double seconds) { return static_cast<size_t>(std::lround(seconds * kSampleRate)); }

// A bell-like note: a sine with a quieter octave and a soft inharmonic
// partial, quick attack, exponential decay.
void AddBell(std::vector<float>& s, double start, double freq, double decay, float gain) {
  const size_t first = Samples(start);
  for (size_t k = 0; first + k < s.size(); ++k) {
    double t = static_cast<double>(k) / kSampleRate;
    double env = Ramp(t, 0.004) * std::exp(-t / decay);
    if (env < 1e-5 && t > 0.05) break;
    double v = std::sin(kTau * freq * t) + 0.3 * std::sin(kTau * 2.0 * freq * t) * std::exp(-t / (decay * 0.4)) +
               0.12 * std::sin(kTau * 2.76 * freq * t) * std::exp(-t / (decay * 0.25));
    s[first + k] += gain * static_cast<float>(env * v);
  }
}

// A blip whose pitch glides from f0 to f1 over its length.
void AddBlip(std::vector<float>& s, double length, double f0, double f1, double decay) {
  double phase = 0;
  for (size_t k = 0; k < Samples(length) && k < s.size(); ++k) {
    double t = static_cast<double>(k) / kSampleRate;
    double f = f0 + (f1 - f0) * (t / length);
    phase += kTau * f / kSampleRate;
    s[k] += static_cast<float>(Ramp(t, 0.003) * std::exp(-t / decay) * std::sin(phase));
  }
}

Sound Finish(const char* file, std::vector<float> s, float peak, double cutoff) {
  OnePole soft(cutoff);
  for (float& v : s) v = soft.LowPass(v);
  FadeEdges(s, 0.004);
  Normalise(s, peak);
  return {file, std::move(s)};
}

}  // namespace

Sound MakeSelect() {
  std::vector<float> s(Samples(0.12));
  AddBlip(s, 0.12, 1040, 880, 0.028);
  AddBell(s, 0.0, 1760, 0.02, 0.12f);
  return Finish("Select.wav", std::move(s), 0.6f, 4500);
}

Sound MakeUnlock() {
  std::vector<float> s(Samples(1.1));
  // C6, E6, G6: a rising major arpeggio.
  AddBell(s, 0.0, 1046.5, 0.22, 0.6f);
  AddBell(s, 0.09, 1318.5, 0.24, 0.55f);
  AddBell(s, 0.18, 1568.0, 0.36, 0.6f);
  return Finish("Unlock.wav", std::move(s), 0.7f, 7000);
}

Sound MakeDone() {
  std::vector<float> s(Samples(1.6));
  // F major over two octaves, struck nearly together, with a high sparkle.
  const double notes[] = {698.5, 880.0, 1046.5, 1396.9};
  for (int i = 0; i < 4; ++i) AddBell(s, 0.03 * i, notes[i], 0.45, 0.45f);
  AddBell(s, 0.16, 2793.8, 0.25, 0.15f);
  AddBell(s, 0.24, 2093.0, 0.3, 0.12f);
  return Finish("Done.wav", std::move(s), 0.7f, 8000);
}

Sound MakeDelete() {
  std::vector<float> s(Samples(0.22));
  AddBlip(s, 0.22, 620, 300, 0.06);
  return Finish("Delete.wav", std::move(s), 0.6f, 3000);
}

}  // namespace soundgen
