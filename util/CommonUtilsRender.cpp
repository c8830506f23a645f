// The rendering helpers of CommonUtils: they go through the current renderer.
#include <memory>

#include "engine/core/Errors.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Texture2D.h"
#include "util/CommonUtils.h"

namespace slimetoy {

namespace {

// Turns a missing renderer into an exception, so callers get a reference they can use without a
// null test; the renderer is not owned here.
engine::Renderer& RequireRenderer() {
  engine::Renderer* r = engine::Renderer::Current();
  if (!r) throw engine::InvalidOperationError("RenderToTexture needs a running renderer (no GL context was created)");
  return *r;
}

// Puts back the active render target when the scope ends, also on errors.
class ActiveTargetScope {
 public:
  // The initializer reads the active target before the body replaces it; the other way round, the
  // destructor would restore the temporary target.
  explicit ActiveTargetScope(std::shared_ptr<engine::RenderTexture> target) : previous_(engine::RenderTexture::Active()) {
    engine::RenderTexture::SetActive(std::move(target));
  }
  ~ActiveTargetScope() { engine::RenderTexture::SetActive(previous_); }
  ActiveTargetScope(const ActiveTargetScope&) = delete;
  ActiveTargetScope& operator=(const ActiveTargetScope&) = delete;

 private:
  // Shared ownership keeps the earlier target alive until it is active again.
  std::shared_ptr<engine::RenderTexture> previous_;
};

// Gives the camera a temporary target and culling mask, restoring both.
class CameraTargetScope {
 public:
  // Both settings are saved here, but only the target is replaced; the caller may change the mask
  // afterwards and still have it restored.
  CameraTargetScope(engine::Camera& camera, std::shared_ptr<engine::RenderTexture> target)
      : camera_(camera), mask_(camera.cullingMask), target_(camera.targetTexture) {
    camera.targetTexture = std::move(target);
  }
  ~CameraTargetScope() {
    camera_.targetTexture = target_;
    camera_.cullingMask = mask_;
  }
  CameraTargetScope(const CameraTargetScope&) = delete;
  CameraTargetScope& operator=(const CameraTargetScope&) = delete;

 private:
  // Held by reference, so the camera must outlive this scope.
  engine::Camera& camera_;
  uint32_t mask_;
  std::shared_ptr<engine::RenderTexture> target_;
};

}  // namespace

// A texture passed as resTx is filled in place and returned. Its size is checked before the camera
// is touched, so a mismatch changes nothing.
std::shared_ptr<engine::Texture2D> CommonUtils::RenderToTexture(engine::Camera& camera, int width, int height,
                                                                const std::vector<std::string>* layerNames,
                                                                std::shared_ptr<engine::Texture2D> resTx) {
  if (!resTx) {
    resTx = std::make_shared<engine::Texture2D>(width, height, false);
  } else if (resTx->Width() != width || resTx->Height() != height) {
    throw engine::InvalidOperationError("resTx dimensions differ from specified width / height");
  }
  engine::Renderer& renderer = RequireRenderer();
  auto target = std::make_shared<engine::RenderTexture>(width, height, 24);
  {
    CameraTargetScope scope(camera, target);
    // Set after the scope has saved the old mask. A null list keeps the camera's own mask, whereas
    // an empty one gives mask 0.
    if (layerNames) camera.cullingMask = GetCullingMask(*layerNames);
    renderer.RenderCamera(camera);
  }
  {
    // ReadPixels is given no source, so the target just drawn must be the active one. The camera
    // already has its own settings back by now.
    ActiveTargetScope active(target);
    renderer.ReadPixels(*resTx, 0, 0, width, height, 0, 0);
    resTx->Apply();
  }
  return resTx;
}

std::shared_ptr<engine::Texture2D> CommonUtils::TextureToReadable(const engine::Texture2D& texture) {
  auto out = std::make_shared<engine::Texture2D>(texture.Width(), texture.Height(), true);
  out->name = texture.name;
  engine::Renderer* renderer = engine::Renderer::Current();
  // This case comes before the null test on the renderer, so textures that still hold their pixels
  // can be copied without one.
  if (texture.HasPixelData()) {
    // The engine still holds the pixels: copy them, no round trip through the GPU.
    out->MutablePixels32() = texture.PixelData();
    out->Apply();
    return out;
  }
  // Released after its upload: the GPU has the only copy.
  if (!renderer)
    throw engine::InvalidOperationError("Texture '" + texture.name +
                                        "' gave up its pixels to the GPU, and there is no renderer to read them back");
  auto target = std::make_shared<engine::RenderTexture>(texture.Width(), texture.Height(), 0);
  // The texture is drawn into a target of the same size first, because the read below works on the
  // active render target and not on a texture.
  renderer->Blit(texture, target);
  // Declared after target and so destroyed before it: the earlier target is active again before
  // this function lets go of the temporary one.
  ActiveTargetScope active(target);
  renderer->ReadPixels(*out, 0, 0, texture.Width(), texture.Height(), 0, 0);
  out->Apply();
  return out;
}

}  // namespace slimetoy
