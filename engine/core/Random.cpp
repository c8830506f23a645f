#include "engine/core/Random.h"

#include <chrono>

namespace engine {
namespace {

struct State {
  uint32_t x, y, z, w;
};

State Make(uint32_t seed) {
  // Spread the seed over the four words (the same start-up mixing as MT's).
  State s;
  s.x = seed;
  s.y = s.x * 1812433253u + 1u;
  s.z = s.y * 1812433253u + 1u;
  s.w = s.z * 1812433253u + 1u;
  return s;
}

State& S() {
  static State s = Make(static_cast<uint32_t>(
      std::chrono::steady_clock::now().time_since_epoch().count()));
  return s;
}

}  // namespace

void Random::Seed(uint32_t seed) { S() = Make(seed); }

uint32_t Random::NextU32() {
  State& s = S();
  uint32_t t = s.x ^ (s.x << 11);
  s.x = s.y;
  s.y = s.z;
  s.z = s.w;
  s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
  return s.w;
}

float Random::Value() {
  // 23 random bits over 2^23 - 1 steps, so both 0 and 1 can come out.
  return static_cast<float>(NextU32() & 0x7FFFFFu) / 8388607.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(NextU32() % span));
}

}  // namespace engine
