// [App][Share] The share and import dialogs in the real main scene, played
// through their controls as a user would, headless.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "app/ImportPanel.h"
#include "app/SharePanel.h"
#include "data/Budgets.h"
#include "data/DataStorage.h"
#include "data/MainData.h"
#include "data/NrbfEncoder.h"
#include "data/RawDeflate.h"
#include "engine/core/Errors.h"
#include "engine/core/FaultPoint.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toast.h"
#include "gallery/UIGallery.h"
#include "tests/app/GameSceneRun.h"
#include "util/Base64.h"
#include "util/CommonUtils.h"

namespace {

using slimetoy::DataStorage;
using slimetoy::GameManager;

// Every file of a folder with its bytes, but the log (which a run appends to).
std::map<std::string, std::vector<uint8_t>> Snapshot(const std::string& root) {
  // Keys are paths relative to the root and the map sorts them, so two snapshots compare equal
  // whatever order the disk lists files in. The log is matched by prefix, so a name such as
  // slimetoy.log.1 is left out too. prefs.json is kept in.
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().filename().string().rfind("slimetoy.log", 0) != 0)
      files[std::filesystem::relative(e.path(), root).string()] = engine::files::ReadBytes(e.path().string());
  return files;
}

// `slimetoy-cli dump FILE` as it prints it.
std::string Dump(const std::string& file, const testsupport::TempDir& dir) {
  // Each call overwrites the same dump.json in `dir`. When `dir` is the data folder, a snapshot
  // taken after a dump would hold this extra file, so take snapshots first.
  const std::string out = dir.File("dump.json");
  // The tool is looked for beside the asset folder. The single quotes keep paths with spaces in
  // one piece, and stderr is dropped, so a failure shows in the exit status alone.
  const std::string cmd = "'" + testsupport::AssetDir() + "/../slimetoy-cli' --assets '" + testsupport::AssetDir() +
                          "' dump '" + file + "' >'" + out + "' 2>/dev/null";
  const int rc = std::system(cmd.c_str());
  // EXPECT rather than ASSERT, because a fatal gtest assertion needs a function returning void.
  // WEXITSTATUS has a meaning just when WIFEXITED holds, hence the order; the command is printed
  // so that it can be run by hand.
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;
  return engine::files::ReadText(out);
}

// A script step that types `text` into the focused field, as JSON.
std::string TypeStep(const std::string& text) { return nlohmann::json{{"type", text}}.dump(); }

// Tests drive the dialogs with JSON steps through Play, then read the outcome from the panel
// objects, the canvas nodes, the preferences and the data folder.
class SharePanelsTest : public apptest::GameSceneRun {
 protected:
  // The current slime is chosen through the preferences before the scene loads; the tests count on
  // "Slime4" being the one shown at the start.
  void BeforeLoad() override {
    MarkFirstRunDone();
    engine::Prefs::SetString("slimeName", "Slime4");
  }
  slimetoy::SharePanel& Share() { return *Slime().sharePanel; }
  slimetoy::ImportPanel& Import() { return *Slime().importPanel; }
  bool Active(const char* name) {
    // A node that is missing gives false just like a hidden one, so a mistyped name would satisfy
    // EXPECT_FALSE. Tests guard against that by first seeing the same panel active.
    engine::SceneNode* n = slimetoy::CommonUtils::FindInCanvas(name);
    return n && n->ActiveInHierarchy();
  }
  bool Interactable(const char* name) {
    // The name must belong to an existing node with a Button on it: neither lookup is checked
    // before it is dereferenced.
    return slimetoy::CommonUtils::FindInCanvas(name)->GetComponent<engine::ui::Button>()->interactable;
  }
  // The live slime as its file would hold it, but its lights (a turning light turns on).
  std::vector<uint8_t> LiveSlime() {
    // Encoding gives plain bytes, so two states of the slime can be compared whole, without
    // listing fields.
    slimetoy::MainData now(Surface());
    now.lightData.reset();
    return slimetoy::nrbf::Encode(now);
  }
  // The import dialog open with `text` typed into its field.
  void ImportTyped(const std::string& text) {
    // The field is clicked before typing because a type step goes to whatever has the focus. The
    // text passes through TypeStep so that quotes or backslashes in it cannot break the script.
    Play(R"({"steps": [{"click": "ImportButton"}, {"click": "ImportField"}, )" + TypeStep(text) +
         R"(, {"wait": 2}]})");
  }
};

