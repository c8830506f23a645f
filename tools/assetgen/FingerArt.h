// The onboarding hint's finger: a drawn hand pointing up with its index
// finger (pastel skin, soft pillow shading, a nail with a gloss, knuckle
// creases, the other fingers curled), and its soft shadow, as two pictures
// of the same size. Pure functions of the size: every build makes the same files.
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/gfx/Texture2D.h"

namespace slimetoy::assetgen {

// Size the pictures are drawn at, pixels; shown at half that in canvas units.
constexpr int kFingerWidth = 176;
constexpr int kFingerHeight = 240;
// Where the fingertip touches, as a fraction of the picture (its pivot).
engine::Vec2 FingerTipPivot();

std::shared_ptr<engine::Texture2D> FingerTexture();
// The hand's silhouette, dark, soft-edged and translucent.
std::shared_ptr<engine::Texture2D> FingerShadowTexture();

}  // namespace slimetoy::assetgen
