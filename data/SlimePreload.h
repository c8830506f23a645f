// Slime files as a kind of Preload: a background scene load decodes the
// record of the slime it will open on its worker (and reads ahead the
// materials, textures and decoration template the record names), and
// DataStorage::GetSlimeData takes it.
#pragma once

namespace slimetoy {

// Registers ".sdata", read only when a load names the file itself.
void RegisterSlimePreload();

}  // namespace slimetoy
