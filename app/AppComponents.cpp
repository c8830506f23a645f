#include "app/AppComponents.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/FingerPanel.h"
#include "app/GameManager.h"
#include "app/Initialization.h"
#include "app/InitializationData.h"
#include "create/DataCreator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonValues.h"
#include "engine/core/SceneNode.h"
#include "gallery/UIGallery.h"

namespace slimetoy {
namespace {

using Json = nlohmann::json;
namespace json = engine::json;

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
  using engine::AddConfigured;
  using engine::Component;
  using engine::SceneNode;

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
