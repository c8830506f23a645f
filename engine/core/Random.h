// The shared uniform random generator (xorshift128). The program never seeds
// it; the command line (--seed) and tests do, so runs can be replayed.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  static void Seed(uint32_t seed);
  // Uniform float in [min, max], both ends included.
  static float Range(float min, float max);
  // Uniform integer in [min, max), upper bound excluded; min when max <= min.
  static int Range(int min, int max);
  // Uniform float in [0, 1], both ends included.
  static float Value();
  static uint32_t NextU32();
};

}  // namespace engine
