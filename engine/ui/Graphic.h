// Graphic: base of drawable interface widgets (images, texts, ...). A graphic
// on a node with a RectTransform below a Canvas is drawn by the
// CanvasRenderer and can be hit by the event system's ray cast. The base
// itself draws nothing: alone it is an invisible hit area.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Rect.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class UiMesh;

// Where a graphic is drawn this time.
struct GraphicContext {
  Rect rect;      // screen pixels, node scales included
  CanvasXf xf;    // the node's layout space to screen pixels
  float alpha;    // product of the canvas group alphas above
  Rect visible{-1e9f, -1e9f, 2e9f, 2e9f};  // what of the screen can show it (masks above), pixels
};

class Graphic : public CloneableComponent<Graphic> {
 public:
  Rgba color = Rgba::White();
  bool raycastTarget = true;  // false: ray casts pass through it
  // Runtime multiplier of `color`, set by selectables for their pressed,
  // highlighted and disabled looks (not a scene setting).
  Rgba tint = Rgba::White();
  // Runtime opacity multiplier of the node and everything below it, for
  // show/hide fades (toggle marks); 0 draws nothing but still takes ray casts.
  float fade = 1.0f;

  // Whether a ray cast at this screen point (pixels) hits the widget's area.
  // The base tests the node's RectTransform rectangle, edges included; a
  // node without one is never hit.
  virtual bool Raycast(Vec2 screenPoint) const;
  // The same against an already computed screen rectangle of the node.
  virtual bool RaycastRect(Vec2 screenPoint, const Rect& screenRect) const;

  // Appends what the graphic draws (texture included) to `mesh`.
  virtual void Populate(UiMesh& mesh, const GraphicContext& ctx) const;

  // color × tint.
  Rgba DrawColor() const { return color * tint; }
};

// Base of effects that change the geometry of the graphic on their node
// (shadows, outlines). Disabling or destroying the effect removes it.
class MeshEffect : public Component {
 public:
  virtual void ModifyMesh(UiMesh& mesh, const GraphicContext& ctx) const = 0;
};

}  // namespace engine::ui
