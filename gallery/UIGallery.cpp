#include "gallery/UIGallery.h"

#include <string>
#include <vector>

#include "app/GameManager.h"
#include "data/DataStorage.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneNode.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"
#include "util/CommonUtils.h"

namespace slimetoy {
namespace {

// The text before the first ";".
std::string_view NameField(std::string_view entry) { return entry.substr(0, entry.find(';')); }

// A name field without its folder part and extension.
std::string KeyOf(std::string_view nameField) {
  const size_t slash = nameField.rfind('/');
  if (slash != std::string_view::npos) nameField.remove_prefix(slash + 1);
  const size_t dot = nameField.rfind('.');
  if (dot != std::string_view::npos) nameField = nameField.substr(0, dot);
  return std::string(nameField);
}

}  // namespace

void UIGallery::OnCreate() {
  if (instance) engine::log::Error("Muliple SlimeGallery instances detected");
  instance = this;
  try {
    selectionPanel = CommonUtils::FindInCanvas("SelectionPanel");
  } catch (const engine::InvalidOperationError& e) {
    engine::log::Error(std::string("UIGallery: ") + e.what());
  }
  if (selectionPanel) selectionPanel->SetActive(false);
  else engine::log::Error("UIGallery: the canvas has no node \"SelectionPanel\"");
  slimer = GameManager::Instance();
  CreateSlimeList();
}

void UIGallery::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void UIGallery::CreateSlimeList() {
  std::map<std::string, DataUIElement, std::less<>> table;

  std::vector<std::string> display{"!Default"};
  const std::string listPath = engine::files::Join(engine::Paths::AssetDir(), SLIME_LIST_FILE);
  commonutils_io::ReadResult list = CommonUtils::ReadFromFile(listPath);
  if (!list.Ok()) engine::log::Error("Unable to read the slime list " + listPath + ": " + list.error);
  for (std::string& line : CommonUtils::SplitLines(list.Text())) {
    if (line.front() == '!') {
      std::string name = line.substr(1);
      table.insert_or_assign(name, DataUIElement(name, false));
    } else {
      display.push_back(std::move(line));
    }
  }

  std::vector<std::string> user;
  for (const std::string& file : engine::files::ListFiles(DataStorage::GetPersistentFilePath())) {
    if (engine::files::Extension(file) != ".sdata") continue;
    std::string name = engine::files::Stem(file);
    if (DataUIElement::ParseName(name)) user.push_back(std::move(name));
  }
  if (!user.empty()) {
    display.emplace_back("!My Slimes");
    display.insert(display.end(), user.begin(), user.end());
  }

  for (const std::string& entry : display) {
    if (CommonUtils::Trim(entry).starts_with('!')) continue;  // a group header
    const std::string key = KeyOf(CommonUtils::Trim(NameField(entry)));
    const bool userFile = engine::files::Exists(DataStorage::GetPersistentFname(key));
    table.insert_or_assign(key, DataUIElement(key, userFile));
  }
  nameToSlimeDict = std::move(table);
  engine::Resources::UnloadUnusedAssets();
}

void UIGallery::Show() {
  if (selectionPanel) selectionPanel->SetActive(true);
}

void UIGallery::Hide() {
  if (selectionPanel) selectionPanel->SetActive(false);
}

bool UIGallery::IsGalleryActive() const { return selectionPanel && selectionPanel->ActiveInHierarchy(); }

std::shared_ptr<engine::Texture2D> UIGallery::GetSlimeImage(const std::string& name) {
  if (auto it = slimeImages.find(name); it != slimeImages.end()) return it->second;
  const std::string user = DataStorage::GetPersistentIconFname(name);
  const std::string path = engine::files::Exists(user) ? user : DataStorage::GetAssetIconFname(name);
  std::shared_ptr<engine::Texture2D> image;
  commonutils_io::ReadResult read = CommonUtils::ReadFromFile(path);
  std::string error = read.error;
  if (read.Ok()) {
    try {
      image = std::make_shared<engine::Texture2D>(2, 2, false);
      engine::ImageCodec::DecodeInto(read.bytes, *image);
      image->name = name;
    } catch (const engine::Error& e) {
      image = nullptr;
      error = e.what();
    }
  }
  if (!image) engine::log::Warning("Error loading icon file - " + path + ": " + error);
  slimeImages.emplace(name, image);
  return image;
}

DataUIElement UIGallery::SlimeNameToElement(std::string_view name) const {
  std::string_view wanted = name;
  while (nameToSlimeDict.find(wanted) == nameToSlimeDict.end()) {
    if (wanted != GameManager::DEFAULT_SLIME_NAME) {
      engine::log::Error("Unable to change slime: " + std::string(wanted));
      wanted = GameManager::DEFAULT_SLIME_NAME;
    } else {
      throw engine::ArgumentError(std::string("Unable to load default slime: ") + GameManager::DEFAULT_SLIME_NAME);
    }
  }
  return nameToSlimeDict.find(wanted)->second;
}

}  // namespace slimetoy
