// Scene-file factory of AudioSource (every component also takes "enabled"
// and "order"):
//   AudioSource  "clip": "Sounds/NAME" (Sounds/NAME.wav in the asset folder),
//                "loop", "volume", "pitch", "playOnAwake", "mute"
// A clip is read once per path and shared by every source that plays it.
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace engine
