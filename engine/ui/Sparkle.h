// Sparkle: a small celebration drawn over a control (an unlocked slime's row,
// an unlocked option): a few stars burst from its middle, pop and fade in
// under a second, then the burst removes itself. Drawn only: it takes no
// presses and moves nothing.
//
// It waits to be seen: while a press at the control's middle would not reach
// the control (or what holds it): the advert that earned the reward or a
// dialog covers it, it is scrolled out of its list, hidden or off the
// screen; meanwhile its clock stands still and nothing shows; it starts, calling
// onStart (the unlock sound), once the control is uncovered, and gives up
// quietly a minute after it was asked for.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class SceneNode;
}

namespace engine::ui {

class Image;

class Sparkle : public Component {
 public:
  static constexpr const char* kNodeName = "Sparkle";
  static constexpr const char* kPicture = "UIImages/UI/Sparkle";
  static constexpr int kStars = 10;
  static constexpr float kSeconds = 0.8f;
  static constexpr float kMaxWait = 60;

  // Starts a burst over `over` (a node with a RectTransform below a canvas):
  // a child node "Sparkle" stretched over it, with the stars below.
  static Sparkle& Burst(SceneNode& over, std::function<void()> onStart = {});

  bool Started() const { return started_; }
  // Seconds since it started (0 while it waits).
  float Elapsed() const { return elapsed_; }

  void OnUpdate() override;

 private:
  struct Star {
    Image* image = nullptr;
    Vec2 direction;
    float delay = 0, reach = 1, size = 1;
    Rgba color;
  };
  bool Covered() const;
  void Place(float elapsedSeconds);

  std::vector<Star> stars_;
  std::function<void()> onStart_;
  bool started_ = false;
  float elapsed_ = 0;
  float created_ = 0;  // UnscaledNow when the burst was asked for
};

}  // namespace engine::ui
