/*
 * Draws an option record onto the parts below a button's node and keeps the option's lock state.
 * SetElementData binds the record first, since the preference key that isUnlocked and SetUnlocked
 * use is the bound record's name. Tint, ShowPicture and the lock marker skip a part that is not
 * found, so buttons with different layouts share this code.
 */
#include "create/UIElementButton.h"

#include <array>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneNode.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "util/CommonUtils.h"

namespace slimetoy {
namespace {

void Tint(engine::SceneNode& button, std::string_view part, engine::Rgba color) {
  if (auto* graphic = CommonUtils::DeepChild<engine::ui::Graphic>(button, part)) graphic->color = color;
}

// The option's picture: a texture asset path; none (a warning) when it cannot be found.
void ShowPicture(engine::SceneNode& button, const std::string& path) {
  auto* image = CommonUtils::DeepChild<engine::ui::Image>(button, "Image");
  if (!image) return;
  std::shared_ptr<engine::Texture2D> texture = path.empty() ? nullptr : engine::Resources::Load<engine::Texture2D>(path);
  if (!texture && !path.empty()) engine::log::Warning("Option picture not found: " + path);
  // Also reached with a null texture, so a button bound again does not keep the picture of its
  // former option.
  image->SetTexture(texture);
}

}  // namespace

void UIElementButton::SetElementData(UIElement& ce, const std::string& namePrefix) {
  engine::SceneNode& node = Node();
  std::string suffix;
  switch (ce.Type()) {
    case UIElement::ElemType::color: {
      // The cast is to a reference, so a record whose type tag disagrees with its class throws
      // std::bad_cast here, before uiElement changes.
      auto& color = dynamic_cast<UIElementColor&>(ce);
      uiElement = &ce;
      const bool none = ce.name == "ColorNone";
      CommonUtils::SetActive(CommonUtils::FindDeepChild(node, "MainColor"), !none);
      CommonUtils::SetActive(CommonUtils::FindDeepChild(node, "ColorNone"), none);
      Tint(node, "Color", color.buttonColor);
      suffix = ce.name;
      break;
    }
    case UIElement::ElemType::decocolor: {
      auto& decoColor = dynamic_cast<UIElementDecoColor&>(ce);
      uiElement = &ce;
      // The loop below indexes slots 0 to 2 unchecked; with fewer colours it would read past the
      // end of the vector.
      if (decoColor.colors.size() != 3) throw engine::Error("Unfamiliar number of colors in UIColorData");
      for (size_t slot = 0; slot < 3; ++slot)
        Tint(node, "Color" + std::to_string(slot), decoColor.colors[slot]);
      suffix = ce.name;
      break;
    }
    case UIElement::ElemType::proto:
    case UIElement::ElemType::child:
      uiElement = &ce;
      ShowPicture(node, ce.buttonImage);
      suffix = CommonUtils::ClearNewlines(ce.buttonLabel);
      // A button with a "Caption" line says what it is (the bases' do).
      if (auto* caption = CommonUtils::DeepChild<engine::ui::Text>(node, "Caption")) caption->text = suffix;
      break;
    default: throw engine::ArgumentError("Invalid element type: " + ce.name);
  }
  // Has to follow the switch, because the lock is looked up under the name of the option just
  // bound.
  HideLockIfUnlocked();
  if (!namePrefix.empty()) node.SetName(namePrefix + "-" + suffix);
}

void UIElementButton::ShowSwatch(engine::Rgba color) { Tint(Node(), "Color", color); }

// A template without an option reads as 0, the same as an option that was never unlocked.
int UIElementButton::isUnlocked() const {
  return uiElement ? engine::Prefs::GetInt(uiElement->name, 0) : 0;
}

void UIElementButton::SetUnlocked() {
  if (!uiElement) return;
  engine::Prefs::SetInt(uiElement->name, 1);
  HideLockIfUnlocked();
}

void UIElementButton::HideLockIfUnlocked() {
  if (isUnlocked() != 1) return;
  if (auto* marker = CommonUtils::DeepChild<engine::ui::Graphic>(Node(), "WatchVideo")) marker->SetEnabled(false);
}

}  // namespace slimetoy
