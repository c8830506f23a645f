// Fuzzes JPEG decoding (slime icons). Any input must decode or raise
// FormatError; a decoded image must re-encode and decode at the same size.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/core/Errors.h"
#include "engine/gfx/ImageCodec.h"

// Decoded to fit a 64-pixel icon (libjpeg's reduced scales, then
// averaging): a FormatError or an image no larger than that.
void CheckFitted(std::span<const uint8_t> data) {
  engine::Texture2D fitted(1, 1, false);
  try {
    engine::ImageCodec::DecodeFittedInto(data, fitted, 64);
  } catch (const engine::FormatError&) {
    return;
  }
  if (fitted.Width() > 64 || fitted.Height() > 64) std::abort();
}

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
    CheckFitted(std::span<const uint8_t>(data, size));
    return 0;
  }
  CheckFitted(std::span<const uint8_t>(data, size));
  if (tex.Width() != w || tex.Height() != h) std::abort();
  auto again = engine::ImageCodec::DecodeJpeg(engine::ImageCodec::EncodeJpeg(tex));
  if (again->Width() != tex.Width() || again->Height() != tex.Height()) std::abort();
  return 0;
}
