/*
 * Stores an image as 8-bit RGBA rows, pixel (x, y) at index x + y * width, and converts to and
 * from float colours. Construction and Reinitialize size the array to width * height, and the bulk
 * setters accept exactly that many pixels. The Get and Set methods throw unless isReadable is set,
 * while MutablePixels32 skips that check. Setting pixels does not move version_, but Reinitialize
 * does.
 */
#include "engine/gfx/Texture2D.h"

#include <atomic>
#include <cmath>

#include "engine/core/Errors.h"

namespace engine {

namespace {
// A NaN channel would make the 8-bit conversion undefined: store it as 0.
Rgba32 Quantize(Rgba c) {
  auto fix = [](float v) { return std::isnan(v) ? 0.0f : v; };
  return ToRgba32({fix(c.r), fix(c.g), fix(c.b), fix(c.a)});
}
}  // namespace

uint64_t Texture2D::NextId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

void Texture2D::CheckSize(int width, int height) {
  if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
    throw ArgumentError("Texture size " + std::to_string(width) + " x " + std::to_string(height) +
                        " is outside 1 .. " + std::to_string(kMaxSize));
}

Texture2D::Texture2D(int width, int height, bool mipmaps) : width_(width), height_(height), mipmaps_(mipmaps) {
  CheckSize(width, height);
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Rgba32{});
}

// Copies the pixels without CheckReadable, so an unreadable texture can be copied too; the copy
// takes over the flag. version_ is not carried over.
Texture2D::Texture2D(const Texture2D& o)
    : name(o.name), isReadable(o.isReadable), filterMode(o.filterMode), wrapMode(o.wrapMode),
      width_(o.width_), height_(o.height_), mipmaps_(o.mipmaps_), pixels_(o.pixels_) {}

void Texture2D::Reinitialize(int width, int height) { Reinitialize(width, height, mipmaps_); }

void Texture2D::Reinitialize(int width, int height, bool mipmaps) {
  // Checked before any member changes, so a bad size throws with the old image intact.
  CheckSize(width, height);
  width_ = width;
  height_ = height;
  mipmaps_ = mipmaps;
  // Resets every pixel, even when the size stays the same.
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Rgba32{});
  ++version_;
}

void Texture2D::CheckReadable() const {
  if (!isReadable)
    throw InvalidOperationError("Texture '" + name + "' is not readable; make a readable copy first");
}

std::vector<Rgba> Texture2D::GetPixels() const {
  CheckReadable();
  std::vector<Rgba> out(pixels_.size());
  for (size_t i = 0; i < pixels_.size(); ++i) out[i] = ToRgba(pixels_[i]);
  return out;
}

void Texture2D::SetPixels(const std::vector<Rgba>& pixels) {
  CheckReadable();
  // Checked before the loop, so a wrong count leaves the image untouched.
  if (pixels.size() != pixels_.size())
    throw ArgumentError("Texture '" + name + "': " + std::to_string(pixels.size()) + " pixels given, " +
                        std::to_string(pixels_.size()) + " expected");
  for (size_t i = 0; i < pixels.size(); ++i) pixels_[i] = Quantize(pixels[i]);
}

const std::vector<Rgba32>& Texture2D::GetPixels32() const {
  CheckReadable();
  // A reference to the live array, so later pixel writes show through it.
  return pixels_;
}

void Texture2D::SetPixels32(const std::vector<Rgba32>& pixels) {
  CheckReadable();
  if (pixels.size() != pixels_.size())
    throw ArgumentError("Texture '" + name + "': " + std::to_string(pixels.size()) + " pixels given, " +
                        std::to_string(pixels_.size()) + " expected");
  pixels_.assign(pixels.begin(), pixels.end());
}

std::vector<Rgba32>& Texture2D::MutablePixels32() { return pixels_; }

namespace {
int WrapCoord(int v, int size, TextureWrapMode mode) {
  if (v >= 0 && v < size) return v;
  switch (mode) {
    case TextureWrapMode::Clamp:
      return v < 0 ? 0 : size - 1;
    case TextureWrapMode::Mirror: {
      int period = 2 * size;
      // In C++ the remainder of a negative number is not positive, so the period is added and the
      // remainder taken again. For size 4 the period is 8: -1 becomes 7 and mirrors to 0, while 5
      // mirrors to 2.
      int m = ((v % period) + period) % period;
      return m < size ? m : period - 1 - m;
    }
    case TextureWrapMode::Repeat:
    default:
      // The same double remainder: for size 4, -1 becomes 3 and 5 becomes 1.
      return ((v % size) + size) % size;
  }
}
}  // namespace

Rgba Texture2D::GetPixel(int x, int y) const {
  CheckReadable();
  // Wrapping brings any coordinate into range, so reads outside the image follow wrapMode instead
  // of throwing.
  x = WrapCoord(x, width_, wrapMode);
  y = WrapCoord(y, height_, wrapMode);
  return ToRgba(pixels_[static_cast<size_t>(x) + static_cast<size_t>(y) * width_]);
}

void Texture2D::SetPixel(int x, int y, Rgba c) {
  CheckReadable();
  // Writes are not wrapped as reads are: a coordinate outside the image throws.
  if (x < 0 || y < 0 || x >= width_ || y >= height_)
    throw OutOfRangeError("Texture '" + name + "': pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                          ") outside " + std::to_string(width_) + " x " + std::to_string(height_));
  pixels_[static_cast<size_t>(x) + static_cast<size_t>(y) * width_] = Quantize(c);
}

}  // namespace engine
