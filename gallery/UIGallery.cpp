#include "gallery/UIGallery.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "ads/AdManager.h"
#include "app/GameManager.h"
#include "data/DataStorage.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/NodeTemplate.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Threads.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sparkle.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "gallery/GalleryBar.h"
#include "ui/FastScroller.h"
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

// The group a header entry switches to: its trimmed text without any "!",
// cut at the first ";" and trimmed again.
UIGallery::Group HeaderGroup(std::string_view trimmed) {
  std::string text;
  for (char c : trimmed)
    if (c != '!') text += c;
  return CommonUtils::Trim(NameField(text)) == UIGallery::USER_HEADER ? UIGallery::Group::User
                                                                       : UIGallery::Group::Default;
}

engine::SceneNode* ChildAt(engine::SceneNode* node, size_t index) {
  return node && node->ChildCount() > index ? node->Child(index) : nullptr;
}

}  // namespace

const char* UIGallery::GroupName(Group g) { return g == Group::User ? "User" : "Default"; }

UIGallery::Group UIGallery::ParseGroup(std::string_view name) {
  for (Group g : kGroups)
    if (name == GroupName(g)) return g;
  throw engine::ArgumentError("\"" + std::string(name) + "\" names no gallery group (Default or User)");
}

UIGallery::Group UIGallery::GetGroupFromToggle(const engine::ui::Toggle& toggle) {
  return ParseGroup(toggle.Node().Name());
}

// --- Lifecycle ---------------------------------------------------------------------

void UIGallery::OnCreate() {
  if (instance) engine::log::Error("Muliple SlimeGallery instances detected");
  instance = this;
  try {
    selectionPanel = CommonUtils::FindInCanvas("SelectionPanel");
  } catch (const engine::InvalidOperationError& e) {
    engine::log::Error(std::string("UIGallery: ") + e.what());
  }
  if (selectionPanel) {
    selectionPanel->SetActive(false);
    CreateTabs();
  } else {
    engine::log::Error("UIGallery: the canvas has no node \"SelectionPanel\"");
  }
  if (engine::SceneNode* n = CommonUtils::FindDeepChild(Node(), "SelectSound"))
    selectSound_ = n->GetComponent<engine::AudioSource>();
  if (engine::SceneNode* n = CommonUtils::FindDeepChild(Node(), "UnlockSound"))
    unlockSound_ = n->GetComponent<engine::AudioSource>();
  engine::ui::RegisterHandler(Handlers::OnChangeSelectionTab, [this](const engine::ui::HandlerCall& call) {
    if (auto* toggle = dynamic_cast<engine::ui::Toggle*>(call.sender)) OnChangeSelectionTab(*toggle);
  });
  handlerRegistered_ = true;
  slimer = GameManager::Instance();
  CreateSlimeList();
}

// The tab template is cloned once per group under its own parent; the clones
// start inactive like the template.
void UIGallery::CreateTabs() {
  engine::SceneNode* grid = CommonUtils::FindDeepChild(selectionPanel, "GridContainer");
  if (!grid) {
    engine::log::Error("UIGallery: \"SelectionPanel\" has no node \"GridContainer\"");
    return;
  }
  grid->SetActive(false);
  for (Group g : kGroups) {
    engine::SceneNode& tab = GetScene().Instantiate(*grid, grid->Parent());
    tab.SetName(GroupName(g));
    Tabs[g] = &tab;
  }
}

void UIGallery::OnStart() { ChangeGroup(Group::Default); }

void UIGallery::OnDestroy() {
  if (handlerRegistered_) {
    engine::ui::UnregisterHandler(Handlers::OnChangeSelectionTab);
    handlerRegistered_ = false;
  }
  *self_ = nullptr;
  if (instance == this) instance = nullptr;
}

// --- The list ----------------------------------------------------------------------

std::vector<std::string> UIGallery::UserSlimeNames() {
  struct File {
    std::filesystem::file_time_type modified;
    std::string name;
  };
  std::vector<File> files;
  const std::string folder = DataStorage::GetPersistentFilePath();
  for (const std::string& file : engine::files::ListFiles(folder)) {
    if (engine::files::Extension(file) != ".sdata") continue;
    std::string name = engine::files::Stem(file);
    if (!DataUIElement::ParseName(name)) continue;
    std::error_code ec;
    auto modified = std::filesystem::last_write_time(engine::files::Join(folder, file), ec);
    if (ec) modified = std::filesystem::file_time_type::min();
    files.push_back({modified, std::move(name)});
  }
  // Oldest first, so a new slime gets the next number and the others keep theirs.
  std::stable_sort(files.begin(), files.end(), [](const File& a, const File& b) {
    return a.modified != b.modified ? a.modified < b.modified : a.name < b.name;
  });
  std::vector<std::string> names;
  names.reserve(files.size());
  for (File& f : files) names.push_back(std::move(f.name));
  return names;
}