TEST_F(SharePanelsTest, ShareThenImportRoundTripsTheSlimeAsANewUserSlime) {
  Play(R"({"steps": [{"wait": 2}, {"click": "ShareButton"}, {"wait": 1}]})");
  ASSERT_TRUE(Active("SharePanel"));
  const std::string share = Share().ShareString();
  EXPECT_EQ(Share().SlimeName(), "Slime4") << "the current slime";
  EXPECT_EQ(share, DataStorage::GetVerifiedShareString("Slime4"));
  EXPECT_EQ(slimetoy::CommonUtils::FindInCanvas("ShareString")->GetComponent<engine::ui::InputField>()->text(), share);
  EXPECT_TRUE(Interactable("ShareCopyButton"));
  // A link to the page only in a web page: none on the desktop, its row stays away.
  EXPECT_EQ(Share().ShareLink(), "");
  engine::SceneNode* linkRow = slimetoy::CommonUtils::FindDeepChild(&Share().Node(), "ShareLinkRow");
  // Asserted first, so that a renamed row fails here instead of passing as a hidden one.
  ASSERT_NE(linkRow, nullptr);
  EXPECT_FALSE(linkRow->ActiveInHierarchy());
  Play(R"({"steps": [{"click": "ShareCloseButton"}, {"wait": 1}]})");
  EXPECT_FALSE(Active("SharePanel"));
  EXPECT_EQ(Slime().GetAppState(), slimetoy::AppState::Play);

  // Taken once the share dialog is closed, so any later difference comes from the import.
  const auto before = Snapshot(data.Path());
  ImportTyped(share);
  ASSERT_TRUE(Import().LastCheck().Ok()) << Import().Message();
  EXPECT_TRUE(Interactable("ImportKeepButton"));
  Play(R"({"steps": [{"click": "ImportKeepButton"}, {"wait": 2}]})");
  EXPECT_FALSE(Active("ImportPanel"));

  const std::string name = engine::Prefs::GetString("slimeName");
  // The name is made up when the slime is kept, so the test learns it from the preferences and can
  // check just the prefix.
  ASSERT_TRUE(name.starts_with("_custom_")) << name;
  auto after = Snapshot(data.Path());
  const std::string file = "Slimes/" + name + ".sdata", icon = "Icons/" + name + ".jpg";
  ASSERT_TRUE(after.count(file) && after.count(icon));
  for (const auto& [path, bytes] : before)
    if (path != "prefs.json") {
      // operator[] adds an empty entry for a path that is gone, so a deleted file that had content
      // is reported as changed too. prefs.json is passed over because keeping the slime moves
      // "slimeName".
      EXPECT_EQ(after[path], bytes) << path << " changed";
    }
  EXPECT_EQ(Dump(data.File(file), data), Dump(DataStorage::GetAssetFname("Slime4"), data));
  EXPECT_EQ(after[file], engine::files::ReadBytes(DataStorage::GetAssetFname("Slime4"))) << "the very file shared";
  auto picture = engine::ImageCodec::DecodeJpeg(after[icon]);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), GameManager::ICON_SIZE);
  EXPECT_TRUE(slimetoy::UIGallery::Instance()->nameToSlimeDict.count(name)) << "listed in the gallery";
}

