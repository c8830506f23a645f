/*
 * Paints the tab strip for one group: a name match decides each toggle's state, marker and label
 * together, so the three cannot disagree. The gallery reaches the bar through a static pointer
 * that lives from creation to destruction.
 */
#include "gallery/GalleryBar.h"

#include <string>
#include <string_view>

#include "engine/core/SceneNode.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "util/CommonUtils.h"

namespace slimetoy {

GalleryBar::GalleryBar()
    : onColor(CommonUtils::HexToColor("FFFFFF")),
      offColor(CommonUtils::HexToColor("7A7A7A")),
      TextColor(CommonUtils::HexToColor("FFFFFF")),
      TextDisableColor(CommonUtils::HexToColor("B2B2B2")) {}

void GalleryBar::OnCreate() { instance = this; }

void GalleryBar::OnDestroy() {
  // A bar created later may own the pointer by now, and must keep it.
  if (instance == this) instance = nullptr;
}

void GalleryBar::ChangeGroup(UIGallery::Group group) {
  const std::string_view name = UIGallery::GroupName(group);
  for (engine::ui::Toggle* toggle : Node().GetComponentsInChildren<engine::ui::Toggle>()) {
    if (!toggle->Enabled()) continue;
    engine::SceneNode& node = toggle->Node();
    // Part of the name is enough: "TabUser" matches "User". A toggle matching neither group is
    // switched off for both.
    const bool on = node.Name().find(name) != std::string::npos;
    toggle->SetIsOn(on);
    engine::SceneNode* checkmark = node.Find("Checkmark");
    if (auto* image = checkmark ? checkmark->GetComponent<engine::ui::Image>() : nullptr) {
      image->color = on ? onColor : offColor;
      image->sprite = on ? onSprite : offSprite;
    }
    engine::SceneNode* label = node.Find("Label");
    if (auto* text = label ? label->GetComponent<engine::ui::Text>() : nullptr)
      text->color = on ? TextColor : TextDisableColor;
  }
}

}  // namespace slimetoy
