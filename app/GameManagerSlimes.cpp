// GameManager's slime operations: changing to another slime, saving the live
// slime with its icon, deleting user slimes, the menu handlers, the
// developer panel's authoring and the identifiers.
#include <nettle/sha1.h>
#include <uuid/uuid.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <exception>
#include <string>

#include "ads/AdManager.h"
#include "app/FingerPanel.h"
#include "app/GameManager.h"
#include "app/ImportPanel.h"
#include "app/SharePanel.h"
#include "create/DataCreator.h"
#include "data/DataStorage.h"
#include "data/SlimeDataFormatError.h"
#include "data/SlimeLabel.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toast.h"
#include "gallery/UIGallery.h"
#include "util/CommonUtils.h"

namespace slimetoy {
namespace {

// A file's base name in the user's slime and icon folders: nothing that
// leads into another folder.
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// A slime name whose files ("NAME.sdata", "NAME.jpg") are entries of the
// user's own folders: no "/" or NUL. Such a name followed by an extension
// is never "." or "..", so "." and ".." and names with a backslash, which
// the gallery lists from the folder like any other, can be deleted too.
bool NamesFilesInUserFolders(std::string_view name) {
  return !name.empty() && name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// A name that can stand as a shipped slime's file name and as one line of
// the slime list: a plain file name without control characters, surrounding
// blanks, ";" (which ends a list entry) or a leading "!" (a hidden entry).
bool IsListableSlimeName(std::string_view name) {
  if (!IsPlainFileName(name) || name.front() == '!' || CommonUtils::Trim(name) != name) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == ';') return false;
  return true;
}

// Ends the change: the busy panel goes, the next change may start, the hint
// shows what fits. Runs also when a step of the change raised.
void CloseChange(GameManager& gm) {
  gm.BusyPanelHide();
  gm.isChangeInProgress = false;
  if (FingerPanel* hint = FingerPanel::Instance()) hint->OnboardPlay();
}

engine::FrameTask ChangeSlimeTask(GameManager& gm, DataUIElement slime) {
  try {
    gm.BusyPanelShow(false);
    co_await gm.FinalizeAllActivities();
    gm.EnableSlimeGraphics();
    CommonUtils::SetActive(gm.CreateBowl.Get(), false);
    try {
      gm.ChangeSlime(slime);
    } catch (const SlimeDataFormatError&) {
      engine::log::Warning("Unable to load slime: " + slime.name + ". Loading default...");
      if (slime.name == GameManager::DEFAULT_SLIME_NAME) {
        gm.BusyPanelHide();
        throw;
      }
      slime = gm.ResolveSlime(GameManager::DEFAULT_SLIME_NAME);
      gm.ChangeSlime(slime);
    }
    engine::Prefs::SetString("slimeName", slime.name);
    gm.InitPlayMode();
    co_await engine::Frames{2};
  } catch (...) {
    CloseChange(gm);
    throw;
  }
  CloseChange(gm);
}

}  // namespace

// --- Changing --------------------------------------------------------------------

DataUIElement GameManager::ResolveSlime(std::string_view name) const {
  if (const UIGallery* gallery = Gallery()) return gallery->SlimeNameToElement(name);
  return DataUIElement(std::string(name), false);
}

void GameManager::OnChangeSlime(const std::string& slimename, const std::string& source) {
  CommonUtils::SetActive(MainMenu.Get(), true);
  OnChangeSlime(ResolveSlime(slimename), source);
}

void GameManager::OnChangeSlime(const DataUIElement& slime, const std::string& source) {
  (void)source;  // names the caller; the change is the same for all
  if (isChangeInProgress) throw engine::InvalidOperationError("slime change already in progress");
  isChangeInProgress = true;
  StartTask(ChangeSlimeTask(*this, slime), "ChangeSlime");
}

void GameManager::ChangeSlime(const std::string& slimename) { ChangeSlime(ResolveSlime(slimename)); }

void GameManager::ChangeSlime(const DataUIElement& slimeUIElement) { DataStorage::Load(slimeUIElement.name, Sim()); }

void GameManager::ChangeToSavedSlime() {
  OnChangeSlime(engine::Prefs::GetString("slimeName", DEFAULT_SLIME_NAME), "");
}

void GameManager::InitPlayMode() {
  if (audioSlimeMove) {
    engine::Vec3 p = audioSlimeMove->Node().Position();
    engine::Vec3 slime = Node().Position();
    audioSlimeMove->Node().SetPosition({slime.x, slime.y, p.z});
  }
  if (UIGallery* gallery = Gallery()) gallery->Hide();
  CloseAllDialogs();
  Node().SetPosition({0, 0, 0});
  Node().SetLocalScale({1, 1, 1});
  SetViewMode(SlimeViewMode::FullScreen);
  engine::Time::SetTargetFrameRate(30);
  appState = AppState::Play;
  SetMenuState();
}

engine::FrameTask GameManager::WaitForChangeSlime(int maxWait) {
  for (int waited = 0; isChangeInProgress; ++waited) {
    if (waited >= maxWait) {
      engine::log::Error("Timeout for WaitForChangeSlime (maxWait=" + std::to_string(maxWait) + ")");
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

// --- Saving ----------------------------------------------------------------------

bool GameManager::InitSlimeAndSave(const std::string& label) {
  if (!canSave_) {
    engine::log::Warning("The new slime was not saved: the user data folder is read-only");
    ShowSaveNote(READ_ONLY_NOTE);
    return false;
  }
  // A creation after an earlier one in the same run gets a name of its own
  // (never the earlier one's files); a name typed on the developer panel
  // stays, and so does the name of a save that failed, for its retry.
  if (!slimeName || slimeName == savedCreationName_) slimeName = NewUserSlimeName();
  std::string path;
  try {
    path = DataStorage::SaveSlimeSet(*slimeName, MainData(Sim()), SlimeIconJpeg(), label);
  } catch (const engine::Error& e) {
    // Nothing of it is on disk: the gallery, the count and the name stay as they were.
    engine::log::Error(std::string("The new slime could not be saved: ") + e.what());
    ShowSaveNote("Your slime could not be saved (" + SaveFailureReason(e) +
                 "). It is still here: make some room, then try again.");
    return false;
  }
  savedCreationName_ = slimeName;
  // A finished creation ends the onboarding's pointing at the create button.
  SetEventCount("CreateDone", GetEventCount("CreateDone") + 1);
  engine::Prefs::Save();
  if (UIGallery* gallery = Gallery()) gallery->CreateSlimeList();
  engine::log::Info("Saved slime to: " + path);
  return true;
}

void GameManager::ShowSaveNote(const std::string& message) {
  // A dialog, not a toast: the done card fills the screen's middle (all of a
  // landscape screen's height), and the note must stay until it is read.
  if (AdManager* ads = AdManager::Instance()) {
    ads->ShowAlert(message);
  } else {
    engine::ui::Toast::Show(GetScene(), message, SAVE_NOTE_SECONDS);
  }
}

std::string GameManager::SaveFailureReason(const std::exception& error) {
  // Messages end in the system's reason ("Cannot write PATH: No space left on device").
  std::string text = error.what();
  const size_t colon = text.rfind(": ");
  std::string reason = colon == std::string::npos ? text : text.substr(colon + 2);
  if (reason.size() > 1 && std::isupper(static_cast<unsigned char>(reason[0])) &&
      std::islower(static_cast<unsigned char>(reason[1])))
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

std::string GameManager::NewUserSlimeName() {
  std::string name = DataStorage::CreateUserFname();
  // Two saves within the clock's resolution must not share a name either.
  for (int n = 2; engine::files::Exists(DataStorage::GetPersistentFname(name)) ||
                  engine::files::Exists(DataStorage::GetPersistentIconFname(name));
       ++n)
    name = DataStorage::CreateUserFname() + "_" + std::to_string(n);
  return name;
}

std::shared_ptr<engine::Texture2D> GameManager::RenderSlimeIcon(int squareSize) {
  if (!IconCamera) throw engine::InvalidOperationError("GameManager: no icon camera to render the slime's icon");
  engine::SceneNode& node = IconCamera->Node();
  node.SetActive(true);
  try {
    auto texture = CommonUtils::RenderToTexture(*IconCamera, squareSize, squareSize, &slimeRenderLayers);
    node.SetActive(false);
    return texture;
  } catch (...) {
    node.SetActive(false);
    throw;
  }
}

void GameManager::SaveIcon(const std::string& path) { engine::files::WriteAtomic(path, SlimeIconJpeg()); }

std::vector<uint8_t> GameManager::SlimeIconJpeg() {
  return engine::ImageCodec::EncodeJpeg(*RenderSlimeIcon(ICON_SIZE), ICON_JPEG_QUALITY);
}

std::shared_ptr<engine::Texture2D> GameManager::GetSlimeIconTexture() {
  const std::string name = slimeName.value_or("");
  const std::string userIcon = DataStorage::GetPersistentIconFname(name);
  const bool user =
      engine::files::Exists(userIcon) && engine::files::Exists(DataStorage::GetPersistentFname(name));
  const std::string path = user ? userIcon : DataStorage::GetAssetIconFname(name);
  // Within the icon budgets, as the gallery reads icons.
  DataStorage::IconImage icon = DataStorage::ReadIconImage(path);
  if (!icon.image) engine::log::Warning("Error loading icon file - " + path + ": " + icon.error);
  return icon.image;
}

// --- Deleting --------------------------------------------------------------------

void GameManager::OnDeleteSlimeClick(const DataUIElement& slimeElement) {
  if (!DeletePanel.Get()) return;
  if (auto* image = CommonUtils::DeepChild<engine::ui::RawImage>(DeletePanel.Get(), "DeleteImage")) {
    UIGallery* gallery = Gallery();
    image->texture = gallery ? gallery->GetSlimeImage(slimeElement.name) : nullptr;
  }
  DeletePanel.Get()->SetActive(true);
  if (auto* yes = CommonUtils::DeepChild<engine::ui::Button>(DeletePanel.Get(), "YesButton")) {
    yes->onClick.RemoveAllListeners();
    yes->onClick.AddListener([this, slimeElement] { OnDeleteOk(slimeElement); });
  }
}

void GameManager::OnDeleteOk(const DataUIElement& slime) {
  if (!canSave_) {
    // Nothing can be removed from a read-only folder: the slime stays, and the user knows why.
    CommonUtils::SetActive(DeletePanel.Get(), false);
    engine::ui::Toast::Show(GetScene(), READ_ONLY_NOTE, SAVE_NOTE_SECONDS);
    return;
  }
  DeleteSlime(slime);
  CommonUtils::SetActive(DeletePanel.Get(), false);
  engine::Prefs::SetString("slimeName", DEFAULT_SLIME_NAME);
  BusyPanelShow(false);
  StartTask(DelayedHideBusyPanelCR(), "DelayedHideBusyPanelCR");
  if (UIGallery* gallery = Gallery()) gallery->CreateSlimeList();
  ShowSlimeSelection();
}

void GameManager::DeleteSlime(const DataUIElement& slime) {
  // Only a file of the user's folders, never a path that leads out of them.
  if (!NamesFilesInUserFolders(slime.name)) {
    engine::log::Error("Refused to delete the slime \"" + slime.name + "\": not a slime file name");
    return;
  }
  engine::files::Remove(DataStorage::GetPersistentIconFname(slime.name));
  engine::files::Remove(DataStorage::GetPersistentFname(slime.name));
  SlimeLabel::Delete(slime.name);
}

// --- Menu handlers ---------------------------------------------------------------

void GameManager::OnClickSlimeSelection() {
  auto finish = [this] {
    CommonUtils::SetActive(MainMenu.Get(), false);
    StartTask(DelayedHideBusyPanelCR(), "DelayedHideBusyPanelCR");
  };
  try {
    if (AdManager* ads = AdManager::Instance()) ads->ShowInterstitial();
    BusyPanelShow(false);
    ShowSlimeSelection();
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void GameManager::OnCreateStart() {
  DisableMainUI();
  BusyPanelShow(false);
  DataCreator* creator = dataCreator ? dataCreator : DataCreator::Instance();
  if (!creator) return;
  creator->scrollTo = nullptr;
  creator->OnCreateAfterAd();
}

void GameManager::OnShareClose() {
  // From the gallery, play would show a hidden slime that was not picked.
  if (appState == AppState::Select) {
    CommonUtils::SetActive(sharePanel ? &sharePanel->Node() : nullptr, false);
    return;
  }
  InitPlayMode();
}

void GameManager::OnShareClick() {
  OnShareSlimeClick(ResolveSlime(engine::Prefs::GetString("slimeName", DEFAULT_SLIME_NAME)));
}

void GameManager::OnShareSlimeClick(const DataUIElement& slime) {
  if (!sharePanel) return;
  CloseAllDialogs();
  sharePanel->Open(slime.name);
}

void GameManager::OnImportClick() {
  if (!importPanel) return;
  CloseAllDialogs();
  importPanel->Open();
}

// --- Authoring -------------------------------------------------------------------

void GameManager::OnFilenameInputEndEdit(const std::string& text) { slimeName = text; }

void GameManager::OnSave() {
  const std::string name = slimeName.value_or("");
  if (CommonUtils::Trim(name).empty()) return;
  // The name becomes file names in the asset folder and a line of the list.
  if (!IsListableSlimeName(name)) {
    engine::log::Error("Not saved: \"" + name +
                       "\" cannot name a shipped slime (no folders, \";\", line breaks, surrounding blanks or leading \"!\")");
    return;
  }
  DataStorage::Save(DataStorage::GetAssetFname(name), Sim());
  SaveIcon(DataStorage::GetAssetIconFname(name));

  const std::string listPath = engine::files::Join(engine::Paths::AssetDir(), UIGallery::SLIME_LIST_FILE);
  commonutils_io::ReadResult read = CommonUtils::ReadFromFile(listPath);
  const std::string text = read.Ok() ? read.Text() : std::string();
  bool listed = false;
  for (const std::string& line : CommonUtils::SplitLines(text))
    listed = listed || std::string_view(line).substr(0, line.find(';')) == name;
  if (!listed) {
    // A list whose last line has no line end must not run into the new name.
    const std::string separator = !text.empty() && text.back() != '\n' ? "\n" : "";
    engine::files::WriteAtomic(listPath, text + separator + name + "\n");
  }
  if (UIGallery* gallery = Gallery()) gallery->CreateSlimeList();
  engine::log::Info("Saved slime to: " + DataStorage::GetAssetFname(name));
}

void GameManager::OnLoad() {
  const std::string name = slimeName.value_or("");
  if (CommonUtils::Trim(name).empty()) return;
  ChangeSlime(name);
}

// --- Identifiers -----------------------------------------------------------------

std::string GameManager::CreateSlimeUUID() {
  uuid_t id;
  uuid_generate_random(id);
  return CommonUtils::Base64UriSafeEncode(std::span<const uint8_t>(id, sizeof id));
}

std::string GameManager::GetHashStr(const std::string& str) {
  sha1_ctx ctx;
  sha1_init(&ctx);
  sha1_update(&ctx, str.size(), reinterpret_cast<const uint8_t*>(str.data()));
  std::array<uint8_t, SHA1_DIGEST_SIZE> digest{};
  sha1_digest(&ctx, digest.size(), digest.data());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (uint8_t b : digest) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}

}  // namespace slimetoy
