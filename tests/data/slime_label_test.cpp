// SlimeLabel: the label file beside a user slime. Only text ever comes of a
// label; a name that is not a plain file name never becomes a path.
#include "data/SlimeLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace {

using slimetoy::SlimeLabel;

// Each test gets its own user data folder. TearDown drops the path while the folder still exists,
// because the dir member is destroyed only after TearDown has run.
class SlimeLabelFile : public testing::Test {
 protected:
  void SetUp() override { engine::Paths::SetUserDataDir(dir.Path()); }
  void TearDown() override { engine::Paths::SetUserDataDir(""); }
  testsupport::TempDir dir;
};

TEST(SlimeLabel, CleanKeepsPrintableTextTrimmedAndShort) {
  struct Case {
    std::string in, out;
  };
  // A newline or tab between words turns into a space, while 0x01 and 0x7F vanish. The length
  // limit counts code points, not bytes: 31 letters plus two two-byte characters are 33 code
  // points, and the kept 32 take 33 bytes.
  const std::vector<Case> cases = {
      {"  My First Slime  ", "My First Slime"},
      {"two\nlines\tand a tab", "two lines and a tab"},
      {"\x01\x7F", ""},
      {"Schleim \xC3\xBC ber", "Schleim \xC3\xBC ber"},           // UTF-8 kept
      {std::string(40, 'a'), std::string(SlimeLabel::kMaxLength, 'a')},  // at most 32 code points
      {std::string(31, 'a') + "\xC3\xBC\xC3\xBC", std::string(31, 'a') + "\xC3\xBC"},  // never half a character
  };
  for (const Case& c : cases) EXPECT_EQ(SlimeLabel::Clean(c.in), c.out) << c.in;
}

TEST_F(SlimeLabelFile, SavedBesideTheSlimeLoadedAndDeleted) {
  SlimeLabel::Save("_custom_1", "  Bubble Tea ");
  const std::string path = dir.File("Slimes/_custom_1.label.json");
  ASSERT_TRUE(engine::files::Exists(path));
  // The whole file is compared, so the trimmed text, the key and the closing newline are all part
  // of the format.
  EXPECT_EQ(engine::files::ReadText(path), "{\"label\":\"Bubble Tea\"}\n");
  EXPECT_EQ(SlimeLabel::Load("_custom_1"), "Bubble Tea");
  EXPECT_EQ(SlimeLabel::Load("_custom_2"), "") << "no file, no label";

  SlimeLabel::Save("_custom_1", "   ");  // a blank label is no label
  EXPECT_FALSE(engine::files::Exists(path));
  SlimeLabel::Save("_custom_1", "Again");
  // Delete reports whether a file was there to remove, so the second call returns false.
  EXPECT_TRUE(SlimeLabel::Delete("_custom_1"));
  EXPECT_FALSE(SlimeLabel::Delete("_custom_1"));
}

TEST_F(SlimeLabelFile, NamesThatAreNotPlainFileNamesNeverBecomePaths) {
  // The length argument keeps the embedded NUL; without it the string would end there and become
  // the plain name "a".
  for (const std::string& name : std::vector<std::string>{"", ".", "..", "../x", "a/b", "a\\b", std::string("a\0b", 3)}) {
    EXPECT_EQ(SlimeLabel::GetPersistentLabelFname(name), "") << name;
    // Only Save throws on such a name; Load and Delete answer as if no label existed.
    EXPECT_THROW(SlimeLabel::Save(name, "x"), engine::ArgumentError) << name;
    EXPECT_EQ(SlimeLabel::Load(name), "");
    EXPECT_FALSE(SlimeLabel::Delete(name));
  }
}

TEST_F(SlimeLabelFile, ADamagedFileGivesNoLabelAndAWarning) {
  engine::LogCapture log;
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The last case is well-formed JSON, and its 13 bytes of wrapping around kMaxFileSize letters
  // put it over the size limit.
  const std::vector<Case> cases = {
      {"notjson", "{\"label\": "},
      {"number", "{\"label\": 7}"},
      {"array", "[\"label\"]"},
      {"huge", "{\"label\": \"" + std::string(SlimeLabel::kMaxFileSize, 'a') + "\"}"},
  };
  for (const Case& c : cases) {
    // Written directly, because Save would produce a well-formed file.
    engine::files::WriteAtomic(dir.File(std::string("Slimes/") + c.name + ".label.json"), c.bytes);
    EXPECT_EQ(SlimeLabel::Load(c.name), "") << c.name;
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), static_cast<int>(cases.size()));
}

}  // namespace
