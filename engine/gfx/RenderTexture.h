// RenderTexture: an off-screen render target of RGBA8 colour and an optional
// 24-bit depth buffer. This is the description; the renderer creates and
// caches the GL objects for it (by Id) and frees them once it is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class RenderTexture {
 public:
  // ArgumentError for sizes outside 1 .. 16384 or depth bits other than 0, 16, 24.
  RenderTexture(int width, int height, int depthBits = 24);
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  std::string name;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int DepthBits() const { return depthBits_; }
  uint64_t Id() const { return id_; }

  // The target that reads (ReadPixels) and unassigned draws use; null is the
  // screen (the default framebuffer).
  static std::shared_ptr<RenderTexture> Active();
  static void SetActive(std::shared_ptr<RenderTexture> target);

 private:
  int width_;
  int height_;
  int depthBits_;
  uint64_t id_;
};

}  // namespace engine
