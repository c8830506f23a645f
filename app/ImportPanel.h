// ImportPanel: the dialog that brings in a slime from a share string. The
// string comes from the clipboard (the Paste button) or is typed or pasted
// into the field; the field's text is checked in the frame it changed
// (CheckShareString: a share string, data that unpacks within the limit, a
// slime, every material, texture and decoration template at hand) and only a
// string that passes is applied to the live slime, which the user can then
// poke. Keep saves it as a new user slime (its own name, a freshly rendered
// icon), lists it in the gallery, makes it the current slime and returns to
// play; Cancel, Escape or anything else that closes the panel puts the slime
// back that was live when it opened. A refused string leaves a message in the
// panel, the slime it found and the disk as they were.
//
// Scene contract: on the dialog's node "ImportPanel", a direct child of
// "PopUpDialog" that leaves the slime in view; below it "ImportField" (an
// InputField), "ImportMessage" (a Text), "ImportPasteButton",
// "ImportKeepButton" and "ImportCancelButton" (Buttons).
// assets/Scenes/Parts/ImportPanel.node.json.
#pragma once

#include <optional>
#include <string>

#include "data/MainData.h"
#include "data/ShareImport.h"
#include "engine/core/Component.h"

namespace slimetoy {

class GameManager;

class ImportPanel : public engine::Component {
 public:
  static constexpr const char* kNodeName = "ImportPanel";

  // Shows the panel with an empty field and remembers the live slime.
  void Open();
  // Checks `text` and shows the slime it holds (true), or the refusal (false,
  // the remembered slime back on the surface).
  bool Preview(const std::string& text);
  // The Paste button: the clipboard's text into the field, then Preview.
  // False with a message when there is no clipboard or it holds no text.
  bool Paste();
  // The Keep button: the previewed slime saved as a new user slime (slime
  // file and icon together or not at all); its name, or "" when nothing
  // passed the check, or the save failed or the data folder is read-only
  // (the message says so, and the string and Keep stay for another try).
  std::string Keep();
  // The Cancel button: closes the panel (the remembered slime comes back).
  void Cancel();
  // What the panel says now.
  const std::string& Message() const { return message_; }
  // The verdict on the field's text.
  const ShareCheck& LastCheck() const { return check_; }

  void OnCreate() override;
  void OnUpdate() override;
  void OnDisable() override;

 private:
  // What Paste does with the clipboard's text (or the reason there is none).
  bool PasteText(const std::optional<std::string>& text, const std::string& why);
  void Say(std::string message);
  // A share string over the length budget, refused whole: the message in the dialog.
  void RefuseTooLong(uint64_t length);
  void RestorePrevious();
  void SetKeepable(bool on);

  std::optional<MainData> previous_;  // the live slime when the panel opened
  bool previewShown_ = false;         // the live slime is a preview now
  ShareCheck check_;
  std::string message_;
  bool opening_ = false;       // the panel sets the field itself: no check
  bool fieldChanged_ = false;  // the field changed since the last check
};

}  // namespace slimetoy
