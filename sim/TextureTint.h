// The per-pixel arithmetic of the slime's texture tint (SlimeSimulation's
// GetPixelHSVs and ChangeArrayHueSaturation): RGB to HSV of the captured
// pixels, and one tint of every pixel from them. Four pixels go at a time
// where the processor has SSE2, each lane doing exactly the float operations
// of the one-pixel functions in their order, so the results are the same bits
// as pixel by pixel.
#pragma once

#include <array>
#include <cstddef>

#include "engine/core/Math.h"

namespace slimetoy::tint {

// engine::RgbToHsv of each of the n pixels into out (h, s, v).
void PixelsToHsv(const engine::Rgba* px, std::array<float, 3>* out, size_t n);

// One pixel of the tint: the captured (h, s, v), the hue turned by d (unless
// hue is -1), saturation and value shifted and clamped (each unless 0), back
// to RGB with alpha 1.
engine::Rgba TintOne(const std::array<float, 3>& hsv, float d, float hue, float saturation, float value);

// TintOne of each of the n pixels into out.
void TintPixels(const std::array<float, 3>* hsv, engine::Rgba* out, size_t n, float d, float hue, float saturation,
                float value);

}  // namespace slimetoy::tint
