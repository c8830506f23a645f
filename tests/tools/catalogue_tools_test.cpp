// [Tools][Catalogue] The catalogue's asset generator, run as the build runs it,
// what it writes, and the contact sheets' compositor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"
#include "tests/support/TempDir.h"

namespace {

namespace files = engine::files;

std::string Program(const std::string& name) { return testsupport::AssetDir() + "/../" + name; }

int Shell(const std::string& cmd) {
  int rc = std::system((cmd + " > /dev/null 2>&1").c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Every picture and mesh below `root`, as paths relative to it, sorted.
std::vector<std::string> Pictures(const std::string& root) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    std::string ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".png" || ext == ".json"))
      out.push_back(std::filesystem::relative(e.path(), root).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::shared_ptr<engine::Texture2D> Png(const std::string& file) {
  return engine::ImageCodec::DecodePng(files::ReadBytes(file));
}

TEST(CatalogueGenerator, OutputIsDeterministicAndMatchesTheBuiltAssets) {
  // What the generator reads: the built slimes and the other generator's textures.
  testsupport::TempDir out;
  const std::string built = testsupport::AssetDir();
  for (const std::string& f : files::ListFiles(built + "/Slimes"))
    if (files::Extension(f) == ".sdata")
      files::WriteAtomic(out.File("Slimes/" + f), files::ReadBytes(built + "/Slimes/" + f));
  files::WriteAtomic(out.File("Textures/Slime1.png"), files::ReadBytes(built + "/Textures/Slime1.png"));
  const std::string part = testsupport::SourceDir() + "/assets/Scenes/Parts/Catalogue.node.json";
  ASSERT_EQ(Shell("'" + Program("slimetoy-cataloguegen") + "' '" + out.Path() + "' '" + part + "'"), 0);
  int compared = 0;
  for (const std::string& rel : Pictures(out.Path())) {
    if (rel.rfind("Slimes/", 0) == 0 || rel == "Textures/Slime1.png") continue;
    SCOPED_TRACE(rel);
    ASSERT_TRUE(files::Exists(built + "/" + rel)) << "the build did not make it";
    EXPECT_EQ(files::ReadBytes(out.File(rel)), files::ReadBytes(built + "/" + rel));
    ++compared;
  }
  EXPECT_GT(compared, 100);
  EXPECT_EQ(Shell("'" + Program("slimetoy-cataloguegen") + "'"), 2) << "no folder: usage error";
}

TEST(CatalogueGenerator, TheSpotShrinksAsTheCutOffRisesAndLeavesTheBorderEmpty) {
  auto spot = Png(testsupport::AssetDir() + "/Textures/Spot.png");
  const int n = spot->Width();
  ASSERT_EQ(n, spot->Height());
  auto alpha = [&](int x, int y) { return spot->GetPixels32()[static_cast<size_t>(x + y * n)].a; };
  EXPECT_GT(alpha(n / 2, n / 2), 250);
  // Along a radius the alpha only falls, so a higher cut-off leaves a smaller disc.
  for (int x = n / 2 + 1; x < n; ++x) EXPECT_LE(alpha(x, n / 2), alpha(x - 1, n / 2)) << x;
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(alpha(i, 0), 0);
    EXPECT_EQ(alpha(0, i), 0);
    EXPECT_EQ(alpha(i, n - 1), 0);
    EXPECT_EQ(alpha(n - 1, i), 0);
  }
}

TEST(CatalogueGenerator, SpritesAndButtonsAreCutOutOnTransparentGround) {
  // The generator's picture folders (the hint's finger and its translucent
  // shadow beside them come from another generator).
  int checked = 0;
  for (const std::string folder : {"UIImages/Childs", "UIImages/Creation", "UIImages/UI"}) {
    const std::string root = testsupport::AssetDir() + "/" + folder;
    for (const std::string& rel : Pictures(root)) {
      if (files::Extension(rel) != ".png") continue;
      SCOPED_TRACE(folder + "/" + rel);
      auto tex = Png(root + "/" + rel);
      const auto& px = tex->GetPixels32();
      const int w = tex->Width(), h = tex->Height();
      int opaque = 0;
      for (const auto& p : px) opaque += p.a > 200 ? 1 : 0;
      EXPECT_GT(opaque, 0) << "nothing drawn";
      // The corners stay clear, so rounded pictures sit on any button.
      for (int c : {0, w - 1, (h - 1) * w, h * w - 1}) EXPECT_EQ(px[static_cast<size_t>(c)].a, 0);
      ++checked;
    }
  }
  EXPECT_GT(checked, 50);
}

TEST(ContactSheet, LaysCellsInRowsWithSectionsAndSwatches) {
  testsupport::TempDir tmp;
  engine::Texture2D red(20, 40, false);
  red.SetPixels(std::vector<engine::Rgba>(800, {1, 0, 0, 1}));
  files::WriteAtomic(tmp.File("red.png"), engine::ImageCodec::EncodePng(red));
  std::string cmd = "'" + Program("slimetoy-sheet") + "' '" + tmp.File("sheet.png") + "' --columns 2 --cell 40x80 A=" +
                    tmp.File("red.png") + " B=#00FF00 C=" + tmp.File("red.png") + " --section Next D=#0000FF,#FFFFFF";
  ASSERT_EQ(Shell(cmd), 0);
  auto sheet = Png(tmp.File("sheet.png"));
  // Two columns of 40 with 10 of margin; rows of 80 + label + margin.
  EXPECT_EQ(sheet->Width(), 10 + 2 * 50);
  auto at = [&](int x, int yFromTop) {
    return sheet->GetPixels32()[static_cast<size_t>(x + (sheet->Height() - 1 - yFromTop) * sheet->Width())];
  };
  const int top = 10;  // no title: the first row starts after the margin
  engine::Rgba32 a = at(10 + 20, top + 40), b = at(60 + 20, top + 40);
  EXPECT_GT(a.r, 200);
  EXPECT_LT(a.g, 40);
  EXPECT_GT(b.g, 200);
  EXPECT_LT(b.r, 40);
  EXPECT_EQ(Shell("'" + Program("slimetoy-sheet") + "' '" + tmp.File("x.png") + "' A=nothing.png"), 1);
  EXPECT_EQ(Shell("'" + Program("slimetoy-sheet") + "' '" + tmp.File("x.png") + "' A"), 1);
  EXPECT_FALSE(files::Exists(tmp.File("x.png")));
}

}  // namespace
