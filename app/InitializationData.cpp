#include "app/InitializationData.h"

#include <string>

#include "engine/core/Prefs.h"

namespace slimetoy {

void InitializationData::PlayerSettings() {
  using engine::Prefs;
  if (Prefs::HasKey("FirstLaunch")) return;
  auto unlockNumbered = [](const std::string& prefix, int last) {
    for (int i = 1; i <= last; ++i) Prefs::SetInt(prefix + std::to_string(i), 1);
  };
  unlockNumbered("SlimeUnlockedSlime", 30);
  unlockNumbered("Creation", 10);
  Prefs::SetInt("ColorNone", 1);
  unlockNumbered("Color", 10);
  Prefs::SetInt("ChildDecoNone", 1);
  unlockNumbered("ChildDeco", 7);
  Prefs::SetInt("FirstLaunch", 1);
  Prefs::Save();
}

void InitializationData::OnCreate() {
  PlayerSettings();
  instance = this;
}

void InitializationData::OnDestroy() {
  if (instance == this) instance = nullptr;
}

}  // namespace slimetoy
