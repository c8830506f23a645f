// InputScript: scripted fingers and clicks for headless runs, demos and tests
// (slimetoy --script FILE). A script is JSON, a list of steps played one after
// the other, each taking whole frames:
//
//   {"steps": [
//     {"wait": 30},                                          30 frames with no new input
//     {"down": 0, "slime": [-2, 0.5]},                       finger 0 goes down (1 frame)
//     {"move": 0, "slime": [2, -0.5], "frames": 20},         moves there in 20 frames
//     {"up": 0},                                             lifts (1 frame)
//     {"click": "CreateButton"},                             down, then up a frame later (2 frames)
//     {"down": 1, "screen": [270, 480]},
//     {"move": 1, "node": "MainMenu"},                       1 frame when "frames" is absent
//     {"up": 1}
//   ]}
//
// Positions, one key per step:
//   "screen": [x, y]  pixels from the bottom-left corner of the screen
//   "slime":  [x, y]  the slime's own units on its plane (the sheet spans
//                     -5..5 both ways, x right, y up), through the main camera
//   "node":   "Name"  the centre of that active node's screen rectangle (an
//                     interface node), or of its position seen by the main camera
// "click" takes a node name and optionally "finger" (default 0). A move's
// frames go in equal parts of the way from where the finger was, the last one
// at the target. Fingers are 0 to 19 (0 is also the mouse's); a finger must be
// up before "down" and "click" and down before "move" and "up". Input lands
// in the frame of its step: frame 0 is the run's first frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace slimetoy {

class InputScript {
 public:
  // Parses a script; FormatError "<what>: step N: <problem>" (N from 1) for
  // bad JSON, an unknown key, a value of the wrong kind or a finger used out
  // of turn. `what` names the script in messages (its file name).
  static InputScript Parse(std::string_view text, const std::string& what = "script");
  // Reads and parses a file: FileNotFoundError when missing, else as Parse.
  static InputScript Load(const std::string& path);

  // Frames the whole script takes.
  int64_t FrameCount() const { return frameCount_; }
  // Feeds the input of frame `frame` (0 = first) through engine::InputRouter.
  // Frames go in increasing order; frames past the end feed nothing.
  // ArgumentError "<what>: step N: ..." when a position cannot be resolved
  // (no such active node, no slime, no main camera).
  void Feed(int64_t frame);

 private:
  enum class Action { Wait, Down, Move, Up, Click };
  enum class Space { None, Screen, Slime, Node };
  struct Step {
    Action action = Action::Wait;
    int finger = 0;
    Space space = Space::None;
    engine::Vec2 point;    // Screen or Slime
    std::string node;      // Node, or the clicked node
    int64_t frames = 1;    // frames the step takes
    int64_t firstFrame = 0;
    int number = 0;        // 1-based, for messages
  };
  engine::Vec2 Resolve(const Step& step) const;
  engine::Vec2 NodeCentre(const Step& step, const std::string& name) const;

  std::string what_;
  std::vector<Step> steps_;
  int64_t frameCount_ = 0;
  size_t cursor_ = 0;                         // step of the last Feed
  std::optional<engine::Vec2> moveFrom_;      // where the running move started
};

}  // namespace slimetoy
