// The real main scene with the gallery, for the gallery's tests: a returning
// user (the menu shows), user slimes laid into the fresh user data folder
// before the scene loads, and optionally an asset folder of our own: the built
// tree linked file by file, with another "SlimeList.txt" (or none) and some
// icons left out.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/DataStorage.h"
#include "engine/core/Files.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gallery/UIGallery.h"
#include "tests/app/GameSceneRun.h"
#include "ui/FastScroller.h"
#include "util/CommonUtils.h"

namespace gallerytest {

namespace fs = std::filesystem;
using slimetoy::UIGallery;
using Group = slimetoy::UIGallery::Group;

// A user slime laid into the user folder: a copy of a shipped slime (and its
// icon), or `junk` bytes when `copyOf` is empty; `age` seconds old.
struct UserSlime {
  std::string name;
  std::string copyOf;
  int age = 0;
};

class GalleryScene : public apptest::GameSceneRun {
 protected:
  // Set before Load: the asset folder's slime list (nullopt: the shipped
  // one), no list at all, icons to leave out of Icons/, the user's slimes.
  std::optional<std::string> slimeList;
  bool noSlimeList = false;
  std::set<std::string> missingIcons;
  std::vector<UserSlime> userSlimes;

  // Tests set the fields, then call Load (the fixture does not load by itself).
  void SetUp() override {}

  void BeforeLoad() override {
    MarkFirstRunDone();
    if (slimeList || noSlimeList || !missingIcons.empty()) {
      MakeAssetOverlay();
      engine::Paths::SetAssetDir(assets.Path());
    }
    const fs::file_time_type now = fs::file_time_type::clock::now();
    for (const UserSlime& u : userSlimes) {
      const std::string file = slimetoy::DataStorage::GetPersistentFname(u.name);
      engine::files::CreateDirectories(slimetoy::DataStorage::GetPersistentFilePath());
      engine::files::CreateDirectories(slimetoy::DataStorage::GetPersistentIconPath());
      if (u.copyOf.empty()) {
        engine::files::WriteAtomic(file, std::string("junk"));
      } else {
        fs::copy_file(testsupport::AssetDir() + "/Slimes/" + u.copyOf + ".sdata", file);
        fs::copy_file(testsupport::AssetDir() + "/Icons/" + u.copyOf + ".jpg",
                      slimetoy::DataStorage::GetPersistentIconFname(u.name));
      }
      fs::last_write_time(file, now - std::chrono::seconds(u.age));
    }
  }

  UIGallery& Gallery() {
    if (!UIGallery::Instance()) throw std::runtime_error("the scene has no gallery");
    return *UIGallery::Instance();
  }

  // A row of a tab by its place in the list: the list keeps nodes only for
  // the rows in view, so using it scrolls the row into view first, as a
  // finger would.
  class RowRef {
   public:
    RowRef(UIGallery& gallery, Group g, size_t index) : gallery_(&gallery), group_(g), index_(index) {}
    engine::SceneNode* get() const {
      engine::SceneNode* row = gallery_->ShowRow(group_, index_);
      if (!row) throw std::runtime_error("row " + std::to_string(index_) + " has no node in view");
      return row;
    }
    operator engine::SceneNode*() const { return get(); }
    engine::SceneNode* operator->() const { return get(); }
    engine::SceneNode& operator*() const { return *get(); }

   private:
    UIGallery* gallery_;
    Group group_;
    size_t index_;
  };

  // The rows of a tab, top to bottom.
  std::vector<RowRef> Rows(Group g) {
    std::vector<RowRef> rows;
    for (size_t i = 0; i < Gallery().RowCount(g); ++i) rows.emplace_back(Gallery(), g, i);
    return rows;
  }
  static std::string Number(const engine::SceneNode* row) {
    return row->Child(0)->Child(1)->GetComponent<engine::ui::Text>()->text;
  }
  // Whether the "nothing here" note of a tab shows.
  bool EmptyNote(Group g) {
    return slimetoy::CommonUtils::FindDeepChild(Gallery().selectionPanel, std::string("Empty") + UIGallery::GroupName(g))
        ->ActiveSelf();
  }
  static bool LockShown(const engine::SceneNode* row) { return row->Child(2)->ActiveSelf(); }
  static bool DeleteShown(const engine::SceneNode* row) { return row->Child(1)->ActiveSelf(); }
  static std::shared_ptr<engine::Texture2D> Icon(const engine::SceneNode* row) {
    return row->Child(0)->GetComponent<engine::ui::RawImage>()->texture;
  }
  // The row of a slime in a tab, scrolled into view, or null.
  engine::SceneNode* Row(Group g, const std::string& key) {
    const int index = Gallery().RowIndex(g, key);
    return index < 0 ? nullptr : Gallery().ShowRow(g, static_cast<size_t>(index));
  }

  testsupport::TempDir assets;

 private:
  void MakeAssetOverlay() {
    // Absolute: the links must not be read relative to the overlay folder.
    const fs::path built = fs::absolute(testsupport::AssetDir());
    for (const fs::directory_entry& e : fs::directory_iterator(built)) {
      const std::string name = e.path().filename().string();
      if (name == "SlimeList.txt" || name == "Icons") continue;
      fs::create_symlink(e.path(), fs::path(assets.Path()) / name);
    }
    fs::create_directories(fs::path(assets.Path()) / "Icons");
    for (const fs::directory_entry& e : fs::directory_iterator(built / "Icons"))
      if (!missingIcons.contains(e.path().stem().string()))
        fs::create_symlink(e.path(), fs::path(assets.Path()) / "Icons" / e.path().filename());
    if (!noSlimeList) {
      if (slimeList) {
        engine::files::WriteAtomic(assets.File("SlimeList.txt"), *slimeList);
      } else {
        fs::create_symlink(built / "SlimeList.txt", fs::path(assets.Path()) / "SlimeList.txt");
      }
    }
  }
};

}  // namespace gallerytest
