// Texture images (PNG, JPEG) as a kind of Preload: a background scene load
// decodes the pixels on its worker, and the resource store takes them.
#pragma once

namespace engine {

// Registers ".png" and ".jpg" under the folders the resource store searches
// for texture names ("", "Textures/", "UIImages/", "UIImages/Creation/", "UIImages/Childs/").
void RegisterTexturePreload();

}  // namespace engine
