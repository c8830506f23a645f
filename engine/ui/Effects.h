// Shadow and Outline: effects on the graphic of their node, drawn beneath it.
// A shadow is a copy moved by effectDistance; on rounded shapes (images with
// a corner radius) it is blurred over `softness`. An outline surrounds the
// graphic: a ring of width effectDistance.x around rounded shapes, four
// shifted copies around text and plain quads. Disable or destroy the
// component to remove the effect.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class Shadow : public MeshEffect {
 public:
  Shadow() = default;
  Shadow(const Shadow& o);
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Shadow>(*this); }

  Rgba effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{1, -1};   // canvas units
  float softness = 0;           // canvas units of blur (rounded shapes)
  float spread = 0;             // canvas units the shadow shape grows by (rounded shapes)
  bool useGraphicAlpha = true;  // multiply by the graphic's own alpha

  void ModifyMesh(UiMesh& mesh, const GraphicContext& ctx) const override;
};

class Outline : public MeshEffect {
 public:
  Outline() = default;
  Outline(const Outline& o);
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Outline>(*this); }

  Rgba effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{1, -1};  // canvas units; x is the ring width of rounded shapes
  bool useGraphicAlpha = true;

  void ModifyMesh(UiMesh& mesh, const GraphicContext& ctx) const override;
};

}  // namespace engine::ui
