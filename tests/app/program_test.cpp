// The slimetoy program itself, run as a user runs it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/Files.h"
#include "engine/gfx/ImageCodec.h"
#include "tests/support/TempDir.h"

namespace {

// What one run leaves behind: the exit code, or -1 while there is none, and the program's stdout
// and stderr in one text, which the tests search for messages.
struct Result {
  int status = -1;
  std::string out;
};

// Runs the built program (beside the built asset tree) through the shell.
Result RunProgram(const std::string& prefix, const std::string& args, const testsupport::TempDir& dir) {
  const std::string assets = testsupport::AssetDir();
  // The program is reached by a path relative to the asset folder, so the tests do not depend on
  // the folder they are started from.
  const std::string program = engine::files::Join(assets, "../slimetoy");
  const std::string log = dir.File("out.txt");
  // The prefix comes first so that it can be a wrapper such as env or xvfb-run, which then starts
  // the program. The arguments go in unquoted for the shell to split, so a caller puts quotes
  // around any path inside them. The final 2>&1 follows the redirection, which sends the error
  // text into the same log.
  std::string cmd = prefix + " '" + program + "' --assets '" + assets + "' --data-dir '" + dir.File("data") + "' " +
                    args + " > '" + log + "' 2>&1";
  Result r;
  int raw = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512.
  // WEXITSTATUS has a meaning only when WIFEXITED holds, so any other ending becomes -1.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = engine::files::Exists(log) ? engine::files::ReadText(log) : "";
  return r;
}

void ExpectPortraitPng(const std::string& path) {
  // A failed ASSERT leaves only this helper, before it tries to read the missing file; the calling
  // test goes on.
  ASSERT_TRUE(engine::files::Exists(path)) << path;
  auto picture = engine::ImageCodec::DecodePng(engine::files::ReadBytes(path));
  EXPECT_EQ(picture->Width(), 540);
  EXPECT_EQ(picture->Height(), 960);
}

TEST(Program, WithoutADisplayItSaysSoAndPlaysTheDemoIntoAScreenshot) {
  testsupport::TempDir dir;
  // Both variables are removed so that the run finds no display even when the tests are started
  // from a desktop session.
  Result r = RunProgram("env -u DISPLAY -u WAYLAND_DISPLAY", "", dir);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("no display"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("headless demo"), std::string::npos) << r.out;
  // No --screenshot is given here, so the picture has to land under its default name in the folder
  // passed as --data-dir.
  const std::string shot = dir.File("data/slimetoy-demo.png");
  EXPECT_NE(r.out.find(shot), std::string::npos) << r.out;
  ExpectPortraitPng(shot);
}

TEST(Program, UnderAVirtualDisplayTheWindowOpens) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run is missing (scripts/deps.sh test installs xvfb)";
  testsupport::TempDir dir;
  // The -a option lets xvfb-run pick a free server number, so a display already in use does not
  // get in the way. The virtual screen is larger than the 540 by 960 picture, and --frames 20
  // limits the run.
  Result r = RunProgram("xvfb-run -a -s '-screen 0 1024x1280x24'", "--frames 20 --no-vsync --screenshot '" +
                                                                      dir.File("window.png") + "'",
                        dir);
  EXPECT_EQ(r.status, 0) << r.out;
  // A demo run would also end with status 0 and a picture, so the absence of its message is what
  // shows that a window was used.
  EXPECT_EQ(r.out.find("headless demo"), std::string::npos) << r.out;
  ExpectPortraitPng(dir.File("window.png"));
}

TEST(Program, TheScrollerShowcasePlaysADragUnderAPretendedNotchAndHomeIndicator) {
  testsupport::TempDir dir;
  const std::string shot = dir.File("scroller.png");
  const std::string script = testsupport::AssetDir() + "/Scripts/ScrollerDrag.json";
  Result r = RunProgram(
      "", "--headless --scene ScrollerShowcase --safe-area 44,34 --script '" + script + "' --screenshot '" + shot + "'",
      dir);
  ASSERT_EQ(r.status, 0) << r.out;
  ExpectPortraitPng(shot);
  auto picture = engine::ImageCodec::DecodePng(engine::files::ReadBytes(shot));
  // The pixel rows are stored bottom up, so a row counted from the top is turned over. For at(270,
  // 20) the stored row is 959 - 20 = 939 and the index 270 + 939 * 540 = 507330.
  auto at = [&](int x, int yFromTop) {
    return picture->GetPixels32()[static_cast<size_t>(x) + static_cast<size_t>(959 - yFromTop) * 540];
  };
  // The unsafe bands are shaded; just inside them the page is light again.
  EXPECT_LT(at(270, 20).g, 160);
  // On 960 rows the bands of 44 and 34 cover rows 0 to 43 and 926 to 959. Rows 20 and 945 lie
  // inside them, while 60 and 910 lie on the page.
  EXPECT_LT(at(270, 945).g, 160);
  EXPECT_GT(at(5, 60).g, 200);
  EXPECT_GT(at(5, 910).g, 200);
}

