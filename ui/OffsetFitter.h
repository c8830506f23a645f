// OffsetFitter: base of the fitters that move a rectangle's edges away from a
// band of the screen outside the safe area (ResizeBySafeAreaTop,
// ResizeBySafeAreaBottom, LowerByTransformHeight). On its first frame it
// remembers the rectangle's offsets and fixes the rectangle; each later
// enable fixes it again. Every fix starts from the remembered offsets, so
// enabling twice gives the same rectangle as enabling once.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine::ui {
class RectTransform;
}

namespace slimetoy {

class OffsetFitter : public engine::Component {
 public:
  engine::Vec2 origOffsetMin{0, 0};  // the offsets found on the first frame
  engine::Vec2 origOffsetMax{0, 0};
  bool ready = false;  // set once the offsets are remembered

  void OnStart() override;
  void OnEnable() override;

  // Canvas units per screen pixel for `rt`: the inverse of the scale factor
  // of the canvas above it (the reference width over the screen width in
  // portrait; over the screen height in a landscape window, where the canvas
  // scales by the shorter side); 1 without a canvas or a usable reference.
  static float UnitsPerPixel(const engine::ui::RectTransform& rt);
  // Number text of the log lines: shortest round-trip digits ("34", "950.5", "NaN").
  static std::string NumberText(float v);

 protected:
  OffsetFitter() = default;
  // Settings only: a copy remembers its own offsets on its own first frame.
  OffsetFitter(const OffsetFitter& o) : engine::Component() { CopySettingsFrom(o); }
  // Moves the edges of the own rectangle; called only once `ready`.
  virtual void Fix(engine::ui::RectTransform& rt) = 0;
  // Puts the remembered offsets back.
  void Restore(engine::ui::RectTransform& rt) const;
};

}  // namespace slimetoy
