// The application state: playing with the slime or choosing one in the gallery.
#pragma once

#include <cstdint>
#include <string>

namespace slimetoy {

enum class AppState : int32_t {
  Play = 0,    // the slime is shown full screen and can be played with
  Select = 1,  // the gallery is shown
};

inline std::string ToString(AppState s) {
  switch (s) {
    case AppState::Play: return "Play";
    case AppState::Select: return "Select";
  }
  return std::to_string(static_cast<int32_t>(s));
}

}  // namespace slimetoy
