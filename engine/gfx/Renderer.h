// Renderer: draws scenes through their cameras. A frame renders every
// enabled camera of the scene in increasing depth, each into its target
// texture or the screen: only nodes whose layer is in the camera's culling
// mask; opaque materials first (render queue below 2500, nearest first),
// then the rest by increasing queue, farthest first within a queue. Lighting:
// the first directional light, the first point light and
// RenderSettings::ambientLight. The screen overlay (the interface) is drawn last.
//
// Fewer draws, same picture: a renderer's second material that is alpha
// tested and plain (main texture and colour, no maps) over an opaque
// "Standard" first one is shaded in the first one's draw, as the blend of
// its own draw would put it (within 2 levels of 255); neighbours in the
// drawing order with the decoration shader, one mesh and one main texture
// are one instanced draw, pixel for pixel as one draw each.
//
// GPU copies of meshes, textures and materials are cached and refreshed from
// their change counters; they are freed once the objects are gone.
#pragma once

#include <functional>
#include <memory>

namespace engine {

class Camera;
class RenderTexture;
class Scene;
class Texture2D;

struct RenderStats {
  int cameras = 0;     // cameras rendered in the last frame or RenderCamera
  int drawCalls = 0;   // mesh draws in the same (an instanced draw counts once)
};

class Renderer {
 public:
  virtual ~Renderer();

  // The renderer that CommonUtils rendering helpers and the main loop use;
  // null when none exists (the first one made becomes current).
  static Renderer* Current();
  static void SetCurrent(Renderer* renderer);

  // Renders the scene's cameras, then the overlay, into the screen and the
  // cameras' targets. The caller presents the screen (GlContext::SwapBuffers).
  virtual void RenderFrame(Scene& scene) = 0;
  // Renders one camera of any scene into its target texture, else the screen.
  virtual void RenderCamera(Camera& camera) = 0;
  // Copies the whole of `source` into `target` (scaled when sizes differ).
  virtual void Blit(const Texture2D& source, const std::shared_ptr<RenderTexture>& target) = 0;
  // Reads the w x h block at (x, y) of the active target (RenderTexture::Active(),
  // else the screen) into `dst` at (dx, dy); rows bottom first, like the
  // texture. ArgumentError when the block leaves the source or `dst`. The
  // caller uploads `dst` with Apply() if it is drawn later.
  virtual void ReadPixels(Texture2D& dst, int x, int y, int w, int h, int dx = 0, int dy = 0) = 0;
  // What the screen shows now (draw first; for a window, before the swap).
  virtual std::shared_ptr<Texture2D> CaptureScreen() = 0;
  // Drawn into the screen after the cameras of each RenderFrame; empty removes it.
  virtual void SetOverlay(std::function<void()> overlay) = 0;

  virtual const RenderStats& LastStats() const = 0;
};

}  // namespace engine
