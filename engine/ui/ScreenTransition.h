// ScreenTransition: a short eased fade (and, if asked, slide) of a panel as it
// comes and goes, for the changes between screens. It is only drawn: the
// panel's layout and the places it takes presses at do not move, a shown
// panel takes input from its first frame, and a panel that is going away
// takes none from the moment Hide is called, so no transition ever delays
// input. Real (unscaled) time.
//
//   Show()      activates the node and fades it in from transparent (from `slide` away)
//   Hide(done)  fades it out (towards `slide`), then deactivates it and calls done
//
// Scene settings: "seconds" (0.2), "slide" [x, y] canvas units (none).
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine::ui {

class ScreenTransition : public CloneableComponent<ScreenTransition> {
 public:
  float seconds = 0.2f;
  Vec2 slide{0, 0};

  void Show();
  void Hide(std::function<void()> done = {});
  // Whether a fade is under way; whether it is the one out.
  bool Running() const { return running_; }
  bool Hiding() const { return running_ && hiding_; }
  // How far in, 0..1 (1 at rest, shown), eased: the opacity it is drawn with.
  float Opacity() const;
  // Where it is drawn, canvas units from its place.
  Vec2 Offset() const { return slide * (1.0f - Opacity()); }

  void OnUpdate() override;

 private:
  float t_ = 1;  // 0..1 along the fade in (hiding runs it back)
  bool running_ = false;
  bool hiding_ = false;
  std::function<void()> done_;
};

}  // namespace engine::ui
