// The ads settings file: the shipped one, defaults, misspelt keys and values
// that must be refused with a message naming the file and the key.
#include <gtest/gtest.h>

#include <string>

#include "ads/AdSettings.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace {

using engine::LogLevel;
using slimetoy::AdSettings;

// Loading can succeed with a misspelt key in the file, because unknown keys are only logged as
// warnings. The log is therefore captured before Load, and the final zero count catches such a
// key.
TEST(AdSettings, TheShippedFileNamesTheIdsAndAQuickTestNetwork) {
  engine::LogCapture log;
  AdSettings s = AdSettings::Load(testsupport::AssetDir() + "/Settings/Ads.json");
  EXPECT_FALSE(s.android_app_id.empty());
  EXPECT_FALSE(s.android_interstitial_id.empty());
  EXPECT_FALSE(s.android_rewarded_id.empty());
  EXPECT_EQ(s.ios_app_id, "");
  EXPECT_FALSE(s.testNetwork.offline);
  EXPECT_FALSE(s.testNetwork.failLoads);
  EXPECT_GT(s.testNetwork.loadDelay, 0);
  EXPECT_LE(s.testNetwork.loadDelay, 3);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST(AdSettings, MissingSectionsKeepTheDefaultsAndUnknownKeysAreReported) {
  engine::LogCapture log;
  AdSettings s = AdSettings::Parse(R"({"testNetwork": {"failLoads": true, "loadDelai": 3}, "extra": 1})", "Ads.json");
  EXPECT_TRUE(s.testNetwork.failLoads);
  // Compared with a default-built struct rather than a number, so changing the default needs no
  // edit here. It also shows that the 3 under the misspelt key was not taken as the delay.
  EXPECT_EQ(s.testNetwork.loadDelay, engine::ads::TestAdSettings{}.loadDelay);
  EXPECT_EQ(s.android_app_id, "");
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Ads.json: testNetwork: unknown setting \"loadDelai\""));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Ads.json: unknown setting \"extra\""));
}

TEST(AdSettings, BadFilesAreRefusedNamingTheFileAndTheProblem) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"not json", "Ads.json"},
      {"[1, 2]", "Ads.json: expected an object"},
      {R"({"ExternalSettings": 3})", "Ads.json: \"ExternalSettings\" must be an object"},
      {R"({"ExternalSettings": {"android_app_id": 7}})", "android_app_id"},
      {R"({"testNetwork": {"offline": "yes"}})", "offline"},
      {R"({"testNetwork": {"loadDelay": -1}})", "\"loadDelay\" must be from 0 to 60"},
      {R"({"testNetwork": {"rewardedSeconds": 0}})", "\"rewardedSeconds\" must be from 1 to 3600"},
      {R"({"testNetwork": {"interstitialSeconds": 1e9}})", "\"interstitialSeconds\" must be"},
      {R"({"testNetwork": {"rewardAmount": -2}})", "\"rewardAmount\" must be"},
  };
  for (const auto& c : cases) {
    try {
      AdSettings::Parse(c.text, "Ads.json");
      // Reached only when Parse returns without throwing. An exception of another type than
      // FormatError passes the catch and fails the whole test.
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const engine::FormatError& e) {
      const std::string msg = e.what();
      // With a start position of 0, rfind can match only at the beginning, so this is a prefix
      // check: the message has to open with the file name.
      EXPECT_EQ(msg.rfind("Ads.json", 0), 0u) << msg;
      EXPECT_NE(msg.find(c.message), std::string::npos) << c.text << " -> " << msg;
    }
  }
  // A file that can't be found has its own error type, distinct from the FormatError for bad
  // contents.
  EXPECT_THROW(AdSettings::Load("/nonexistent/Ads.json"), engine::FileNotFoundError);
}

}  // namespace
