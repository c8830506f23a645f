// SharePanel: the dialog that shares one slime. It shows the slime's icon and
// its share string (the whole string, wrapped, in a read-only field the user
// can read through and copy), a Copy button that puts the string on the
// system clipboard (a toast says "Copied", or why it could not), and a Close
// button bound to "GameManager.OnShareClose". A slime whose file does not
// decode is not shared: the panel says so and has no string to copy.
//
// Scene contract: the component sits on the dialog's node "SharePanel", a
// direct child of "PopUpDialog", with below it "ShareImage" (a RawImage),
// "ShareString" (an InputField), "ShareMessage" (a Text) and
// "ShareCopyButton" (a Button). In a web page (engine::PageAddress) it also
// shows a link to the page that opens the import dialog with the string
// ("<page>#s=<string>"): "ShareLinkRow" (inactive in the scene) with the
// link in "ShareLink" (a Text) and "ShareCopyLinkButton"; the card grows by
// the row's height, so the string keeps its room.
// assets/Scenes/Parts/SharePanel.node.json.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace slimetoy {

class SharePanel : public engine::Component {
 public:
  static constexpr const char* kNodeName = "SharePanel";

  // Shows the panel for the slime `name` (the user's file, else the shipped one).
  // False when the slime cannot be shared (the panel then shows why).
  bool Open(const std::string& name);
  // The slime shown and its string ("" when it could not be shared).
  const std::string& SlimeName() const { return slimeName_; }
  const std::string& ShareString() const { return shareString_; }
  // The Copy button: the string onto the clipboard. False, with a toast that
  // says why, when there is no string or no clipboard.
  bool Copy();
  // The page's link with the string ("" on the desktop, or without a string).
  const std::string& ShareLink() const { return shareLink_; }
  // The Copy link button: the link onto the clipboard, as Copy does the string.
  bool CopyLink();

  void OnCreate() override;

 private:
  std::string slimeName_;
  std::string shareString_;
  std::string shareLink_;
  bool linkRoomMade_ = false;  // the card has grown for the link row
};

}  // namespace slimetoy
