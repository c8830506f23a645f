// Canvas: the root of an interface tree, drawn over the whole screen
// (screen-space overlay) after the cameras. Its rectangle covers the screen;
// one canvas unit is ScaleFactor() pixels, so widgets keep their size
// relative to the screen width. The scale is the canvas's scaler: it
// follows the screen width against referenceWidth.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Rect.h"

namespace engine::ui {

class Canvas : public CloneableComponent<Canvas> {
 public:
  // Late in the frame's call order: the layout pass runs after the frame's steps.
  Canvas() { SetOrder(1000); }

  // Screen width, in canvas units, the layout is made for. Zero, negative
  // or not finite: one unit per pixel.
  float referenceWidth = 540.0f;
  // Canvases with a higher order are drawn (and hit) above the others.
  int sortingOrder = 0;

  // Screen::Width() / referenceWidth (1 without a usable reference width).
  float ScaleFactor() const;
  // The whole screen in canvas units: (0, 0, width / scale, height / scale).
  Rect RootRect() const;

  // Runs the layout pass over the canvas, so rectangles read between frames are current.
  void OnLateUpdate() override;
};

}  // namespace engine::ui
