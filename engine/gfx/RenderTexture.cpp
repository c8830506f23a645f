/*
 * Checks and stores the size and depth of a render target, and holds the one active target for the
 * whole program.
 */
#include "engine/gfx/RenderTexture.h"

#include <atomic>

#include "engine/core/Errors.h"
#include "engine/gfx/Texture2D.h"

namespace engine {

namespace {
std::atomic<uint64_t> gNextId{1};
// Shares ownership, so the active target stays alive until another one or null is set.
std::shared_ptr<RenderTexture> gActive;
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : width_(width), height_(height), depthBits_(depthBits), id_(gNextId++) {
  // A throw here has already used up an id, so ids can have gaps but do not repeat.
  if (width < 1 || height < 1 || width > Texture2D::kMaxSize || height > Texture2D::kMaxSize)
    throw ArgumentError("Render texture size " + std::to_string(width) + " x " + std::to_string(height) +
                        " is outside 1 .. " + std::to_string(Texture2D::kMaxSize));
  if (depthBits != 0 && depthBits != 16 && depthBits != 24)
    throw ArgumentError("Render texture depth must be 0, 16 or 24 bits, not " + std::to_string(depthBits));
}

std::shared_ptr<RenderTexture> RenderTexture::Active() { return gActive; }
void RenderTexture::SetActive(std::shared_ptr<RenderTexture> target) { gActive = std::move(target); }

}  // namespace engine
