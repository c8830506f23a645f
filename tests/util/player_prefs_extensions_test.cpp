/*
 * Checks how bools and dates are kept in the preference store, as integers and as text, and what
 * is read back when a key is absent, empty or of the wrong kind. Each test runs on a store in its
 * own temporary directory and in a fixed time zone. Both settings are process-wide, so the fixture
 * undoes them afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Prefs.h"
#include "tests/support/TempDir.h"
#include "util/PlayerPrefsExtensions.h"

using namespace engine;
using slimetoy::PlayerPrefsExtensions;

namespace {

class PlayerPrefsExtensionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Paths::SetUserDataDir(dir.Path());
    // Drops what an earlier test left in memory, so that the store is read from the new directory.
    Prefs::Unload();
    if (const char* old = std::getenv("TZ")) {
      hadTz = true;
      // Copied into a string because the pointer from getenv may not survive the setenv below.
      // hadTz tells an unset variable from an empty one.
      oldTz = old;
    }
    setenv("TZ", "XYZ-3", 1);  // UTC+3, so a missed zone conversion shows
    // Makes the C library take up the changed TZ; TearDown does the same after restoring it.
    tzset();
  }
  void TearDown() override {
    if (hadTz) {
      setenv("TZ", oldTz.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    Prefs::Unload();
    Paths::SetUserDataDir("");
  }
  testsupport::TempDir dir;
  bool hadTz = false;
  std::string oldTz;
};

TEST_F(PlayerPrefsExtensionsTest, BoolsAreTheIntegersOneAndZero) {
  // An absent key is false even with a default of true.
  EXPECT_FALSE(PlayerPrefsExtensions::GetBool("absent", true));
  EXPECT_FALSE(PlayerPrefsExtensions::GetBool("absent", false));
  // Reading with a default must not create the key.
  EXPECT_FALSE(Prefs::HasKey("absent"));
  PlayerPrefsExtensions::SetBool("on", true);
  PlayerPrefsExtensions::SetBool("off", false);
  EXPECT_EQ(Prefs::GetInt("on", -1), 1);
  EXPECT_EQ(Prefs::GetInt("off", -1), 0);
  EXPECT_TRUE(PlayerPrefsExtensions::GetBool("on", false));
  EXPECT_FALSE(PlayerPrefsExtensions::GetBool("off", true));
  Prefs::SetInt("two", 2);
  EXPECT_FALSE(PlayerPrefsExtensions::GetBool("two", true));  // only 1 is true
  Prefs::SetString("text", "1");
  // The text "1" is not the integer 1, so it reads as false, again without using the default.
  EXPECT_FALSE(PlayerPrefsExtensions::GetBool("text", true));
}

TEST_F(PlayerPrefsExtensionsTest, DatesRoundTripThroughTheStoreFile) {
  DateTime utc = DateTime::UtcNow();
  // 7 ticks are 700 ns, the last of the seven decimals in the stored text, so any rounding shows.
  DateTime local = DateTime(2024, 6, 1, 9, 15, 0, DateTimeKind::Local) + TimeSpan(7);
  PlayerPrefsExtensions::SetDate("utc", utc);
  PlayerPrefsExtensions::SetDate("local", local);
  EXPECT_EQ(Prefs::GetString("local"), "2024-06-01T09:15:00.0000007+03:00");
  Prefs::Save();
  // With the values dropped from memory, the reads below can succeed only from the saved file.
  Prefs::Unload();
  DateTime fallback(2000, 1, 1);
  EXPECT_EQ(PlayerPrefsExtensions::GetDate("utc", fallback), utc);
  EXPECT_EQ(PlayerPrefsExtensions::GetDate("local", fallback), local);
  EXPECT_EQ(PlayerPrefsExtensions::GetDate("absent", fallback), fallback);
  Prefs::SetString("empty", "");
  EXPECT_EQ(PlayerPrefsExtensions::GetDate("empty", fallback), fallback);
  // Absent and empty give the fallback, but text that is no full date with a T and an offset is
  // reported instead of being replaced in silence.
  Prefs::SetString("damaged", "2024-06-01 09:15");
  EXPECT_THROW(PlayerPrefsExtensions::GetDate("damaged", fallback), FormatError);
}

TEST_F(PlayerPrefsExtensionsTest, TimeSpanSinceDateIsRealElapsedTime) {
  EXPECT_EQ(PlayerPrefsExtensions::GetTimeSpanSinceDate("absent"), TimeSpan(0));
  Prefs::SetString("empty", "");
  EXPECT_EQ(PlayerPrefsExtensions::GetTimeSpanSinceDate("empty"), TimeSpan(0));
  using std::chrono::hours;
  using std::chrono::seconds;
  // The same moment as UTC and as local time. If the local one were taken for UTC, the 3 hour
  // offset would turn 1 hour into -2.
  for (DateTime then : {DateTime::UtcNow() - hours(1), DateTime::Now() - hours(1)}) {
    PlayerPrefsExtensions::SetDate("then", then);
    TimeSpan since = PlayerPrefsExtensions::GetTimeSpanSinceDate("then");
    EXPECT_GE(since, hours(1));
    // The upper bound leaves 10 s for a slow run between storing and reading.
    EXPECT_LT(since, hours(1) + seconds(10));
  }
}

}  // namespace
