// TestAdvertView: the full-screen advert the built-in test network shows. A
// canvas of its own above every other canvas (dialogs and busy panels
// included) whose backdrop takes every touch while it is up, clearly marked
// "Test advert", with a countdown, a progress bar, a "Learn more" button and
// a close control in the top right corner.
//
// A rewarded advert reports the reward when its countdown ends; closing it
// before that asks first ("Keep watching" / "Close", the countdown waits
// meanwhile) and then closes without the reward. An interstitial can be
// closed at once. The advert survives scene loads (it is a kept root) and
// counts down in unscaled time, so a paused game does not stop it.
//
// Main thread only. The hooks are how the network hears what the user did;
// they run inside the frame's steps (or inside Close).
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"

namespace engine {
class SceneNode;
}
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace engine::ads {

class TestAdvertView : public Component {
 public:
  enum class Kind { Rewarded, Interstitial };
  struct Hooks {
    std::function<void()> rewardEarned;  // once: the rewarded countdown ended
    std::function<void()> learnMore;     // each press of "Learn more"
    std::function<void()> closed;        // once: the advert went (closed, or its node destroyed)
  };

  // Name of the advert's root node, and its canvas's sorting order (above
  // every canvas of the toy's scenes).
  static constexpr const char* kNodeName = "TestAdvert";
  static constexpr int kSortingOrder = 30000;

  // Opens an advert of `kind` counting down `seconds` (at least 1) in the
  // active scene and returns it. Adds an event system when the scene has none.
  static TestAdvertView& Open(Kind kind, float seconds, Hooks hooks);

  // Closes the advert as the close control does after the countdown (no question asked).
  void Close();
  // Removes the advert without calling any hook (its owner is going away).
  void Abandon();

  Kind GetKind() const { return kind_; }
  float SecondsLeft() const { return secondsLeft_; }
  bool RewardEarned() const { return rewardEarned_; }
  // Whether the "close without the reward?" question is showing.
  bool IsAsking() const;

  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void Build();
  void OnClosePressed();
  void OnLearnMore();
  void Refresh();
  void FitCanvas();

  Kind kind_ = Kind::Interstitial;
  float seconds_ = 5;
  float secondsLeft_ = 5;
  bool rewardEarned_ = false;
  bool closed_ = false;
  int shownSecond_ = -2;  // the whole seconds the status text shows (-1: the reward's words)
  Hooks hooks_;
  SceneNode* confirm_ = nullptr;
  ui::Text* status_ = nullptr;
  ui::Text* body_ = nullptr;
  ui::Image* progressFill_ = nullptr;
  ui::Image* closeButton_ = nullptr;
  ui::Text* closeLabel_ = nullptr;
};

}  // namespace engine::ads
