// SlimeScene: a minimal scene around the slime simulation, built by code for
// headless runs (the command-line tool, tests, benchmarks): an orthographic
// main camera looking along +z at the slime node at the world origin, a
// directional light, the slime node with its mesh, material, simulation and
// the child nodes the simulation uses ("Childrens", "ChildAudio" with the
// bubble, pop and drip sounds, "FingerSound" with the looping move sound),
// and an interface canvas with an event system and a "MainMenu" group (which
// only a host fades: the simulation itself knows no menu).
// The slime is not initialised: set its parameters, then call Init().
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Scene.h"

namespace engine {
class AudioSource;
class Camera;
class Light;
class Material;
class Texture2D;
namespace ui {
class Canvas;
class CanvasGroup;
class EventSystem;
}  // namespace ui
}  // namespace engine

namespace slimetoy {

class SlimeSimulation;

struct SlimeSceneOptions {
  float cameraDistance = 10;    // camera at (0, 0, -cameraDistance)
  float orthographicSize = 5;   // half the visible height, world units
  std::shared_ptr<engine::Texture2D> mainTexture;  // the slime material's texture, or none
  // Adds the application around the simulation to the slime node, after the
  // simulation (a test of the host adds a GameManager); none when unset.
  std::function<void(engine::SceneNode& slime)> addHost;
};

struct SlimeScene {
  engine::SceneNode* slime = nullptr;
  SlimeSimulation* game = nullptr;
  engine::Camera* camera = nullptr;
  engine::Light* light = nullptr;
  std::shared_ptr<engine::Material> material;
  engine::SceneNode* canvas = nullptr;
  engine::ui::EventSystem* eventSystem = nullptr;
  engine::SceneNode* mainMenu = nullptr;
  engine::ui::CanvasGroup* mainMenuCanvas = nullptr;
  engine::AudioSource* moveSound = nullptr;
  engine::AudioSource* bubbleSound = nullptr;
  engine::AudioSource* popSound = nullptr;
};

// Builds the scene into `scene` (which should be empty) and wires the simulation.
SlimeScene BuildSlimeScene(engine::Scene& scene, const SlimeSceneOptions& options = {});

}  // namespace slimetoy
