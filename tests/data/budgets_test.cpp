// Budgets for outside data: bombs built here (a few kilobytes that claim
// gigabytes) are refused with the budget's name before memory is taken for
// them, nothing is written, and every shipped slime fits with room to spare.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/Budgets.h"
#include "data/DataStorage.h"
#include "data/MainData.h"
#include "data/NrbfDecoder.h"
#include "data/NrbfEncoder.h"
#include "data/ShareImport.h"
#include "data/ShareString.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"
#include "tests/support/TempDir.h"

using namespace slimetoy;
namespace fs = std::filesystem;

namespace {

// A PNG of side x side pixels, 1 bit of grey each, all black: a few
// kilobytes for 4096 x 4096 (64 MB once decoded to RGBA). Real zlib, made
// row by row so the test itself stays small.
std::vector<uint8_t> BlankPng(uint32_t side) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&](const char* type, const std::vector<uint8_t>& body) {
    const uint32_t n = static_cast<uint32_t>(body.size());
    for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<uint8_t>(n >> s));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    png.insert(png.end(), typed.begin(), typed.end());
    const uint32_t crc = static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size())));
    for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<uint8_t>(crc >> s));
  };
  std::vector<uint8_t> ihdr;
  for (uint32_t v : {side, side})
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<uint8_t>(v >> s));
  ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0});  // 1 bit, grey, deflate, no filter, no interlace
  chunk("IHDR", ihdr);
  std::vector<uint8_t> row(1 + (side + 7) / 8, 0), idat(1 << 16);
  std::vector<uint8_t> compressed;
  z_stream z{};
  deflateInit(&z, 9);
  for (uint32_t y = 0; y <= side; ++y) {
    const bool last = y == side;
    z.next_in = last ? nullptr : row.data();
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {
      z.next_out = idat.data();
      z.avail_out = static_cast<uInt>(idat.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      compressed.insert(compressed.end(), idat.data(), idat.data() + (idat.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  chunk("IDAT", compressed);
  chunk("IEND", {});
  return png;
}

class BudgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Resources::Clear();
    engine::Paths::SetAssetDir(testsupport::AssetDir());
    engine::Paths::SetUserDataDir(dir.Path());
  }
  void TearDown() override {
    engine::Resources::Clear();
    engine::Paths::SetAssetDir("");
    engine::Paths::SetUserDataDir("");
  }
  static MainData Shipped(const std::string& name) {
    return nrbf::Decode(engine::files::ReadBytes(DataStorage::GetAssetFname(name)));
  }
  // Every file below the data folder, so a test can see that nothing was written.
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir.Path())) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  testsupport::TempDir dir;
  engine::LogCapture log;
};

// A slime whose slime material and ten decoration materials each carry the
// same 4096 x 4096 texture: 704 MB of pixels in a share string of about
// three thousand characters.
MainData TextureBomb(uint32_t side, int copies) {
  MainData d = nrbf::Decode(engine::files::ReadBytes(DataStorage::GetAssetFname("Slime4")));
  const std::vector<uint8_t> png = BlankPng(side);
  d.slimeMat1->mainTx = std::string("__user");
  d.slimeMat1->userTexturePng = png;
  auto& materials = *(*d.decoData)[0]->childMaterials;
  MaterialData m = *materials[0];
  m.mainTx = std::string("__user");
  m.userTexturePng = png;
  materials.assign(static_cast<size_t>(copies), m);
  return d;
}

MainData DecorationBomb(int sets, int32_t each) {
  MainData d = nrbf::Decode(engine::files::ReadBytes(DataStorage::GetAssetFname("Slime4")));
  ChildElementData set = *(*d.decoData)[0];
  set.childCount = each;
  d.decoData->assign(static_cast<size_t>(sets), set);
  return d;
}