TEST_F(SharePanelsTest, RefusedStringsSayWhyAndWriteNothing) {
  Frames(2);
  // Both are taken before any preview, and serve as the reference for each round of the loop.
  const std::vector<uint8_t> slimeBefore = LiveSlime();
  const auto filesBefore = Snapshot(data.Path());
  // A sound slime with one texture name swapped for an unknown one, so that nothing but the
  // texture lookup can refuse it.
  slimetoy::MainData missing = slimetoy::DataStorage::GetSlimeData("Slime2");
  missing.slimeMat1->normalTx = std::string("Bumpy9");
  // One byte over the unpacked limit. Zeros deflate to very little, so the string stays short and
  // it is the unpacked size that gets refused, not the length of the text.
  const std::vector<uint8_t> bomb(DataStorage::kMaxShareInflatedSize + 1, 0);
  struct Case {
    const char* name;
    std::string text;
    std::string says;
  };
  // The cases fail at successive stages: a character outside the alphabet, allowed letters that do
  // not unpack, data that unpacks to too much, and a readable slime that names a missing texture.
  for (const Case& c : {
           Case{"NotAShareString", "slime://abc", "That is not a share string: \":\" is never in one"},
           Case{"Corrupt", "AAAAAAAAAAAA", "That share string is damaged: its data does not unpack."},
           Case{"TooLarge", slimetoy::commonutils_io::Base64UriSafeEncode(slimetoy::DeflateRaw(bomb, 9)),
                "That share string is too large"},
           Case{"MissingTexture",
                slimetoy::commonutils_io::Base64UriSafeEncode(slimetoy::DeflateRaw(slimetoy::nrbf::Encode(missing))),
                "This slime needs the texture \"Bumpy9\", which this version of the toy does not have."},
       }) {
    // A good slime shows first, so each refusal must also take it away again.
    ImportTyped(DataStorage::GetVerifiedShareString("Slime2"));
    ASSERT_TRUE(Import().LastCheck().Ok()) << c.name;
    // Without this check, the later comparison with slimeBefore would also pass if no preview had
    // ever been shown.
    EXPECT_NE(LiveSlime(), slimeBefore) << c.name << ": the preview shows";
    Play(R"({"steps": [{"click": "ImportField"}, )" + TypeStep(std::string(1, 'x')) + R"(, {"wait": 1}]})");
    auto* field = slimetoy::CommonUtils::FindInCanvas("ImportField")->GetComponent<engine::ui::InputField>();
    // SetText replaces the whole content, so the refused string is judged alone and not as a tail
    // to the good one.
    field->SetText(c.text);
    Frames(1);
    EXPECT_FALSE(Import().LastCheck().Ok()) << c.name;
    EXPECT_NE(Import().Message().find(c.says), std::string::npos) << c.name << ": " << Import().Message();
    EXPECT_EQ(slimetoy::CommonUtils::FindInCanvas("ImportMessage")->GetComponent<engine::ui::Text>()->text,
              Import().Message());
    EXPECT_FALSE(Interactable("ImportKeepButton")) << c.name;
    // Called directly, since a disabled button cannot be used to show that Keep itself refuses as
    // well.
    EXPECT_EQ(Import().Keep(), "") << c.name;
    EXPECT_EQ(LiveSlime(), slimeBefore) << c.name << ": the slime from before is back";
    // The dialog has to be closed here, as the next round opens it again through ImportButton.
    Play(R"({"steps": [{"click": "ImportCancelButton"}, {"wait": 1}]})");
    EXPECT_FALSE(Active("ImportPanel")) << c.name;
    // The snapshot includes prefs.json, so this also shows that the chosen slime was not switched.
    EXPECT_EQ(Snapshot(data.Path()), filesBefore) << c.name << ": the data folder changed";
  }
}

