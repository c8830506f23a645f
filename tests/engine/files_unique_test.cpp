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