TEST_F(BudgetsTest, BombsAreRefusedByNameBeforeAnythingIsDecodedOrWritten) {
  struct Case {
    const char* what;
    MainData data;
    const char* budget;
  } cases[] = {
      {"a 4096 x 4096 texture, eleven times", TextureBomb(4096, 10), "a texture of 4096 pixels, over the budget \"largest embedded texture side\" (1024 pixels)"},
      {"seventeen textures of 1024 x 1024", TextureBomb(1024, 16), "textures of 68.0 MB, over the budget \"decoded texture bytes of one slime\" (16.0 MB)"},
      {"ten sets of 10,000 decorations", DecorationBomb(10, 10000), "100000 decorations, over the budget \"decorations of one slime\" (2000 decorations)"},
      {"one set of 2^31 - 1 decorations", DecorationBomb(1, 0x7FFFFFFF), "2147483647 decorations, over the budget"},
  };
  engine::files::CreateDirectories(DataStorage::GetPersistentFilePath());
  const std::vector<std::string> before = DataFiles();
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = nrbf::Encode(c.data);
    const std::string share = EncodeShareString(file);
    EXPECT_LT(share.size(), 4000u) << c.what << ": the bomb is small";
    // The share string in the import dialog and on the command line.
    ShareCheck check = CheckShareString(share);
    EXPECT_EQ(check.refusal, ShareRefusal::TooLarge) << c.what << ": " << check.message;
    EXPECT_NE(check.message.find(c.budget), std::string::npos) << c.what << ": " << check.message;
    EXPECT_FALSE(check.data) << c.what;
    // The same slime as a file in the data folder: refused when loaded.
    engine::files::WriteAtomic(DataStorage::GetPersistentFname("_custom_bomb"), file);
    try {
      DataStorage::GetSlimeData("_custom_bomb");
      ADD_FAILURE() << c.what << ": loaded";
    } catch (const SlimeBudgetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.budget), std::string::npos) << c.what << ": " << e.what();
    }
    engine::files::Remove(DataStorage::GetPersistentFname("_custom_bomb"));
  }
  EXPECT_EQ(DataFiles(), before) << "nothing is written";
  // At the budgets themselves, a slime is taken.
  EXPECT_NO_THROW(CheckSlimeBudgets(DecorationBomb(2, 1000)));
  EXPECT_NO_THROW(CheckSlimeBudgets(TextureBomb(1024, 3)));
}

TEST_F(BudgetsTest, FilesOverTheirBudgetAreNotRead) {
  // Sparse files: gigabytes claimed, no disk or memory taken.
  const std::string slime = DataStorage::GetPersistentFname("_custom_huge");
  engine::files::WriteAtomic(slime, std::string("x"));
  fs::resize_file(slime, uint64_t{3} << 30);
  try {
    DataStorage::GetSlimeData("_custom_huge");
    ADD_FAILURE() << "a 3 GB slime file was loaded";
  } catch (const SlimeDataFormatError& e) {
    EXPECT_NE(std::string(e.what()).find("over the budget \"slime file size\""), std::string::npos) << e.what();
  }
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "The slime file " + slime + " of 3072.0 MB, over the budget"));
  const std::string icon = DataStorage::GetPersistentIconFname("_custom_huge");
  engine::files::WriteAtomic(icon, std::string("x"));
  fs::resize_file(icon, uint64_t{3} << 30);
  DataStorage::IconImage read = DataStorage::ReadIconImage(icon);
  EXPECT_FALSE(read.image);
  EXPECT_NE(read.error.find("over the budget \"icon file size\""), std::string::npos) << read.error;
  // The share string's length, checked on the text as given.
  ShareCheck tooLong = CheckShareString(std::string(budgets::kShareStringLength.limit + 1, 'A'));
  EXPECT_EQ(tooLong.refusal, ShareRefusal::TooLarge);
  EXPECT_NE(tooLong.message.find("\"share string length\""), std::string::npos) << tooLong.message;
}

