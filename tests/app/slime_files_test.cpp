// Saving the live slime with its icon, deleting user slimes through the
// confirmation, the developer panel's authoring and the identifiers, on the
// real main scene with real files.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/DataStorage.h"
#include "data/SlimeLabel.h"
#include "engine/core/Files.h"
#include "engine/core/Prefs.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/ui/Image.h"
#include "gallery/UIGallery.h"
#include "tests/app/GameSceneRun.h"

namespace {

using apptest::GameSceneRun;
using engine::LogLevel;
using slimetoy::DataStorage;
using slimetoy::GameManager;

// Runs saving, deleting and authoring through GameManager and then checks what is left on disk, in
// the gallery's dictionary and in the preferences. Expected paths come from the same DataStorage
// functions that name the slime and icon files, and icons are decoded again to prove that they are
// readable pictures of 256 pixels. Refraction serves as the fingerprint of a slime's content: 0
// for the first slime, above 0.01 for Slime3. Deletion goes through the dialog's real buttons by
// way of played scripts, and a second Load within a test stands for the next start of the app.
std::shared_ptr<engine::Texture2D> DecodeFile(const std::string& path) {
  return engine::ImageCodec::DecodeJpeg(engine::files::ReadBytes(path));
}

using SlimeFiles = GameSceneRun;

TEST_F(SlimeFiles, EachCreationIsSavedUnderANameOfItsOwnWithItsIconAndCounted) {
  Frames(2);
  GameManager& gm = Slime();
  Surface().userPulled = true;  // the first launch's drag is done: the hint points at Create
  EXPECT_EQ(gm.GetOnboardState(), GameManager::OnboardState::BeforeCreate);
  EXPECT_FALSE(gm.slimeName.has_value());
  gm.InitSlimeAndSave();
  ASSERT_TRUE(gm.slimeName.has_value());
  const std::string first = *gm.slimeName;
  EXPECT_TRUE(first.starts_with("_custom_"));
  EXPECT_TRUE(log.Has(LogLevel::Info, "Saved slime to: " + DataStorage::GetPersistentFname(first)));
  // Changes the live slime between the two saves, so that the files must differ in content. A
  // second save that overwrote the first would show up as refraction in the first file.
  gm.OnChangeSlime("Slime3");
  Frames(3);
  gm.InitSlimeAndSave();
  const std::string second = *gm.slimeName;
  EXPECT_NE(second, first);

  for (const std::string& name : {first, second}) {
    auto icon = DecodeFile(DataStorage::GetPersistentIconFname(name));
    EXPECT_EQ(icon->Width(), 256);
    EXPECT_EQ(icon->Height(), 256);
    // Each saved slime is entered in the gallery's dictionary right away, without a reload, and as
    // a user slime that may be deleted.
    EXPECT_TRUE(slimetoy::UIGallery::Instance()->nameToSlimeDict.at(name).isDeletionAllowed);
  }
  // The first creation's file is still the first slime (no refraction), the second Slime3's.
  EXPECT_FLOAT_EQ(DataStorage::GetSlimeData(first).refractionLevel, 0);
  EXPECT_GT(DataStorage::GetSlimeData(second).refractionLevel, 0.01f);
  EXPECT_EQ(GameManager::GetEventCount("CreateDone"), 2);
  // The onboarding moves from BeforeCreate to Done through the creations alone.
  EXPECT_EQ(gm.GetOnboardState(), GameManager::OnboardState::Done);

  // The icon of the slime saved last, read back as the user's icon.
  auto icon = gm.GetSlimeIconTexture();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->Width(), 256);
}

// Marks the first run as done before the scene loads, so these tests do not start in the first
// launch's onboarding.
class DeleteFlow : public GameSceneRun {
 protected:
  void BeforeLoad() override { MarkFirstRunDone(); }
};

