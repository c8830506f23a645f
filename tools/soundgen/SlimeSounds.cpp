#include "tools/soundgen/SlimeSounds.h"

#include <cmath>

#include "tools/soundgen/Synth.h"
#include "tools/soundgen/UiSounds.h"

namespace soundgen {
namespace {

size_t Samples(double seconds) { return static_cast<size_t>(std::lround(seconds * kSampleRate)); }
double TimeOf(size_t i) { return static_cast<double>(i) / kSampleRate; }

// Adds a decaying sine whose frequency glides from f0 toward f1 with time
// constant `glide`; the amplitude rises over `attack` and decays with `decay`.
void AddChirp(std::vector<float>& s, double start, double length, double f0, double f1, double glide,
              double attack, double decay, float gain) {
  size_t first = Samples(start);
  size_t count = Samples(length);
  double phase = 0;
  for (size_t k = 0; k < count && first + k < s.size(); ++k) {
    double t = TimeOf(k);
    double f = f1 + (f0 - f1) * std::exp(-t / glide);
    phase += kTau * f / kSampleRate;
    double env = Ramp(t, attack) * std::exp(-t / decay) * Ramp(length - t, 0.004);
    s[first + k] += gain * static_cast<float>(env * std::sin(phase));
  }
}

}  // namespace

Sound MakeSlimeMove() {
  const double loopSeconds = 2.0;
  const size_t loop = Samples(loopSeconds);
  const size_t fade = Samples(0.25);
  std::vector<float> x(loop + fade);
  Rng rng(0x51A1E0001);
  Svf body, squelch, soft1, soft2;
  OnePole rumble(260), dc(45);
  // Slow modulation periodic in the loop length, so both sides of the seam
  // carry the same movement.
  auto lfo = [&](double t, double cycles, double phase) { return std::sin(kTau * cycles * t / loopSeconds + phase); };
  for (size_t i = 0; i < x.size(); ++i) {
    double t = TimeOf(i);
    float n = rng.Noise();
    double centre = 520 + 220 * lfo(t, 3, 0.0) + 110 * lfo(t, 7, 1.3);
    float wet = body.Process(n, centre, 2.2).band;
    float thick = rumble.LowPass(n) * 2.2f;
    double swell = 0.55 + 0.45 * (0.5 + 0.5 * lfo(t, 5, 0.4)) * (0.7 + 0.3 * lfo(t, 2, 2.1));
    float v = static_cast<float>(swell) * (0.65f * wet + 0.35f * thick);
    // Sticky little squelches: resonant noise bursts gliding downward.
    v += 0.5f * squelch.Process(n, 300 + 250 * (0.5 + 0.5 * lfo(t, 11, 0.7)), 6.0).band *
         static_cast<float>(std::pow(0.5 + 0.5 * lfo(t, 9, 2.5), 6.0));
    // Steep roll-off above ~1.2 kHz: soft and wet, never hissy.
    v = soft2.Process(soft1.Process(v, 1200, 0.707).low, 1200, 0.707).low;
    x[i] = dc.HighPass(v);
  }
  // A few soft blips scattered through the loop, the tail ones folded over the seam.
  for (int k = 0; k < 9; ++k) {
    double at = rng.Range(0.0, loopSeconds + 0.2);
    double f0 = rng.Range(380, 560);
    AddChirp(x, at, 0.09, f0, f0 * 0.45, 0.03, 0.006, 0.03, static_cast<float>(rng.Range(0.05, 0.1)));
  }
  std::vector<float> s = MakeSeamlessLoop(x, fade);
  RemoveDc(s);
  Normalise(s, 0.6f);
  return {"SlimeMove.wav", std::move(s)};
}

Sound MakeBubble() {
  std::vector<float> s(Samples(0.32));
  // Gliding up from 300 Hz toward 1150 Hz; played at a lowered pitch it reads as a rising blob.
  AddChirp(s, 0.0, 0.32, 300, 1150, 0.12, 0.012, 0.10, 1.0f);
  std::vector<float> h(s.size());
  AddChirp(h, 0.0, 0.32, 600, 2300, 0.12, 0.012, 0.06, 0.18f);
  OnePole soft(3000);
  for (size_t i = 0; i < s.size(); ++i) s[i] = soft.LowPass(s[i] + h[i]);
  FadeEdges(s, 0.003);
  Normalise(s, 0.8f);
  return {"Bubble.wav", std::move(s)};
}

Sound MakeBubblePop() {
  std::vector<float> s(Samples(0.14));
  AddChirp(s, 0.0, 0.14, 900, 2600, 0.01, 0.0008, 0.02, 1.0f);
  AddChirp(s, 0.0, 0.10, 220, 160, 0.03, 0.001, 0.025, 0.35f);
  Rng rng(0x51A1E0003);
  OnePole bright(3500);
  for (size_t i = 0; i < Samples(0.012); ++i) {
    double t = TimeOf(i);
    s[i] += 0.45f * bright.HighPass(rng.Noise()) * static_cast<float>(Ramp(t, 0.0005) * std::exp(-t / 0.002));
  }
  FadeEdges(s, 0.002);
  Normalise(s, 0.85f);
  return {"BubblePop.wav", std::move(s)};
}

Sound MakeDrip() {
  std::vector<float> s(Samples(0.45));
  AddChirp(s, 0.0, 0.30, 480, 1500, 0.022, 0.002, 0.07, 1.0f);
  AddChirp(s, 0.095, 0.25, 620, 1750, 0.02, 0.002, 0.05, 0.3f);
  OnePole soft(5000);
  for (float& v : s) v = soft.LowPass(v);
  FadeEdges(s, 0.003);
  Normalise(s, 0.8f);
  return {"Drip.wav", std::move(s)};
}

Sound MakePour() {
  const double seconds = 3.0;
  std::vector<float> s(Samples(seconds));
  Rng rng(0x51A1E0005);
  Svf flow, thick1, thick2;
  OnePole dark(420), dc(35), slow(3);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = TimeOf(i);
    float n = rng.Noise();
    // A slowly wandering stream: the random walk of `slow` moves the resonance.
    float wander = slow.LowPass(rng.Noise()) * 40.0f;
    double centre = 300 + 120 * std::sin(kTau * 0.7 * t) + 200 * wander;
    float v = 0.6f * dark.LowPass(n) * 3.0f + 0.4f * flow.Process(n, centre, 1.6).band;
    v = thick2.Process(thick1.Process(v, 800, 0.707).low, 800, 0.707).low;
    s[i] = dc.HighPass(v);
  }
  // Glugs: low tones rising as thick slime folds over itself.
  for (int k = 0; k < 26; ++k) {
    double at = rng.Range(0.05, seconds - 0.4);
    double f0 = rng.Range(110, 170);
    AddChirp(s, at, rng.Range(0.07, 0.14), f0, f0 * rng.Range(1.8, 2.4), 0.05, 0.008, 0.045,
             static_cast<float>(rng.Range(0.15, 0.3)));
  }
  for (size_t i = 0; i < s.size(); ++i) {
    double t = TimeOf(i);
    s[i] *= Ramp(t, 0.25) * Ramp(seconds - t, 0.8);
  }
  RemoveDc(s);
  FadeEdges(s, 0.003);
  Normalise(s, 0.7f);
  return {"Pour.wav", std::move(s)};
}

std::vector<Sound> MakeAllSounds() {
  std::vector<Sound> all;
  all.push_back(MakeSlimeMove());
  all.push_back(MakeBubble());
  all.push_back(MakeBubblePop());
  all.push_back(MakeDrip());
  all.push_back(MakePour());
  all.push_back(MakeSelect());
  all.push_back(MakeUnlock());
  all.push_back(MakeDone());
  all.push_back(MakeDelete());
  return all;
}

}  // namespace soundgen
