// ScriptedFingers: a touch source that plays a list of frames, each listing
// the fingers touching in that frame (index and screen point). A finger that
// appears goes down at its point; while listed it moves to each frame's
// point; in the first frame that lacks it, it lifts where it was. Frames past
// the end have no fingers. Each frame the fingers are listed in the script's
// order (lifting fingers after them).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct ScriptedTouch {
  int index = 0;
  Vec2 screen;  // pixels, bottom-left origin
};

class ScriptedFingers {
 public:
  using Frame = std::vector<ScriptedTouch>;

  explicit ScriptedFingers(std::vector<Frame> frames) : frames_(std::move(frames)) {}

  // Feeds frame `frame` to FingerInput and runs FingerInput::Update(). Call
  // once per frame with increasing numbers, in place of the platform's feed.
  void Step(size_t frame);

  size_t FrameCount() const { return frames_.size(); }

 private:
  std::vector<Frame> frames_;
  std::vector<int> down_;   // indices fed as down, in no particular order
  std::vector<int> order_;  // scratch for FingerInput::ListFirst
};

}  // namespace engine
