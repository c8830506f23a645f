// Checking share strings before import, and sharing only files that decode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DataStorage.h"
#include "data/MainData.h"
#include "data/MaterialData.h"
#include "data/NrbfDecoder.h"
#include "data/NrbfEncoder.h"
#include "data/RawDeflate.h"
#include "data/ShareImport.h"
#include "data/SlimeDataFormatError.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "tests/data/NrbfCanon.h"
#include "tests/support/TempDir.h"
#include "util/Base64.h"

using namespace slimetoy;

namespace {

class ShareImportTest : public ::testing::Test {
 protected:
  // Resources and Paths are shared by the whole process, so each test clears the first and points
  // the second at the real assets and at its own empty user folder.
  void SetUp() override {
    engine::Resources::Clear();
    engine::Paths::SetAssetDir(testsupport::AssetDir());
    engine::Paths::SetUserDataDir(dir.Path());
  }
  // Runs before the members are destroyed, so the user path is reset while the temporary folder
  // still exists.
  void TearDown() override {
    engine::Resources::Clear();
    engine::Paths::SetAssetDir("");
    engine::Paths::SetUserDataDir("");
  }
  // Builds a share string by hand: raw deflate, then URL-safe Base64. The default level matters,
  // because one test compares the result character by character with what DataStorage produces.
  static std::string ShareOf(std::span<const uint8_t> bytes, int level = 6) {
    return commonutils_io::Base64UriSafeEncode(DeflateRaw(bytes, level));
  }
  static std::string ShareOf(const MainData& data) { return ShareOf(nrbf::Encode(data)); }
  // A shipped slime with decorations (materials, textures and the template all named).
  static MainData Shipped(const std::string& name) {
    // Reads the asset path directly, so a user copy of the same name has no influence.
    return nrbf::Decode(engine::files::ReadBytes(DataStorage::GetAssetFname(name)));
  }
  testsupport::TempDir dir;
  engine::LogCapture log;
};

// Pasted text may be broken into lines, indented or padded. The same string is checked as it is,
// cut every 60 characters with a line break and two spaces, and with a leading space plus trailing
// "==" and a newline.
TEST_F(ShareImportTest, AShippedSlimePassesWholeAndWrapped) {
  const MainData stars = Shipped("Slime4");
  ASSERT_TRUE(stars.decoData && !stars.decoData->empty()) << "the fixture carries decorations";
  std::string share = DataStorage::GetVerifiedShareString("Slime4");
  std::string wrapped;
  for (size_t i = 0; i < share.size(); i += 60) wrapped += share.substr(i, 60) + "\r\n  ";
  for (const std::string& text : {share, wrapped, " " + share + "==\n"}) {
    ShareCheck check = CheckShareString(text);
    ASSERT_TRUE(check.Ok()) << check.message;
    EXPECT_EQ(nrbf_test::Canon(*check.data), nrbf_test::Canon(stars));
  }
}

TEST_F(ShareImportTest, EachRefusalSaysWhatIsWrong) {
  MainData base = Shipped("Slime4");
  // Copies the valid slime, changes its first material and packs it again, so the change is the
  // single reason for a refusal.
  auto withSlimeMaterial = [&](auto change) {
    MainData d = base;
    change(*d.slimeMat1);
    return ShareOf(d);
  };
  MainData badDeco = base;
  (*(*badDeco.decoData)[0]->childMaterials)[0]->name = std::string("Comet");
  // One byte over the limit. Zeros deflate to a tiny fraction of their size, so the text itself is
  // short and the refusal has to come from the unpacked size.
  const std::vector<uint8_t> bomb(DataStorage::kMaxShareInflatedSize + 1, 0);
  // Packs and unpacks without trouble, so it gets as far as the slime decoder and fails there.
  const std::vector<uint8_t> notASlime = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* name;
    std::string text;
    ShareRefusal refusal;
    const char* says;
  };
  // The cases follow the stages of the check: characters, length, unpacking, decoding, then
  // assets. "abcde" is one character over a group of four, and a lone Base64 character holds 6
  // bits, less than a byte. Three 0xFF bytes select deflate's reserved block type. 200 characters
  // are whole Base64 groups, so the cut shows up when unpacking.
  for (const Case& c : {
           Case{"Blank", " \n\t", ShareRefusal::Empty, "Paste a share string"},
           Case{"Percent", "abc%def", ShareRefusal::NotShareString, "\"%\" is never in one"},
           Case{"Plus", "ab+d", ShareRefusal::NotShareString, "\"+\" is never in one"},
           Case{"NonAscii", "ab\xC3\xA9", ShareRefusal::NotShareString, "byte 0xC3"},
           Case{"PaddingInside", "ab=cd", ShareRefusal::NotShareString, "\"=\" is never in one"},
           Case{"OneOverFour", "abcde", ShareRefusal::NotShareString, "cut off"},
           Case{"NotDeflate", commonutils_io::Base64UriSafeEncode(std::vector<uint8_t>{0xFF, 0xFF, 0xFF}),
                ShareRefusal::Corrupt, "does not unpack"},
           Case{"CutOff", ShareOf(base).substr(0, 200), ShareRefusal::Corrupt, "does not unpack"},
           Case{"NotASlime", ShareOf(notASlime), ShareRefusal::Corrupt, "does not hold a slime"},
           Case{"Bomb", ShareOf(bomb, 9), ShareRefusal::TooLarge, "too large"},
           Case{"Material", withSlimeMaterial([](MaterialData& m) { m.name = std::string("Plasma"); }),
                ShareRefusal::MissingAsset, "the material \"Plasma\""},
           Case{"NamelessMaterial", withSlimeMaterial([](MaterialData& m) { m.name.reset(); }),
                ShareRefusal::MissingAsset, "the material \"\""},
           Case{"MainTexture", withSlimeMaterial([](MaterialData& m) { m.mainTx = std::string("Lava9"); }),
                ShareRefusal::MissingAsset, "the texture \"Lava9\""},
           Case{"NormalMap", withSlimeMaterial([](MaterialData& m) { m.normalTx = std::string("Bumps9"); }),
                ShareRefusal::MissingAsset, "the texture \"Bumps9\""},
           Case{"DecorationMaterial", ShareOf(badDeco), ShareRefusal::MissingAsset,
                "the decoration material \"Comet\""},
       }) {
    ShareCheck check = CheckShareString(c.text);
    EXPECT_EQ(check.refusal, c.refusal) << c.name << ": " << check.message;
    EXPECT_NE(check.message.find(c.says), std::string::npos) << c.name << ": " << check.message;
    // A refusal must carry no data, even where the slime decoded and just an asset was missing.
    EXPECT_FALSE(check.data) << c.name;
  }
}

