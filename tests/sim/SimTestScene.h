// A headless slime scene for the simulation tests: the real scene of the
// command-line tool, the real frame loop (clock, fingers, scene frame) and
// helpers to touch the sheet at points of its local plane.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/input/FingerInput.h"
#include "sim/SlimeScene.h"
#include "sim/SlimeSimulation.h"

namespace simtest {

using engine::Vec2;
using engine::Vec3;

class SimScene {
 public:
  explicit SimScene(const slimetoy::SlimeSceneOptions& options = {}) {
    engine::Time::Reset();
    engine::Screen::Reset();
    engine::FingerInput::Reset();
    engine::Random::Seed(12345);
    scene = std::make_unique<engine::Scene>("SimTest");
    s = slimetoy::BuildSlimeScene(*scene, options);
  }
  ~SimScene() {
    scene.reset();
    engine::FingerInput::Reset();
  }

  slimetoy::SlimeSimulation& sim() { return *s.game; }
  engine::Scene& Scene() { return *scene; }

  // Screen point of a point on the sheet's plane (slime-local x, y).
  Vec2 Screen(float x, float y) const {
    const Vec3 p = s.camera->WorldToScreenPoint(s.slime->TransformPoint({x, y, 0}));
    return {p.x, p.y};
  }
  void Down(int index, float x, float y) { engine::FingerInput::FingerDown(index, Screen(x, y)); }
  void Move(int index, float x, float y) { engine::FingerInput::FingerMove(index, Screen(x, y)); }
  void Up(int index) { engine::FingerInput::FingerUp(index); }

  // One frame of 1/30 s: clock, fingers, scene (every component's step).
  void Frame() {
    engine::Time::BeginFrame(1.0f / 30.0f);
    engine::FingerInput::Update();
    scene->Frame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  Vec3 Pos(int x, int y) { return sim().newPos[static_cast<size_t>(sim().vi(x, y))]; }
  slimetoy::VectorData& Data(int x, int y) { return sim().vecData[static_cast<size_t>(sim().vi(x, y))]; }

  std::unique_ptr<engine::Scene> scene;
  slimetoy::SlimeScene s;
};

}  // namespace simtest
