// Sounds (WAV files) as a kind of Preload: a background scene load decodes
// the samples on its worker, and the scene's sound loader takes them.
#pragma once

namespace engine {

// Registers ".wav" for asset paths ("Sounds/NAME").
void RegisterSoundPreload();

}  // namespace engine
