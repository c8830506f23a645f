// slimetoy-assetgen OUTDIR: writes the generated binary assets into the asset
// tree OUTDIR (the build runs it into build/assets). Same output every run.
#include <exception>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/gfx/AssetFiles.h"
#include "engine/gfx/ImageCodec.h"
#include "tools/assetgen/FingerArt.h"
#include "tools/assetgen/Generators.h"

namespace {

using namespace slimetoy::assetgen;

// Encodes the texture as PNG and writes it to path, which is relative to the asset folder dir.
// Failures come out as exceptions for main to report.
void WritePng(const std::string& dir, const std::string& path, const engine::Texture2D& tex) {
  engine::files::WriteAtomic(engine::files::Join(dir, path), engine::ImageCodec::EncodePng(tex));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: slimetoy-assetgen OUTDIR\n"
                 "Writes the generated textures and meshes into the asset folder OUTDIR.\n";
    return 2;
  }
  const std::string out = argv[1];
  try {
    // One seed goes to both the colour texture and the normal map, together with the same size of
    // 256, so the two calls describe the same surface.
    constexpr unsigned kSlimeSeed = 1;
    WritePng(out, "Textures/Slime1.png", *SlimeTexture(256, kSlimeSeed));
    WritePng(out, "Textures/Slime1_Normal.png", *SlimeNormalMap(256, kSlimeSeed));
    WritePng(out, "UIImages/Finger.png", *FingerTexture());
    WritePng(out, "UIImages/FingerShadow.png", *FingerShadowTexture());
    auto star = RoundedStarMesh(0.25f, 3, 60);
    // dump() without an indent puts the mesh on a single line, and the newline ends the file.
    engine::files::WriteAtomic(engine::files::Join(out, "Meshes/ChildStar.mesh.json"),
                               engine::MeshToJson(*star).dump() + "\n");
  } catch (const std::exception& e) {
    // Status 1 means generating or writing failed; a wrong argument count returns 2 above.
    std::cerr << "slimetoy-assetgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
