// Files the user keeps (screenshots) are written whole and never over another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "tests/support/TempDir.h"

namespace {

// The plain name is tried first and numbering then begins at 2. Reading the first two files back
// shows that later calls left them alone.
TEST(WriteUnique, NumbersTheNameInsteadOfReplacingAFile) {
  testsupport::TempDir tmp;
  const std::string dir = tmp.File("new/Pictures");  // created on the way
  const std::vector<uint8_t> a{1, 2, 3}, b{4, 5}, c{6};
  EXPECT_EQ(engine::files::WriteUnique(dir, "shot", ".png", a), dir + "/shot.png");
  EXPECT_EQ(engine::files::WriteUnique(dir, "shot", ".png", b), dir + "/shot-2.png");
  EXPECT_EQ(engine::files::WriteUnique(dir, "shot", ".png", c), dir + "/shot-3.png");
  EXPECT_EQ(engine::files::ReadBytes(dir + "/shot.png"), a);
  EXPECT_EQ(engine::files::ReadBytes(dir + "/shot-2.png"), b);
  // The listing is sorted by character, and '-' comes before '.', so the numbered names precede
  // shot.png.
  EXPECT_EQ(engine::files::ListFiles(dir), (std::vector<std::string>{"shot-2.png", "shot-3.png", "shot.png"}))
      << "no temporary file is left";
}

// "file" is a regular file, so no folder can be created beneath it.
TEST(WriteUnique, AFolderThatCannotBeMadeIsAnIoError) {
  testsupport::TempDir tmp;
  engine::files::WriteAtomic(tmp.File("file"), "x");
  EXPECT_THROW(engine::files::WriteUnique(tmp.File("file/sub"), "shot", ".png", {1}), engine::IoError);
}

}  // namespace

namespace {

// The change hook (the browser build writes its user folder back on it):
// every write and removal that happened is told, once, with the final path;
// nothing is told for a removal of nothing or a write that failed.
TEST(FilesChangeHook, TellsEveryWriteAndRemovalThatHappened) {
  testsupport::TempDir tmp;
  std::vector<std::string> told;
  engine::files::SetChangeHook([&](const std::string& path) { told.push_back(path); });
  engine::files::WriteAtomic(tmp.File("a.txt"), "a");
  const std::string unique = engine::files::WriteUnique(tmp.Path(), "b", ".txt", {1});
  EXPECT_TRUE(engine::files::Remove(tmp.File("a.txt")));
  EXPECT_FALSE(engine::files::Remove(tmp.File("a.txt")));
  engine::files::WriteAtomic(tmp.File("x"), "x");
  EXPECT_THROW(engine::files::WriteAtomic(tmp.File("x/under-a-file"), "y"), engine::IoError);
  engine::files::SetChangeHook(nullptr);
  engine::files::WriteAtomic(tmp.File("c.txt"), "c");  // no hook: nothing told
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[0], tmp.File("a.txt"));
  // WriteUnique's temporary file is renamed into place within the call: only the final name is told.
  EXPECT_EQ(told[1], unique);
  EXPECT_EQ(told[2], tmp.File("a.txt"));
  EXPECT_EQ(told[3], tmp.File("x"));
}

}  // namespace