std::vector<UIGallery::ListEntry> UIGallery::ReadSlimeList(std::map<std::string, DataUIElement, std::less<>>& table,
                                                           bool& listRead) {
  std::vector<ListEntry> display{{"!Default"}};
  const std::string listPath = engine::files::Join(engine::Paths::AssetDir(), SLIME_LIST_FILE);
  commonutils_io::ReadResult list = CommonUtils::ReadFromFile(listPath);
  listRead = list.Ok();
  if (!listRead) engine::log::Error("Unable to read the slime list " + listPath + ": " + list.error);
  for (std::string& line : CommonUtils::SplitLines(list.Text())) {
    if (line.front() == '!') {
      std::string name = line.substr(1);
      table.insert_or_assign(name, DataUIElement(name, false));
    } else {
      display.push_back({std::move(line)});
    }
  }
  std::vector<std::string> user = UserSlimeNames();
  if (!user.empty()) {
    display.push_back({std::string("!") + USER_HEADER});
    for (std::string& name : user) display.push_back({std::move(name), true});
  }
  return display;
}

void UIGallery::CreateSlimeList() {
  std::map<std::string, DataUIElement, std::less<>> table;
  for (Group g : kGroups)
    if (FastScroller* scroller = GroupScroller(g)) scroller->Clear();

  bool listRead = false;
  const std::vector<ListEntry> display = ReadSlimeList(table, listRead);
  if (!albumRowTemplate && !warnedNoTemplate_ && !Tabs.empty()) {
    engine::log::Error("UIGallery: no albumRowTemplate, so the gallery shows no rows");
    warnedNoTemplate_ = true;
  }

  // The walk: headers switch the target tab, every other entry is a row.
  struct Row {
    Group group;
    std::string nameField;  // names the icon
    std::string key;        // names the slime
  };
  std::vector<Row> plan;
  Group group = Group::Default;
  for (const ListEntry& entry : display) {
    if (entry.userFile) {
      plan.push_back({group, entry.text, entry.text});
      continue;
    }
    const std::string trimmed = CommonUtils::Trim(entry.text);
    if (trimmed.starts_with('!')) {
      group = HeaderGroup(trimmed);
      continue;
    }
    std::string nameField = CommonUtils::Trim(NameField(entry.text));
    std::string key = KeyOf(nameField);
    plan.push_back({group, std::move(nameField), std::move(key)});
  }

  std::vector<std::string> icons;
  for (const Row& row : plan)
    if (albumRowTemplate && GroupScroller(row.group)) icons.push_back(row.nameField);
  LoadSlimeImages(icons);

  std::map<Group, int> rows;
  int number = 1;
  for (const Row& r : plan) {
    const DataUIElement element(r.key, engine::files::Exists(DataStorage::GetPersistentFname(r.key)));
    FastScroller* target = GroupScroller(r.group);
    if (target && albumRowTemplate) {
      engine::SceneNode& row = target->AddStaticItem(*albumRowTemplate);
      row.SetActive(true);
      FillRow(row, element, r.nameField, number, r.group);
      ++rows[r.group];
    }
    table.insert_or_assign(r.key, element);
    ++number;
  }
  // Without the list the shipped slimes are unknown, but the app must still
  // open: the default slime stays loadable (its user copy, else the shipped file).
  if (!listRead && !table.contains(GameManager::DEFAULT_SLIME_NAME)) {
    const std::string name = GameManager::DEFAULT_SLIME_NAME;
    table.insert_or_assign(name, DataUIElement(name, engine::files::Exists(DataStorage::GetPersistentFname(name))));
  }

  for (Group g : kGroups) rowCount_[static_cast<size_t>(g)] = rows[g];
  ShowEmptyNote();
  if (auto tab = Tabs.find(Group::User); tab != Tabs.end())
    CommonUtils::SetActive(CommonUtils::FindDeepChild(tab->second, "UIGrid"), true);
  nameToSlimeDict = std::move(table);
  engine::Resources::UnloadUnusedAssets();
}

