#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Paths::SetUserDataDir(dir.Path());
    Prefs::Unload();
  }
  void TearDown() override {
    Prefs::Unload();
    Paths::SetUserDataDir("");
  }
  testsupport::TempDir dir;
};

TEST_F(PrefsTest, TypedValuesSurviveSaveAndReload) {
  Prefs::SetInt("FirstLaunch", 1);
  Prefs::SetFloat("volume", 0.25f);
  Prefs::SetString("slimeName", "Slime7");
  Prefs::Save();
  Prefs::Unload();
  EXPECT_EQ(Prefs::GetInt("FirstLaunch"), 1);
  EXPECT_EQ(Prefs::GetFloat("volume"), 0.25f);
  EXPECT_EQ(Prefs::GetString("slimeName"), "Slime7");
  EXPECT_TRUE(Prefs::HasKey("volume"));
  // A key holds one type; another type reads as the default.
  EXPECT_EQ(Prefs::GetInt("slimeName", -1), -1);
  Prefs::DeleteKey("volume");
  EXPECT_FALSE(Prefs::HasKey("volume"));
  EXPECT_EQ(Prefs::GetFloat("volume", 9), 9);
}

TEST_F(PrefsTest, NonFiniteFloatsSurviveWithoutDamagingTheFile) {
  Prefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  Prefs::SetFloat("inf", -std::numeric_limits<float>::infinity());
  Prefs::SetInt("kept", 7);
  Prefs::Save();
  Prefs::Unload();
  LogCapture log;
  EXPECT_TRUE(std::isnan(Prefs::GetFloat("nan")));
  EXPECT_EQ(Prefs::GetFloat("inf"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(Prefs::GetInt("kept"), 7);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(PrefsTest, UnsavedChangesAreNotOnDisk) {
  Prefs::SetInt("a", 1);
  Prefs::Unload();
  EXPECT_FALSE(Prefs::HasKey("a"));
}

TEST_F(PrefsTest, DamagedFileIsReportedOnceAndTreatedAsEmpty) {
  // Numbers beyond their type count as damage: read on, 4294967297 became 1,
  // and 1e39 became an infinity that the next Save wrote as null, losing every value.
  for (const char* junk : {"{not json", "{\"values\": [1]}", "{\"values\": {\"k\": {\"int\": \"x\"}}}",
                           "{\"values\": {\"k\": {\"int\": 4294967297}}}", "{\"values\": {\"k\": {\"float\": 1e39}}}"}) {
    files::WriteAtomic(Prefs::FilePath(), std::string(junk));
    Prefs::Unload();
    LogCapture log;
    EXPECT_FALSE(Prefs::HasKey("k")) << junk;
    EXPECT_EQ(Prefs::GetInt("k", 5), 5);
    EXPECT_EQ(log.Count(LogLevel::Warning, "damaged"), 1) << junk;
  }
  // Saving replaces the damaged file with a good one.
  Prefs::SetInt("k", 2);
  Prefs::Save();
  Prefs::Unload();
  EXPECT_EQ(Prefs::GetInt("k"), 2);
}

}  // namespace
