// InputScript: scripted fingers, keys, typed text and checks for headless
// runs, demos and end-to-end tests (slimetoy --script FILE). A script is
// JSON, a list of steps played one after the other:
//
//   {"steps": [
//     {"wait": 30},                                          30 frames with no new input
//     {"down": 0, "slime": [-2, 0.5]},                       finger 0 goes down (1 frame)
//     {"move": 0, "slime": [2, -0.5], "frames": 20},         moves there in 20 frames
//     {"up": 0},                                             lifts (1 frame)
//     {"click": "CreateButton"},                             down, then up a frame later (2 frames)
//     {"key": "Escape"},                                     a key press, by SDL key name (1 frame)
//     {"key": "Ctrl+A"},                                     ... with modifiers held (Ctrl, Shift, Alt, Gui)
//     {"scroll": [0, -3], "node": "GridScroll"},             the mouse wheel turned there, in steps (1 frame)
//     {"type": "my slime"},                                  typed into the focused field (1 frame)
//     {"expect": {"active": "MainMenu"}},                    a check (0 frames)
//     {"expect": {"appState": "Play"}, "frames": 30},        a check that may take up to 30 frames
//     {"fault": "slimeset.marked", "then": "kill"}           a named step of a save fails or kills (0 frames)
//   ]}
//
// Positions, one key per finger step:
//   "screen": [x, y]  pixels from the bottom-left corner of the screen
//   "slime":  [x, y]  the slime's own units on its plane (the sheet spans
//                     -5..5 both ways, x right, y up), through the main camera
//   "node":   "Name"  the centre of that active node's screen rectangle (an
//                     interface node), or of its position seen by the main camera
// "click" takes a node name and optionally "finger" (default 0). A move's
// frames go in equal parts of the way from where the finger was, the last one
// at the target. Fingers are 0 to 19 (0 is also the mouse's); a finger must be
// up before "down" and "click" and down before "move" and "up".
//
// Checks ("expect", one subject each; app/README.md has the table) look at the
// app between frames: a check passes at once, or within "frames" frames, and
// the next step starts in the frame in which it passed. A check that does not
// pass raises ScriptCheckFailed naming the step and every state it saw.
//
// Faults (tests of saves that fail or are cut short): from a "fault" step on,
// each time the program reaches that named point of a multi-step write
// (engine/core/FaultPoint.h) the step fails as on a full disk ("then":
// "fail", an IoError "No space left on device") or the process is killed
// ("then": "kill", SIGKILL); {"fault": ""} ends it.
//
// Timing: input lands in the frame of its step. Frame F of a script is the
// F-th frame it is fed (0 first); a check "at frame F" sees the app after F
// frames, before frame F runs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Errors.h"
#include "engine/core/Math.h"
#include "engine/platform/KeyPress.h"

namespace engine {
class LogCapture;
class MainLoop;
}

namespace slimetoy {

// A check of a script that did not hold (or a step that could not act as
// asked, such as typing with no field focused): the app is not as expected.
class ScriptCheckFailed : public engine::Error {
 public:
  using engine::Error::Error;
};

class InputScript {
 public:
  // Exit status of a run whose script check failed (app/README.md).
  static constexpr int kCheckFailedStatus = 3;

  // Parses a script; FormatError "<what>: step N: <problem>" (N from 1) for
  // bad JSON, an unknown key, a value of the wrong kind, a finger used out
  // of turn, an unknown key name or state, or a file path that would leave
  // the user data folder. `what` names the script in messages (its file name).
  static InputScript Parse(std::string_view text, const std::string& what = "script");
  // Reads and parses a file: FileNotFoundError when missing, else as Parse.
  static InputScript Load(const std::string& path);

  // Frames the whole script takes when each check waits as long as it may
  // (exact for a script whose checks have no "frames").
  int64_t FrameCount() const { return frameCount_; }
  // Whether every step has been played and every check has passed.
  bool Done() const { return cursor_ >= steps_.size(); }