void UIGallery::FillRow(engine::SceneNode& row, const DataUIElement& entry, const std::string& iconName, int number,
                        Group g) {
  row.SetName("AlbumRow " + entry.name);
  engine::SceneNode* icon = ChildAt(&row, 0);
  if (icon) {
    if (auto* raw = icon->GetComponent<engine::ui::RawImage>()) {
      raw->texture = GetSlimeImage(iconName);
    } else if (auto* image = icon->GetComponent<engine::ui::Image>()) {
      image->SetTexture(GetSlimeImage(iconName));
    }
  }
  if (engine::SceneNode* numberNode = ChildAt(icon, 1))
    if (auto* text = numberNode->GetComponent<engine::ui::Text>()) text->text = std::to_string(number);
  engine::SceneNode* deleteNode = ChildAt(&row, 1);
  engine::SceneNode* lock = ChildAt(&row, 2);
  auto* select = row.GetComponent<engine::ui::Button>();
  const std::string key = entry.name;
  if (g == Group::Default) {
    if (entry.isUnlocked() == 1) CommonUtils::SetActive(lock, false);
    CommonUtils::SetActive(deleteNode, false);
    if (select) select->onClick.AddListener([this, key] { OnSelectSlimeIndex(key); });
  } else {
    CommonUtils::SetActive(lock, false);
    if (auto* del = deleteNode ? deleteNode->GetComponent<engine::ui::Button>() : nullptr)
      del->onClick.AddListener([this, entry] { OnDeleteIndex(entry); });
    if (select) select->onClick.AddListener([this, key] { OnSelectCustomSlimeIndex(key); });
  }
  for (const RowExtension& extend : rowExtensions_) extend(row, entry, g);
}

void UIGallery::AddRowExtension(RowExtension extension) {
  static constexpr std::string_view kRowPrefix = "AlbumRow ";
  for (Group g : kGroups) {
    FastScroller* list = GroupScroller(g);
    if (!list) continue;
    for (engine::SceneNode* row : list->Node().Children()) {
      if (row->IsDestroyPending() || !row->Name().starts_with(kRowPrefix)) continue;
      auto entry = nameToSlimeDict.find(std::string_view(row->Name()).substr(kRowPrefix.size()));
      if (entry != nameToSlimeDict.end()) extension(*row, entry->second, g);
    }
  }
  rowExtensions_.push_back(std::move(extension));
}

FastScroller* UIGallery::GroupScroller(Group g) const {
  auto tab = Tabs.find(g);
  return tab == Tabs.end() ? nullptr : CommonUtils::DeepChild<FastScroller>(tab->second, "UIGrid");
}

// --- Showing -----------------------------------------------------------------------

void UIGallery::Show() {
  UpdateSlimeUIElements();
  CommonUtils::SetActive(selectionPanel, true);
}

void UIGallery::Hide() { CommonUtils::SetActive(selectionPanel, false); }

bool UIGallery::IsGalleryActive() const { return selectionPanel && selectionPanel->ActiveInHierarchy(); }

void UIGallery::UpdateSlimeUIElements() {
  for (Group g : kGroups)
    if (FastScroller* scroller = GroupScroller(g)) scroller->Refresh();
}

void UIGallery::ChangeGroup(Group g) {
  activeGroup = g;
  for (Group other : kGroups)
    if (auto tab = Tabs.find(other); tab != Tabs.end()) tab->second->SetActive(other == g);
  ShowEmptyNote();
  if (GalleryBar* bar = GalleryBar::Instance()) bar->ChangeGroup(g);
}

// One note per group, outside the tab template so that its name is unique in
// the scene: shown while its tab is the one shown and has no rows.
void UIGallery::ShowEmptyNote() {
  if (!selectionPanel) return;
  for (Group g : kGroups)
    CommonUtils::SetActive(CommonUtils::FindDeepChild(selectionPanel, std::string("Empty") + GroupName(g)),
              g == activeGroup && rowCount_[static_cast<size_t>(g)] == 0);
}

void UIGallery::OnChangeSelectionTab(const engine::ui::Toggle& toggle) {
  if (!toggle.isOn()) return;
  try {
    ChangeGroup(GetGroupFromToggle(toggle));
  } catch (const engine::ArgumentError& e) {
    engine::log::Error(std::string("UIGallery: tab toggle: ") + e.what());
  }
}

// --- Icons and names -----------------------------------------------------------------

std::string UIGallery::IconPath(const std::string& name) {
  const std::string user = DataStorage::GetPersistentIconFname(name);
  return engine::files::Exists(user) ? user : DataStorage::GetAssetIconFname(name);
}