// A full disk under Keep: nothing is written or listed, the dialog says so
// and keeps the string, its preview and Keep; Keep saves it once there is room.
TEST_F(SharePanelsTest, AKeepThatCannotBeWrittenLeavesNothingAndWorksAgainOnceTheDiskHasRoom) {
  Frames(2);
  const std::string share = DataStorage::GetVerifiedShareString("Slime2");
  const auto before = Snapshot(data.Path());
  ImportTyped(share);
  ASSERT_TRUE(Import().LastCheck().Ok()) << Import().Message();
  auto* field = slimetoy::CommonUtils::FindInCanvas("ImportField")->GetComponent<engine::ui::InputField>();
  // Before anything is in place, and after the icon is.
  for (const char* failing : {"slimeset.icon-written", "slimeset.icon-placed"}) {
    SCOPED_TRACE(failing);
    // The hook throws at the named point only, standing in for a full disk there; other points it
    // is called for go on as usual.
    engine::faults::SetHook([failing](std::string_view point) {
      if (point == failing) throw engine::IoError("No space left on device");
    });
    Play(R"({"steps": [{"click": "ImportKeepButton"}, {"wait": 2}]})");
    // Removed before the checks, so that neither they nor the final save run into the fault.
    engine::faults::SetHook({});
    EXPECT_TRUE(Active("ImportPanel"));
    // The reason is the thrown error's text with its first letter in lower case: "No space left"
    // becomes "no space left".
    EXPECT_EQ(Import().Message(), "Cannot save it (no space left on device). Make some room, then press Keep again.");
    EXPECT_EQ(slimetoy::CommonUtils::FindInCanvas("ImportMessage")->GetComponent<engine::ui::Text>()->text,
              Import().Message());
    EXPECT_EQ(field->text(), share);
    EXPECT_TRUE(Interactable("ImportKeepButton"));
    // For the second point the icon is already in place when the error comes, so equality here
    // means that it was taken away again.
    EXPECT_EQ(Snapshot(data.Path()), before) << "something of the failed save is on disk";
    EXPECT_EQ(engine::Prefs::GetString("slimeName"), "Slime4");
    // This test puts no user slimes in the folder beforehand, so a deletable entry could come only
    // from the failed save.
    for (const auto& [key, entry] : slimetoy::UIGallery::Instance()->nameToSlimeDict)
      EXPECT_FALSE(entry.isDeletionAllowed) << key << " is listed as the user's";
  }
  // Nothing is typed again: the press works on the string and the check that survived both
  // failures.
  Play(R"({"steps": [{"click": "ImportKeepButton"}, {"wait": 2}]})");
  EXPECT_FALSE(Active("ImportPanel"));
  const std::string name = engine::Prefs::GetString("slimeName");
  ASSERT_TRUE(name.starts_with("_custom_")) << name;
  EXPECT_EQ(engine::files::ReadBytes(DataStorage::GetPersistentFname(name)),
            engine::files::ReadBytes(DataStorage::GetAssetFname("Slime2")));
  EXPECT_TRUE(engine::files::Exists(DataStorage::GetPersistentIconFname(name)));
  EXPECT_TRUE(slimetoy::UIGallery::Instance()->nameToSlimeDict.at(name).isDeletionAllowed);
}

TEST_F(SharePanelsTest, APasteOverTheLengthBudgetIsRefusedWholeAtOnceAndTheDialogSaysWhy) {
  Frames(2);
  const std::vector<uint8_t> slimeBefore = LiveSlime();
  ImportTyped("AAAA");
  auto* field = slimetoy::CommonUtils::FindInCanvas("ImportField")->GetComponent<engine::ui::InputField>();
  const uint64_t limit = slimetoy::budgets::kShareStringLength.limit;
  EXPECT_EQ(static_cast<uint64_t>(field->characterLimit), limit) << "the field holds what the budget allows";
  // Four characters typed, a paste that brings it one over the budget: refused whole.
  EXPECT_FALSE(field->Paste(std::string(limit - 3, 'A')));
  EXPECT_EQ(field->text(), "AAAA");
  // The message gives the length the text would have had, limit + 1, and not the 4 characters
  // still in the field.
  const std::string says = "That share string is too long: its length of " + std::to_string(limit + 1) +
                           " characters, over the budget \"share string length\"";
  EXPECT_NE(Import().Message().find(says), std::string::npos) << Import().Message();
  Frames(1);
  EXPECT_EQ(slimetoy::CommonUtils::FindInCanvas("ImportMessage")->GetComponent<engine::ui::Text>()->text,
            Import().Message())
      << "in the dialog, at once";
  EXPECT_FALSE(Interactable("ImportKeepButton"));
  EXPECT_EQ(LiveSlime(), slimeBefore);
  // One that fits exactly goes in (and is then checked as any string is).
  field->SelectAll();
  // With everything selected the paste replaces the four characters, so the result is 0 + limit,
  // exactly on the limit; added to them it would be 4 over.
  EXPECT_TRUE(field->Paste(std::string(limit, 'A')));
  EXPECT_EQ(field->Length(), limit);
}

