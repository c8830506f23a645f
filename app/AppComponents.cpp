#include "app/AppComponents.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/FingerPanel.h"
#include "app/Initialization.h"
#include "app/InitializationData.h"
#include "create/DataCreator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavFile.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/JsonValues.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneNode.h"
#include "engine/physics/BoxCollider2D.h"
#include "gallery/UIGallery.h"
#include "sim/GameManager.h"

namespace slimetoy {
namespace {

using Json = nlohmann::json;
namespace json = engine::json;

template <class T>
T& AddConfigured(engine::SceneNode& node, const Json& j) {
  T& c = node.AddComponent<T>();
  c.SetEnabled(json::GetBool(j, "enabled", true));
  if (j.contains("order")) c.SetOrder(json::GetInt(j, "order", 0));
  return c;
}

// Sounds are read once per path and shared by every source that plays them.
std::shared_ptr<engine::AudioClip> LoadClip(const std::string& path) {
  static std::map<std::string, std::weak_ptr<engine::AudioClip>> cache;
  if (auto clip = cache[path].lock()) return clip;
  if (!engine::Resources::IsSafePath(path)) {
    engine::log::Warning("Refused sound path: " + path);
    return nullptr;
  }
  std::string file = engine::files::Join(engine::Paths::AssetDir(), path + ".wav");
  try {
    auto clip = engine::WavFile::Read(file);
    cache[path] = clip;
    return clip;
  } catch (const engine::Error& e) {
    engine::log::Warning("Missing sound asset: " + path + " (" + e.what() + ")");
    return nullptr;
  }
}

void ConfigureGameManager(GameManager& gm, const Json& j) {
  gm.wireFromScene = json::GetBool(j, "wireFromScene", gm.wireFromScene);
  // Physics start values (before the first slime is applied).
  static const std::pair<const char*, float GameManager::*> kFloats[] = {
      {"velocityDecay", &GameManager::velocityDecay},
      {"stretchFactor", &GameManager::stretchFactor},
      {"physicsSpeed", &GameManager::physicsSpeed},
      {"tightnessFactor", &GameManager::tightnessFactor},
      {"materialStickiness", &GameManager::materialStickiness},
      {"pokeEffect", &GameManager::pokeEffect},
      {"relativeMovementConstraint", &GameManager::relativeMovementConstraint},
      {"fingerPressStrength", &GameManager::fingerPressStrength},
      {"fingerRadius", &GameManager::fingerRadius},
      {"fingerStrength", &GameManager::fingerStrength},
      {"bubbleFrequency", &GameManager::bubbleFrequency},
      {"movementSoundDecayDuration", &GameManager::movementSoundDecayDuration},
      {"refractionLevel", &GameManager::refractionLevel},
  };
  for (const auto& [key, field] : kFloats) gm.*field = json::GetFloat(j, key, gm.*field);
  gm.isFixedDuringSwipe = json::GetBool(j, "isFixedDuringSwipe", gm.isFixedDuringSwipe);
  gm.isStickyBubble = json::GetBool(j, "isStickyBubble", gm.isStickyBubble);
}

}  // namespace

void RegisterAppComponents(engine::ComponentRegistry& registry) {
  using engine::Component;
  using engine::SceneNode;

  // {"type": "AudioSource", "clip": "Sounds/NAME", "loop": false, "volume": 1,
  //  "pitch": 1, "playOnAwake": false, "mute": false}
  if (!registry.Contains("AudioSource"))
    registry.Register("AudioSource", [](SceneNode& node, const Json& j) -> Component& {
      auto& c = AddConfigured<engine::AudioSource>(node, j);
      if (j.contains("clip")) c.clip = LoadClip(json::ToString(j["clip"], "clip"));
      c.loop = json::GetBool(j, "loop", c.loop);
      c.volume = json::GetFloat(j, "volume", c.volume);
      c.pitch = json::GetFloat(j, "pitch", c.pitch);
      c.playOnAwake = json::GetBool(j, "playOnAwake", c.playOnAwake);
      c.mute = json::GetBool(j, "mute", c.mute);
      return c;
    });
  // {"type": "BoxCollider2D", "offset": [x, y], "size": [w, h]}
  if (!registry.Contains("BoxCollider2D"))
    registry.Register("BoxCollider2D", [](SceneNode& node, const Json& j) -> Component& {
      auto& c = AddConfigured<engine::BoxCollider2D>(node, j);
      c.offset = json::GetVec2(j, "offset", c.offset);
      c.size = json::GetVec2(j, "size", c.size);
      return c;
    });
  // {"type": "GameManager", "wireFromScene": true, "velocityDecay": 0.01, ...}
  registry.Register("GameManager", [](SceneNode& node, const Json& j) -> Component& {
    auto& gm = AddConfigured<GameManager>(node, j);
    ConfigureGameManager(gm, j);
    return gm;
  });
  // {"type": "FingerPanel", "delayDuration": 1}
  registry.Register("FingerPanel", [](SceneNode& node, const Json& j) -> Component& {
    auto& c = AddConfigured<FingerPanel>(node, j);
    c.delayDuration = json::GetFloat(j, "delayDuration", c.delayDuration);
    return c;
  });
  registry.Register("DataCreator", [](SceneNode& node, const Json& j) -> Component& {
    return AddConfigured<DataCreator>(node, j);
  });
  registry.Register("UIGallery", [](SceneNode& node, const Json& j) -> Component& {
    return AddConfigured<UIGallery>(node, j);
  });
  registry.Register("Initialization", [](SceneNode& node, const Json& j) -> Component& {
    return AddConfigured<Initialization>(node, j);
  });
  registry.Register("InitializationData", [](SceneNode& node, const Json& j) -> Component& {
    return AddConfigured<InitializationData>(node, j);
  });
}

}  // namespace slimetoy
