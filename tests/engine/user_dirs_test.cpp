// The pictures folder as the desktop names it: user-dirs.dirs lines with
// $HOME, quotes and escapes, values the desktop ignores, and the fall-backs
// when the file or the entry is absent.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/UserDirs.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

using engine::userdirs::Find;
using testsupport::ScopedEnv;

namespace {

TEST(UserDirs, FindReadsTheLastEntryOfTheKeyAsTheShellWould) {
  struct Case {
    const char* text;
    std::optional<std::string> want;
  } cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ann/Pictures"},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       "/home/ann/Bilder"},
      {"XDG_PICTURES_DIR=\"${HOME}/Images\"", "/home/ann/Images"},
      {"XDG_PICTURES_DIR=\"/media/photos/\"\n", "/media/photos"},
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\" Pictures\"\n", "/home/ann/My \"Best\" Pictures"},
      {"XDG_PICTURES_DIR='$HOME/Fotos'\n", std::nullopt},  // the shell keeps $HOME literal there
      {"  XDG_PICTURES_DIR = \"$HOME/Spaced\"  # a comment\r\n", "/home/ann/Spaced"},
      {"XDG_PICTURES_DIR=$HOME/Unquoted\n", "/home/ann/Unquoted"},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/ann"},  // the desktop's "disabled": the home folder
      {"XDG_PICTURES_DIR=\"$HOME/First\"\nXDG_PICTURES_DIR=\"$HOME/Second\"\n", "/home/ann/Second"},
      {"XDG_PICTURES_DIR=\"$HOME/Good\"\nXDG_PICTURES_DIR=\"relative/path\"\n", "/home/ann/Good"},
      {"XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},           // relative: ignored
      {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", std::nullopt},        // not $HOME
      {"XDG_PICTURES_DIR=\"$HOME/unterminated\n", std::nullopt},
      {"#XDG_PICTURES_DIR=\"$HOME/Commented\"\n", std::nullopt},
      {"XDG_PICTURES_DIRS=\"$HOME/Other\"\n", std::nullopt},       // another key
      {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.text, "XDG_PICTURES_DIR", "/home/ann"), c.want) << c.text;
}

class PicturesDirTest : public ::testing::Test {
 protected:
  testsupport::TempDir home;
  ScopedEnv homeEnv{"HOME", home.Path()};
};

TEST_F(PicturesDirTest, FollowsTheConfigFolderElseFallsBackToPicturesInHome) {
  {
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(engine::userdirs::PicturesDir(), home.File("Pictures"));  // no file at all
    engine::files::WriteAtomic(home.File(".config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(engine::userdirs::PicturesDir(), home.File("Bilder"));
  }
  {
    testsupport::TempDir config;
    ScopedEnv configEnv("XDG_CONFIG_HOME", config.Path());
    EXPECT_EQ(engine::userdirs::PicturesDir(), home.File("Pictures"));  // this config folder has no file
    engine::files::WriteAtomic(config.File("user-dirs.dirs"), "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
    EXPECT_EQ(engine::userdirs::PicturesDir(), home.File("Pictures"));  // nor the entry
    engine::files::WriteAtomic(config.File("user-dirs.dirs"), "XDG_PICTURES_DIR=\"/srv/shots\"\n");
    EXPECT_EQ(engine::userdirs::PicturesDir(), "/srv/shots");
  }
  {
    ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");  // not absolute: ignored
    EXPECT_EQ(engine::userdirs::PicturesDir(), home.File("Bilder"));
  }
}

}  // namespace