UIGallery::LoadedIcon UIGallery::LoadIcon(const std::string& path) {
  // Within the icon budgets: the file's size, and decoded no larger than drawn.
  DataStorage::IconImage icon = DataStorage::ReadIconImage(path);
  return {std::move(icon.image), std::move(icon.error)};
}

void UIGallery::KeepIcon(const std::string& name, const std::string& path, LoadedIcon loaded) {
  if (loaded.image) {
    loaded.image->name = name;
  } else {
    engine::log::Warning("Error loading icon file - " + path + ": " + loaded.error);
  }
  slimeImages.emplace(name, std::move(loaded.image));
}

std::shared_ptr<engine::Texture2D> UIGallery::GetSlimeImage(const std::string& name) {
  if (auto it = slimeImages.find(name); it != slimeImages.end()) return it->second;
  const std::string path = IconPath(name);
  KeepIcon(name, path, LoadIcon(path));
  return slimeImages.find(name)->second;
}

// Decoding is most of a list build's time on a cold cache (the first build
// at start-up, a user with many slimes), and the icons do not depend on each
// other: they are read and decoded on a few threads while this one waits.
// The cache and the log are written here afterwards, in list order, so the
// outcome is the same as one GetSlimeImage after the other.
void UIGallery::LoadSlimeImages(const std::vector<std::string>& names) {
  std::vector<std::string> wanted;
  for (const std::string& name : names)
    if (!slimeImages.contains(name) && std::find(wanted.begin(), wanted.end(), name) == wanted.end())
      wanted.push_back(name);
  if (wanted.empty()) return;
  std::vector<std::string> paths;
  paths.reserve(wanted.size());
  for (const std::string& name : wanted) paths.push_back(IconPath(name));
  std::vector<LoadedIcon> loaded(wanted.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < paths.size(); i = next++) loaded[i] = LoadIcon(paths[i]);
  };
  // Without worker threads (the browser build) this thread decodes them all.
  const size_t threads = engine::kWorkerThreads
                             ? std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, wanted.size()})
                             : 1;
  std::vector<std::thread> pool;
  for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  for (size_t i = 0; i < wanted.size(); ++i) KeepIcon(wanted[i], paths[i], std::move(loaded[i]));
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

// --- Row handlers --------------------------------------------------------------------

void UIGallery::OnSelectSlimeIndex(const std::string& name) {
  const DataUIElement entry = SlimeNameToElement(name);
  Play(selectSound_);
  if (entry.isUnlocked() == 1) {
    if (GameManager* gm = Slimer()) gm->OnChangeSlime(name, "");
    return;
  }
  AdManager* ads = AdManager::Instance();
  if (!ads) {
    engine::log::Error("UIGallery: no AdManager to offer the video that unlocks " + name);
    return;
  }
  std::weak_ptr<UIGallery*> self = self_;
  ads->ShowRewardVideo([self, entry](bool granted) {
    auto alive = self.lock();
    if (!granted || !alive || !*alive) return;
    UIGallery& gallery = **alive;
    entry.SetSlimeUnlocked();
    // Written at once: a watched video must not be lost to a crash.
    engine::Prefs::Save();
    gallery.CreateSlimeList();
    gallery.Celebrate(entry.name);
  });
}

void UIGallery::Celebrate(const std::string& name) {
  // On the rebuilt row's icon, with the unlock sound, as soon as the advert
  // that earned it has gone and the row can be seen.
  engine::SceneNode* row = selectionPanel ? CommonUtils::FindDeepChild(selectionPanel, "AlbumRow " + name) : nullptr;
  engine::SceneNode* icon = row && row->ChildCount() > 0 ? row->Child(0) : row;
  if (!icon) {
    Play(unlockSound_);
    return;
  }
  engine::ui::Sparkle::Burst(*icon, [this] { Play(unlockSound_); });
}

void UIGallery::OnSelectCustomSlimeIndex(const std::string& name) {
  Play(selectSound_);
  if (GameManager* gm = Slimer()) gm->OnChangeSlime(name, "");
}

void UIGallery::OnDeleteIndex(const DataUIElement& entry) {
  if (GameManager* gm = Slimer()) gm->OnDeleteSlimeClick(entry);
}

GameManager* UIGallery::Slimer() const { return slimer ? slimer : GameManager::Instance(); }

void UIGallery::Play(engine::AudioSource* sound) {
  if (sound && sound->IsActiveAndEnabled()) sound->Play();
}

}  // namespace slimetoy
