// DataCreator: controller of the creation workshop. For now its state and
// the two calls the simulation and the onboarding make on it.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace slimetoy {

class DataCreator : public engine::Component {
 public:
  enum class State : int32_t {
    Inactive = 0,        // workshop closed
    ProtoSelect = 1,     // base buttons shown
    ProtoStir = 2,       // base animation running
    ColorSelect = 3,     // colour buttons shown
    ColorStir = 4,       // colour animation running
    ChildrenSelect = 5,  // decoration buttons shown
    ChildrenStir = 6,    // decoration animation running
    LabelSelect = 7,     // label entry and done panel
  };

  // The single workshop, or null before one is created.
  static DataCreator* Instance() { return instance; }

  State state = State::Inactive;

  bool IsActive() const { return state != State::Inactive; }
  void SetState(State s) { state = s; }
  // A real finger lifted from the slime: during a stir stage, the stir hint
  // comes back 4 s later.
  void OnFingerUp();
  // Creations completed so far (the event counter "CreateDone").
  int GetCompletedCreationCount() const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  static inline DataCreator* instance = nullptr;
};

}  // namespace slimetoy
