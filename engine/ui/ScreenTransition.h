// ScreenTransition: a short eased fade (and, if asked, slide) of a panel as it
// comes and goes, for the changes between screens. It is only drawn: the
// panel's layout and the places it takes presses at do not move, a shown
// panel takes input from its first frame, and a panel that is going away
// takes none from the moment it starts to go, so no transition ever delays
// input. Real (unscaled) time.
//
//   Show()      activates the node and fades it in from transparent (from `slide` away)
//   Hide(done)  fades it out (towards `slide`), then deactivates it and calls done
//
// With "onActivation" the transition follows the node's own activation
// instead, so the code that shows and hides the panel stays as it is: each
// activation after the first fades it in; a deactivation of a panel that has
// been on screen (a frame has run since it was shown) takes effect at
// once (the node is inactive, takes no input, its state is that of a hidden
// panel) while its picture keeps being drawn, fading out, for `seconds`
// (drawn only: the canvas walk visits it as a "ghost", which nothing but
// drawing looks at).
//
// Scene settings: "seconds" (0.2), "slide" [x, y] canvas units (none), "onActivation" (false).
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine::ui {

class ScreenTransition : public CloneableComponent<ScreenTransition> {
 public:
  float seconds = 0.2f;
  Vec2 slide{0, 0};
  bool onActivation = false;

  void Show();
  void Hide(std::function<void()> done = {});
  // Whether a fade is under way; whether it is the one out.
  bool Running() const { return running_; }
  bool Hiding() const { return running_ && hiding_; }
  // How far in, 0..1 (1 at rest, shown), eased: the opacity it is drawn with.
  float Opacity() const;
  // Where it is drawn, canvas units from its place.
  Vec2 Offset() const { return slide * (1.0f - Opacity()); }
  // onActivation: deactivated less than `seconds` ago, its picture still
  // fading out; the opacity and offset it is drawn with then.
  bool Ghosting() const;
  float GhostOpacity() const;
  Vec2 GhostOffset() const { return slide * (1.0f - GhostOpacity()); }

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  float t_ = 1;  // 0..1 along the fade in (hiding runs it back)
  bool running_ = false;
  bool hiding_ = false;
  bool enabledOnce_ = false;   // the first activation (the scene's start) is a cut
  bool updatedSinceEnable_ = false;  // it has been on screen: going, it leaves a picture
  float ghostFrom_ = 0;        // opacity when it was deactivated
  float ghostStart_ = -1;      // when (UnscaledNow); < 0: no ghost
  std::function<void()> done_;
};

}  // namespace engine::ui
