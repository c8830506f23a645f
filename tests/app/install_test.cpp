// `cmake --install` into a prefix of its own, and the installed toy started
// from there as the desktop entry starts it, finding its assets by itself.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "engine/core/Files.h"
#include "engine/gfx/ImageCodec.h"
#include "tests/support/TempDir.h"

namespace {

int Shell(const std::string& cmd) {
  const int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The value of `key` in the desktop entry's text, "" when absent.
std::string EntryValue(const std::string& text, const std::string& key) {
  const std::string prefix = "\n" + key + "=";
  const size_t at = ("\n" + text).find(prefix);
  if (at == std::string::npos) return "";
  const size_t begin = at + prefix.size() - 1;
  return text.substr(begin, text.find('\n', begin) - begin);
}

TEST(Install, TheInstalledToyRunsFromItsPrefixWithItsAssetsAndADesktopEntry) {
  testsupport::TempDir tmp;
  const std::string build = engine::files::Join(testsupport::AssetDir(), "..");
  const std::string prefix = tmp.File("my prefix");  // a space, as in a user's folder name
  ASSERT_EQ(Shell(std::string(SLIMETOY_CMAKE_COMMAND) + " --install " + Quoted(build) + " --prefix " + Quoted(prefix) +
                " > " + Quoted(tmp.File("install.txt")) + " 2>&1"),
            0)
      << engine::files::ReadText(tmp.File("install.txt"));

  for (const char* file : {"bin/slimetoy", "bin/slimetoy-cli", "share/slimetoy/assets/Scenes/GameScene.scene.json",
                           "share/slimetoy/assets/Slimes/Slime1.sdata", "share/applications/slimetoy.desktop",
                           // the interface's faces (the default-font lookup finds them there) and their licences
                           "share/slimetoy/assets/Fonts/DejaVuSans.ttf", "share/slimetoy/assets/Fonts/NotoColorEmoji.ttf",
                           "share/slimetoy/assets/Fonts/fonts-dejavu-core.copyright"})
    EXPECT_TRUE(engine::files::Exists(engine::files::Join(prefix, file))) << file;
  // The art kit's app icon at the sizes the desktop's icon theme looks for.
  for (const char* size : {"64", "256"}) {
    const std::string icon = prefix + "/share/icons/hicolor/" + size + "x" + size + "/apps/slimetoy.png";
    ASSERT_TRUE(engine::files::Exists(icon)) << icon;
    EXPECT_EQ(engine::ImageCodec::DecodePng(engine::files::ReadBytes(icon))->Width(), std::stoi(size));
  }

  const std::string entry = engine::files::ReadText(prefix + "/share/applications/slimetoy.desktop");
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
  EXPECT_EQ(EntryValue(entry, "Type"), "Application");
  EXPECT_EQ(EntryValue(entry, "Name"), "Slime Toy");
  EXPECT_EQ(EntryValue(entry, "Icon"), "slimetoy");
  EXPECT_EQ(EntryValue(entry, "TryExec"), prefix + "/bin/slimetoy");
  const std::string exec = EntryValue(entry, "Exec");
  ASSERT_EQ(exec, "\"" + prefix + "/bin/slimetoy\"") << "quoted: the path has a space";

  // Started as the entry says, from elsewhere, with no asset folder named.
  const std::string data = tmp.File("data");
  const std::string shot = tmp.File("shot.png");
  const int status = Shell("cd / && env -u SLIMETOY_ASSETS -u SLIMETOY_DATA_DIR " + exec +
                         " --headless --frames 5 --scene GameScene --data-dir " + Quoted(data) + " --screenshot " +
                         Quoted(shot) + " > " + Quoted(tmp.File("run.txt")) + " 2>&1");
  const std::string out = engine::files::ReadText(tmp.File("run.txt"));
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Loading slime data from: " + prefix + "/share/slimetoy/assets/Slimes/Slime1.sdata"),
            std::string::npos)
      << "the main scene opened its slime from the installed assets:\n" << out;
  ASSERT_TRUE(engine::files::Exists(shot)) << out;
  EXPECT_EQ(engine::ImageCodec::DecodePng(engine::files::ReadBytes(shot))->Width(), 540);
}

}  // namespace
