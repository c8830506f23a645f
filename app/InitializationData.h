// InitializationData: writes the first-launch preferences once per install:
// which shipped slimes and creation options are free from the start. Runs
// its creation step right after Initialization. The creation workshop's
// option catalogue joins it with the workshop.
#pragma once

#include "engine/core/Component.h"

namespace slimetoy {

class InitializationData : public engine::Component {
 public:
  static InitializationData* Instance() { return instance; }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  // Stores 1 under every first-launch unlock key and "FirstLaunch", then
  // writes the store; nothing when "FirstLaunch" exists.
  static void PlayerSettings();
  static inline InitializationData* instance = nullptr;
};

}  // namespace slimetoy
