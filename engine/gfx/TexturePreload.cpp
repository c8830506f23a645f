#include "engine/gfx/TexturePreload.h"

#include "engine/core/Preload.h"
#include "engine/core/Resources.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"

namespace engine {

void RegisterTexturePreload() {
  // Decoded exactly as Resources::Load<Texture2D> decodes (mipmaps on, same
  // size limit), which names the texture when it takes it.
  auto decode = [](std::span<const uint8_t> bytes, const std::string&, std::vector<std::string>&) {
    auto tex = std::make_shared<Texture2D>(1, 1, true);
    ImageCodec::DecodeInto(bytes, *tex, Resources::kMaxTexturePixels);
    return std::shared_ptr<void>(tex);
  };
  const std::vector<std::string> folders = {"", "Textures/", "UIImages/", "UIImages/Creation/", "UIImages/Childs/"};
  Preload::RegisterKind<Texture2D>(".png", folders, decode);
  Preload::RegisterKind<Texture2D>(".jpg", folders, decode);
}

}  // namespace engine
