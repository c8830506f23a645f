/*
 * Tests InputScript, which turns a JSON list of steps into finger, typing, fault and check actions
 * played frame by frame. Parse rejects malformed scripts, Feed(frame) carries out the steps due in
 * that frame, Done tells when none are left, and Finish(frame) settles a check that is still open
 * when a run stops. The fixture supplies a scene with one button, and its Play helper feeds each
 * frame before the clock and FingerInput advance. Scene, clock, fingers, router, preferences and
 * fault hook are process-wide state, so the tests reset them around their own use.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/InputScript.h"
#include "engine/core/Errors.h"
#include "engine/core/FaultPoint.h"
#include "engine/core/Files.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/input/FingerInput.h"
#include "engine/platform/InputRouter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toast.h"
#include "tests/support/TempDir.h"

namespace {

using engine::FingerInput;
using slimetoy::InputScript;

// Everything here must be caught while parsing, before a frame is played. That includes faults
// that span steps: Parse follows which fingers are down, so a "click" with finger 1 after a "down"
// of finger 1 is refused at step 2. Steps are counted from 1 in messages.
TEST(InputScriptFormat, MistakesAreNamedWithTheirStep) {
  struct Case {
    const char* text;
    // Only a part of the message that must appear, so the wording around it may change. The first
    // row expects just the source name, which leaves the JSON parser's own wording free.
    const char* message;
  } cases[] = {
      {"{\"steps\": [", "drag.json: "},
      {"[]", "expected an object with \"steps\""},
      {R"({"steps": [], "loop": true})", "unknown key \"loop\""},
      {R"({"steps": {}})", "\"steps\" must be a list"},
      {R"({"steps": [{"wait": 1}, {"tap": 0}]})", "step 2: needs one of"},
      {R"({"steps": [{"wait": -3}]})", "step 1: \"wait\" must be from 0"},
      {R"({"steps": [{"wait": 1.5}]})", "step 1: \"wait\" needs a whole number"},
      {R"({"steps": [{"down": 0}]})", "step 1: \"down\" needs \"screen\", \"slime\" or \"node\""},
      {R"({"steps": [{"down": 0, "screen": [1]}]})", "step 1: \"screen\" needs [x, y]"},
      {R"({"steps": [{"down": 0, "screen": [1, 2], "slime": [0, 0]}]})", "both \"screen\" and \"slime\""},
      {R"({"steps": [{"down": 99, "screen": [1, 2]}]})", "finger 99 is not one of 0 to 19"},
      {R"({"steps": [{"down": 0, "screen": [1, 2], "frames": 3}]})", "unknown key \"frames\" for \"down\""},
      {R"({"steps": [{"up": 0}]})", "step 1: finger 0 is not down"},
      {R"({"steps": [{"down": 1, "node": "A"}, {"click": "B", "finger": 1}]})", "step 2: finger 1 is already down"},
      {R"({"steps": [{"down": 1, "node": "A"}, {"move": 1, "node": "B", "frames": 0}]})",
       "step 2: \"frames\" must be from 1"},
      {R"({"steps": [{"click": ""}]})", "\"click\" needs a node name"},
      {R"({"steps": [{"up": 0, "wait": 2}]})", "both \"wait\" and \"up\""},
      {R"({"steps": [{"key": "Nope"}]})", "step 1: \"Nope\" is not a key name"},
      {R"({"steps": [{"key": "A", "frames": 2}]})", "unknown key \"frames\" for \"key\""},
      {R"({"steps": [{"key": "Ctrl+Nope"}]})", "step 1: \"Nope\" is not a key name"},
      {R"({"steps": [{"key": "Ctrl+"}]})", "modifiers before them"},
      {R"({"steps": [{"scroll": [0, 1]}]})", "\"scroll\" needs \"screen\", \"slime\" or \"node\""},
      {R"({"steps": [{"scroll": 3, "node": "A"}]})", "\"scroll\" needs [x, y]"},
      {R"({"steps": [{"type": ""}]})", "\"type\" needs some text"},
      {R"({"steps": [{"expect": {}}]})", "\"expect\" needs one of"},
      {R"({"steps": [{"expect": "MainMenu"}]})", "\"expect\" needs an object"},
      {R"({"steps": [{"expect": {"active": "A", "inactive": "B"}}]})", "both \"active\" and \"inactive\""},
      {R"({"steps": [{"expect": {"active": "A", "is": "x"}}]})", "unknown key \"is\" in the check of \"active\""},
      {R"({"steps": [{"expect": {"text": "A"}}]})", "\"text\" needs \"is\""},
      {R"({"steps": [{"expect": {"pref": "k", "int": 1, "string": "1"}}]})", "not several"},
      {R"({"steps": [{"expect": {"log": ""}}]})", "\"log\" needs the text of a log line"},
      {R"({"steps": [{"expect": {"pref": "k", "int": 2.5}}]})", "\"int\" needs a 32-bit whole number"},
      {R"({"steps": [{"expect": {"file": "/etc/passwd"}}]})", "relative to the user data folder"},
      {R"({"steps": [{"expect": {"noFile": "Slimes/../../x"}}]})", "must stay inside the user data folder"},
      {R"({"steps": [{"expect": {"appState": "Paused"}}]})", "\"appState\" is one of Play, Select, not \"Paused\""},
      {R"({"steps": [{"expect": {"onboardState": "Later"}}]})", "BeforePlay, BeforeCreate, FirstCreate, Done"},
      {R"({"steps": [{"expect": {"scene": "GameScene"}, "frames": -1}]})", "\"frames\" must be from 0"},
      {R"({"steps": [{"expect": {"toast": ""}}]})", "\"toast\" needs some of the toast's text"},
      {R"({"steps": [{"fault": "slimeset.marked"}]})", "\"fault\" needs \"then\": \"fail\" or \"kill\""},
      {R"({"steps": [{"fault": "slimeset.marked", "then": "explode"}]})", "\"then\": \"fail\" or \"kill\""},
      {R"({"steps": [{"fault": "", "then": "fail"}]})", "ends the fault and takes no \"then\""},
      {R"({"steps": [{"wait": 1, "then": "fail"}]})", "unknown key \"then\" for \"wait\""},
  };
  for (const Case& c : cases) {
    try {
      // The second argument is the name that messages start with; no file of that name is opened.
      InputScript::Parse(c.text, "drag.json");
      // Reached only when Parse returns normally. An exception of another type is not caught here
      // and would fail the test at once, leaving the later rows untried.
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const engine::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << "\n -> " << e.what();
    }
  }
  // A missing file is told apart from a badly written one by its exception type.
  EXPECT_THROW(InputScript::Load("/nonexistent/drag.json"), engine::FileNotFoundError);
}

class InputScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The resets come first so that ActiveScene below hands out a scene without nodes from an
    // earlier test, and no finger is still held down.
    engine::SceneManager::Reset();
    engine::Time::Reset();
    FingerInput::Reset();
    engine::InputRouter::Reset();
    engine::Scene& scene = engine::SceneManager::ActiveScene();
    engine::SceneNode& canvas = scene.CreateNode("Canvas");
    canvas.AddComponent<engine::ui::Canvas>().referenceWidth = 0;  // one unit per pixel
    engine::SceneNode& button = scene.CreateNode("OkButton", &canvas);
    auto& rect = button.AddComponent<engine::ui::RectTransform>();
    // With anchors and pivot at the corner, the button spans x 100 to 160 and y 200 to 240. Its
    // centre, (130, 220), is where a click on it must land.
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.pivot = {0, 0};
    rect.anchoredPosition = {100, 200};
    rect.sizeDelta = {60, 40};
  }
  void TearDown() override {
    engine::SceneManager::Reset();
    FingerInput::Reset();
    engine::InputRouter::Reset();
  }
  // Plays the script's frames; calls check(frame) after each frame's input is applied.
  template <class Check>
  void Play(InputScript& script, Check check) {
    for (int64_t f = 0; f < script.FrameCount(); ++f) {
      // The order matters: Feed has to put the input in place before FingerInput::Update takes it
      // up, or check would see each step one frame late.
      script.Feed(f);
      engine::Time::BeginFrame(1.0f / 30);
      FingerInput::Update();
      check(f);
    }
  }
};

TEST_F(InputScriptRun, StepsTakeTheirFramesAndMovesEndOnTheTarget) {
  InputScript script = InputScript::Parse(R"({"steps": [
    {"wait": 2},
    {"down": 4, "screen": [10, 10]},
    {"move": 4, "screen": [40, 70], "frames": 3},
    {"up": 4},
    {"click": "OkButton"}
  ]})");
  // A wait or move takes its number of frames, a down or up takes one, and a click takes two: one
  // to press and one to release.
  ASSERT_EQ(script.FrameCount(), 2 + 1 + 3 + 1 + 2);
  std::vector<std::string> seen;
  Play(script, [&](int64_t) {
    // The script uses one finger at a time, so the front of the list is the whole state. No finger
    // is recorded as "-".
    const engine::Finger* f = FingerInput::Fingers().empty() ? nullptr : FingerInput::Fingers().front();
    if (!f) {
      seen.push_back("-");
      return;
    }
    char buf[64];
    // The mark after the index is "v" in the frame of the press, "^" in the frame of the release
    // and nothing while held.
    std::snprintf(buf, sizeof buf, "%d%s@%g,%g", f->index, f->Down() ? "v" : f->Up() ? "^" : "", f->screenPosition.x,
                  f->screenPosition.y);
    seen.push_back(buf);
  });
  // The move goes from (10, 10) to (40, 70) in three equal parts of (10, 20) and lands exactly on
  // the target in its last frame. The release keeps that position. The click names no finger and
  // uses finger 0.
  EXPECT_EQ(seen, (std::vector<std::string>{"-", "-", "4v@10,10", "4@20,30", "4@30,50", "4@40,70", "4^@40,70",
                                            "0v@130,220", "0^@130,220"}));
}

// Node names and slime positions are resolved when their step is played, not by Parse, since the
// scene may change in between. Parse therefore accepts both scripts below.
TEST_F(InputScriptRun, APositionThatCannotBeFoundStopsTheRunWithItsStep) {
  InputScript script = InputScript::Parse(R"({"steps": [{"wait": 1}, {"click": "NoSuchButton"}]})", "menu.json");
  script.Feed(0);
  try {
    script.Feed(1);
    ADD_FAILURE() << "clicked a node that does not exist";
  } catch (const engine::ArgumentError& e) {
    EXPECT_STREQ(e.what(), "menu.json: step 2: no active node named \"NoSuchButton\" in the scene");
  }
  InputScript slime = InputScript::Parse(R"({"steps": [{"down": 0, "slime": [0, 0]}]})", "poke.json");
  EXPECT_THROW(slime.Feed(0), engine::ArgumentError);  // no slime in this scene
}

TEST_F(InputScriptRun, ACheckPassesAtOnceOrWithinItsFramesAndTheNextStepStartsInThatFrame) {
  InputScript script = InputScript::Parse(R"({"steps": [
    {"expect": {"active": "OkButton"}},
    {"expect": {"inactive": "OkButton"}, "frames": 5},
    {"down": 3, "screen": [5, 5]},
    {"up": 3}
  ]})");
  // A check counts for its "frames", or 0 when it has none, so FrameCount is the longest the run
  // can take: 7 here, though it ends after 4.
  EXPECT_EQ(script.FrameCount(), 0 + 5 + 1 + 1);
  engine::SceneNode* button = engine::SceneManager::ActiveScene().FindNode("OkButton");
  std::vector<bool> down;
  // Loops on Done rather than FrameCount because a check that passes early shortens the run.
  for (int64_t f = 0; !script.Done(); ++f) {
    if (f == 2) button->SetActive(false);  // seen at the start of frame 2
    script.Feed(f);
    engine::Time::BeginFrame(1.0f / 30);
    FingerInput::Update();
    down.push_back(engine::InputRouter::IsDown(3));
  }
  // Frame 0 passes the first check and starts waiting on the second, and frame 1 still waits. In
  // frame 2 the button is hidden, so the check passes and the press happens in that same frame;
  // frame 3 releases it.
  EXPECT_EQ(down, (std::vector<bool>{false, false, true, false}));
}

TEST_F(InputScriptRun, AFailingCheckNamesItsStepAndEveryStateItSaw) {
  engine::SceneNode& label = engine::SceneManager::ActiveScene().CreateNode("Status");
  // Kept as a reference so that the later change to the text reaches the component the script
  // reads.
  auto& text = label.AddComponent<engine::ui::Text>();
  text.text = "LOADING...";
  InputScript script =
      InputScript::Parse(R"({"steps": [{"wait": 1}, {"expect": {"text": "Status", "is": "DONE"}, "frames": 3}]})",
                         "load.json");
  script.Feed(0);
  script.Feed(1);
  script.Feed(2);
  text.text = "";
  script.Feed(3);
  try {
    // The check is first tried in frame 1 and "frames": 3 allows three more tries, so frame 4 is
    // the last one and the one that throws. Equal states in a row are merged in the message:
    // frames 1-2, then 3-4.
    script.Feed(4);
    ADD_FAILURE() << "the check passed";
  } catch (const slimetoy::ScriptCheckFailed& e) {
    EXPECT_STREQ(e.what(),
                 "load.json: step 2: expected the text of \"Status\" to read \"DONE\" within 3 frames; "
                 "saw \"LOADING...\" (frames 1-2), then \"\" (frames 3-4)");
  }
  // A run that ends before a check, or while it still waits, fails as well.
  InputScript late = InputScript::Parse(R"({"steps": [{"wait": 5}, {"expect": {"scene": "X"}}]})", "late.json");
  late.Feed(0);
  // Finish takes the index of the frame after the last one fed. The five-frame wait has used only
  // one, so the check was never reached, and that counts as a failure.
  EXPECT_THROW(late.Finish(1), slimetoy::ScriptCheckFailed);
  InputScript last = InputScript::Parse(R"({"steps": [{"wait": 1}, {"expect": {"active": "OkButton"}}]})");
  last.Feed(0);
  // The wait is used up by frame 0, so the check is due at frame 1. Finish still tries it, it
  // holds, and the script ends as done.
  EXPECT_NO_THROW(last.Finish(1));
  EXPECT_TRUE(last.Done());
  // Typing needs a focused field, as text input in a window does.
  InputScript typing = InputScript::Parse(R"({"steps": [{"type": "abc"}]})", "type.json");
  EXPECT_THROW(typing.Feed(0), slimetoy::ScriptCheckFailed);
}

TEST_F(InputScriptRun, AFaultStepFailsItsPointUntilEndedAndAToastCheckReadsTheToast) {
  InputScript script = InputScript::Parse(R"({"steps": [
    {"fault": "slimeset.marked", "then": "fail"},
    {"wait": 1},
    {"expect": {"toast": "Sound off"}, "frames": 1},
    {"fault": ""},
    {"wait": 1}
  ]})");
  // Fault steps take no frame: the two waits give 1 each and the toast check 1.
  EXPECT_EQ(script.FrameCount(), 1 + 1 + 1);
  script.Feed(0);
  EXPECT_NO_THROW(engine::faults::Point("slimeset.icon-placed")) << "only the point named fails";
  EXPECT_THROW(engine::faults::Point("slimeset.marked"), engine::IoError);
  script.Feed(1);  // no toast yet
  // The check asks for "Sound off" and the toast says more, so a part of the text is enough.
  engine::ui::Toast::Show("Sound off (M turns it on)");
  // One Feed runs several steps here: the toast check passes on its last try, the empty fault step
  // ends the fault, and the final wait takes the frame.
  script.Feed(2);
  EXPECT_NO_THROW(engine::faults::Point("slimeset.marked")) << "the fault ended";
  EXPECT_TRUE(script.Done());
  InputScript none = InputScript::Parse(R"({"steps": [{"expect": {"toast": "Copied"}}]})");
  // The toast shown above has other words, so having had some toast does not satisfy the check.
  EXPECT_THROW(none.Finish(0), slimetoy::ScriptCheckFailed);
  // The fixture's TearDown does not touch the fault hook, so the test empties it itself.
  engine::faults::SetHook({});
}

TEST_F(InputScriptRun, PreferenceAndFileChecksReadTheUserDataFolder) {
  testsupport::TempDir data;
  engine::Paths::SetUserDataDir(data.Path());
  // Drops preferences already in memory, so that the values set next belong to the temporary
  // folder.
  engine::Prefs::Unload();
  engine::Prefs::SetInt("FirstLaunch", 1);
  engine::Prefs::SetFloat("volume", 0.3f);
  engine::Prefs::SetString("slimeName", "Slime2");
  engine::files::WriteAtomic(data.File("Slimes/Slime2.sdata"), std::string("x"));
  struct Case {
    const char* check;
    // Whether the check must pass. Types are strict: the integer 1 does not match the string "1",
    // and 0.3 does not match the integer 0. A missing key differs from one holding an empty
    // string, a "pref" without a value only asks that the key exists, and "file" accepts a folder
    // too.
    bool holds;
  } cases[] = {
      {R"({"pref": "FirstLaunch", "int": 1})", true},
      {R"({"pref": "FirstLaunch", "int": 2})", false},
      {R"({"pref": "FirstLaunch", "string": "1"})", false},
      {R"({"pref": "volume", "float": 0.3})", true},
      {R"({"pref": "volume", "int": 0})", false},
      {R"({"pref": "slimeName", "string": "Slime2"})", true},
      {R"({"noPref": "slimeName"})", false},
      {R"({"noPref": "FirstRunTime"})", true},
      {R"({"pref": "FirstRunTime", "string": ""})", false},
      {R"({"pref": "volume"})", true},
      {R"({"pref": "FirstRunTime"})", false},
      {R"({"file": "Slimes/Slime2.sdata"})", true},
      {R"({"file": "Slimes"})", true},
      {R"({"noFile": "Slimes/Slime2.sdata"})", false},
      {R"({"noFile": "Icons/Slime2.jpg"})", true},
  };
  for (const Case& c : cases) {
    InputScript script = InputScript::Parse(std::string(R"({"steps": [{"expect": )") + c.check + "}]}");
    // No frame is fed: the check is the first step, so Finish(0) tries it straight away.
    if (c.holds) EXPECT_NO_THROW(script.Finish(0)) << c.check;
    else EXPECT_THROW(script.Finish(0), slimetoy::ScriptCheckFailed) << c.check;
  }
  // Preferences and the folder path outlive this test while the temporary folder does not, so
  // neither may go on pointing at it.
  engine::Prefs::Unload();
  engine::Paths::SetUserDataDir("");
}

}  // namespace
