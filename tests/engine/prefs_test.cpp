/*
 * Drives the preferences store through a real file in a temporary folder. Values are set and
 * saved, or a file is written by hand, then Unload empties the memory so that the next read has to
 * load from disk. Loading happens on that first read, which is why a log capture is opened between
 * Unload and the first getter. The store is static, so the fixture empties it on both sides of
 * each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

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
    // Values held from an earlier folder would otherwise answer the first reads of this test.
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
  // Without this the getters below would be answered from memory and prove nothing about the file.
  Prefs::Unload();
  EXPECT_EQ(Prefs::GetInt("FirstLaunch"), 1);
  EXPECT_EQ(Prefs::GetFloat("volume"), 0.25f);
  EXPECT_EQ(Prefs::GetString("slimeName"), "Slime7");
  EXPECT_TRUE(Prefs::HasKey("volume"));
  // A key holds one type; another type reads as the default.
  EXPECT_EQ(Prefs::GetInt("slimeName", -1), -1);
  Prefs::DeleteKey("volume");
  EXPECT_FALSE(Prefs::HasKey("volume"));
  // The default differs from the stored 0.25, so a value that outlived the deletion would show.
  EXPECT_EQ(Prefs::GetFloat("volume", 9), 9);
}

TEST_F(PrefsTest, NonFiniteFloatsSurviveWithoutDamagingTheFile) {
  // JSON has no literal for NaN or infinity. Writing one bare would break the file for the other
  // entries too, which the "kept" key would reveal.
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
  // Unload discards pending changes; only Save writes them.
  Prefs::Unload();
  EXPECT_FALSE(Prefs::HasKey("a"));
}

// Names of the kept copies of damaged files in the user data folder.
std::vector<std::string> KeptFiles(const std::string& dir) {
  std::vector<std::string> kept;
  // rfind with position 0 can match only at the start of the name, so this is a prefix test.
  for (const std::string& name : files::ListFiles(dir))
    if (name.rfind("prefs.json.damaged-", 0) == 0) kept.push_back(name);
  return kept;
}

// No byte of the log is outside printable ASCII: a damaged file's bytes never reach it.
bool LogIsPlainText(const LogCapture& log) {
  // Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where it
  // is unsigned they fail the second. Tabs and newlines inside a line count as unprintable too.
  for (const LogLine& line : log.Lines())
    for (char c : line.text)
      if (c < 0x20 || c > 0x7E) return false;
  return true;
}

TEST_F(PrefsTest, DamageCostsOnlyTheDamagedEntry) {
  // Each file holds two sound entries around (or after) one damaged spot.
  const std::string good1 = "\"FirstLaunch\": {\"int\": 1}";
  const std::string good2 = "\"FirstRunTime\": {\"string\": \"5249719384939000000\"}";
  struct Case {
    const char* what;
    std::string bad;  // the entry (or text) between the two sound ones
  } cases[] = {
      {"a string that is not UTF-8", "\"slimeName\": {\"string\": \"Sl\xff\xfeme\"}"},
      {"a name that is not UTF-8", "\"Slime\xc3\x28\": {\"int\": 1}"},
      {"an int beyond 32 bits (would wrap to 1)", "\"k\": {\"int\": 4294967297}"},
      {"a float beyond float (would be saved as a string)", "\"k\": {\"float\": 1e39}"},
      {"a value of the wrong type", "\"k\": {\"int\": \"x\"}"},
      {"an unknown type", "\"k\": {\"bool\": true}"},
      {"broken JSON inside the entry", "\"k\": {\"int\": 1,, ]}"},
      {"a control character in a string", "\"k\": {\"string\": \"a\x01z\"}"},
      {"stray text instead of an entry", "JUNK JUNK"},
  };
  for (const Case& c : cases) {
    std::string text = "{\"version\": 1, \"values\": {\n " + good1 + ",\n " + c.bad + ",\n " + good2 + "\n}}\n";
    files::WriteAtomic(Prefs::FilePath(), text);
    Prefs::Unload();
    LogCapture log;
    EXPECT_EQ(Prefs::GetInt("FirstLaunch"), 1) << c.what;
    EXPECT_EQ(Prefs::GetString("FirstRunTime"), "5249719384939000000") << c.what;
    EXPECT_FALSE(Prefs::HasKey("k")) << c.what;
    EXPECT_FALSE(Prefs::HasKey("slimeName")) << c.what;
    EXPECT_EQ(log.Count(LogLevel::Warning, "damaged"), 1) << c.what;
    EXPECT_TRUE(log.Has(LogLevel::Warning, "line 3")) << c.what;
    EXPECT_TRUE(LogIsPlainText(log)) << c.what;
    // Even printable text from the file must not be quoted in the warning.
    EXPECT_EQ(log.Count(LogLevel::Warning, "JUNK"), 0);
  }
  // A file cut short keeps what came before the cut.
  std::string cut = "{\"values\": {" + good1 + ", " + good2 + ", \"slimeName\": {\"stri";
  // The cut falls inside the third entry's type name and no brace is closed, yet the two complete
  // entries still count.
  files::WriteAtomic(Prefs::FilePath(), cut);
  Prefs::Unload();
  LogCapture log;
  EXPECT_EQ(Prefs::GetInt("FirstLaunch"), 1);
  EXPECT_EQ(Prefs::GetString("FirstRunTime"), "5249719384939000000");
  EXPECT_FALSE(Prefs::HasKey("slimeName"));
  EXPECT_EQ(log.Count(LogLevel::Warning, "damaged"), 1);
}

TEST_F(PrefsTest, ADamagedFileIsKeptBesideTheNewOneWhenSaved) {
  struct Case {
    std::string text;
    // True when a sound entry can be rescued from the text; it selects the expected warning and
    // whether FirstLaunch exists.
    bool partlyRead;
  } cases[] = {
      {"{not json", false},
      {"", false},
      {"[1, 2]", false},
      {"{\"values\": [1]}", false},
      {"{\"values\": {\"FirstLaunch\": {\"int\": 1}, \"slimeName\": {\"string\": \"\xff\"}}}", true},
  };
  for (const Case& c : cases) {
    files::WriteAtomic(Prefs::FilePath(), c.text);
    Prefs::Unload();
    LogCapture log;
    EXPECT_EQ(Prefs::HasKey("FirstLaunch"), c.partlyRead);
    EXPECT_TRUE(log.Has(LogLevel::Warning, c.partlyRead ? " read, 1 dropped" : "none of it can be read"))
        << log.Lines()[0].text;
    EXPECT_EQ(KeptFiles(dir.Path()).size(), 0u) << "nothing is moved before a save";
    // Leaving without a change still writes what was read, keeping the old file.
    Prefs::Save();
    std::vector<std::string> kept = KeptFiles(dir.Path());
    ASSERT_EQ(kept.size(), 1u);
    // The copy must match byte for byte, including the invalid UTF-8.
    EXPECT_EQ(files::ReadText(dir.File(kept[0])), c.text);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "Kept the damaged preferences file as " + dir.File(kept[0])));
    EXPECT_TRUE(LogIsPlainText(log));
    Prefs::Unload();
    LogCapture reread;
    EXPECT_EQ(Prefs::HasKey("FirstLaunch"), c.partlyRead);
    EXPECT_EQ(reread.Count(LogLevel::Warning), 0) << "the new file is sound";
    // All cases share one folder, so a copy left here would break the next case's count of one.
    files::Remove(dir.File(kept[0]));
  }
  // A sound file is never copied.
  Prefs::SetInt("k", 2);
  Prefs::Save();
  Prefs::Unload();
  // This second save replaces an existing file that was read without damage, the case where no
  // copy may appear.
  Prefs::SetInt("k", 3);
  Prefs::Save();
  EXPECT_TRUE(KeptFiles(dir.Path()).empty());
}

}  // namespace
