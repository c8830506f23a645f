// Texture images (PNG, JPEG) as a kind of Preload: a background scene load
// reads them on its worker, and the ones the resource store takes are decoded
// on the shared workers from then on (the rest never are).
#pragma once

namespace engine {

// Registers ".png" and ".jpg" under the folders the resource store searches
// for texture names ("", "Textures/", "UIImages/", "UIImages/Creation/", "UIImages/Childs/").
void RegisterTexturePreload();

}  // namespace engine
