// Fuzzes JPEG decoding (slime icons). Any input must decode or raise
// FormatError; a decoded image must re-encode and decode at the same size.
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
  try {
    engine::ImageCodec::DecodeJpegInto(std::span<const uint8_t>(data, size), tex);
  } catch (const engine::FormatError&) {
    return 0;
  }
  if (tex.Width() != w || tex.Height() != h) std::abort();
  auto again = engine::ImageCodec::DecodeJpeg(engine::ImageCodec::EncodeJpeg(tex));
  if (again->Width() != tex.Width() || again->Height() != tex.Height()) std::abort();
  return 0;
}