// A display number no X server serves on this machine (no socket, no lock file).
std::string UnservedDisplay() {
  // Counts up until neither file exists: if 4242 has only a lock file left over, the answer is
  // ":4243".
  for (int n = 4242;; ++n) {
    const std::string num = std::to_string(n);
    if (!engine::files::Exists("/tmp/.X11-unix/X" + num) && !engine::files::Exists("/tmp/.X" + num + "-lock"))
      return ":" + num;
  }
}

TEST(Program, ADisplayThatDoesNotAnswerGivesTheMessageAndTheDemo) {
  testsupport::TempDir dir;
  const std::string display = UnservedDisplay();
  // With the Wayland display and the SDL driver choice removed, DISPLAY alone decides where a
  // window would open.
  Result r = RunProgram("env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=" + display, "", dir);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Cannot open a window: no X display answers at DISPLAY=" + display), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("headless demo"), std::string::npos) << r.out;
  ExpectPortraitPng(dir.File("data/slimetoy-demo.png"));
}

TEST(Program, VersionNamesTheProgramAndItsVersion) {
  testsupport::TempDir dir;
  Result r = RunProgram("", "--version", dir);
  EXPECT_EQ(r.status, 0) << r.out;
  // rfind with start position 0 can match only at the very beginning, so this is a starts-with
  // check.
  EXPECT_EQ(r.out.rfind("slimetoy ", 0), 0u) << r.out;
  EXPECT_GT(r.out.find_first_of("0123456789"), 0u) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line: " << r.out;
}

TEST(Program, BadInputEndsWithStatusTwoAndTheReason) {
  testsupport::TempDir dir;
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"--headless --frames many", "--frames needs a number"},
      {"--headless --script /nonexistent/drag.json", "No script file /nonexistent/drag.json"},
      {"--headless --scene Nowhere", "no scene \"Nowhere\""},
      {"--headless --safe-area 44", "--safe-area needs TOP,BOTTOM"},
  };
  // The script path and the scene name are checked as strictly as the number formats: each of the
  // four ends with status 2, not with a fall-back to some default.
  for (const Case& c : cases) {
    Result r = RunProgram("", c.args, dir);
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
  }
}

TEST(Program, ADamagedUserCopyOfTheDefaultSlimeStillOpensTheToy) {
  testsupport::TempDir dir;
  // RunProgram passes this same data folder as --data-dir, so the damaged file is in place as the
  // user's copy before the program starts.
  engine::files::WriteAtomic(dir.File("data/Slimes/Slime1.sdata"), std::string("not a slime at all"));
  Result r = RunProgram("", "--headless --scene GameScene --frames 3", dir);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("The user's copy of the slime Slime1 cannot be decoded: " + dir.File("data/Slimes/Slime1.sdata") +
                       "; loading the shipped file"),
            std::string::npos)
      << r.out;
}

TEST(Program, ScriptKeysAndTextArriveLikeTheKeyboardsAndAFailedCheckEndsWithStatusThree) {
  testsupport::TempDir dir;
  // Typing "Blobs" and pressing Backspace must leave "Blob", and Return must then produce the
  // greeting. The checks are part of the script, so exit status 0 stands for all of them.
  engine::files::WriteAtomic(dir.File("typing.json"), std::string(R"({"steps": [
    {"wait": 2},
    {"click": "NameInput"},
    {"type": "Blobs"},
    {"key": "Backspace"},
    {"expect": {"text": "NameInput", "is": "Blob"}},
    {"key": "Return"},
    {"expect": {"text": "NameEcho", "is": "Hello, Blob!"}, "frames": 2}
  ]})"));
  Result typed = RunProgram("", "--headless --scene Showcase --script '" + dir.File("typing.json") + "'", dir);
  EXPECT_EQ(typed.status, 0) << typed.out;

  // After the wait of 3 frames the check may take 4 more, which is the range 3-7 in the message.
  // Steps are counted from 1, so the check is step 2.
  engine::files::WriteAtomic(dir.File("gallery.json"), std::string(R"({"steps": [
    {"wait": 3},
    {"expect": {"appState": "Select"}, "frames": 4}
  ]})"));
  Result failed = RunProgram("", "--headless --scene GameScene --script '" + dir.File("gallery.json") + "'", dir);
  EXPECT_EQ(failed.status, 3) << failed.out;
  EXPECT_NE(failed.out.find("gallery.json: step 2: expected the app state Select within 4 frames; saw Play (frames 3-7)"),
            std::string::npos)
      << failed.out;
  // Escape closes the toy from the play screen: the run ends before the check.
  engine::files::WriteAtomic(dir.File("escape.json"), std::string(R"({"steps": [
    {"wait": 1}, {"key": "Escape"}, {"wait": 5}, {"expect": {"scene": "GameScene"}}
  ]})"));
  // A check that is never reached counts as failed: the run closes after 2 frames, and step 4 must
  // be reported instead of passing unseen.
  Result quit = RunProgram("", "--headless --scene GameScene --script '" + dir.File("escape.json") + "'", dir);
  EXPECT_EQ(quit.status, 3) << quit.out;
  EXPECT_NE(quit.out.find("step 4: the run ended after 2 frames, before this check"), std::string::npos) << quit.out;
}

}  // namespace