TEST_F(SharePanelsTest, ADamagedSlimeIsNotSharedAndHeadlessCopySaysWhy) {
  // Bytes that are no slime, under a user name, so that Open finds a file but cannot verify it.
  engine::files::WriteAtomic(DataStorage::GetPersistentFname("_custom_broken"), std::string("not a slime"));
  Frames(2);
  // Open returns false yet still fills the dialog: the string is left empty and the reason goes to
  // ShareMessage.
  EXPECT_FALSE(Share().Open("_custom_broken"));
  Frames(1);
  EXPECT_EQ(Share().ShareString(), "");
  EXPECT_FALSE(Interactable("ShareCopyButton"));
  EXPECT_EQ(slimetoy::CommonUtils::FindInCanvas("ShareString")->GetComponent<engine::ui::InputField>()->text(), "");
  EXPECT_EQ(slimetoy::CommonUtils::FindInCanvas("ShareMessage")->GetComponent<engine::ui::Text>()->text,
            "Cannot share it: its file is damaged.");

  // A good slime is needed now, so that the missing clipboard is the one reason left for Copy to
  // fail.
  ASSERT_TRUE(Share().Open("Slime1"));
  EXPECT_FALSE(Share().Copy()) << "no clipboard without a window";
  auto* toast = engine::ui::Toast::Find(engine::SceneManager::ActiveScene());
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->Message(), "Cannot copy: no window: the toy runs headless");
}

// The gallery's user rows share their slime; shipped rows have no share button.
class GalleryShareTest : public SharePanelsTest {
 protected:
  void BeforeLoad() override {
    // The base sets up the preferences; the user slime must then be on disk before the scene
    // loads, for the gallery to list it. Its bytes are those of a shipped slime, so it can be
    // shared.
    SharePanelsTest::BeforeLoad();
    engine::files::WriteAtomic(DataStorage::GetPersistentFname("_custom_mine"),
                               engine::files::ReadBytes(DataStorage::GetAssetFname("Slime2")));
  }
  engine::SceneNode* ShareOfRow(const std::string& key) {
    // Null when either the row or its button is missing, which lets the test tell a hidden button
    // from an absent one.
    engine::SceneNode* row = slimetoy::CommonUtils::FindInCanvas("AlbumRow " + key);
    return row ? slimetoy::CommonUtils::FindDeepChild(row, "RowShareButton") : nullptr;
  }
};

TEST_F(GalleryShareTest, AUserRowSharesItsSlimeAndClosingStaysInTheGallery) {
  Play(R"({"steps": [{"wait": 2}, {"click": "GalleryButton"}, {"wait": 3}, {"click": "User"}, {"wait": 3}]})");
  // Both rows do have the button node; what differs is whether it is active.
  ASSERT_TRUE(ShareOfRow("_custom_mine") && ShareOfRow("Slime2"));
  EXPECT_TRUE(ShareOfRow("_custom_mine")->ActiveInHierarchy());
  EXPECT_FALSE(ShareOfRow("Slime2")->ActiveInHierarchy());
  // The step names the button and not the row, so it relies on the user row's button being the one
  // that can be clicked; the SlimeName check below confirms which was hit.
  Play(R"({"steps": [{"click": "RowShareButton"}, {"wait": 1}]})");
  ASSERT_TRUE(Active("SharePanel"));
  EXPECT_EQ(Share().SlimeName(), "_custom_mine");
  EXPECT_EQ(Share().ShareString(), DataStorage::GetVerifiedShareString("_custom_mine"));
  Play(R"({"steps": [{"click": "ShareCloseButton"}, {"wait": 1}]})");
  EXPECT_FALSE(Active("SharePanel"));
  // Opened from the menu, the dialog closes to Play; opened from a row, it must close to Select.
  EXPECT_EQ(Slime().GetAppState(), slimetoy::AppState::Select);
  EXPECT_TRUE(slimetoy::UIGallery::Instance()->IsGalleryActive()) << "back to the gallery, not to a hidden slime";
}

}  // namespace
