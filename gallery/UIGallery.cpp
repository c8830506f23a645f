#include "gallery/UIGallery.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <set>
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
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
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
  // "Icons/Slime3.png" becomes "Slime3.png" and then "Slime3". The folder goes first, so a dot in
  // a folder name cannot cut the key. With several dots just the last part is dropped: "a.b.c"
  // gives "a.b".
  const size_t slash = nameField.rfind('/');
  if (slash != std::string_view::npos) nameField.remove_prefix(slash + 1);
  const size_t dot = nameField.rfind('.');
  if (dot != std::string_view::npos) nameField = nameField.substr(0, dot);
  return std::string(nameField);
}

// The group a header entry switches to: its trimmed text without any "!",
// cut at the first ";" and trimmed again.
UIGallery::Group HeaderGroup(std::string_view trimmed) {
  // "!My Slimes;x" loses its mark, then is cut to "My Slimes" and selects User. The comparison is
  // exact, so "!my slimes" selects Default.
  std::string text;
  for (char c : trimmed)
    if (c != '!') text += c;
  return CommonUtils::Trim(NameField(text)) == UIGallery::USER_HEADER ? UIGallery::Group::User
                                                                       : UIGallery::Group::Default;
}

// Takes null so that look-ups can be chained: a row without an icon child simply yields no number
// node.
engine::SceneNode* ChildAt(engine::SceneNode* node, size_t index) {
  return node && node->ChildCount() > index ? node->Child(index) : nullptr;
}

// The IScrollItem a row node is given by its tab's scroller: it fills the
// node with the row it is handed (the gallery's FillRow).
class AlbumRowView : public engine::CloneableComponent<AlbumRowView>, public IScrollItem {
 public:
  std::function<void(engine::SceneNode&, const UIGallery::RowData&)> fill;

  void SetData(const ScrollDataRef& data) override {
    if (const auto* row = data->As<UIGallery::RowData>(); row && fill) fill(Node(), *row);
  }
};

// The file names in a folder (none when it is missing).
std::set<std::string> FileNames(const std::string& folder) {
  const std::vector<std::string> files = engine::files::ListFiles(folder);
  return {files.begin(), files.end()};
}

// The icon of a row is drawn at `pixels`; it is decoded at the next eighth of
// the largest icon side at or above that (the steps of a JPEG's reduced
// decoding, so a 256-pixel icon drawn at 124 is decoded at 128).
int IconDecodeSide(float pixels) {
  constexpr int kStep = UIGallery::kIconSide / 8;
  if (!(pixels > 0)) return UIGallery::kIconSide;
  const int steps = static_cast<int>(std::ceil(pixels / static_cast<float>(kStep)));
  return std::clamp(steps, 1, 8) * kStep;
}

}  // namespace

const char* UIGallery::GroupName(Group g) { return g == Group::User ? "User" : "Default"; }

