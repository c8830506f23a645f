// Texture2D: an RGBA8 image with a CPU copy of its pixels, shared through
// std::shared_ptr<Texture2D>. Pixel rows run bottom to top: index
// x + y * Width(), y = 0 is the bottom row (as GL reads and samples them).
// Pixel changes reach the GPU after Apply().
//
// A texture only drawn (releasePixelsOnUpload: the resource store's, unless
// their settings keep them readable) gives up its CPU copy once the renderer
// has uploaded it: it is then no longer readable, and the GPU holds its
// pixels (CommonUtils::TextureToReadable reads them back from there).
//
// A texture may also get its pixels later (DecodeLater, for images a scene
// load read ahead): it has its size at once, its image is decoded on the
// shared workers once StartDecoding is called, and the first call that needs
// the pixels waits for them (or decodes them itself if no worker has).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror };

class Texture2D {
 public:
  // Largest accepted width or height.
  static constexpr int kMaxSize = 16384;

  // ArgumentError unless 1 <= width, height <= kMaxSize. Pixels start
  // transparent black.
  Texture2D(int width, int height, bool mipmaps = true);
  // Independent copy of the pixels and settings (new identity, same name).
  Texture2D(const Texture2D& other);
  Texture2D& operator=(const Texture2D&) = delete;

  std::string name;
  // False for textures whose pixels are not kept on the CPU: the pixel
  // getters and setters then raise InvalidOperationError.
  bool isReadable = true;
  // The renderer frees the CPU copy of the pixels after the first upload
  // (ReleasePixelData): for textures that are only drawn.
  bool releasePixelsOnUpload = false;
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool HasMipmaps() const { return mipmaps_; }

  // Changes the size (pixels become transparent black), as decoding into an
  // existing texture does. ArgumentError for a size out of range.
  void Reinitialize(int width, int height);
  void Reinitialize(int width, int height, bool mipmaps);

  std::vector<Rgba> GetPixels() const;
  // ArgumentError unless exactly Width() * Height() colours; channels are
  // clamped to [0, 1] and rounded to 8 bits.
  void SetPixels(const std::vector<Rgba>& pixels);
  const std::vector<Rgba32>& GetPixels32() const;
  void SetPixels32(const std::vector<Rgba32>& pixels);
  // Direct access for bulk writers (decoders, read-back); call Apply after.
  // A released texture gets a fresh (transparent) CPU copy to write into.
  std::vector<Rgba32>& MutablePixels32();
  // The stored pixels whatever isReadable says: for the renderer's upload
  // and the encoders, which work on the engine side of the texture. Empty
  // once released.
  const std::vector<Rgba32>& PixelData() const {
    Resolve();
    return pixels_;
  }
  // Whether the CPU copy of the pixels is still held.
  bool HasPixelData() const {
    Resolve();
    return !pixels_.empty();
  }
  // Frees the CPU copy (the GPU's stays); the texture is no longer readable.
  void ReleasePixelData();

  // The pixels to come: the texture is width x height now, and `decode`
  // fills a texture with the image (of exactly that size) when they are
  // needed, on a worker after StartDecoding or else where they are first
  // needed. When it throws, the texture stays transparent and `failed` is
  // told why (on the thread that needs the pixels).
  void DecodeLater(int width, int height, std::function<void(Texture2D&)> decode,
                   std::function<void(const std::string&)> failed);
  // Starts the pending decode on the shared workers (nothing when none is
  // pending, or in a build without threads: there it is decoded on first use).
  void StartDecoding();
  bool IsDecodePending() const { return pending_ != nullptr; }

  // Coordinates outside the image follow wrapMode (repeat, clamp or mirror).
  Rgba GetPixel(int x, int y) const;
  // OutOfRangeError outside the image.
  void SetPixel(int x, int y, Rgba c);

  // Marks the pixels for upload to the GPU.
  void Apply() { ++version_; }
  // Moves on each Apply or size change (renderer cache key with Id()).
  uint64_t Version() const { return version_; }
  uint64_t Id() const { return id_; }

 private:
  struct Pending;  // a decode to come, shared with the worker running it
  void CheckReadable() const;
  // Waits for (or runs) the pending decode and takes its pixels.
  void Resolve() const {
    if (pending_) TakePending();
  }
  void TakePending() const;
  static void CheckSize(int width, int height);
  static uint64_t NextId();

  int width_;
  int height_;
  bool mipmaps_;
  // The pixels, and what changes them, may arrive from a pending decode
  // inside a const call: they are the texture's state as soon as asked for.
  mutable std::vector<Rgba32> pixels_;
  mutable uint64_t version_ = 1;
  mutable std::shared_ptr<Pending> pending_;
  uint64_t id_ = NextId();
};

}  // namespace engine
