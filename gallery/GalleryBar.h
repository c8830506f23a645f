// GalleryBar: the strip of tab toggles above the slime gallery, one toggle per
// gallery group. When the gallery changes its group, the bar switches the
// matching toggle on and the others off and repaints each toggle's marker
// ("Checkmark", an Image) and label ("Label", a Text) in the on or off look.
//
// Scene layout: the toggles anywhere below the bar's node; a toggle belongs
// to a group when its node name contains the group's name ("Default",
// "User"); "Checkmark" and "Label" are its direct children. Switching a
// toggle on fires its change event, which the gallery answers by changing to
// the same group again; that repeats nothing, since a toggle set to the state
// it has fires no event.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "gallery/UIGallery.h"

namespace engine::ui {
struct Sprite;
}

namespace slimetoy {

class GalleryBar : public engine::Component {
 public:
  GalleryBar();

  // Settings (scene), defaults as the gallery's art expects them.
  engine::Rgba onColor;           // marker colour of the selected tab ("FFFFFF")
  engine::Rgba offColor;          // marker colour of the others ("7A7A7A")
  engine::Rgba TextColor;         // label colour of the selected tab ("FFFFFF")
  engine::Rgba TextDisableColor;  // label colour of the others ("B2B2B2")
  std::shared_ptr<const engine::ui::Sprite> onSprite;   // marker image of the selected tab
  std::shared_ptr<const engine::ui::Sprite> offSprite;  // marker image of the others

  // The bar registered last, or null.
  static GalleryBar* Instance() { return instance; }

  // Every active toggle below the bar, in child order: on when its node name
  // contains the group's name, repainted to match.
  void ChangeGroup(UIGallery::Group group);

  void OnCreate() override;
  void OnDestroy() override;

 private:
  static inline GalleryBar* instance = nullptr;
};

}  // namespace slimetoy
