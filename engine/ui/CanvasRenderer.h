// CanvasRenderer: draws the interface canvases of a scene over whatever the
// cameras drew, with its own GL objects in the current context: every
// graphic's quads batched into few draw calls (a graphic goes along with
// earlier ones of its texture and clip when it overlaps nothing drawn since,
// which changes no pixel), alpha blended, scroll view content clipped with
// the scissor test.
// Layout passes run first, so layout groups and fitters are up to date.
//
// Hook it into a renderer once (AttachTo) and RenderFrame draws the
// interface last, or call Draw yourself with the screen framebuffer bound.
// Make it while the context is current, destroy it before the context.
#pragma once

#include <memory>

namespace engine {
class Renderer;
class Scene;
}  // namespace engine

namespace engine::ui {

struct CanvasStats {
  int canvases = 0;
  int graphics = 0;   // graphics that produced quads
  int quads = 0;
  int drawCalls = 0;
};

class CanvasRenderer {
 public:
  CanvasRenderer();
  ~CanvasRenderer();
  CanvasRenderer(const CanvasRenderer&) = delete;
  CanvasRenderer& operator=(const CanvasRenderer&) = delete;

  // Draws every active canvas of `scene`, lowest sortingOrder first, into the
  // bound framebuffer; screen pixels map onto its viewport.
  void Draw(Scene& scene);
  // Lays out and builds the quads without drawing (for measurements).
  void Build(Scene& scene);

  // Makes `renderer` draw this interface after the cameras of each frame:
  // the canvases of `scene`, or of SceneManager's active scene when null.
  // Destroying this object detaches it; the renderer must still exist then
  // (detach first when the renderer goes earlier).
  void AttachTo(Renderer& renderer, Scene* scene = nullptr);
  void Detach();

  const CanvasStats& LastStats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::ui
