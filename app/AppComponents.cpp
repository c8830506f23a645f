#include "app/AppComponents.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "app/FingerPanel.h"
#include "app/GameManager.h"
#include "app/ImportPanel.h"
#include "app/SharePanel.h"
#include "app/Initialization.h"
#include "app/InitializationData.h"
#include "app/LoadingHandler.h"
#include "create/BowlView.h"
#include "create/DataCreator.h"
#include "create/UIElementButton.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonValues.h"
#include "engine/core/SceneNode.h"
#include "gallery/GalleryComponents.h"
#include "sim/SlimeSimulation.h"
#include "ui/WidgetComponents.h"

namespace slimetoy {
namespace {

using Json = nlohmann::json;
namespace json = engine::json;

// A slime parameter's scene setting, by its type.
void ReadSetting(const Json& j, const char* key, float& v) { v = json::GetFloat(j, key, v); }
void ReadSetting(const Json& j, const char* key, bool& v) { v = json::GetBool(j, key, v); }
void ReadSetting(const Json& j, const char* key, engine::Rgba& v) { v = json::GetRgba(j, key, v); }
template <class Enum>
void ReadSetting(const Json& j, const char* key, Enum& v) {  // the enumeration's number
  v = static_cast<Enum>(json::GetInt(j, key, static_cast<int>(v)));
}

// The slime simulation the GameManager works beside, added first (so its
// step comes first among the components of the same order), with the
// physics and look start values of the settings (before the first slime is
// applied).
void AddSimulation(engine::SceneNode& node, const Json& j) {
  auto& sim = engine::AddConfigured<SlimeSimulation>(node, j);
  ForEachParameter([&](std::string_view key, auto member) {
    ReadSetting(j, std::string(key).c_str(), sim.parameters.*member);
  });
}

}  // namespace

void RegisterAppComponents(engine::ComponentRegistry& registry, const AppOptions& options) {
  using engine::AddConfigured;
  using engine::Component;
  using engine::SceneNode;

  // {"type": "GameManager", "wireFromScene": true, "velocityDecay": 0.01, ...}: the
  // controller, and beside it the slime simulation with the slime parameters
  // given (any of sim/SlimeParameters.h), both at the order given.
  registry.Register("GameManager", [options](SceneNode& node, const Json& j) -> Component& {
    if (!node.GetComponent<SlimeSimulation>()) AddSimulation(node, j);
    auto& gm = AddConfigured<GameManager>(node, j);
    gm.wireFromScene = json::GetBool(j, "wireFromScene", gm.wireFromScene);
    gm.options = options;
    return gm;
  });
  // {"type": "FingerPanel", "delayDuration": 1, "CreateButton": "../MainMenu/CreateButton",
  //  "HomeButton": "..."} (node paths from the panel's node)
  registry.Register("FingerPanel", [](SceneNode& node, const Json& j) -> Component& {
    auto& c = AddConfigured<FingerPanel>(node, j);
    c.delayDuration = json::GetFloat(j, "delayDuration", c.delayDuration);
    if (j.contains("CreateButton")) c.CreateButtonPath.SetPath(json::ToString(j["CreateButton"], "CreateButton"));
    if (j.contains("HomeButton")) c.HomeButtonPath.SetPath(json::ToString(j["HomeButton"], "HomeButton"));
    return c;
  });
  registry.Register("DataCreator", [](SceneNode& node, const Json& j) -> Component& {
    return AddConfigured<DataCreator>(node, j);
  });
  // {"type": "BowlView", "rimWidth": 18, "insideScale": 0.96, "closedDepth": 6.5, "pourEndDepth": 1.7,
  //  "streamWidth": 58}: the workshop's bowl over the slime.
  registry.Register("BowlView", [](SceneNode& node, const Json& j) -> Component& {
    auto& c = AddConfigured<BowlView>(node, j);
    c.rimWidth = json::GetFloat(j, "rimWidth", c.rimWidth);
    c.insideScale = json::GetFloat(j, "insideScale", c.insideScale);
    c.closedDepth = json::GetFloat(j, "closedDepth", c.closedDepth);
    c.pourEndDepth = json::GetFloat(j, "pourEndDepth", c.pourEndDepth);
    c.streamWidth = json::GetFloat(j, "streamWidth", c.streamWidth);
    return c;
  });
  // On the workshop's option button templates; the workshop binds each copy to its option.
  registry.Register("UIElementButton", [](SceneNode& node, const Json& j) -> Component& {
    return AddConfigured<UIElementButton>(node, j);
  });
  // {"type": "AdManager", "settings": "Settings/Ads"}
  registry.Register("AdManager", [options](SceneNode& node, const Json& j) -> Component& {
    auto& c = AddConfigured<AdManager>(node, j);
    c.overrides = options.ads;
    c.settingsPath = json::GetString(j, "settings", c.settingsPath);
    return c;
  });
  // On the dialogs "SharePanel" and "ImportPanel" below "PopUpDialog"; no settings.
  registry.Register("SharePanel", [](SceneNode& node, const Json& j) -> Component& {
    return AddConfigured<SharePanel>(node, j);
  });
  registry.Register("ImportPanel", [](SceneNode& node, const Json& j) -> Component& {
    return AddConfigured<ImportPanel>(node, j);
  });
  registry.Register("Initialization", [](SceneNode& node, const Json& j) -> Component& {
    return AddConfigured<Initialization>(node, j);
  });
  // {"type": "InitializationData", "protos": [...], "protoColors": [...],
  //  "decos": [...], "decoColors": [...]}: the workshop's option catalogue.
  registry.Register("InitializationData", [](SceneNode& node, const Json& j) -> Component& {
    auto& c = AddConfigured<InitializationData>(node, j);
    c.ReadCatalogue(j);
    return c;
  });
  // {"type": "LoadingHandler", "loadingUI": "Panel", "loadingProgbar": "Panel/Bar",
  //  "loadingText": "Panel/Text"} (node paths from the component's node)
  registry.Register("LoadingHandler", [](SceneNode& node, const Json& j) -> Component& {
    auto& c = AddConfigured<LoadingHandler>(node, j);
    if (j.contains("loadingUI")) c.loadingUIPath.SetPath(json::ToString(j["loadingUI"], "loadingUI"));
    if (j.contains("loadingProgbar")) c.loadingProgbarPath.SetPath(json::ToString(j["loadingProgbar"], "loadingProgbar"));
    if (j.contains("loadingText")) c.loadingTextPath.SetPath(json::ToString(j["loadingText"], "loadingText"));
    return c;
  });
  RegisterWidgetComponents(registry);
  RegisterGalleryComponents(registry);
}

}  // namespace slimetoy