TEST_F(DeleteFlow, NoKeepsTheSlimeYesRemovesItAndTheLiveSlimeStaysUntilAnotherIsPicked) {
  Frames(2);
  GameManager& gm = Slime();
  gm.OnChangeSlime("Slime3");
  Frames(3);
  // Saving with a label writes a third file beside slime and icon, which the deletion must remove
  // too.
  gm.InitSlimeAndSave("Sunny");
  const std::string name = *gm.slimeName;
  const std::string labelFile = slimetoy::SlimeLabel::GetPersistentLabelFname(name);
  EXPECT_TRUE(engine::files::Exists(labelFile));
  // Makes the saved slime the one remembered in the preferences, so that deleting it has to reset
  // the stored name to Slime1.
  gm.OnChangeSlime(name);
  Frames(3);
  // A copy taken while the slime is still listed. It is used again after the deletion, when the
  // dictionary no longer has the name.
  const slimetoy::DataUIElement entry = slimetoy::UIGallery::Instance()->SlimeNameToElement(name);
  const std::string slimeFile = DataStorage::GetPersistentFname(name);
  const std::string iconFile = DataStorage::GetPersistentIconFname(name);

  gm.OnDeleteSlimeClick(entry);
  EXPECT_TRUE(gm.DeletePanel->ActiveInHierarchy());
  auto* picture = slimetoy::CommonUtils::DeepChild<engine::ui::RawImage>(gm.DeletePanel, "DeleteImage");
  ASSERT_NE(picture->texture, nullptr);
  EXPECT_EQ(picture->texture->Width(), 256);
  // Declining closes the dialog and leaves the file in place.
  Play(R"({"steps": [{"click": "NoButton"}, {"wait": 1}]})");
  EXPECT_FALSE(gm.DeletePanel->ActiveInHierarchy());
  EXPECT_TRUE(engine::files::Exists(slimeFile));

  gm.OnDeleteSlimeClick(entry);
  // No wait after the click: files, dictionary and stored name must be up to date at once, while
  // the busy panel stays up for two more frames.
  Play(R"({"steps": [{"click": "YesButton"}]})");
  EXPECT_FALSE(engine::files::Exists(slimeFile));
  EXPECT_FALSE(engine::files::Exists(iconFile));
  EXPECT_FALSE(engine::files::Exists(labelFile)) << "the label goes with its slime";
  EXPECT_FALSE(gm.DeletePanel->ActiveInHierarchy());
  EXPECT_EQ(engine::Prefs::GetString("slimeName"), "Slime1");
  EXPECT_EQ(gm.GetAppState(), slimetoy::AppState::Select);
  EXPECT_FALSE(slimetoy::UIGallery::Instance()->nameToSlimeDict.contains(name));
  EXPECT_TRUE(gm.BusyPanel->ActiveSelf());
  Frames(2);
  EXPECT_FALSE(gm.BusyPanel->ActiveSelf());
  // Still the deleted slime (Slime3's refraction) until another is picked.
  EXPECT_GT(gm.Simulation().parameters.refractionLevel, 0.01f);
  // Deleting again finds nothing to remove and raises nothing.
  gm.DeleteSlime(entry);

  log.Clear();
  // Only now does the live slime change: the start reads the stored name, finds Slime1 and brings
  // the refraction back to 0.
  Load();  // the next start
  Frames(1);
  EXPECT_TRUE(log.Has(LogLevel::Info, "Slimes/Slime1.sdata"));
  EXPECT_FLOAT_EQ(Sim().parameters.refractionLevel, 0);
}

// Files the user (or another system) put into the slime folder under names
// no creation takes: listed like any other, and deleted with the dialog,
// each name only its own files.
TEST_F(DeleteFlow, SlimesNamedDotOrDotDotOrWithABackslashAreListedAndDeleted) {
  // The last name is three characters long: a, one backslash, b.
  const std::vector<std::string> odd = {".", "..", "a\\b"};
  // Real slime and icon bytes, so that the odd names are the only unusual thing about these
  // entries.
  const auto shipped = engine::files::ReadBytes(DataStorage::GetAssetFname("Slime2"));
  const auto icon = engine::files::ReadBytes(DataStorage::GetAssetIconFname("Slime2"));
  // The fourth name is a bystander that is never deleted; it shows whether a deletion reaches
  // beyond its own files.
  for (const std::string& name : std::vector<std::string>{".", "..", "a\\b", "_custom_kept"}) {
    engine::files::WriteAtomic(DataStorage::GetPersistentFname(name), shipped);
    engine::files::WriteAtomic(DataStorage::GetPersistentIconFname(name), icon);
  }
  Load();  // the next start lists them
  Frames(2);
  GameManager& gm = Slime();
  auto& table = slimetoy::UIGallery::Instance()->nameToSlimeDict;
  for (const std::string& name : odd) {
    ASSERT_TRUE(table.contains(name)) << name;
    ASSERT_TRUE(table.at(name).isDeletionAllowed) << name;
    gm.OnDeleteSlimeClick(table.at(name));
    Play(R"({"steps": [{"click": "YesButton"}, {"wait": 2}]})");
    EXPECT_FALSE(engine::files::Exists(DataStorage::GetPersistentFname(name))) << name;
    EXPECT_FALSE(engine::files::Exists(DataStorage::GetPersistentIconFname(name))) << name;
    EXPECT_FALSE(table.contains(name)) << name << " is still listed";
    // A deletion leaves the app in the gallery. Going back to play and running three frames ends
    // the change, so the next round does not meet one in progress.
    gm.ChangeToSavedSlime();
    Frames(3);
  }
  EXPECT_FALSE(log.Has(LogLevel::Error, "Refused to delete"));
  // Names from both folders go into one set, so listing order does not matter and a leftover or a
  // wrongly removed file breaks the comparison.
  std::set<std::string> left;
  for (const char* folder : {"Slimes", "Icons"})
    for (const std::string& f : engine::files::ListFiles(data.File(folder))) left.insert(f);
  EXPECT_EQ(left, (std::set<std::string>{"_custom_kept.sdata", "_custom_kept.jpg"}));
}

