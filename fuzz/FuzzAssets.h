// A small asset folder for the fuzz targets whose input names assets: the
// project's material files and decoration template, and tiny generated
// textures and a mesh under the names they refer to.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/gfx/AssetFiles.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture2D.h"
#include "fuzz/FuzzSupport.h"

namespace fuzzsupport {

// Builds the folder once and makes it the asset folder; returns its path.
inline const std::string& AssetFolder() {
  static const std::string dir = [] {
    namespace fs = std::filesystem;
    const std::string root = engine::files::Join(ScratchDir(), "assets");
    const fs::path source = fs::path(SLIMETOY_SOURCE_DIR) / "assets";
    for (const char* folder : {"Materials", "Meshes"}) {
      fs::create_directories(fs::path(root) / folder);
      for (const auto& entry : fs::directory_iterator(source / folder))
        fs::copy_file(entry.path(), fs::path(root) / folder / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    }
    engine::Texture2D tex(4, 4, false);
    auto& px = tex.MutablePixels32();
    for (size_t i = 0; i < px.size(); ++i)
      px[i] = {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16), 128, static_cast<uint8_t>(i * 8)};
    tex.Apply();
    const auto png = engine::ImageCodec::EncodePng(tex);
    for (const char* name : {"Textures/Slime1.png", "Textures/Slime1_Normal.png", "UIImages/Childs/StarGloss.png",
                             "UIImages/Creation/Base1.png"})
      engine::files::WriteAtomic(engine::files::Join(root, name), png);
    engine::files::WriteAtomic(engine::files::Join(root, "UIImages/Icon.jpg"), engine::ImageCodec::EncodeJpeg(tex));
    engine::Mesh star("ChildStar");
    star.SetVertices({{0, 1, 0}, {-1, -1, 0}, {1, -1, 0}});
    star.SetUVs({{0.5f, 1}, {0, 0}, {1, 0}});
    star.SetTriangles({0, 1, 2});
    engine::files::WriteAtomic(engine::files::Join(root, "Meshes/ChildStar.mesh.json"),
                               engine::MeshToJson(star).dump());
    engine::Paths::SetAssetDir(root);
    return root;
  }();
  return dir;
}

}  // namespace fuzzsupport
