// ImageCodec: PNG (libpng) and JPEG (libjpeg-turbo) to and from Texture2D.
// Images are stored top row first; textures bottom row first, so rows are
// flipped both ways. Bad input raises FormatError (never a crash): corrupt or
// truncated data, and images whose declared size exceeds the pixel limit or
// PNG chunks declared longer than the data, refused before any memory is
// taken for them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/gfx/Texture2D.h"

namespace engine {

class ImageCodec {
 public:
  // Default limit on width x height of decoded images (4096 x 4096).
  static constexpr uint64_t kDefaultMaxPixels = 4096ull * 4096ull;
  static constexpr int kDefaultJpegQuality = 75;

  struct Size {
    uint64_t width = 0, height = 0;
  };

  static bool IsPng(std::span<const uint8_t> data);
  // The size a PNG declares in its header, read without decoding anything;
  // FormatError when the data does not start like a PNG.
  static Size PngSize(std::span<const uint8_t> data);
  static bool IsJpeg(std::span<const uint8_t> data);

  // Decodes into `tex`, resizing it to the image (mipmap setting kept) and
  // marking it for upload. On failure `tex` is unchanged.
  static void DecodePngInto(std::span<const uint8_t> data, Texture2D& tex, uint64_t maxPixels = kDefaultMaxPixels);
  static void DecodeJpegInto(std::span<const uint8_t> data, Texture2D& tex, uint64_t maxPixels = kDefaultMaxPixels);
  // Decodes an image that is drawn at most `maxSide` pixels wide and high,
  // no larger than that: a larger JPEG is decoded at libjpeg's reduced scale
  // (1/8 .. 7/8, memory and time taken for the reduced size only) and, when
  // even 1/8 is larger, averaged down by a whole factor; a larger PNG (which
  // has no reduced decoding) is refused. FormatError as DecodeInto, and for
  // images over `maxPixels` before any scaling.
  static void DecodeFittedInto(std::span<const uint8_t> data, Texture2D& tex, int maxSide,
                               uint64_t maxPixels = kDefaultMaxPixels);
  // PNG or JPEG by the file signature; FormatError for anything else.
  static void DecodeInto(std::span<const uint8_t> data, Texture2D& tex, uint64_t maxPixels = kDefaultMaxPixels);
  // The size the image's header gives (PNG or JPEG), checked as decoding
  // checks it (the signature, the limit, PNG chunks that run past the data):
  // FormatError otherwise. Nothing is decoded.
  static void ReadSize(std::span<const uint8_t> data, int& width, int& height, uint64_t maxPixels = kDefaultMaxPixels);
  // A new texture (no mipmaps) holding the image.
  static std::shared_ptr<Texture2D> DecodePng(std::span<const uint8_t> data, uint64_t maxPixels = kDefaultMaxPixels);
  static std::shared_ptr<Texture2D> DecodeJpeg(std::span<const uint8_t> data, uint64_t maxPixels = kDefaultMaxPixels);

  // 8-bit RGBA PNG of the texture's pixels (isReadable not required).
  static std::vector<uint8_t> EncodePng(const Texture2D& tex);
  // Baseline JPEG, alpha dropped; quality 1..100 (ArgumentError otherwise).
  static std::vector<uint8_t> EncodeJpeg(const Texture2D& tex, int quality = kDefaultJpegQuality);

 private:
  static void DecodeJpegScaled(std::span<const uint8_t> data, Texture2D& tex, uint64_t maxPixels, int maxSide);
};

}  // namespace engine
