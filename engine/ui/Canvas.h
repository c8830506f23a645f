// Canvas: the root of an interface tree, drawn over the whole screen
// (screen-space overlay) after the cameras. Its rectangle covers the screen;
// one canvas unit is ScaleFactor() pixels. The scale is the canvas's scaler:
// by default it follows the screen's shorter side, so a layout made for a
// portrait phone keeps its proportions in a landscape or a 4K window (the
// canvas just gets wider than tall); it can follow the width instead.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Rect.h"

namespace engine::ui {

// What the canvas scaler measures the screen by.
enum class CanvasScaleWith {
  ShorterSide,  // min(width, height): portrait and landscape keep the same element sizes
  Width,        // the screen width (landscape screens get a short canvas)
};

class Canvas : public CloneableComponent<Canvas> {
 public:
  // Late in the frame's call order: the layout pass runs after the frame's steps.
  Canvas() { SetOrder(1000); }

  // Canvas units across the measured screen side (the shorter side, or the
  // width): the width of the portrait screen the layout is made for. Zero,
  // negative or not finite: one unit per pixel.
  float referenceWidth = 540.0f;
  CanvasScaleWith scaleWith = CanvasScaleWith::ShorterSide;
  // Canvases with a higher order are drawn (and hit) above the others.
  int sortingOrder = 0;

  // Screen pixels per canvas unit: the measured side / referenceWidth (1
  // without a usable reference width).
  float ScaleFactor() const;
  // The whole screen in canvas units: (0, 0, width / scale, height / scale).
  Rect RootRect() const;

  // Runs the layout pass over the canvas, so rectangles read between frames are current.
  void OnLateUpdate() override;
};

}  // namespace engine::ui