TEST_F(SlimeFiles, TheDeveloperPanelSavesAShippedSlimeListedOnceAndRefusesPathsAsNames) {
  Frames(2);
  GameManager& gm = Slime();
  testsupport::TempDir assets;
  // The list mixes line endings, carries a note after a semicolon and has no newline at its end.
  // An added name must leave these bytes as they are and first end the open last line, or it would
  // run on as Slime2Dev1.
  engine::files::WriteAtomic(assets.File("SlimeList.txt"), std::string("Slime1\r\nMine; a note\nSlime2"));
  engine::Paths::SetAssetDir(assets.Path());
  gm.OnFilenameInputEndEdit("Dev1");
  gm.OnSave();
  // Saving the same name twice must not list it twice. Mine is listed already, with a note, so the
  // name has to be compared without the note.
  gm.OnSave();
  gm.OnFilenameInputEndEdit("Mine");
  gm.OnSave();
  EXPECT_EQ(engine::files::ReadText(assets.File("SlimeList.txt")), "Slime1\r\nMine; a note\nSlime2\nDev1\n");
  EXPECT_TRUE(engine::files::Exists(assets.File("Slimes/Dev1.sdata")));
  EXPECT_EQ(DecodeFile(assets.File("Icons/Dev1.jpg"))->Width(), 256);
  EXPECT_TRUE(slimetoy::UIGallery::Instance()->nameToSlimeDict.contains("Dev1"));

  // Separators could lead out of the slime folder, while a semicolon or a line break would change
  // the meaning of the list, where they divide notes and entries.
  for (const char* bad : {"../Evil", "a/b", "!Hidden", "x;y", " padded", "line\nbreak"}) {
    // Cleared for each name, so that one refusal cannot vouch for the next.
    log.Clear();
    gm.OnFilenameInputEndEdit(bad);
    gm.OnSave();
    EXPECT_TRUE(log.Has(LogLevel::Error, "Not saved: ")) << bad;
  }
  gm.OnFilenameInputEndEdit("   ");
  gm.OnSave();  // a blank name does nothing
  std::set<std::string> written;
  for (const std::string& f : engine::files::ListFiles(assets.File("Slimes"))) written.insert(f);
  EXPECT_EQ(written, (std::set<std::string>{"Dev1.sdata", "Mine.sdata"}));
  // Where ../Evil would have landed, one level above the Slimes folder.
  EXPECT_FALSE(engine::files::Exists(assets.File("Evil.sdata")));
  EXPECT_EQ(engine::files::ReadText(assets.File("SlimeList.txt")), "Slime1\r\nMine; a note\nSlime2\nDev1\n");

  engine::Paths::SetAssetDir(testsupport::AssetDir());
  // Lists the shipped slimes again after the asset folder is put back, before one of them is
  // loaded by name through the panel.
  slimetoy::UIGallery::Instance()->CreateSlimeList();
  log.Clear();
  gm.OnFilenameInputEndEdit("Slime3");
  gm.OnLoad();
  EXPECT_TRUE(log.Has(LogLevel::Info, "Slimes/Slime3.sdata"));
}

TEST(SlimeIdentifiers, AUuidIs22UrlSafeCharactersAndTheHashIsSha1InLowerCaseHex) {
  const std::string a = GameManager::CreateSlimeUUID(), b = GameManager::CreateSlimeUUID();
  // 16 bytes are 128 bits, and at 6 bits a character that takes 21.3, so 22 characters without
  // padding.
  EXPECT_EQ(a.size(), 22u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos);
  const std::vector<uint8_t> bytes = slimetoy::CommonUtils::Base64UriSafeDecode(a);
  // Stops the test on a wrong length, since bytes 6 and 8 are read next.
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(bytes[6] >> 4, 4);        // a random (version 4) UUID
  EXPECT_EQ(bytes[8] & 0xC0, 0x80);   // of the standard variant
  EXPECT_EQ(GameManager::GetHashStr("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(GameManager::GetHashStr(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(GameManager::GetHashStr("The quick brown fox jumps over the lazy dog"),
            "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12");
}

}  // namespace
