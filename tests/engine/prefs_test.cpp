#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/core/FaultPoint.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/PrefsFile.h"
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


// --- Two instances on one data folder ------------------------------------------------

// Runs `body` as another instance of the program on the same data folder (a
// forked process with its own store) and waits for it.
template <class F>
void OtherInstance(F body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    Prefs::Unload();
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// What the file holds, read with a fresh store.
PrefsFileContents OnDisk() { return ReadPrefsFile(files::ReadText(Prefs::FilePath())); }

TEST_F(PrefsTest, TwoInstancesKeepEachOthersChangesInBothOrders) {
  for (bool unlockFirst : {true, false}) {
    files::Remove(Prefs::FilePath());
    Prefs::Unload();
    // Both instances start from the same file.
    Prefs::SetInt("FirstLaunch", 1);
    Prefs::Save();
    Prefs::Unload();
    ASSERT_EQ(Prefs::GetInt("FirstLaunch"), 1);  // this instance has read it
    auto unlock = [] {
      Prefs::GetInt("FirstLaunch");
      Prefs::SetInt("SlimeUnlockedSlime31", 1);
      Prefs::Save();
    };
    if (unlockFirst) {
      OtherInstance(unlock);
      Prefs::SetInt("desktop.muted", 1);
      Prefs::Save();
    } else {
      // The other instance reads first and saves last.
      int go[2];
      ASSERT_EQ(::pipe(go), 0);
      pid_t pid = ::fork();
      if (pid == 0) {
        Prefs::Unload();
        Prefs::GetInt("FirstLaunch");
        char c;
        if (::read(go[0], &c, 1) != 1) ::_exit(2);
        Prefs::SetInt("SlimeUnlockedSlime31", 1);
        Prefs::Save();
        ::_exit(0);
      }
      Prefs::SetInt("desktop.muted", 1);
      Prefs::Save();
      ASSERT_EQ(::write(go[1], "x", 1), 1);
      int status = 0;
      ::waitpid(pid, &status, 0);
      ::close(go[0]);
      ::close(go[1]);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    PrefsFileContents file = OnDisk();
    EXPECT_FALSE(file.Damaged());
    EXPECT_EQ(file.values["SlimeUnlockedSlime31"], PrefValue(1)) << "unlock first: " << unlockFirst;
    EXPECT_EQ(file.values["desktop.muted"], PrefValue(1)) << "unlock first: " << unlockFirst;
    EXPECT_EQ(file.values["FirstLaunch"], PrefValue(1));
  }
}

TEST_F(PrefsTest, AStaleInstanceNeverLowersAnUnlockButAKnowingOneMay) {
  Prefs::SetInt("desktop.muted", 1);
  Prefs::SetString("slimeName", "Slime3");
  Prefs::Save();
  Prefs::Unload();
  Prefs::GetInt("desktop.muted");  // this instance has read the file
  OtherInstance([] {
    Prefs::SetInt("SlimeUnlockedSlime31", 1);
    Prefs::SetInt("Creation11", 1);
    Prefs::Save();
  });
  // Stale for both keys: it never saw the unlocks.
  Prefs::SetInt("SlimeUnlockedSlime31", 0);
  Prefs::DeleteKey("Creation11");
  Prefs::SetInt("desktop.muted", 0);  // read here, so turned off as asked
  Prefs::SetString("slimeName", "Slime4");
  Prefs::Save();
  PrefsFileContents file = OnDisk();
  EXPECT_EQ(file.values["SlimeUnlockedSlime31"], PrefValue(1));
  EXPECT_EQ(file.values["Creation11"], PrefValue(1));
  EXPECT_EQ(file.values["desktop.muted"], PrefValue(0));
  EXPECT_EQ(file.values["slimeName"], PrefValue(std::string("Slime4")));
  // After its save this instance reads the merged values, so now it knows
  // the unlock, and a deliberate change of it is written.
  EXPECT_EQ(Prefs::GetInt("SlimeUnlockedSlime31"), 1);
  Prefs::SetInt("SlimeUnlockedSlime31", 0);
  Prefs::Save();
  EXPECT_EQ(OnDisk().values["SlimeUnlockedSlime31"], PrefValue(0));
}

// The rule itself, as the browser's tabs use it on their stored file: a
// writer's changes are the keys where its values differ from what it last
// saw; only those are applied over the file as it is now.
TEST(PrefsMerge, OnlyAWritersOwnChangesAreAppliedAndStaleOnesNeverLowerAnInt) {
  using Values = std::map<std::string, PrefValue>;
  const struct {
    const char* what;
    Values seen, mine, now, merged;
  } cases[] = {
      {"a key nobody else touched takes the writer's value", {{"a", 0}}, {{"a", 1}}, {{"a", 0}}, {{"a", 1}}},
      {"another's new key stays", {}, {{"muted", 1}}, {{"SlimeUnlockedSlime31", 1}},
       {{"SlimeUnlockedSlime31", 1}, {"muted", 1}}},
      {"a key the writer did not change keeps another's value", {{"a", 1}, {"b", 0}}, {{"a", 1}, {"b", 1}},
       {{"a", 0}, {"b", 0}}, {{"a", 0}, {"b", 1}}},
      {"a stale lowering gives way to another's higher int", {{"u", 0}}, {{"u", 0}}, {{"u", 1}}, {{"u", 1}}},
      {"a stale change of an int keeps the higher", {{"u", 0}}, {{"u", 2}}, {{"u", 5}}, {{"u", 5}}},
      {"a deliberate lowering of a seen int is written", {{"muted", 1}}, {{"muted", 0}}, {{"muted", 1}}, {{"muted", 0}}},
      {"a stale delete gives way to another's value", {{"u", 0}}, {}, {{"u", 1}}, {{"u", 1}}},
      {"a delete of a seen key is written", {{"u", 1}}, {}, {{"u", 1}}, {}},
      {"a stale string change is written as asked", {{"s", std::string("A")}}, {{"s", std::string("C")}},
       {{"s", std::string("B")}}, {{"s", std::string("C")}}},
      {"a key another deleted stays deleted unless changed here", {{"a", 1}, {"b", 1}}, {{"a", 1}, {"b", 2}}, {},
       {{"b", 2}}},
  };
  for (const auto& c : cases) {
    Values file = c.now;
    MergePrefChanges(file, c.seen, c.mine);
    EXPECT_EQ(file, c.merged) << c.what;
  }
}

// --- Damage, kills, odd names -----------------------------------------------------

TEST_F(PrefsTest, AKillAtAnyStepOfTheDamagedFilesReplacementLeavesAReadableFileWithTheUnlocks) {
  const std::string damaged =
      "{\"version\": 1, \"values\": {\"SlimeUnlockedSlime31\": {\"int\": 1}, \"FirstLaunch\": {\"int\": 1},\n"
      " \"broken\": {\"int\": x}}}";
  const char* steps[] = {"prefs.locked", "files.temporary-written", "prefs.damaged-kept", "prefs.replaced"};
  for (const char* step : steps) {
    for (const std::string& name : files::ListFiles(dir.Path())) files::Remove(dir.File(name));
    files::WriteAtomic(Prefs::FilePath(), damaged);
    pid_t pid = ::fork();
    if (pid == 0) {
      LogCapture quiet;
      Prefs::Unload();
      Prefs::SetInt("desktop.muted", 1);
      faults::SetHook([step](std::string_view point) {
        if (point == step) ::raise(SIGKILL);
      });
      Prefs::Save();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << step;
    ASSERT_TRUE(files::Exists(Prefs::FilePath())) << step;
    PrefsFileContents file = OnDisk();
    EXPECT_EQ(file.values["SlimeUnlockedSlime31"], PrefValue(1)) << step;
    EXPECT_EQ(file.values["FirstLaunch"], PrefValue(1)) << step;
    // The next start removes the killed save's temporary file and saves.
    files::RemoveInterruptedWrites(dir.Path());
    LogCapture quiet;
    Prefs::Unload();
    Prefs::SetInt("desktop.muted", 1);
    Prefs::Save();
    file = OnDisk();
    EXPECT_FALSE(file.Damaged()) << step;
    EXPECT_EQ(file.values["SlimeUnlockedSlime31"], PrefValue(1)) << step;
    EXPECT_EQ(file.values["desktop.muted"], PrefValue(1)) << step;
    ASSERT_GE(KeptFiles(dir.Path()).size(), 1u) << step;
    EXPECT_EQ(files::ReadText(dir.File(KeptFiles(dir.Path())[0])), damaged) << step;
  }
}

TEST_F(PrefsTest, AByteOrderMarkAndNamesThatAreNotUtf8) {
  files::WriteAtomic(Prefs::FilePath(),
                     std::string("\xEF\xBB\xBF{\"version\": 1, \"values\": {\"FirstLaunch\": {\"int\": 1}}}\n"));
  LogCapture log;
  EXPECT_EQ(Prefs::GetInt("FirstLaunch"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "a byte-order mark is no damage";
  // A user slime whose file name is Latin-1, not UTF-8: the save works and
  // the name comes back byte for byte; a key that is not UTF-8 is refused.
  const std::string latin1 = "caf\xe9 slime";
  Prefs::SetString("slimeName", latin1);
  Prefs::SetInt("SlimeUnlocked" + latin1, 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "not UTF-8"), 1);
  Prefs::SetInt("after", 2);
  Prefs::Save();
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  Prefs::Unload();
  EXPECT_EQ(Prefs::GetString("slimeName"), latin1);
  EXPECT_EQ(Prefs::GetInt("after"), 2);
  EXPECT_FALSE(Prefs::HasKey("SlimeUnlocked" + latin1));
  EXPECT_EQ(log.Count(LogLevel::Warning, "damaged"), 0);
}

TEST_F(PrefsTest, AHundredThousandDamagedEntriesCostOnlyThemselves) {
  std::string text = "{\"version\": 1, \"values\": {\n\"FirstLaunch\": {\"int\": 1},\n";
  for (int i = 0; i < 100000; ++i) text += "\"bad" + std::to_string(i) + "\": {\"int\": x},\n";
  text += "\"slimeName\": {\"string\": \"Slime3\"}\n}}\n";
  files::WriteAtomic(Prefs::FilePath(), text);
  LogCapture log;
  EXPECT_EQ(Prefs::GetInt("FirstLaunch"), 1);
  EXPECT_EQ(Prefs::GetString("slimeName"), "Slime3");
  EXPECT_TRUE(log.Has(LogLevel::Warning, "2 entries read, 100000 dropped"));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "and 99995 more"));
  // Lines are still counted right at the far end.
  PrefsFileContents read = ReadPrefsFile(text);
  ASSERT_EQ(read.problems.size(), 100000u);
  EXPECT_NE(read.problems.back().find("line 100002:"), std::string::npos) << read.problems.back();
}

}  // namespace
