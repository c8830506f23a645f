// The slime's per-frame step (SlimeSimulation::OnUpdate) timed the same way
// in both builds, run by hand: natively (build/bench/sim_step_timing) and as
// WebAssembly under node's V8, the engine of Chromium
// (node build-web/cmake/web/sim_step_timing.js). The headless slime scene of
// bench/sim_bench.cpp: at rest, and a finger dragged back and forth (the
// Med-protection refracting case). Prints microseconds per step, the best of
// 7 repetitions of 1000 steps.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/input/FingerInput.h"
#include "sim/SlimeScene.h"
#include "sim/SlimeSimulation.h"

namespace {

double Best(bool finger) {
  engine::Time::Reset();
  engine::Screen::Reset();
  engine::FingerInput::Reset();
  engine::Random::Seed(1);
  auto scene = std::make_unique<engine::Scene>("Bench");
  slimetoy::SlimeScene s = slimetoy::BuildSlimeScene(*scene);
  slimetoy::SlimeSimulation& sim = *s.game;
  if (finger) {
    sim.parameters.flipProtectionLevel = slimetoy::FlipProtectionLevel::Med;
    sim.parameters.refractionLevel = 0.5f;
  }
  sim.Init();
  auto screen = [&](float x) {
    const engine::Vec3 p = s.camera->WorldToScreenPoint({x, 0, 0});
    return engine::Vec2{p.x, p.y};
  };
  auto step = [&] {
    engine::Time::BeginFrame(1.0f / 30.0f);
    engine::FingerInput::Update();
    sim.OnUpdate();
  };
  if (finger) engine::FingerInput::FingerDown(0, screen(-1));
  for (int i = 0; i < 60; ++i) step();
  double best = 1e9;
  int64_t n = 0;
  for (int rep = 0; rep < 7; ++rep) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i, ++n) {
      if (finger) engine::FingerInput::FingerMove(0, screen(n % 2 ? -1.0f : 1.0f));
      step();
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, us / 1000);
  }
  scene.reset();
  engine::FingerInput::Reset();
  return best;
}

}  // namespace

int main() {
  const double idle = Best(false), finger = Best(true);
  std::printf("sim step at rest: %.1f us\nsim step, fast finger (Med protection, refraction): %.1f us\n", idle, finger);
  return 0;
}
