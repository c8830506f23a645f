// SlimeParameters: the slime's physics and look parameters as one plain
// value, held by the simulation (SlimeSimulation::parameters) and copied as a
// whole by whoever changes them for a while (sim/ParameterTakeover.h).
//
// The table below is the only list of them: one line each,
//   X(type, name, start value)
// It gives the struct's fields with their start values, the enumeration
// SlimeParameter (one value per field, same name), and ForEachParameter(f),
// which calls f(name, member pointer) for each in table order. Everything
// that treats every parameter alike goes through ForEachParameter: the step's
// copy with a NaN read as the start value, the scene file's GameManager
// settings (app/AppComponents.cpp), slimetoy-cli simulate --set, and MainData
// capture and apply (data/MainDataApply.cpp, which refuses to build when the
// record lacks a member of a parameter's name; data/MainData.h lists the
// record's members that are no parameters).
//
// Adding a parameter: one line here, and a member of the same name in
// MainData (data/MainData.h, data/RecordMembers.h) when slime files are to
// carry it (otherwise the build says which parameter has no record member).
// The order is the one `slimetoy-cli simulate --help` lists. Units are per
// step: one step per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/FlipProtectionLevel.h"
#include "data/SpecialEffect.h"
#include "engine/core/Math.h"

// clang-format off
#define SLIMETOY_SLIME_PARAMETERS(X)                                                                       \
  X(float, velocityDecay, 0.01f)                  /* fraction of velocity lost per step */                \
  X(float, stretchFactor, 0.49f)                  /* spring gain */                                       \
  X(float, physicsSpeed, 1.0f)                    /* depth restoring rate and spring strength */          \
  X(float, tightnessFactor, 1.0f)                 /* rest lengths scale by (2 - tightnessFactor) */       \
  X(FlipProtectionLevel, flipProtectionLevel, FlipProtectionLevel::None)  /* fold protection */           \
  X(bool, isFixedDuringSwipe, true)               /* pin vertices under a moving finger */                \
  X(float, materialStickiness, 0.0f)              /* depth kick when a finger lifts */                    \
  X(float, pokeEffect, 0.0f)                      /* upward kick when a deep press lifts */               \
  X(float, relativeMovementConstraint, 0.2f)      /* largest neighbour distance, fraction of the sheet */ \
  X(float, fingerPressStrength, 0.5f)             /* how deep a finger presses */                         \
  X(float, fingerRadius, 1.0f)                    /* local units */                                       \
  X(float, fingerStrength, 1.0f)                  /* sharpness of the finger's edge */                    \
  X(bool, isStickyBubble, false)                  /* bubbles stay until popped */                         \
  X(float, bubbleFrequency, 0.0f)                 /* 0 = no bubbles, toward 1 = often */                  \
  X(float, movementSoundDecayDuration, 0.8f)      /* fall rate of the move sound */                       \
  X(float, refractionLevel, 0.0f)                 /* refraction strength; off at |level| <= 0.01 */       \
  X(SpecialEffect, specialEffect, SpecialEffect::None)  /* light animation */                             \
  X(engine::Rgba, ambientLightColor, engine::Rgba::Clear())  /* the scene's ambient light */              \
  X(bool, overrideTextureHue, false)              /* tint the texture */                                  \
  X(engine::Rgba, textureOverrideColor, engine::Rgba::Clear())  /* the tint colour */                     \
  X(bool, applyInitialForces, false)              /* random start-up wobble */
// clang-format on

namespace slimetoy {

struct SlimeParameters {
#define SLIMETOY_PARAMETER_FIELD(type, name, start) type name = start;
  SLIMETOY_SLIME_PARAMETERS(SLIMETOY_PARAMETER_FIELD)
#undef SLIMETOY_PARAMETER_FIELD

  bool operator==(const SlimeParameters&) const = default;
};

// One value per parameter, named as its field, in table order.
enum class SlimeParameter : int {
#define SLIMETOY_PARAMETER_ID(type, name, start) name,
  SLIMETOY_SLIME_PARAMETERS(SLIMETOY_PARAMETER_ID)
#undef SLIMETOY_PARAMETER_ID
};

#define SLIMETOY_PARAMETER_COUNT(type, name, start) +1
inline constexpr size_t kSlimeParameterCount = 0 SLIMETOY_SLIME_PARAMETERS(SLIMETOY_PARAMETER_COUNT);
#undef SLIMETOY_PARAMETER_COUNT

// f(name, member) for every parameter in table order; `member` is the
// pointer to the SlimeParameters field (its type tells the parameter's).
template <class F>
constexpr void ForEachParameter(F&& f) {
#define SLIMETOY_VISIT_PARAMETER(type, name, start) f(std::string_view(#name), &SlimeParameters::name);
  SLIMETOY_SLIME_PARAMETERS(SLIMETOY_VISIT_PARAMETER)
#undef SLIMETOY_VISIT_PARAMETER
}

// The parameter's name ("physicsSpeed"); "" for a value outside the table.
constexpr std::string_view ParameterName(SlimeParameter id) {
  std::string_view out;
  int i = 0;
  ForEachParameter([&](std::string_view name, auto) {
    if (i++ == static_cast<int>(id)) out = name;
  });
  return out;
}

// Copies one parameter from `from` to `to`.
constexpr void CopyParameter(SlimeParameter id, const SlimeParameters& from, SlimeParameters& to) {
  int i = 0;
  ForEachParameter([&](std::string_view, auto member) {
    if (i++ == static_cast<int>(id)) to.*member = from.*member;
  });
}

// Whether `name` names a parameter.
constexpr bool IsParameterName(std::string_view name) {
  bool found = false;
  ForEachParameter([&](std::string_view n, auto) { found = found || n == name; });
  return found;
}

}  // namespace slimetoy
