/*
 * Registers the factories that turn scene-file objects into gallery components. Each one adds its
 * component to the node, then applies the settings whose keys are present, so constructor defaults
 * stand for the others.
 */
#include "gallery/GalleryComponents.h"

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonValues.h"
#include "engine/core/NodeTemplate.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiComponents.h"
#include "gallery/GalleryBar.h"
#include "gallery/UIGallery.h"

namespace slimetoy {

void RegisterGalleryComponents(engine::ComponentRegistry& registry) {
  using engine::AddConfigured;
  using engine::Component;
  using engine::SceneNode;
  using Json = nlohmann::json;
  namespace json = engine::json;

  // {"type": "UIGallery", "albumRowTemplate": "UI/AlbumRow"}
  registry.Register("UIGallery", [](SceneNode& node, const Json& j) -> Component& {
    auto& c = AddConfigured<UIGallery>(node, j);
    // With no key the template stays null; the gallery then fills its name table but builds no
    // rows.
    if (auto it = j.find("albumRowTemplate"); it != j.end())
      c.albumRowTemplate = engine::NodeTemplate::FromSetting(*it, "albumRowTemplate");
    return c;
  });
  // {"type": "GalleryBar", "onColor": [1, 1, 1], "offColor": [0.48, 0.48, 0.48], "TextColor": [1, 1, 1],
  //  "TextDisableColor": [0.7, 0.7, 0.7], "onSprite": "UIImages/UI/TabOn", "offSprite": "UIImages/UI/TabOff"}
  registry.Register("GalleryBar", [](SceneNode& node, const Json& j) -> Component& {
    auto& c = AddConfigured<GalleryBar>(node, j);
    // Passing the current colour as the fallback keeps the constructor's value for an absent key.
    c.onColor = json::GetRgba(j, "onColor", c.onColor);
    c.offColor = json::GetRgba(j, "offColor", c.offColor);
    c.TextColor = json::GetRgba(j, "TextColor", c.TextColor);
    c.TextDisableColor = json::GetRgba(j, "TextDisableColor", c.TextDisableColor);
    // An absent key leaves the sprite null, and GalleryBar::ChangeGroup assigns that null to the
    // marker image as it would a real sprite.
    if (auto it = j.find("onSprite"); it != j.end()) c.onSprite = engine::ui::SpriteFromSetting(*it);
    if (auto it = j.find("offSprite"); it != j.end()) c.offSprite = engine::ui::SpriteFromSetting(*it);
    return c;
  });
}

}  // namespace slimetoy
