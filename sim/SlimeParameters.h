// The slime's physics and look parameters, defined once: one line each,
//   X(type, name, start value, access)
// with access Public (a public field of SlimeSimulation) or Private (a
// private field with accessors of its own). Everything that lists the
// parameters expands this table:
//   - SlimeSimulation: the fields with their start values, and the step's
//     copy of them with NaN read as the start value;
//   - SlimeSimulation::ForEachParameter(f): f(name, field, start) for each,
//     with `field` a member pointer (the scene file's GameManager settings in
//     app/AppComponents.cpp, slimetoy-cli simulate --set, the tests);
//   - MainData capture and apply (data/MainDataApply.cpp), by the record
//     members of the same names.
// The order is the one `slimetoy-cli simulate --help` lists. Adding a
// parameter is one line here (plus a record member of the same name, when
// slime files are to carry it). Units are per step: one step per frame.
#pragma once

#include "data/FlipProtectionLevel.h"
#include "data/SpecialEffect.h"
#include "engine/core/Math.h"

// clang-format off
#define SLIMETOY_SLIME_PARAMETERS(X)                                                                              \
  X(float, velocityDecay, 0.01f, Public)                  /* fraction of velocity lost per step */               \
  X(float, stretchFactor, 0.49f, Public)                  /* spring gain */                                      \
  X(float, physicsSpeed, 1.0f, Public)                    /* depth restoring rate and spring strength */         \
  X(float, tightnessFactor, 1.0f, Public)                 /* rest lengths scale by (2 - tightnessFactor) */      \
  X(FlipProtectionLevel, flipProtectionLevel, FlipProtectionLevel::None, Public)  /* fold protection */          \
  X(bool, isFixedDuringSwipe, true, Public)               /* pin vertices under a moving finger */               \
  X(float, materialStickiness, 0.0f, Public)              /* depth kick when a finger lifts */                   \
  X(float, pokeEffect, 0.0f, Public)                      /* upward kick when a deep press lifts */              \
  X(float, relativeMovementConstraint, 0.2f, Public)      /* largest neighbour distance, fraction of the sheet */\
  X(float, fingerPressStrength, 0.5f, Public)             /* how deep a finger presses */                        \
  X(float, fingerRadius, 1.0f, Public)                    /* local units */                                      \
  X(float, fingerStrength, 1.0f, Public)                  /* sharpness of the finger's edge */                   \
  X(bool, isStickyBubble, false, Public)                  /* bubbles stay until popped */                        \
  X(float, bubbleFrequency, 0.0f, Public)                 /* 0 = no bubbles, toward 1 = often */                 \
  X(float, movementSoundDecayDuration, 0.8f, Public)      /* fall rate of the move sound */                      \
  X(float, refractionLevel, 0.0f, Public)                 /* refraction strength; off at |level| <= 0.01 */      \
  X(SpecialEffect, specialEffect, SpecialEffect::None, Public)  /* light animation */                            \
  X(engine::Rgba, ambientLightColor, engine::Rgba::Clear(), Public)  /* the scene's ambient light */             \
  X(bool, overrideTextureHue, false, Public)              /* tint the texture */                                 \
  X(engine::Rgba, textureOverrideColor, engine::Rgba::Clear(), Public)  /* the tint colour */                    \
  X(bool, applyInitialForces, false, Private)             /* random start-up wobble */
// clang-format on

// Expand `declaration` only for parameters of the given access (the class
// declares its public and private parameters in their sections).
#define SLIMETOY_PARAMETER_IF_Public_Public(...) __VA_ARGS__
#define SLIMETOY_PARAMETER_IF_Public_Private(...)
#define SLIMETOY_PARAMETER_IF_Private_Public(...)
#define SLIMETOY_PARAMETER_IF_Private_Private(...) __VA_ARGS__
#define SLIMETOY_PARAMETER_IF(want, access, ...) SLIMETOY_PARAMETER_IF_##want##_##access(__VA_ARGS__)
