// The gallery's list in the real main scene: the slime list's line kinds,
// the user folder's order, the running numbers across the tabs, locks and
// delete badges, a missing list and missing icons.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/GameManager.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/gallery/GalleryScene.h"

namespace {

using engine::LogLevel;
using gallerytest::Group;

using GalleryList = gallerytest::GalleryScene;

// Hidden lines, ";" fields, a line of blanks, folder and extension in a
// name, a header after blanks that switches the tab, then the user folder.
TEST_F(GalleryList, EveryKindOfListLineAndTheUserFolderMakeTheRowsOfBothTabs) {
  slimeList =
      "!Slime1\r\n"
      "!HiddenA\n"
      "Slime2;shown first, text after the semicolon ignored\n"
      "\n"
      "   \n"
      "Slime3\r\n"
      "  !My Slimes; a header\n"
      "sub/Slime4.sdata;x\n";
  userSlimes = {{"_custom_new", "", 10}, {"_custom_old", "", 500}, {"_custom_mid", "", 100}};
  Load();
  engine::Prefs::SetInt("SlimeUnlockedSlime2", 1);
  engine::Prefs::SetInt("SlimeUnlockedSlime3", 0);
  Gallery().CreateSlimeList();

  const auto shipped = Rows(Group::Default);
  ASSERT_EQ(shipped.size(), 3u);
  EXPECT_EQ(shipped[0]->Name(), "AlbumRow Slime2");
  EXPECT_EQ(shipped[1]->Name(), "AlbumRow ") << "a line of blanks is a row with an empty key";
  EXPECT_EQ(shipped[2]->Name(), "AlbumRow Slime3");
  const char* numbers[] = {"1", "2", "3"};
  for (size_t i = 0; i < shipped.size(); ++i) {
    EXPECT_EQ(Number(shipped[i]), numbers[i]);
    EXPECT_FALSE(DeleteShown(shipped[i]));
  }
  EXPECT_FALSE(LockShown(shipped[0])) << "unlocked: SlimeUnlockedSlime2 is 1";
  EXPECT_TRUE(LockShown(shipped[1])) << "no key reads as -1: locked";
  EXPECT_TRUE(LockShown(shipped[2])) << "only 1 unlocks";

  // The header moved Slime4 to the User tab; the user slimes follow, oldest first.
  const auto user = Rows(Group::User);
  ASSERT_EQ(user.size(), 4u);
  const char* names[] = {"Slime4", "_custom_old", "_custom_mid", "_custom_new"};
  for (size_t i = 0; i < user.size(); ++i) {
    EXPECT_EQ(user[i]->Name(), std::string("AlbumRow ") + names[i]);
    EXPECT_EQ(Number(user[i]), std::to_string(4 + i)) << "the count goes on from the first tab";
    EXPECT_FALSE(LockShown(user[i]));
    EXPECT_TRUE(DeleteShown(user[i]));
  }

  const auto& table = Gallery().nameToSlimeDict;
  EXPECT_EQ(table.size(), 2u + 3u + 4u);
  ASSERT_TRUE(table.contains("HiddenA"));
  EXPECT_FALSE(table.at("HiddenA").isDeletionAllowed);
  EXPECT_FALSE(table.at("Slime2").isDeletionAllowed);
  EXPECT_TRUE(table.at("_custom_old").isDeletionAllowed) << "its file is in the user folder";
  EXPECT_FALSE(table.at("_custom_old").isUser) << "only names beginning with __user_ count as that";
  // The icon is looked up by the name field as written, so this one is missing.
  EXPECT_EQ(Icon(user[0]), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning, "/Icons/sub/Slime4.sdata.jpg"), 1);
  EXPECT_NE(Icon(shipped[0]), nullptr);
}

