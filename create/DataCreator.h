// DataCreator: controller of the creation workshop. For now a shell: its
// state, the calls the simulation, the onboarding and the application shell
// make on it, and a stand-in for entering and cancelling (the main menu
// comes back through GameManager::RevertToPreviousState).
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace slimetoy {

class GameManager;
struct UIElement;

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
  GameManager* slimer = nullptr;       // the controller on the same node, taken on creation
  const UIElement* scrollTo = nullptr; // option to scroll into view next, or null

  bool IsActive() const { return state != State::Inactive; }
  void SetState(State s) { state = s; }
  // Enters the workshop (GameManager::OnCreateStart has hidden the main
  // interface and shown the busy panel): the busy panel goes two frames later.
  void OnCreateAfterAd();
  // The workshop's cancel control (and Escape in the workshop): back to
  // where the user came from.
  void OnCreateCancel();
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
