// [Tools][ContactSheet] The contact sheets' compositor, run as the script runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"
#include "tests/support/TempDir.h"

namespace {

namespace files = engine::files;

std::string Program(const std::string& name) { return testsupport::AssetDir() + "/../" + name; }

// Runs `cmd` with its output discarded. std::system returns a wait status, so the exit code has to
// be unpacked from it; a command ended by a signal gives -1.
int Shell(const std::string& cmd) {
  int rc = std::system((cmd + " > /dev/null 2>&1").c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::shared_ptr<engine::Texture2D> Png(const std::string& file) {
  return engine::ImageCodec::DecodePng(files::ReadBytes(file));
}

TEST(ContactSheet, LaysCellsInRowsWithSectionsAndSwatches) {
  testsupport::TempDir tmp;
  engine::Texture2D red(20, 40, false);
  // 800 is 20 * 40, one opaque red value for each pixel.
  red.SetPixels(std::vector<engine::Rgba>(800, {1, 0, 0, 1}));
  files::WriteAtomic(tmp.File("red.png"), engine::ImageCodec::EncodePng(red));
  std::string cmd = "'" + Program("slimetoy-sheet") + "' '" + tmp.File("sheet.png") + "' --columns 2 --cell 40x80 A=" +
                    tmp.File("red.png") + " B=#00FF00 C=" + tmp.File("red.png") + " --section Next D=#0000FF,#FFFFFF";
  ASSERT_EQ(Shell(cmd), 0);
  auto sheet = Png(tmp.File("sheet.png"));
  // Two columns of 40 with 10 of margin; rows of 80 + label + margin.
  EXPECT_EQ(sheet->Width(), 10 + 2 * 50);
  auto at = [&](int x, int yFromTop) {
    // Pixel rows are stored from the bottom up, so the row is flipped: yFromTop 0 reads row
    // Height() - 1.
    return sheet->GetPixels32()[static_cast<size_t>(x + (sheet->Height() - 1 - yFromTop) * sheet->Width())];
  };
  const int top = 10;  // no title: the first row starts after the margin
  // Both probes are cell centres, 20 across and 40 down. The second column starts at 10 + 40 + 10
  // = 60.
  engine::Rgba32 a = at(10 + 20, top + 40), b = at(60 + 20, top + 40);
  EXPECT_GT(a.r, 200);
  EXPECT_LT(a.g, 40);
  EXPECT_GT(b.g, 200);
  EXPECT_LT(b.r, 40);
  // A picture that cannot be found and an argument without "=" both exit with 1, and neither may
  // leave a sheet behind.
  EXPECT_EQ(Shell("'" + Program("slimetoy-sheet") + "' '" + tmp.File("x.png") + "' A=nothing.png"), 1);
  EXPECT_EQ(Shell("'" + Program("slimetoy-sheet") + "' '" + tmp.File("x.png") + "' A"), 1);
  EXPECT_FALSE(files::Exists(tmp.File("x.png")));
}

}  // namespace
