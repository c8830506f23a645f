// The store operations that capture from and apply to a live slime.
#include <gtest/gtest.h>

#include "data/DataStorage.h"
#include "data/MainData.h"
#include "data/MaterialData.h"
#include "data/MissingMaterialElementException.h"
#include "data/NrbfEncoder.h"
#include "data/RawDeflate.h"
#include "data/SlimeDataFormatError.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Material.h"
#include "sim/SlimeScene.h"
#include "sim/SlimeSimulation.h"
#include "tests/support/TempDir.h"
#include "util/CommonUtils.h"

using namespace engine;
using namespace slimetoy;

namespace {

// Each test gets a real slime built from the shipped assets, while its user files go to a
// temporary folder. The paths, the resource cache and the exception switch are static, so the
// fixture resets them and no test sees what another left.
class DataStorageSlimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Resources::Clear();
    Paths::SetAssetDir(testsupport::AssetDir());
    Paths::SetUserDataDir(dir.Path());
    s = BuildSlimeScene(scene);
    s.game->Init();
  }
  void TearDown() override {
    MissingMaterialElementException::isEnabled = false;
    Resources::Clear();
    Paths::SetAssetDir("");
    Paths::SetUserDataDir("");
  }
  // A share string of `data`, made the way GetBase64CompressedSlimeData makes one.
  static std::string ShareStringOf(const MainData& data) {
    std::vector<uint8_t> file = nrbf::Encode(data);
    return CommonUtils::Base64UriSafeEncode(DeflateRaw(file));
  }
  testsupport::TempDir dir;
  Scene scene;
  SlimeScene s;
};

TEST_F(DataStorageSlimeTest, SaveThenLoadGivesTheSlimeItsParametersBack) {
  s.game->parameters.fingerRadius = 1.7f;
  s.game->parameters.bubbleFrequency = 0.25f;
  s.game->parameters.isStickyBubble = true;
  std::string path = DataStorage::GetPersistentFname("Mine");
  DataStorage::Save(path, *s.game);
  ASSERT_TRUE(files::Exists(path));

  // Other values than the saved ones, so the expectations below hold only if Load brings the saved
  // ones back.
  s.game->parameters.fingerRadius = 1;
  s.game->parameters.bubbleFrequency = 0;
  s.game->parameters.isStickyBubble = false;
  LogCapture log;
  DataStorage::Load("Mine", *s.game);
  EXPECT_EQ(s.game->parameters.fingerRadius, 1.7f);
  EXPECT_EQ(s.game->parameters.bubbleFrequency, 0.25f);
  EXPECT_TRUE(s.game->parameters.isStickyBubble);
  EXPECT_TRUE(log.Has(LogLevel::Info, "Loading slime data from: " + path));
}

TEST_F(DataStorageSlimeTest, LoadOfAnUndecodableFileAppliesNothing) {
  // Load takes the bare slime name, so the bad text has to lie where GetPersistentFname puts that
  // name.
  files::WriteAtomic(DataStorage::GetPersistentFname("Broken"), std::string("not a slime"));
  s.game->parameters.fingerRadius = 1.25f;
  LogCapture log;
  EXPECT_THROW(DataStorage::Load("Broken", *s.game), SlimeDataFormatError);
  EXPECT_EQ(s.game->parameters.fingerRadius, 1.25f);
}

TEST_F(DataStorageSlimeTest, ShareImportRaisesForMissingAssetsAndAlwaysResetsTheSwitch) {
  MainData data(*s.game);
  // Copied before data is spoilt, so both records start from the same capture.
  MainData good = data;
  good.slimeMat1 = MaterialData(Resources::Load<Material>("Materials/Slime1").get());  // a shipped material
  data.fingerRadius = 2.5f;
  MaterialData missing;
  missing.name = std::string("NoSuchMaterial");
  data.slimeMat1 = missing;
  {
    // The capture ends with this block, so the one below holds only what the load from the file
    // logs.
    LogCapture log;
    EXPECT_THROW(DataStorage::CreateSlimeFromBase64Compressed(ShareStringOf(data), *s.game),
                 MissingMaterialElementException);
  }
  // The switch has to be off again although the call ended in an exception; left on, the load
  // below would throw instead of warning.
  EXPECT_FALSE(MissingMaterialElementException::isEnabled);

  // The same slime from a file only warns about the material.
  DataStorage::SaveSlimeData(DataStorage::GetPersistentFname("Shared"), data);
  LogCapture log;
  DataStorage::Load("Shared", *s.game);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Missing Material: NoSuchMaterial"));
  // The missing material does not stop the rest of the record from being applied.
  EXPECT_EQ(s.game->parameters.fingerRadius, 2.5f);

  // A share string whose assets all exist applies.
  good.fingerRadius = 0.75f;
  // The radius is 2.5 at this point, so 0.75 can only come from the share string.
  DataStorage::CreateSlimeFromBase64Compressed(ShareStringOf(good), *s.game);
  EXPECT_EQ(s.game->parameters.fingerRadius, 0.75f);
  EXPECT_FALSE(MissingMaterialElementException::isEnabled);
}

}  // namespace
