// Fuzzes PNG decoding (the user texture inside slime files and share strings,
// texture assets). Any input must decode or raise FormatError; a decoded image
// must survive our encoder and a second decode pixel for pixel, and have the
// size its header declares (PngSize).
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/core/Errors.h"
#include "engine/gfx/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The header alone (what a scene load reads ahead) gives the size a decode gives.
  int w = -1, h = -1;
  try {
    engine::ImageCodec::ReadSize(std::span<const uint8_t>(data, size), w, h);
  } catch (const engine::FormatError&) {
    w = h = -1;
  }
  engine::Texture2D tex(1, 1, false);
  const std::span<const uint8_t> bytes(data, size);
  try {
    engine::ImageCodec::DecodePngInto(bytes, tex);
  } catch (const engine::FormatError&) {
    return 0;
  }
  // The header's size, which the budgets read without decoding, is the
  // size of the image decoded.
  const engine::ImageCodec::Size size0 = engine::ImageCodec::PngSize(bytes);
  if (size0.width != static_cast<uint64_t>(tex.Width()) || size0.height != static_cast<uint64_t>(tex.Height()))
    std::abort();
  if (tex.Width() != w || tex.Height() != h) std::abort();
  auto again = engine::ImageCodec::DecodePng(engine::ImageCodec::EncodePng(tex));
  if (again->Width() != tex.Width() || again->Height() != tex.Height() || again->PixelData() != tex.PixelData())
    std::abort();  // PNG is lossless: what we write must read back as it was
  return 0;
}
