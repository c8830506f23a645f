// Toast: a short message in a small rounded box near the bottom of the
// screen, drawn above every other interface, that fades away after a few
// seconds ("Screenshot saved to ~/Pictures/...", "Sound off"). It never takes
// a touch: what lies below stays usable while it shows.
//
// Where: centred in the screen's toast band, the last active interface node
// named "ToastBand" in drawing order (each screen keeps one clear of its
// controls, so a toast covers none), else above the bottom edge.
//
// Toast::Show puts the message up in the active scene: the scene gets one
// toast node (ToastOverlay, a canvas of its own with the highest sorting
// order) on the first call, and every later call replaces the message and
// starts its time anew. Time is real time (unscaled), so a paused or slowed
// game still lets the toast go.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Rect.h"

namespace engine {
class Scene;
}

namespace engine::ui {

class CanvasGroup;
class RectTransform;
class Text;

class Toast : public CloneableComponent<Toast> {
 public:
  static constexpr const char* kNodeName = "ToastOverlay";
  static constexpr const char* kBandName = "ToastBand";
  static constexpr float kDefaultSeconds = 3.0f;
  static constexpr int kSortingOrder = 30000;  // above every scene's canvases

  float fadeSeconds = 0.6f;  // real seconds of the fade at the end

  // Shows `message` for `seconds` (fully visible), then fades it out, in the
  // active scene or in `scene`.
  static Toast& Show(std::string_view message, float seconds = kDefaultSeconds);
  static Toast& Show(Scene& scene, std::string_view message, float seconds = kDefaultSeconds);
  // The scene's toast, null before its first Show.
  static Toast* Find(const Scene& scene);

  // Takes the toast away at once (before a screenshot, say).
  void Hide();
  // Whether the message is on screen (also while fading).
  bool Showing() const;
  const std::string& Message() const { return message_; }
  // The box's opacity now, 0..1.
  float Opacity() const;

  void OnUpdate() override;

 private:
  void Build();
  void Fit();  // the box around the text, no wider than the screen or the band
  Rect Band() const;  // the screen's toast band, screen pixels (empty: none)

  std::string message_;
  float seconds_ = kDefaultSeconds;
  float age_ = 0;
  RectTransform* box_ = nullptr;
  Text* label_ = nullptr;
  CanvasGroup* group_ = nullptr;
  Rect fittedRoot_{};  // canvas rectangle the box was last fitted to
  Rect fittedBand_{};
  std::string fittedMessage_;
};

}  // namespace engine::ui