  // The main loop that key and text steps go through (as the window's own
  // input would); without one they raise ArgumentError when they run.
  void Attach(engine::MainLoop* loop) { loop_ = loop; }
  // Keeps every log line from now on for the "log" checks (call before the
  // scene loads to see the start-up's lines). Without it they fail.
  void CaptureLog();
  // Reads the "log" checks from the lines `other` keeps (its CaptureLog).
  void ShareLogOf(const InputScript& other) { log_ = other.log_; }

  // At the start of script frame `frame` (0 = first; frames go in increasing
  // order): runs the checks that are due, then feeds the frame's input
  // through engine::InputRouter (keys and text through the attached loop).
  // ArgumentError "<what>: step N: ..." when a position cannot be resolved
  // (no such active node, no slime, no main camera); ScriptCheckFailed when
  // a check fails or text has no focused field to go to.
  void Feed(int64_t frame);
  // After the run's last frame (`frame` frames played): the checks that are
  // due now. ScriptCheckFailed when one fails or the run ended before a
  // check could pass.
  void Finish(int64_t frame);

 private:
  enum class Action { Wait, Down, Move, Up, Click, Key, Type, Expect, Fault, Scroll };
  enum class Space { None, Screen, Slime, Node };
  enum class Subject {
    Active, Inactive, Text, Pref, NoPref, File, NoFile, AppState, OnboardState, Scene, Log, NoLog, Toast
  };
  enum class FaultKind { None, Fail, Kill };
  enum class PrefType { Any, Int, Float, String };
  struct Check {
    Subject subject = Subject::Active;
    std::string name;       // node, preference key, file path (relative), state or scene name
    PrefType prefType = PrefType::Int;
    int intValue = 0;
    float floatValue = 0;
    std::string text;       // text or string preference expected
  };
  struct Step {
    Action action = Action::Wait;
    int finger = 0;
    Space space = Space::None;
    engine::Vec2 point;    // Screen or Slime
    std::string node;      // Node, or the clicked node
    std::string text;      // key name, typed text, or the fault's point
    FaultKind fault = FaultKind::None;
    engine::KeyModifiers mods;  // held with the key
    engine::Vec2 steps;    // Scroll: wheel steps (x right, y up)
    Check check;
    int64_t frames = 1;    // frames the step takes (a check: most frames it may wait)
    int number = 0;        // 1-based, for messages
  };
  // What a check saw, in runs of the same state.
  struct Seen {
    std::string state;
    int64_t from = 0, to = 0;
  };

  static Check ParseCheck(const nlohmann::json& j, const std::string& what, int step);
  engine::Vec2 Resolve(const Step& step) const;
  engine::Vec2 NodeCentre(const Step& step, const std::string& name) const;
  void FeedInput(const Step& step, int64_t k);
  // Runs the checks (and faults) at the cursor that hold at `frame`; throws for one that is out of time.
  void Settle(int64_t frame);
  // Installs the fault of a "fault" step (none for an empty point).
  static void SetFault(const Step& step);
  // Whether the check holds now, and the state it saw in words.
  bool Evaluate(const Check& check, std::string& state) const;
  std::string Expectation(const Step& step) const;
  [[noreturn]] void FailCheck(const Step& step, const std::string& ending) const;

  std::string what_;
  std::vector<Step> steps_;
  int64_t frameCount_ = 0;
  engine::MainLoop* loop_ = nullptr;
  size_t cursor_ = 0;                       // the step being played
  int64_t stepFrame_ = 0;                   // frames of it fed so far
  int64_t checkSince_ = -1;                 // frame the check at the cursor was first looked at
  std::vector<Seen> seen_;                  // ... and what it saw
  std::optional<engine::Vec2> moveFrom_;    // where the running move started
  std::shared_ptr<engine::LogCapture> log_; // lines for the "log" checks
};

}  // namespace slimetoy
