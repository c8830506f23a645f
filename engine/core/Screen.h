// The screen (window or headless frame): size in pixels, dots per inch and
// the safe area. The platform layer sets the size on start and on resize;
// tests may set size and safe area directly.
#pragma once

#include <optional>

#include "engine/core/Rect.h"

namespace engine {

class Screen {
 public:
  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 960;
  static constexpr float kDefaultDpi = 96.0f;

  static int Width();
  static int Height();
  // ArgumentError unless both are at least 1.
  static void SetSize(int width, int height);
  static float Dpi();
  static void SetDpi(float dpi);

  // The part of the screen clear of notches and rounded corners, in pixels
  // from the bottom-left; the whole screen unless the platform or a test set one.
  static Rect SafeArea();
  // Sets (or with nullopt clears) the safe area the platform reports.
  static void SetSafeArea(std::optional<Rect> area);

  // Back to the defaults (tests).
  static void Reset();
};

}  // namespace engine
