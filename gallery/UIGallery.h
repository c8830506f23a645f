// UIGallery: the slime gallery, a full-screen panel with two tabs, the slimes
// shipped with the app (Default) and the user's own (User), one row per slime
// with its icon and a running number that continues from the first tab into
// the second. A locked shipped slime is dimmed behind a play-video badge:
// tapping it offers a rewarded video and unlocks it for good on the reward.
// User slimes carry a delete badge. Tapping an open slime asks GameManager to
// change to it, which also closes the gallery.
//
// The gallery also owns the table of every known slime name, through which
// GameManager resolves each name before it loads a slime; the table is built
// when the gallery is created (its creation step comes after GameManager's
// and before the first frame).
//
// Slimes: "SlimeList.txt" in the asset folder, one entry per line (CR LF or
// LF; empty lines dropped, a line of blanks kept): "!NAME" is a hidden slime
// (known, no row); a line whose trimmed text starts with "!" is a group
// header ("My Slimes" switches to the User tab, anything else to Default);
// any other line is a row, named by the text before its first ";", trimmed,
// keyed without folder and extension. Then every "*.sdata" of the user slime
// folder, oldest file first (modification time, then name) so the numbers do
// not reshuffle between runs, under the header "My Slimes". A missing or
// unreadable list is an error naming the file: the user's slimes are listed
// alone and the default slime stays loadable.
//
// Scene contract: a canvas node "SelectionPanel" (found with FindInCanvas,
// hidden until Show) with a node "GridContainer" below it, the tab template:
// it is cloned once per group (clones named "Default" and "User"), and each
// clone holds a node "UIGrid" with a FastScroller that receives the rows.
// Optional "EmptyDefault" / "EmptyUser" below "SelectionPanel" (outside the
// template, so each name is unique) show while their tab is shown and has no
// rows. Tab toggles call the handler "UIGallery.OnChangeSelectionTab" and
// are named after their group. Below the gallery's own node, optional
// "SelectSound" and "UnlockSound" nodes with an AudioSource play on a tap and
// on an unlock.
//
// Row template (albumRowTemplate), addressed by child position: the root
// carries the select Button; child 0 an image widget (RawImage or Image) for
// the icon, and its child 1 a Text for the number; child 1 the delete button;
// child 2 the lock marker (shown while locked). Further children (a share
// button, a label) are free for AddRowExtension to fill. Rows are named
// "AlbumRow " + the slime's key.
//
// The tabs are virtual lists: a build stores one small record per row in the
// tab's FastScroller, and row nodes exist only for the rows in view and a
// row's height around them, copied from the template when first needed and
// given another slime's row as the list scrolls (the rows of the panel while
// it is hidden: none). Icons are decoded when a row showing them comes into
// view, at the size the row draws them, and let go when no row shows them any
// more; an icon that could not be read stays remembered as missing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "gallery/DataUIElement.h"
#include "ui/IScrollItem.h"

namespace engine {
class AudioSource;
class NodeTemplate;
class SceneNode;
class Texture2D;
namespace ui {
class Toggle;
}
}  // namespace engine

namespace slimetoy {

class FastScroller;
class GameManager;

class UIGallery : public engine::Component {
 public:
  // The tabs: shipped slimes and the user's own. The value names ("Default",
  // "User") are node names in the scene.
  enum class Group : int32_t { Default = 0, User = 1 };
  static constexpr std::array<Group, 2> kGroups{Group::Default, Group::User};
  // "Default" or "User".
  static const char* GroupName(Group g);
  // The group a name reads as; ArgumentError for any other text.
  static Group ParseGroup(std::string_view name);

  static constexpr const char* SLIME_LIST_FILE = "SlimeList.txt";
  // The header text that puts the rows after it into the User tab.
  static constexpr const char* USER_HEADER = "My Slimes";

  struct Handlers {
    static constexpr const char* OnChangeSelectionTab = "UIGallery.OnChangeSelectionTab";
  };

  // Fills one more part of a row just built (after the gallery's own parts),
  // for additions to the row template such as a share button or a label.
  using RowExtension = std::function<void(engine::SceneNode& row, const DataUIElement& entry, Group group)>;

  // The single gallery, or null before one is created.
  static UIGallery* Instance() { return instance; }

  // Setting: the template of one gallery row.
  std::shared_ptr<const engine::NodeTemplate> albumRowTemplate;

  engine::SceneNode* selectionPanel = nullptr;  // the gallery panel ("SelectionPanel")
  GameManager* slimer = nullptr;                // GameManager::Instance() at creation
  Group activeGroup = Group::Default;           // the tab now shown
  std::map<Group, engine::SceneNode*> Tabs;     // one tab node per group
  // Every known slime by name, rebuilt by CreateSlimeList.
  std::map<std::string, DataUIElement, std::less<>> nameToSlimeDict;
  // Icons by slime name, null for one that could not be read. Decoded icons
  // are kept while a row shows them; the missing ones for good.
  std::map<std::string, std::shared_ptr<engine::Texture2D>, std::less<>> slimeImages;