// A name the table lacks falls back to the default slime after one error;
// without the default slime in the table it is an argument error.
TEST_F(GalleryList, NamesOutsideTheTableResolveToTheDefaultSlime) {
  Load();
  log.Clear();
  EXPECT_EQ(Gallery().SlimeNameToElement("NoSuchSlime").name, "Slime1");
  EXPECT_EQ(log.Count(LogLevel::Error, "Unable to change slime: NoSuchSlime"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  Gallery().nameToSlimeDict.erase("Slime1");
  EXPECT_THROW(Gallery().SlimeNameToElement("NoSuchSlime"), engine::ArgumentError);
}

// The shipped list: 40 rows, then the user's slimes numbered on from 41.
TEST_F(GalleryList, UserRowsContinueTheShippedNumbersAndAnEmptyUserTabSaysSo) {
  Load();
  EXPECT_EQ(Rows(Group::Default).size(), 40u);
  EXPECT_TRUE(Rows(Group::User).empty());
  EXPECT_FALSE(EmptyNote(Group::Default));
  EXPECT_FALSE(EmptyNote(Group::User)) << "only on its own tab";
  Gallery().ChangeGroup(Group::User);
  EXPECT_TRUE(EmptyNote(Group::User));
  EXPECT_FALSE(EmptyNote(Group::Default));

  userSlimes = {{"_custom_b", "", 20}, {"_custom_a", "", 20}};  // same age: by name
  Load();
  const auto user = Rows(Group::User);
  ASSERT_EQ(user.size(), 2u);
  EXPECT_EQ(user[0]->Name(), "AlbumRow _custom_a");
  EXPECT_EQ(Number(user[0]), "41");
  EXPECT_EQ(Number(user[1]), "42");
  Gallery().ChangeGroup(Group::User);
  EXPECT_FALSE(EmptyNote(Group::User));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Without "SlimeList.txt": an error naming the file, the user's slimes
// alone, and the default slime still opens.
TEST_F(GalleryList, AMissingListShowsTheUserSlimesAndTheDefaultSlimeStillOpens) {
  noSlimeList = true;
  userSlimes = {{"_custom_mine", "Slime5", 0}};
  Load();
  Frames(2);
  EXPECT_EQ(log.Count(LogLevel::Error, "Unable to read the slime list " + assets.File("SlimeList.txt")), 1);
  EXPECT_TRUE(Rows(Group::Default).empty());
  EXPECT_TRUE(EmptyNote(Group::Default));
  ASSERT_EQ(Rows(Group::User).size(), 1u);
  EXPECT_EQ(Number(Rows(Group::User)[0]), "1");
  EXPECT_EQ(log.Count(LogLevel::Info, "/Slimes/Slime1.sdata"), 1) << "the start opened the default slime";
  EXPECT_EQ(Gallery().SlimeNameToElement("Slime1").name, "Slime1");
  EXPECT_EQ(Gallery().nameToSlimeDict.size(), 2u);
}

// A missing icon: one warning, no texture, and no second try on a rebuild.
TEST_F(GalleryList, AMissingIconWarnsOnceAndTheRowShowsNoTexture) {
  missingIcons = {"Slime2"};
  Load();
  const std::string path = assets.File("Icons/Slime2.jpg");
  EXPECT_EQ(log.Count(LogLevel::Warning, "Error loading icon file - " + path + ": "), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Error loading icon file"), 1) << "every other icon is there";
  EXPECT_EQ(Icon(Row(Group::Default, "Slime2")), nullptr);
  EXPECT_NE(Icon(Row(Group::Default, "Slime3")), nullptr);

  Gallery().CreateSlimeList();
  Frames(1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Error loading icon file"), 1);
  EXPECT_EQ(Icon(Row(Group::Default, "Slime2")), nullptr);
  EXPECT_EQ(Gallery().GetSlimeImage("Slime2"), nullptr);
  // Decoded once: a rebuild shows the very same textures.
  EXPECT_EQ(Icon(Row(Group::Default, "Slime3")), Gallery().slimeImages.at("Slime3"));
}

// A part added to the row template after the gallery's own (here a label
// line under the icon, made by the extension itself) is filled for every row
// of every later build, with the row's entry and tab. Row nodes exist only
// for the rows in view, so every row is brought into view, as scrolling
// through the list does, and each slime is counted once.
TEST_F(GalleryList, RowExtensionsFillTheBuiltRowsAndEveryRowOfEveryLaterBuild) {
  userSlimes = {{"_custom_mine", "Slime5", 0}};
  Load();
  std::map<Group, std::set<std::string>> calls;
  auto scrollThrough = [&] {
    for (Group g : {Group::Default, Group::User})
      for (const auto& row : Rows(g)) ASSERT_NE(row.get(), nullptr);
  };
  Gallery().Show();
  Gallery().AddRowExtension([&](engine::SceneNode& row, const slimetoy::DataUIElement& entry, Group g) {
    EXPECT_EQ(row.Name(), "AlbumRow " + entry.name);
    engine::SceneNode& label = row.GetScene().CreateNode("Label", &row);
    label.AddComponent<engine::ui::RectTransform>();
    label.AddComponent<engine::ui::Text>().text = entry.name;
    calls[g].insert(entry.name);
  });
  EXPECT_FALSE(calls[Group::Default].empty()) << "the rows built already get the part at once";
  scrollThrough();
  EXPECT_EQ(calls[Group::Default].size(), 40u);
  EXPECT_EQ(calls[Group::User].size(), 1u);
  for (int build = 1; build <= 2; ++build) {
    calls.clear();
    Gallery().CreateSlimeList();
    scrollThrough();
    EXPECT_EQ(calls[Group::Default].size(), 40u) << "build " << build;
    EXPECT_EQ(calls[Group::User].size(), 1u) << "build " << build;
  }
  engine::SceneNode* row = Row(Group::User, "_custom_mine");
  ASSERT_EQ(row->ChildCount(), 5u) << "the gallery's three parts, the template's label line, then the added part";
  EXPECT_EQ(row->Child(4)->GetComponent<engine::ui::Text>()->text, "_custom_mine");
  EXPECT_TRUE(DeleteShown(row)) << "the gallery's own parts are untouched";
}

}  // namespace

namespace {

using gallerytest::Group;
using GalleryVirtualList = gallerytest::GalleryScene;

// Row nodes of the tab, and decoded icons.
size_t RowNodes(slimetoy::UIGallery& gallery, Group g) {
  size_t n = 0;
  for (engine::SceneNode* row : gallery.GroupScroller(g)->Node().Children()) n += row->IsDestroyPending() ? 0 : 1;
  return n;
}
size_t DecodedIcons(const slimetoy::UIGallery& gallery) {
  size_t n = 0;
  for (const auto& [name, icon] : gallery.slimeImages) n += icon ? 1 : 0;
  return n;
}

// Many user slimes: nothing is decoded while only playing; opened, the list
// has nodes and icons only for the rows around the window, the same few
// nodes show every row as it scrolls (each with its own number, icon and
// badges), and the icons are decoded at the size they are drawn.
TEST_F(GalleryVirtualList, NodesAndIconsExistOnlyForTheRowsInViewAndAreReusedWhileScrolling) {
  for (int i = 0; i < 200; ++i)
    userSlimes.push_back({"_custom_" + std::to_string(1000 + i), "Slime" + std::to_string(1 + i % 40), 1000 - i});
  Load();
  Frames(3);
  EXPECT_EQ(DecodedIcons(Gallery()), 0u) << "no icon before the gallery is opened";
  EXPECT_EQ(RowNodes(Gallery(), Group::User), 0u);
  EXPECT_EQ(Gallery().RowCount(Group::User), 200u);

  Gallery().Show();
  Gallery().ChangeGroup(Group::User);
  Frames(2);
  // The window's rows and a row's height more on either side.
  const slimetoy::FastScroller& list = *Gallery().GroupScroller(Group::User);
  const float rowHeight = list.maxItemPos() - list.minItemPos();
  const float view = engine::ui::CanvasRectOf(*list.Node().Parent()).height;
  const size_t most = static_cast<size_t>(std::ceil((view + 2 * list.viewMargin) / rowHeight)) + 1;
  EXPECT_EQ(list.viewMargin, rowHeight);
  EXPECT_GT(RowNodes(Gallery(), Group::User), 3u);
  EXPECT_LE(RowNodes(Gallery(), Group::User), most);
  const auto iconsHeld = [&] { return RowNodes(Gallery(), Group::User) + RowNodes(Gallery(), Group::Default); };
  EXPECT_LE(DecodedIcons(Gallery()), iconsHeld()) << "both tabs' rows in view";

  const std::shared_ptr<engine::Texture2D> icon = Icon(Row(Group::User, "_custom_1000"));
  ASSERT_NE(icon, nullptr);
  EXPECT_LE(icon->Width(), 128) << "a 256-pixel icon drawn at 124 pixels is decoded at 128";
  EXPECT_GE(icon->Width(), 124);
  // Wanted whole (the delete confirmation's large icon): decoded again at its full 256, the row keeps its own.
  EXPECT_EQ(Gallery().GetSlimeImage("_custom_1000")->Width(), 256);
  EXPECT_EQ(Icon(Row(Group::User, "_custom_1000")), icon);

  // Down the list and back: every row shown by the same few nodes.
  for (size_t i : {size_t{50}, size_t{120}, size_t{199}, size_t{0}}) {
    engine::SceneNode* row = Rows(Group::User)[i];
    EXPECT_EQ(row->Name(), "AlbumRow _custom_" + std::to_string(1000 + i));
    EXPECT_EQ(Number(row), std::to_string(41 + i));
    EXPECT_TRUE(DeleteShown(row));
    EXPECT_FALSE(LockShown(row));
    Frames(1);
    EXPECT_LE(RowNodes(Gallery(), Group::User), most) << "row " << i;
    EXPECT_LE(DecodedIcons(Gallery()), iconsHeld() + 1) << "icons let go of (one more held here), row " << i;
  }
  // A tap on a reused node opens the slime it shows now.
  Rows(Group::User)[120]->GetComponent<engine::ui::Button>()->Click();
  Frames(3);
  EXPECT_EQ(engine::Prefs::GetString("slimeName", ""), "_custom_1120");
}

}  // namespace
