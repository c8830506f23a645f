#include "app/ImportPanel.h"

#include <exception>
#include <memory>

#include "app/GameManager.h"
#include "data/Budgets.h"
#include "data/ShareImport.h"
#include "data/DataStorage.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/gfx/Texture2D.h"
#include "engine/platform/Clipboard.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toast.h"
#include "gallery/UIGallery.h"
#include "sim/SlimeSimulation.h"
#include "util/CommonUtils.h"

namespace slimetoy {
namespace {

// The live slime: the simulation beside the controller.
SlimeSimulation* LiveSlime() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->Node().GetComponent<SlimeSimulation>() : nullptr;
}

constexpr const char* kAskForString =
    "Paste a share string: Paste takes it from the clipboard, or press Ctrl+V in the field.";
constexpr const char* kPreviewShown = "Here it is: give it a poke! Keep saves it as a new slime.";

// The node or one above it goes with the scene (or on its own): no slime to put back then.
bool Going(const engine::SceneNode* node) {
  // The climb starts at the node itself; a null node counts as not going.
  for (; node; node = node->Parent())
    if (node->IsDestroyPending()) return true;
  return false;
}

}  // namespace

void ImportPanel::OnCreate() {
  auto listen = [this](const char* name, auto action) {
    if (auto* button = CommonUtils::DeepChild<engine::ui::Button>(&Node(), name)) button->onClick.AddListener(action);
  };
  listen("ImportPasteButton", [this] { Paste(); });
  listen("ImportKeepButton", [this] { Keep(); });
  listen("ImportCancelButton", [this] { Cancel(); });
  if (auto* field = CommonUtils::DeepChild<engine::ui::InputField>(&Node(), "ImportField")) {
    field->onValueChanged.AddListener([this](const std::string&) {
      if (!opening_) fieldChanged_ = true;
    });
    // No longer than the budget: a paste over it is refused whole, at once,
    // and the dialog says why (rather than a string cut to fit, which would
    // only read as damaged).
    field->characterLimit = static_cast<int>(budgets::kShareStringLength.limit);
    field->onPasteRefused.AddListener([this](engine::ui::PasteRefusal refused) {
      // What the field would have held: the text outside the selection (the limit less the room) and the paste.
      RefuseTooLong(budgets::kShareStringLength.limit - refused.room + refused.characters);
    });
  }
}

void ImportPanel::RefuseTooLong(uint64_t length) {
  const std::string message = ShareStringTooLong(length);
  engine::log::Info("Share string refused: " + message);
  Say(message);
}

void ImportPanel::Open() {
  SlimeSimulation* sim = LiveSlime();
  previous_.reset();
  if (sim) previous_.emplace(*sim);
  previewShown_ = false;
  check_ = ShareCheck{};
  Node().SetActive(true);
  opening_ = true;
  if (auto* field = CommonUtils::DeepChild<engine::ui::InputField>(&Node(), "ImportField")) field->SetText("");
  opening_ = false;
  fieldChanged_ = false;
  SetKeepable(false);
  Say(kAskForString);
}

bool ImportPanel::Preview(const std::string& text) {
  check_ = CheckShareString(text);
  SlimeSimulation* sim = LiveSlime();
  if (check_.Ok() && sim) {
    try {
      ApplySharedSlime(*check_.data, *sim);
      previewShown_ = true;
      SetKeepable(true);
      Say(kPreviewShown);
      return true;
    } catch (const std::exception& e) {  // checked before, so only a fault of ours lands here
      engine::log::Error(std::string("Cannot show the imported slime: ") + e.what());
      check_ = ShareCheck{ShareRefusal::MissingAsset, std::string("This slime cannot be shown: ") + e.what(), {}};
    }
  }
  RestorePrevious();
  SetKeepable(false);
  Say(check_.refusal == ShareRefusal::Empty ? kAskForString : check_.message);
  if (check_.refusal != ShareRefusal::Empty) engine::log::Info("Share string refused: " + check_.message);
  return false;
}

