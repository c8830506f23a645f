/*
 * Opening the dialog derives a share string from the named slime and, where the page has an
 * address, a link from that string. Both stay in members, which the button handlers read at click
 * time, so one binding on creation serves every later opening. An empty string is the failure
 * mark: it disables copying, hides the link row and makes the copy methods return false. Child
 * nodes are looked up by name on each opening, and one that is not found is skipped.
 */
#include "app/SharePanel.h"

#include <exception>

#include "data/DataStorage.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/PageAddress.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toast.h"
#include "gallery/UIGallery.h"
#include "util/CommonUtils.h"

namespace slimetoy {

namespace {

// A share link: the page's address with the string as its fragment, which
// the page opens in the import dialog.
constexpr const char* kLinkFragment = "#s=";
// What the card grows by for the link row.
constexpr float kLinkRowRoom = 70;

// Shows a toast on either outcome, so callers add none of their own; they only log the success.
// `what` names the content in the warning, `done` is the success toast.
bool CopyToClipboard(const std::string& text, const std::string& what, const char* done) {
  std::string why;
  if (!engine::clipboard::SetText(text, &why)) {
    engine::log::Warning("Cannot copy the " + what + ": " + why);
    engine::ui::Toast::Show("Cannot copy: " + why);
    return false;
  }
  engine::ui::Toast::Show(done, 2.0f);
  return true;
}

}  // namespace

void SharePanel::OnCreate() {
  if (auto* copy = CommonUtils::DeepChild<engine::ui::Button>(&Node(), "ShareCopyButton")) {
    copy->onClick.AddListener([this] { Copy(); });
    copy->copies = [this] { return shareString_; };
  }
  if (auto* copy = CommonUtils::DeepChild<engine::ui::Button>(&Node(), "ShareCopyLinkButton")) {
    copy->onClick.AddListener([this] { CopyLink(); });
    copy->copies = [this] { return shareLink_; };
  }
}

bool SharePanel::Open(const std::string& name) {
  Node().SetActive(true);
  slimeName_ = name;
  // Cleared before the attempt: if the call below throws, the previous slime's string must not
  // remain to be shown or copied.
  shareString_.clear();
  std::string message;
  try {
    shareString_ = DataStorage::GetVerifiedShareString(name);
    message = "Anyone with Slime Toy can import it.";
  } catch (const std::exception& e) {
    engine::log::Warning(e.what());
    message = "Cannot share it: its file is damaged.";
  }
  if (auto* image = CommonUtils::DeepChild<engine::ui::RawImage>(&Node(), "ShareImage")) {
    UIGallery* gallery = UIGallery::Instance();
    // Without a gallery the texture becomes null, so an earlier slime's icon does not stay beside
    // the new name.
    image->texture = gallery ? gallery->GetSlimeImage(name) : nullptr;
  }
  if (auto* field = CommonUtils::DeepChild<engine::ui::InputField>(&Node(), "ShareString")) {
    field->DeactivateInputField();
    field->SetTextWithoutNotify(shareString_);
  }
  if (auto* text = CommonUtils::DeepChild<engine::ui::Text>(&Node(), "ShareMessage")) text->text = message;
  if (auto* copy = CommonUtils::DeepChild<engine::ui::Button>(&Node(), "ShareCopyButton"))
    copy->interactable = !shareString_.empty();
  const std::string page = engine::PageAddress();
  // Page "P" with string "ABC" gives "P#s=ABC"; if either is empty, so is the link.
  shareLink_ = page.empty() || shareString_.empty() ? "" : page + kLinkFragment + shareString_;
  if (engine::SceneNode* row = CommonUtils::DeepChild(&Node(), "ShareLinkRow")) {
    row->SetActive(!shareLink_.empty());
    if (auto* link = CommonUtils::DeepChild<engine::ui::Text>(row, "ShareLink")) link->text = shareLink_;
    // The growth adds to the current size, so without the flag each further opening with a link
    // would add another 70.
    if (!shareLink_.empty() && !linkRoomMade_) {
      linkRoomMade_ = true;
      if (auto* card = CommonUtils::DeepChild<engine::ui::RectTransform>(&Node(), "ShareCard"))
        card->sizeDelta.y += kLinkRowRoom;
      // Raises the box's lower offset by the same amount, say from 20 to 90, to leave the card's
      // added height to the link row.
      if (auto* box = CommonUtils::DeepChild<engine::ui::RectTransform>(&Node(), "ShareStringBox"))
        box->SetOffsetMin({box->offsetMin().x, box->offsetMin().y + kLinkRowRoom});
    }
  }
  return !shareString_.empty();
}

bool SharePanel::CopyLink() {
  if (shareLink_.empty()) return false;
  if (!CopyToClipboard(shareLink_, "share link", "Link copied")) return false;
  engine::log::Info("Share link of " + slimeName_ + " copied to the clipboard");
  return true;
}

bool SharePanel::Copy() {
  if (shareString_.empty()) return false;
  if (!CopyToClipboard(shareString_, "share string", "Copied")) return false;
  engine::log::Info("Share string of " + slimeName_ + " copied to the clipboard");
  return true;
}

}  // namespace slimetoy