// With "__user" as the name, the texture comes from the embedded bytes, so no asset is looked up
// for it. Four bytes are merely the start of a PNG signature, which shows that the picture is not
// decoded here.
TEST_F(ShareImportTest, AUserTextureTravelsInsideAndNeedsNoTextureFile) {
  MainData d = Shipped("Slime1");
  d.slimeMat1->mainTx = std::string("__user");
  d.slimeMat1->userTexturePng = std::vector<uint8_t>{0x89, 'P', 'N', 'G'};
  EXPECT_EQ(FindMissingAsset(d), std::nullopt);
}

TEST_F(ShareImportTest, SharingRefusesAFileThatDoesNotDecode) {
  engine::files::WriteAtomic(DataStorage::GetPersistentFname("_custom_broken"), std::string("not a slime"));
  // A try block instead of EXPECT_THROW, because the message must name the slime that could not be
  // shared.
  try {
    DataStorage::GetVerifiedShareString("_custom_broken");
    FAIL() << "shared a damaged file";
  } catch (const SlimeDataFormatError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot share _custom_broken"), std::string::npos) << e.what();
  }
  // A name found in neither folder is a different error from a file that exists but does not
  // decode.
  EXPECT_THROW(DataStorage::GetVerifiedShareString("Nowhere"), engine::FileNotFoundError);
  // A damaged user copy of a shipped slime shares what the toy loads: the shipped file.
  engine::files::WriteAtomic(DataStorage::GetPersistentFname("Slime2"), std::string("damaged"));
  // The expected string is made from the shipped file's own bytes, so sharing has to pack those
  // bytes and not the damaged copy's.
  EXPECT_EQ(DataStorage::GetVerifiedShareString("Slime2"),
            ShareOf(engine::files::ReadBytes(DataStorage::GetAssetFname("Slime2"))));
}

}  // namespace