// The match is exact and case-sensitive. A tab toggle's node name must therefore equal the group's
// name, although GalleryBar also accepts it inside a longer name.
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
  // A second gallery is reported but still takes over the pointer, which is why OnDestroy clears
  // it only when it is its own.
  if (instance) engine::log::Error("Muliple SlimeGallery instances detected");
  instance = this;
  try {
    // A failed search is logged and leaves the panel null. Creation goes on without tabs, because
    // the name table is needed even when nothing can be shown.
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
  // The handler holds a raw this, so it must be unregistered before the gallery goes;
  // handlerRegistered_ tells OnDestroy whether there is one to remove.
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

// Both cloned tabs are inactive until this call shows the first one.
void UIGallery::OnStart() { ChangeGroup(Group::Default); }

// Nulling *self_ marks the gallery as gone for reward callbacks that arrive after this call but
// before the object itself is freed, when their weak pointer can still be locked.
void UIGallery::OnDestroy() {
  if (handlerRegistered_) {
    engine::ui::UnregisterHandler(Handlers::OnChangeSelectionTab);
    handlerRegistered_ = false;
  }
  *self_ = nullptr;
  if (instance == this) instance = nullptr;
}

// --- The list ----------------------------------------------------------------------

std::vector<std::string> UIGallery::UserSlimeNames(std::set<std::string, std::less<>>& slimeFiles) {
  struct File {
    std::filesystem::file_time_type modified;
    std::string name;
  };
  std::vector<File> files;
  const std::string folder = DataStorage::GetPersistentFilePath();
  for (const std::string& file : engine::files::ListFiles(folder)) {
    if (engine::files::Extension(file) != ".sdata") continue;
    std::string name = engine::files::Stem(file);
    slimeFiles.insert(name);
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
                                                           bool& listRead,
                                                           std::set<std::string, std::less<>>& userSlimeFiles) {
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
  std::vector<std::string> user = UserSlimeNames(userSlimeFiles);
  if (!user.empty()) {
    display.push_back({std::string("!") + USER_HEADER});
    for (std::string& name : user) display.push_back({std::move(name), true});
  }
  return display;
}

void UIGallery::CreateSlimeList() {
  std::map<std::string, DataUIElement, std::less<>> table;
  std::array<FastScroller*, kGroups.size()> scrollers{};
  for (Group g : kGroups)
    if (FastScroller* scroller = scrollers[static_cast<size_t>(g)] = GroupScroller(g)) {
      SetUpScroller(*scroller);  // first: Clear reads the row height from the template
      scroller->Clear();
    }

  bool listRead = false;
  std::set<std::string, std::less<>> userSlimeFiles;
  const std::vector<ListEntry> display = ReadSlimeList(table, listRead, userSlimeFiles);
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

  // Icons are decoded when their rows come into view; one that is not there
  // at all is told now, once, as when the list was built with every icon.
  const std::set<std::string> userIcons = FileNames(DataStorage::GetPersistentIconPath());
  const std::set<std::string> shippedIcons =
      FileNames(engine::files::Join(engine::Paths::AssetDir(), "Icons"));
  std::map<Group, int> rows;
  int number = 1;
  for (const Row& r : plan) {
    const DataUIElement element(r.key, userSlimeFiles.contains(r.key));
    FastScroller* target = scrollers[static_cast<size_t>(r.group)];
    if (target && albumRowTemplate) {
      if (!slimeImages.contains(r.nameField)) {
        const std::string file = r.nameField + ".jpg";
        const bool nested = r.nameField.find('/') != std::string::npos;
        if (nested ? !engine::files::Exists(IconPath(r.nameField))
                   : !userIcons.contains(file) && !shippedIcons.contains(file)) {
          const std::string path = IconPath(r.nameField);
          KeepIcon(r.nameField, path, LoadIcon(path));
        }
      }
      target->AddDynamicItem(std::make_shared<RowData>(element, r.nameField, number, r.group));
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
  // Rebuilt while shown (an unlock, a delete): the rows in view at once, where they were.
  if (IsGalleryActive()) UpdateSlimeUIElements();
  engine::Resources::UnloadUnusedAssets();
}

void UIGallery::SetUpScroller(FastScroller& scroller) {
  if (!albumRowTemplate) return;
  scroller.scrollItemProto = albumRowTemplate;
  // A row's height more on either side: a row is filled before it scrolls in.
  if (const auto* rt = albumRowTemplate->Root().GetComponent<engine::ui::RectTransform>())
    scroller.viewMargin = rt->rect().height;
  std::weak_ptr<UIGallery*> self = self_;
  scroller.scrollItemMaker = [self](engine::SceneNode& copy) -> IScrollItem* {
    auto& view = copy.AddComponent<AlbumRowView>();
    view.fill = [self](engine::SceneNode& row, const RowData& data) {
      if (auto alive = self.lock(); alive && *alive) (*alive)->FillRow(row, data);
    };
    return &view;
  };
}

void UIGallery::FillRow(engine::SceneNode& row, const RowData& data) {
  const DataUIElement& entry = data.entry;
  const Group g = data.group;
  row.SetName("AlbumRow " + entry.name);
  // The node may have shown another row: what that row added goes, and every
  // part is set either way.
  for (auto* button : row.GetComponentsInChildren<engine::ui::Button>(true)) button->onClick.RemoveAllListeners();
  engine::SceneNode* icon = ChildAt(&row, 0);
  if (icon) {
    const engine::Rect drawn = engine::ui::ScreenRectOf(*icon);
    const int side = IconDecodeSide(std::max(drawn.width, drawn.height));
    if (auto* raw = icon->GetComponent<engine::ui::RawImage>()) {
      raw->texture = GetSlimeImage(data.iconName, side);
    } else if (auto* image = icon->GetComponent<engine::ui::Image>()) {
      image->SetTexture(GetSlimeImage(data.iconName, side));
    }
  }
  if (engine::SceneNode* numberNode = ChildAt(icon, 1))
    if (auto* text = numberNode->GetComponent<engine::ui::Text>()) text->text = std::to_string(data.number);
  engine::SceneNode* deleteNode = ChildAt(&row, 1);
  engine::SceneNode* lock = ChildAt(&row, 2);
  auto* select = row.GetComponent<engine::ui::Button>();
  const std::string key = entry.name;
  if (g == Group::Default) {
    CommonUtils::SetActive(lock, entry.isUnlocked() != 1);
    CommonUtils::SetActive(deleteNode, false);
    if (select) select->onClick.AddListener([this, key] { OnSelectSlimeIndex(key); });
  } else {
    CommonUtils::SetActive(lock, false);
    CommonUtils::SetActive(deleteNode, true);
    if (auto* del = deleteNode ? deleteNode->GetComponent<engine::ui::Button>() : nullptr)
      del->onClick.AddListener([this, entry] { OnDeleteIndex(entry); });
    if (select) select->onClick.AddListener([this, key] { OnSelectCustomSlimeIndex(key); });
  }
  for (const RowExtension& extend : rowExtensions_) extend(row, entry, g);
  ForgetUnseenIcons();
}

void UIGallery::ForgetUnseenIcons() {
  std::erase_if(slimeImages, [this](const auto& kv) {
    if (!kv.second || kv.second.use_count() > 1) return false;
    iconSides_.erase(kv.first);
    return true;
  });
}

void UIGallery::AddRowExtension(RowExtension extension) {
  static constexpr std::string_view kRowPrefix = "AlbumRow ";
  for (Group g : kGroups) {
    FastScroller* list = GroupScroller(g);
    if (!list) continue;
    for (engine::SceneNode* row : list->Node().Children()) {
      // Cleared rows can still be children while they await destruction; extending them would be
      // wasted work. Children that are not rows fail the prefix test.
      if (row->IsDestroyPending() || !row->Name().starts_with(kRowPrefix)) continue;
      // The prefix is 9 characters, so "AlbumRow Slime3" yields "Slime3". The map's transparent
      // comparator lets a string_view be looked up directly.
      auto entry = nameToSlimeDict.find(std::string_view(row->Name()).substr(kRowPrefix.size()));
      if (entry != nameToSlimeDict.end()) extension(*row, entry->second, g);
    }
  }
  // Stored last, because the move empties the parameter that the loop above calls.
  rowExtensions_.push_back(std::move(extension));
}

FastScroller* UIGallery::GroupScroller(Group g) const {
  auto tab = Tabs.find(g);
  return tab == Tabs.end() ? nullptr : CommonUtils::DeepChild<FastScroller>(tab->second, "UIGrid");
}

// The row `index` places from the top: the scroller keeps its rows top
// down until it has laid them out, then bottom up.
static const FastScroller::ItemInfo* RowItem(const FastScroller& list, size_t index) {
  const std::vector<FastScroller::ItemInfo>& items = list.items();
  if (index >= items.size()) return nullptr;
  return &items[list.isInited() ? items.size() - 1 - index : index];
}

int UIGallery::RowIndex(Group g, std::string_view key) const {
  const FastScroller* list = GroupScroller(g);
  if (!list) return -1;
  for (size_t i = 0; i < list->items().size(); ++i)
    if (const auto* row = RowItem(*list, i)->data->As<RowData>(); row && row->entry.name == key)
      return static_cast<int>(i);
  return -1;
}

engine::SceneNode* UIGallery::ShowRow(Group g, size_t index) {
  FastScroller* list = GroupScroller(g);
  if (!list || index >= list->items().size()) return nullptr;
  list->Layout();  // laid out once at least, so the rows are in their final order
  const FastScroller::ItemInfo* row = RowItem(*list, index);
  auto* content = list->Node().GetComponent<engine::ui::RectTransform>();
  const engine::SceneNode* viewport = list->Node().Parent();
  if (!row || !content || !viewport) return nullptr;
  // The window shows [-a - H, -a] for the content at a.
  const float view = engine::ui::CanvasRectOf(*viewport).height;
  float a = content->anchoredPosition.y;
  if (row->maxPos > -a) a = -row->maxPos;
  else if (row->minPos < -a - view) a = -row->minPos - view;
  content->anchoredPosition.y = std::max(0.0f, a);
  list->Layout();
  row = RowItem(*list, index);
  return row->displayNode && engine::SceneNode::IsAlive(row->displayNode, row->displaySerial) ? row->displayNode
                                                                                                : nullptr;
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
  // Set first, since ShowEmptyNote compares against it. The bar comes last: switching its toggle
  // on can call back into this method, which then finds the group and tabs already in place.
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
  // Changing tabs also turns the old toggle off, and that event must not bring its tab back.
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

UIGallery::LoadedIcon UIGallery::LoadIcon(const std::string& path, int side) {
  // Within the icon budgets: the file's size, and decoded no larger than drawn.
  DataStorage::IconImage icon = DataStorage::ReadIconImage(path, side);
  return {std::move(icon.image), std::move(icon.error)};
}

void UIGallery::KeepIcon(const std::string& name, const std::string& path, LoadedIcon loaded) {
  if (loaded.image) {
    loaded.image->name = name;
  } else {
    engine::log::Warning("Error loading icon file - " + path + ": " + loaded.error);
  }
  slimeImages.insert_or_assign(name, std::move(loaded.image));
}

std::shared_ptr<engine::Texture2D> UIGallery::GetSlimeImage(const std::string& name, int side) {
  side = std::clamp(side, 1, kIconSide);
  auto it = slimeImages.find(name);
  // One decoded for a row and now wanted larger (the delete confirmation's
  // big icon) is decoded again at that size; the rows keep theirs.
  if (it != slimeImages.end() && (!it->second || iconSides_[name] >= side)) return it->second;
  const std::string path = IconPath(name);
  LoadedIcon loaded = LoadIcon(path, side);
  if (it != slimeImages.end() && !loaded.image) return it->second;  // unreadable now: keep what was read
  KeepIcon(name, path, std::move(loaded));
  iconSides_[name] = side;
  return slimeImages.find(name)->second;
}

DataUIElement UIGallery::SlimeNameToElement(std::string_view name) const {
  std::string_view wanted = name;
  // Looks up at most twice: an unknown name is logged and replaced by the default, and a miss on
  // the default throws. The result is a copy, so it stays valid when the table is rebuilt.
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

// User slimes have no lock, so the change is requested without looking at the unlock preference.
void UIGallery::OnSelectCustomSlimeIndex(const std::string& name) {
  Play(selectSound_);
  if (GameManager* gm = Slimer()) gm->OnChangeSlime(name, "");
}

void UIGallery::OnDeleteIndex(const DataUIElement& entry) {
  if (GameManager* gm = Slimer()) gm->OnDeleteSlimeClick(entry);
}

// When no GameManager existed at creation, the current instance is looked up at each call. It may
// still be null, so callers test the result.
GameManager* UIGallery::Slimer() const { return slimer ? slimer : GameManager::Instance(); }

void UIGallery::Play(engine::AudioSource* sound) {
  // The sound nodes are optional, so the pointer may be null; a source that is inactive or
  // disabled is left silent.
  if (sound && sound->IsActiveAndEnabled()) sound->Play();
}

}  // namespace slimetoy
