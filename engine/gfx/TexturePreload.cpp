#include "engine/gfx/TexturePreload.h"

#include "engine/core/Log.h"
#include "engine/core/Preload.h"
#include "engine/core/Resources.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"

namespace engine {

void RegisterTexturePreload() {
  // Only the header is read here: the image is decoded if and when the
  // resource store takes the texture (on the shared workers, while the scene
  // is built), exactly as Resources::Load<Texture2D> decodes (mipmaps on, the
  // same size limit). Most of what a scene names is not needed at its start.
  auto decode = [](std::span<const uint8_t> bytes, const std::string& path, std::vector<std::string>&) {
    int w = 0, h = 0;
    ImageCodec::ReadSize(bytes, w, h, Resources::kMaxTexturePixels);
    auto tex = std::make_shared<Texture2D>(1, 1, true);
    tex->DecodeLater(
        w, h,
        [data = std::vector<uint8_t>(bytes.begin(), bytes.end())](Texture2D& into) {
          ImageCodec::DecodeInto(data, into, Resources::kMaxTexturePixels);
        },
        [path](const std::string& why) { log::Error("Unable to load asset " + path + ": " + why); });
    return std::shared_ptr<void>(tex);
  };
  const std::vector<std::string> folders = {"", "Textures/", "UIImages/", "UIImages/Creation/", "UIImages/Childs/"};
  Preload::RegisterKind<Texture2D>(".png", folders, decode);
  Preload::RegisterKind<Texture2D>(".jpg", folders, decode);
}

}  // namespace engine
