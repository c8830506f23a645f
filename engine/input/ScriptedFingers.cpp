/*
 * Plays scripted frames into FingerInput by comparing each frame with the indices still held in
 * down_. Missing indices are lifted, new ones pressed and the rest moved, before one Update
 * applies the lot.
 */
#include "engine/input/ScriptedFingers.h"

#include <algorithm>

#include "engine/input/FingerInput.h"

namespace engine {

void ScriptedFingers::Step(size_t frame) {
  static const Frame kNone;
  const Frame& now = frame < frames_.size() ? frames_[frame] : kNone;
  auto listed = [&now](int index) {
    return std::any_of(now.begin(), now.end(), [index](const ScriptedTouch& t) { return t.index == index; });
  };
  for (auto it = down_.begin(); it != down_.end();) {
    if (listed(*it)) {
      ++it;
    } else {
      FingerInput::FingerUp(*it);
      it = down_.erase(it);
    }
  }
  order_.clear();
  for (const ScriptedTouch& t : now) {
    // An index listed twice in one frame is pressed by its first entry and moved by its second.
    if (std::find(down_.begin(), down_.end(), t.index) == down_.end()) {
      FingerInput::FingerDown(t.index, t.screen);
      down_.push_back(t.index);
    } else {
      FingerInput::FingerMove(t.index, t.screen);
    }
    order_.push_back(t.index);
  }
  FingerInput::Update();
  // Must follow Update, which is what puts newly pressed fingers in the list.
  FingerInput::ListFirst(order_);
}

}  // namespace engine
