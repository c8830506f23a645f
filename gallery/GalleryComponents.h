// Scene-file factories of the gallery's components (every component also
// takes "enabled" and "order"):
//   UIGallery   "albumRowTemplate": the row template, an asset path
//               ("UI/AlbumRow") or an inline node
//   GalleryBar  "onColor", "offColor", "TextColor", "TextDisableColor"
//               ([r, g, b] or [r, g, b, a]), "onSprite", "offSprite" (as
//               Image's "sprite": a path or {"texture", "border", "pixelsPerUnit"})
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace slimetoy {

void RegisterGalleryComponents(engine::ComponentRegistry& registry);

}  // namespace slimetoy
