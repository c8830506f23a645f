// The real program on a data folder left as a careless or hostile user might
// leave it: a planted link where a temporary file of the preferences will go
// and a link to a slime outside the folder, a FIFO or a dangling link where
// the log goes, a slime whose file name is not UTF-8 (and is the last slime),
// and preferences with a byte-order mark and 100,000 damaged entries. The
// program starts, writes nothing outside the folder, and its saves work.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/DataStorage.h"
#include "engine/core/Files.h"
#include "engine/core/Prefs.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using slimetoy::DataStorage;

// Not UTF-8: "caf" and a lone Latin-1 e-acute.
const std::string kOddName = "_custom_caf\xe9";

std::map<std::string, std::vector<uint8_t>> Files(const std::string& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(e.path(), root).string();
    files[rel] = e.is_regular_file() ? engine::files::ReadBytes(e.path().string()) : std::vector<uint8_t>{};
  }
  return files;
}

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

class HostileDataFolder : public ::testing::TestWithParam<bool> {
 protected:
  bool FifoLog() const { return GetParam(); }
  std::string Outside(const std::string& name = {}) const { return root.File("outside") + (name.empty() ? "" : "/" + name); }
  std::string Data(const std::string& name = {}) const { return root.File("data") + (name.empty() ? "" : "/" + name); }
  void TearDown() override {
    engine::Prefs::Unload();
    engine::Paths::SetUserDataDir("");
    engine::Paths::SetAssetDir("");
  }
  testsupport::TempDir root;
};

TEST_P(HostileDataFolder, TheProgramStartsWritesNothingOutsideAndSaves) {
  engine::Paths::SetAssetDir(testsupport::AssetDir());
  fs::create_directories(Outside());
  fs::create_directories(Data("Slimes"));
  fs::create_directories(Data("Icons"));
  engine::files::WriteAtomic(Outside("victim.txt"), std::string("never to be written"));
  fs::copy_file(DataStorage::GetAssetFname("Slime5"), Outside("slime.sdata"));
  fs::create_symlink(Outside("slime.sdata"), Data("Slimes/linked.sdata"));
  fs::copy_file(DataStorage::GetAssetFname("Slime3"), Data("Slimes/" + kOddName + ".sdata"));
  fs::copy_file(DataStorage::GetAssetIconFname("Slime3"), Data("Icons/" + kOddName + ".jpg"));
  if (FifoLog()) {
    ASSERT_EQ(::mkfifo(Data("slimetoy.log").c_str(), 0644), 0);
  } else {
    fs::create_symlink(Outside("made-by-the-log"), Data("slimetoy.log"));
  }
  // A byte-order mark, 100,000 damaged entries, then what a returning user has.
  std::string prefs = "\xEF\xBB\xBF{\"version\": 1, \"values\": {\n";
  for (int i = 0; i < 100'000; ++i) prefs += "\"k" + std::to_string(i) + "\": {\"int\": x},\n";
  prefs += "\"FirstRunTime\": {\"string\": \"5251023808535236717\"},\n\"SlimeUnlockedSlime35\": {\"int\": 1},\n"
           "\"slimeName\": {\"bytes\": \"" + Hex(kOddName) + "\"}\n}}\n";
  engine::files::WriteAtomic(Data("prefs.json"), prefs);
  const auto outsideBefore = Files(Outside());

  // The gallery and back (the last slime, whose name is not UTF-8, stored
  // again), the sound muted (a preference save), and an import kept (a slime saved).
  const std::string share = DataStorage::GetVerifiedShareString("Slime2");
  const nlohmann::json script = {{"steps", nlohmann::json::array({
      {{"wait", 3}},
      {{"expect", {{"onboardState", "Done"}}}},
      {{"expect", {{"pref", "SlimeUnlockedSlime35"}, {"int", 1}}}},
      {{"expect", {{"log", "Loading slime data from: " + Data("Slimes/_custom_caf")}}}},
      {{"click", "GalleryButton"}},
      {{"expect", {{"active", "SelectionPanel"}}}, {"frames", 5}},
      {{"wait", 3}},
      {{"key", "Escape"}},
      {{"expect", {{"appState", "Play"}}}, {"frames", 10}},
      {{"wait", 3}},
      {{"key", "M"}},
      {{"click", "ImportButton"}},
      {{"click", "ImportField"}},
      {{"type", share}},
      {{"wait", 2}},
      {{"click", "ImportKeepButton"}},
      {{"expect", {{"inactive", "ImportPanel"}}}, {"frames", 3}},
      {{"expect", {{"log", "Imported slime saved to: "}}}},
      {{"expect", {{"noLog", "Cannot save preferences"}}}},
      {{"wait", 2}},
  })}};
  engine::files::WriteAtomic(root.File("script.json"), script.dump());

  const std::string planted = Data("prefs.json.tmp-");
  const std::string victim = Outside("victim.txt");
  testsupport::ProgramRun run({"--headless", "--seed", "7", "--assets", testsupport::AssetDir(), "--data-dir", Data(),
                               "--script", root.File("script.json")},
                              root.File("run.out"), [&](pid_t pid) {
                                // The name the program's first temporary file of the preferences takes.
                                char link[4096];
                                std::snprintf(link, sizeof link, "%s%d", planted.c_str(), static_cast<int>(pid));
                                ::symlink(victim.c_str(), link);
                              });
  const auto ended = run.Wait(120);  // a start takes a second or two; a FIFO log once hung it for good
  const std::string out = run.Output();
  ASSERT_TRUE(ended.exited && ended.status == 0) << (ended.timedOut ? "hung; " : "") << out;

  EXPECT_EQ(Files(Outside()), outsideBefore) << "something was written outside the data folder";
  EXPECT_NE(out.find("the log goes to standard error only"), std::string::npos) << out;

  // The preferences: read, merged and saved, with the damaged file kept aside.
  engine::Paths::SetUserDataDir(Data());
  engine::Prefs::Unload();
  // Muted while the last slime's name was not UTF-8; then the import made its slime current.
  EXPECT_EQ(engine::Prefs::GetInt("desktop.muted"), 1);
  EXPECT_EQ(engine::Prefs::GetInt("SlimeUnlockedSlime35"), 1);
  EXPECT_EQ(engine::Prefs::GetInt("SlimeUnlockedSlime2"), 1) << "the first-launch unlocks";
  int damagedCopies = 0, imported = 0;
  for (const std::string& f : engine::files::ListFiles(Data()))
    if (f.starts_with("prefs.json.damaged-")) ++damagedCopies;
  for (const std::string& f : engine::files::ListFiles(Data("Slimes")))
    if (f.starts_with("_custom_") && f.ends_with(".sdata") && f != kOddName + ".sdata") {
      ++imported;
      EXPECT_EQ(engine::Prefs::GetString("slimeName") + ".sdata", f);
      EXPECT_EQ(engine::files::ReadBytes(Data("Slimes/" + f)),
                engine::files::ReadBytes(DataStorage::GetAssetFname("Slime2")));
      EXPECT_TRUE(engine::files::Exists(Data("Icons/" + f.substr(0, f.size() - 6) + ".jpg"))) << f;
    }
  EXPECT_EQ(damagedCopies, 1);
  EXPECT_EQ(imported, 1);
}

INSTANTIATE_TEST_SUITE_P(FifoAndLinkedLog, HostileDataFolder, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "FifoLog" : "DanglingLinkLog"; });

}  // namespace
