/*
 * Open fetches the slime's share string and fills the widgets from it; Copy later sends that same
 * stored string to the clipboard. An empty shareString_ is the one sign that nothing can be
 * shared: it disables the button, makes Open return false and stops Copy. Child widgets are looked
 * up by name at each use, and a missing one is skipped.
 */
#include "app/SharePanel.h"

#include <exception>

#include "data/DataStorage.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/platform/Clipboard.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toast.h"
#include "gallery/UIGallery.h"
#include "util/CommonUtils.h"

namespace slimetoy {

void SharePanel::OnCreate() {
  if (auto* copy = CommonUtils::DeepChild<engine::ui::Button>(&Node(), "ShareCopyButton"))
    copy->onClick.AddListener([this] { Copy(); });
}

bool SharePanel::Open(const std::string& name) {
  Node().SetActive(true);
  slimeName_ = name;
  // Cleared before the fetch, since a throw skips the assignment below and would leave the
  // previous slime's string ready to copy.
  shareString_.clear();
  std::string message;
  try {
    shareString_ = DataStorage::GetVerifiedShareString(name);
    message = "Anyone with Slime Toy can import it.";
  } catch (const std::exception& e) {
    // The exception's own text goes to the log only; the user sees the fixed message.
    engine::log::Warning(e.what());
    message = "Cannot share it: its file is damaged.";
  }
  if (auto* image = CommonUtils::DeepChild<engine::ui::RawImage>(&Node(), "ShareImage")) {
    UIGallery* gallery = UIGallery::Instance();
    image->texture = gallery ? gallery->GetSlimeImage(name) : nullptr;
  }
  if (auto* field = CommonUtils::DeepChild<engine::ui::InputField>(&Node(), "ShareString")) {
    // Editing ends before the text is replaced, and the new text is set without notifying the
    // field's listeners.
    field->DeactivateInputField();
    field->SetTextWithoutNotify(shareString_);
  }
  if (auto* text = CommonUtils::DeepChild<engine::ui::Text>(&Node(), "ShareMessage")) text->text = message;
  if (auto* copy = CommonUtils::DeepChild<engine::ui::Button>(&Node(), "ShareCopyButton"))
    copy->interactable = !shareString_.empty();
  return !shareString_.empty();
}

bool SharePanel::Copy() {
  if (shareString_.empty()) return false;
  std::string why;
  if (!engine::clipboard::SetText(shareString_, &why)) {
    engine::log::Warning("Cannot copy the share string: " + why);
    engine::ui::Toast::Show("Cannot copy: " + why);
    return false;
  }
  engine::log::Info("Share string of " + slimeName_ + " copied to the clipboard");
  engine::ui::Toast::Show("Copied", 2.0f);
  return true;
}

}  // namespace slimetoy
