/*
 * Builds the node tree that the slime simulation looks itself up in, with sine tones synthesised
 * in memory as its sounds. Nodes, components and clips come first, then the simulation is added
 * and wired, then an optional host callback runs. The returned struct holds plain pointers to what
 * was built, except for the material, which it shares with the renderer.
 */
#include "sim/SlimeScene.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneNode.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "sim/SlimeSimulation.h"

namespace slimetoy {
namespace {

// A short, soft tone with a fade at both ends: enough for the sources to
// play and end like real sounds.
std::shared_ptr<engine::AudioClip> Tone(const std::string& name, float seconds, float hz) {
  constexpr int kRate = 22050;
  const int n = static_cast<int>(seconds * kRate);
  std::vector<float> samples(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Ramps over the first and last 20 ms, so the tone doesn't click: at t = 0.01 s the factor is
    // 0.5, and from 0.02 s it is held at 1.
    const float edge = std::fmin(1.0f, std::fmin(t, seconds - t) * 50.0f);
    samples[static_cast<size_t>(i)] = 0.2f * edge * std::sin(2.0f * 3.14159265f * hz * t);
  }
  return engine::AudioClip::Create(name, kRate, 1, std::move(samples));
}

}  // namespace

SlimeScene BuildSlimeScene(engine::Scene& scene, const SlimeSceneOptions& options) {
  SlimeScene out;

  engine::SceneNode& camNode = scene.CreateNode("MainCamera");
  camNode.SetTag("MainCamera");
  camNode.SetLocalPosition({0, 0, -options.cameraDistance});
  out.camera = &camNode.AddComponent<engine::Camera>();
  out.camera->orthographic = true;
  out.camera->orthographicSize = options.orthographicSize;

  engine::SceneNode& lightNode = scene.CreateNode("DirectionalLight");
  out.light = &lightNode.AddComponent<engine::Light>();
  out.light->type = engine::LightType::Directional;

  engine::SceneNode& canvasNode = scene.CreateNode("Canvas");
  canvasNode.AddComponent<engine::ui::RectTransform>();
  canvasNode.AddComponent<engine::ui::Canvas>();
  out.canvas = &canvasNode;
  engine::SceneNode& menu = canvasNode.CreateChild("MainMenu");
  menu.AddComponent<engine::ui::RectTransform>().StretchToParent();
  out.mainMenu = &menu;
  out.mainMenuCanvas = &menu.AddComponent<engine::ui::CanvasGroup>();
  out.eventSystem = &scene.CreateNode("EventSystem").AddComponent<engine::ui::EventSystem>();

  engine::SceneNode& slime = scene.CreateNode("Slime");
  out.slime = &slime;
  slime.AddComponent<engine::MeshFilter>();
  auto& renderer = slime.AddComponent<engine::MeshRenderer>();
  out.material = std::make_shared<engine::Material>("Standard");
  out.material->name = "Slime";
  // With no texture, CaptureTexture returns early at Init, so tints never reach the material.
  if (options.mainTexture) out.material->SetMainTexture(options.mainTexture);
  renderer.SetSharedMaterial(out.material);
  // Must sit on the slime node itself: WireFromNode takes the pour sound from there, not from a
  // child.
  auto& pour = slime.AddComponent<engine::AudioSource>();
  pour.clip = Tone("Pour", 0.5f, 220);
  slime.CreateChild("Childrens");
  engine::SceneNode& childAudio = slime.CreateChild("ChildAudio");
  // The order matters: WireFromNode assigns these sources by index, 0 as bubble, 1 as pop and 2 as
  // drip, whatever the clips are called.
  for (const auto& [name, hz] : {std::pair{"Bubble", 660.0f}, std::pair{"BubblePop", 880.0f}, std::pair{"Drip", 440.0f}})
    childAudio.AddComponent<engine::AudioSource>().clip = Tone(name, 0.3f, hz);
  engine::SceneNode& fingerSound = slime.CreateChild("FingerSound");
  auto& move = fingerSound.AddComponent<engine::AudioSource>();
  move.clip = Tone("SlimeMove", 1.0f, 110);
  move.loop = true;

  out.game = &slime.AddComponent<SlimeSimulation>();
  // Set before wiring, because WireFromNode passes the current slimelight through and finds no
  // light by itself.
  out.game->slimelight = out.light;
  out.game->WireFromNode();
  if (options.addHost) options.addHost(slime);
  // These three are read back from the wired simulation, so they are the very sources it plays.
  out.moveSound = out.game->audioSlimeMove;
  out.bubbleSound = out.game->audioBubble;
  out.popSound = out.game->audioBubblePop;
  return out;
}

}  // namespace slimetoy