bool ImportPanel::Paste() {
  // The desktop's clipboard answers at once; the browser's in a later frame
  // (it may ask the user first): the panel is looked up when the text comes.
  auto inCall = std::make_shared<bool>(true);
  bool pasted = false;
  engine::clipboard::RequestText([this, inCall, &pasted](std::optional<std::string> text, const std::string& why) {
    if (*inCall) {
      pasted = PasteText(text, why);
      return;
    }
    engine::SceneNode* node = engine::SceneManager::ActiveScene().FindNode(kNodeName);
    if (ImportPanel* panel = node ? node->GetComponent<ImportPanel>() : nullptr) panel->PasteText(text, why);
  });
  *inCall = false;
  return pasted;
}

bool ImportPanel::PasteText(const std::optional<std::string>& text, const std::string& why) {
  if (!text) {
    engine::log::Warning("Cannot read the clipboard: " + why);
    Say("Cannot read the clipboard (" + why + "): type or paste the string into the field.");
    return false;
  }
  if (text->empty()) {
    Say("The clipboard holds no text. Copy a share string first.");
    return false;
  }
  if (text->size() > budgets::kShareStringLength.limit) {  // refused whole, the field as it was
    RefuseTooLong(text->size());
    return false;
  }
  if (auto* field = CommonUtils::DeepChild<engine::ui::InputField>(&Node(), "ImportField")) {
    opening_ = true;  // checked right here
    field->SetText(*text);
    opening_ = false;
    fieldChanged_ = false;
    return Preview(field->text());
  }
  return Preview(*text);
}

std::string ImportPanel::Keep() {
  GameManager* gm = GameManager::Instance();
  if (!gm || !previewShown_ || !check_.Ok()) return "";
  if (!gm->CanSave()) {
    engine::log::Warning("The imported slime was not saved: the user data folder is read-only");
    Say(GameManager::READ_ONLY_NOTE);
    return "";
  }
  const std::string name = GameManager::NewUserSlimeName();
  std::string path;
  try {
    // The slime file, its icon and its label (none) appear together or not at all.
    path = DataStorage::SaveSlimeSet(name, *check_.data, gm->SlimeIconJpeg(), "");
  } catch (const std::exception& e) {
    // Nothing is on disk; the string, its preview and Keep stay for another try.
    engine::log::Error("Cannot save the imported slime " + name + ": " + e.what());
    Say("Cannot save it (" + GameManager::SaveFailureReason(e) + "). Make some room, then press Keep again.");
    return "";
  }
  engine::log::Info("Imported slime saved to: " + path);
  engine::Prefs::SetString("slimeName", name);
  engine::Prefs::Save();
  previewShown_ = false;  // it stays: nothing to put back
  previous_.reset();
  if (UIGallery* gallery = UIGallery::Instance()) gallery->CreateSlimeList();
  gm->InitPlayMode();  // closes the panel
  engine::ui::Toast::Show("Saved as a new slime", 2.0f);
  return name;
}

void ImportPanel::Cancel() { Node().SetActive(false); }

void ImportPanel::OnUpdate() {
  // Typing and pasting arrive in pieces: one check of the whole text per frame.
  if (!fieldChanged_) return;
  fieldChanged_ = false;
  if (auto* field = CommonUtils::DeepChild<engine::ui::InputField>(&Node(), "ImportField")) Preview(field->text());
}

void ImportPanel::OnDisable() {
  // An edit not yet checked is dropped, so it can't start a preview once the panel is closed.
  fieldChanged_ = false;
  RestorePrevious();
}

void ImportPanel::RestorePrevious() {
  if (!previewShown_) return;
  previewShown_ = false;
  SlimeSimulation* sim = LiveSlime();
  if (sim && previous_ && !Going(&Node()) && !Going(&sim->Node())) previous_->Apply(*sim);
}

void ImportPanel::SetKeepable(bool on) {
  if (auto* keep = CommonUtils::DeepChild<engine::ui::Button>(&Node(), "ImportKeepButton")) keep->interactable = on;
}

void ImportPanel::Say(std::string message) {
  // Stored even when the text node is absent, so Message() still reports it.
  message_ = std::move(message);
  if (auto* text = CommonUtils::DeepChild<engine::ui::Text>(&Node(), "ImportMessage")) text->text = message_;
}

}  // namespace slimetoy