  // Rebuilds the name table and every row of both tabs. Called on creation,
  // by GameManager after a slime is saved or deleted, and after an unlock.
  void CreateSlimeList();
  // Refreshes both tabs' scrollers, then shows the panel.
  void Show();
  // Hides the panel.
  void Hide();
  // Whether the panel is active in the scene.
  bool IsGalleryActive() const;
  // Refresh on the scroller of every tab.
  void UpdateSlimeUIElements();
  // Shows the tab of `g` and hides the other; the tab bar (GalleryBar) follows.
  void ChangeGroup(Group g);
  // The tab toggles' handler: a toggle turned on shows its group's tab (the
  // group its node name reads as; another name is logged as an error).
  void OnChangeSelectionTab(const engine::ui::Toggle& toggle);
  static Group GetGroupFromToggle(const engine::ui::Toggle& toggle);
  // The icon of a slime: the user's icon file when there is one, else the
  // shipped one, decoded no larger than `side` pixels unless it is already
  // (also a failure: the warning "Error loading icon file - PATH: ERROR" and
  // null, never tried again).
  std::shared_ptr<engine::Texture2D> GetSlimeImage(const std::string& name, int side = kIconSide);
  static constexpr int kIconSide = 256;  // the largest icon side decoded
  // The table's entry for `name`. A name it lacks: the error "Unable to
  // change slime: NAME" and the default slime's entry; ArgumentError "Unable
  // to load default slime: Slime1" when the default slime is missing too.
  DataUIElement SlimeNameToElement(std::string_view name) const;

  // The scroller of a tab (its "UIGrid"), or null.
  FastScroller* GroupScroller(Group g) const;
  // The rows of a tab at the last build.
  size_t RowCount(Group g) const { return rowCount_[static_cast<size_t>(g)]; }
  // The place (0 at the top) of the first row of a tab showing `key`; -1 if none.
  int RowIndex(Group g, std::string_view key) const;
  // The node of row `index` (0 at the top) of a tab, the list scrolled the
  // least that brings it wholly into view; null for no such row.
  engine::SceneNode* ShowRow(Group g, size_t index);
  // Adds a part that every row is given: the rows built already at once, and
  // every row of a later CreateSlimeList.
  void AddRowExtension(RowExtension extension);

  // One row of a tab, kept by the tab's scroller.
  struct RowData : ScrollData {
    RowData(DataUIElement e, std::string icon, int n, Group g)
        : entry(std::move(e)), iconName(std::move(icon)), number(n), group(g) {}
    DataUIElement entry;
    std::string iconName;  // the name field: names the icon
    int number;            // the running number
    Group group;
  };

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  // One entry of the display sequence: a list line, or a user slime's name
  // (never read as a header or a ";" field: it is the file's own name).
  struct ListEntry {
    std::string text;
    bool userFile = false;
  };

  struct LoadedIcon {
    std::shared_ptr<engine::Texture2D> image;  // null when it could not be read
    std::string error;
  };

  void CreateTabs();
  void ShowEmptyNote();
  // `userSlimeFiles` receives the name of every slime file in the user folder.
  std::vector<ListEntry> ReadSlimeList(std::map<std::string, DataUIElement, std::less<>>& table, bool& listRead,
                                       std::set<std::string, std::less<>>& userSlimeFiles);
  static std::vector<std::string> UserSlimeNames(std::set<std::string, std::less<>>& slimeFiles);
  // Makes a row node show a row (a node shown another row before included).
  void FillRow(engine::SceneNode& row, const RowData& data);
  // Lets go of decoded icons that no row holds any more.
  void ForgetUnseenIcons();
  // The lists read the row template: set on each tab's scroller.
  void SetUpScroller(FastScroller& scroller);
  // The icon file of a slime: the user's when it exists, else the shipped one.
  static std::string IconPath(const std::string& name);
  // Reads and decodes an icon file; safe on any thread (no log, no cache).
  static LoadedIcon LoadIcon(const std::string& path, int side = kIconSide);
  // Enters a loaded icon in the cache (warning for one that failed).
  void KeepIcon(const std::string& name, const std::string& path, LoadedIcon loaded);
  void OnSelectSlimeIndex(const std::string& name);
  void OnSelectCustomSlimeIndex(const std::string& name);
  void OnDeleteIndex(const DataUIElement& entry);
  void Play(engine::AudioSource* sound);
  // A slime just unlocked by a reward: a sparkle on its row and the unlock sound.
  void Celebrate(const std::string& name);
  GameManager* Slimer() const;

  static inline UIGallery* instance = nullptr;
  std::vector<RowExtension> rowExtensions_;
  std::map<std::string, int, std::less<>> iconSides_;  // the side each decoded icon was asked at
  engine::AudioSource* selectSound_ = nullptr;
  engine::AudioSource* unlockSound_ = nullptr;
  std::array<int, kGroups.size()> rowCount_{};  // rows per group at the last build
  bool handlerRegistered_ = false;
  bool warnedNoTemplate_ = false;
  // Reward callbacks may come after the gallery is gone (the ad manager
  // outlives the scene): they hold this only weakly.
  std::shared_ptr<UIGallery*> self_ = std::make_shared<UIGallery*>(this);
};

}  // namespace slimetoy
