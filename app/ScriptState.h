// What input scripts read of the toy itself (app and onboarding state, the
// slime's node). The one place that knows where the controller lives, so
// that scripts keep working when it moves.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class SceneNode;
}

namespace slimetoy::scriptstate {

// The names a script may expect, as the enumerations name their values.
inline constexpr std::array<std::string_view, 2> kAppStates = {"Play", "Select"};
inline constexpr std::array<std::string_view, 4> kOnboardStates = {"BeforePlay", "BeforeCreate", "FirstCreate", "Done"};

// The controller's app state, or none when the scene has no controller.
std::optional<std::string> AppStateName();
// The onboarding state the controller derives now, or none without one.
std::optional<std::string> OnboardStateName();
// The slime's own node (the controller's), or null.
engine::SceneNode* SlimeNode();

}  // namespace slimetoy::scriptstate