TEST_F(BudgetsTest, IconsAreDecodedNoLargerThanTheyAreDrawn) {
  auto solid = [](int side) {
    engine::Texture2D tex(side, side, false);
    for (auto& p : tex.MutablePixels32()) p = {200, 40, 120, 255};
    return tex;
  };
  struct Case {
    int side;
    bool png;
    int decoded;  // 0: refused
  } cases[] = {{256, false, 256}, {2048, false, 256}, {1000, false, 250}, {300, false, 225},
               {128, true, 128},  {256, true, 256},   {512, true, 0}};
  for (const Case& c : cases) {
    const std::string path = DataStorage::GetPersistentIconFname("_custom_icon");
    const engine::Texture2D tex = solid(c.side);
    engine::files::WriteAtomic(path, c.png ? engine::ImageCodec::EncodePng(tex) : engine::ImageCodec::EncodeJpeg(tex));
    DataStorage::IconImage read = DataStorage::ReadIconImage(path);
    if (c.decoded == 0) {
      EXPECT_FALSE(read.image) << c.side;
      EXPECT_NE(read.error.find("over the budget \"icon side\" (256 pixels)"), std::string::npos) << read.error;
      continue;
    }
    ASSERT_TRUE(read.image) << c.side << ": " << read.error;
    EXPECT_EQ(read.image->Width(), c.decoded) << c.side << (c.png ? " PNG" : " JPEG");
    EXPECT_EQ(read.image->Height(), c.decoded) << c.side << (c.png ? " PNG" : " JPEG");
    const auto centre = read.image->GetPixel(c.decoded / 2, c.decoded / 2);
    EXPECT_NEAR(centre.r, 200 / 255.0f, 0.04f) << c.side;
    EXPECT_NEAR(centre.b, 120 / 255.0f, 0.04f) << c.side;
  }
}

// The margin each budget leaves over what the toy ships and the workshop
// makes: at least four times, so an ordinary slime is never near a limit.
TEST_F(BudgetsTest, EveryShippedSlimeAndIconFitsWithRoomToSpare) {
  constexpr uint64_t kMargin = 4;
  int slimes = 0, icons = 0;
  for (const auto& e : fs::directory_iterator(engine::files::Join(testsupport::AssetDir(), "Slimes"))) {
    if (e.path().extension() != ".sdata") continue;
    const std::vector<uint8_t> file = engine::files::ReadBytes(e.path().string());
    const MainData d = DataStorage::CreateSlimeDataFromBytes(file);
    ++slimes;
    EXPECT_LE(file.size() * kMargin, budgets::kSlimeFileBytes.limit) << e.path();
    EXPECT_LE(EncodeShareString(file).size() * kMargin, budgets::kShareStringLength.limit) << e.path();
    EXPECT_LE(static_cast<uint64_t>(std::max(d.ChildCount(), 0)) * kMargin, budgets::kDecorations.limit) << e.path();
  }
  EXPECT_EQ(slimes, 64);
  // The workshop's largest: its largest base with its largest decoration set.
  int32_t bases = 0, decorations = 0;
  for (int i = 1; i <= 13; ++i) bases = std::max(bases, Shipped("Creation" + std::to_string(i)).ChildCount());
  for (int i = 1; i <= 11; ++i) decorations = std::max(decorations, Shipped("ChildDeco" + std::to_string(i)).ChildCount());
  EXPECT_LE(static_cast<uint64_t>(bases + decorations) * kMargin, budgets::kDecorations.limit);
  // Shipped textures would fit as embedded ones (the workshop embeds none).
  for (const auto& e : fs::directory_iterator(engine::files::Join(testsupport::AssetDir(), "Textures"))) {
    if (e.path().extension() != ".png") continue;
    const engine::ImageCodec::Size size = engine::ImageCodec::PngSize(engine::files::ReadBytes(e.path().string()));
    EXPECT_LE(std::max(size.width, size.height) * 2, budgets::kTextureSide.limit) << e.path();
    EXPECT_LE(size.width * size.height * 4 * kMargin, budgets::kSlimeTextureBytes.limit) << e.path();
  }
  for (const auto& e : fs::directory_iterator(engine::files::Join(testsupport::AssetDir(), "Icons"))) {
    if (e.path().extension() != ".jpg") continue;
    ++icons;
    EXPECT_LE(fs::file_size(e.path()) * kMargin, budgets::kIconFileBytes.limit) << e.path();
    DataStorage::IconImage read = DataStorage::ReadIconImage(e.path().string());
    ASSERT_TRUE(read.image) << read.error;
    EXPECT_EQ(read.image->Width(), 256) << "shipped icons are drawn as they are";
  }
  EXPECT_EQ(icons, 64);
}

}  // namespace
