// GlRenderer: the Renderer on OpenGL 3.3 core, drawing with the context it
// is given (headless EGL or an SDL window). Without a window the screen is
// an off-screen target of Screen's size. Keep the context alive and do not
// make another context current across calls; the destructor frees every GL
// object in it. The first GlRenderer made becomes Renderer::Current().
#pragma once

#include <memory>

#include "engine/gfx/GlContext.h"
#include "engine/gfx/Renderer.h"

namespace engine {

namespace gl {
class TextureCache;
}

class GlRenderer : public Renderer {
 public:
  explicit GlRenderer(GlContext& context);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  void RenderFrame(Scene& scene) override;
  void RenderCamera(Camera& camera) override;
  void Blit(const Texture2D& source, const std::shared_ptr<RenderTexture>& target) override;
  void ReadPixels(Texture2D& dst, int x, int y, int w, int h, int dx = 0, int dy = 0) override;
  std::shared_ptr<Texture2D> CaptureScreen() override;
  void SetOverlay(std::function<void()> overlay) override;
  const RenderStats& LastStats() const override;

  // Binds the screen's framebuffer with a full viewport (for overlay drawing).
  void BindScreen();
  // Cached GPU objects alive (meshes, textures, render targets), for leak checks.
  size_t CachedObjectCount() const;
  // The GL copies of the textures this renderer draws (an interface drawn
  // over its frames uses them too).
  gl::TextureCache& Textures();

 private:
  struct Impl;
  GlContext& context_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
