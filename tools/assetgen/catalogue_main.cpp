// slimetoy-cataloguegen OUTDIR CATALOGUE: writes the generated assets of the
// shipped catalogue into the built asset tree OUTDIR: the slime looks
// (Textures/), the glitter detail maps, the colour stage's spot, the
// decoration sprites and quad, the interface art kit (UIImages/UI/) and the
// pictures of the workshop's options named in CATALOGUE (the scene or scene
// part file with the InitializationData settings). The option pictures are drawn from the
// built slime descriptions (OUTDIR/Slimes/*.sdata), so it runs after them.
// Same output every run.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/InitializationData.h"
#include "data/MainData.h"
#include "data/NrbfDecoder.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/JsonValues.h"
#include "engine/core/Resources.h"
#include "engine/gfx/AssetFiles.h"
#include "engine/gfx/ImageCodec.h"
#include "tools/assetgen/CatalogueArt.h"
#include "tools/assetgen/DecoSprites.h"
#include "tools/assetgen/SlimeLooks.h"
#include "tools/assetgen/UiArt.h"

namespace {

using namespace slimetoy;
using namespace slimetoy::assetgen;
namespace files = engine::files;

// Writes files from several threads; the folders are made beforehand.
struct Writer {
  std::string out;
  std::atomic<int> written{0};

  void Folder(const std::string& assetPath) {
    size_t slash = assetPath.rfind('/');
    if (slash != std::string::npos) files::CreateDirectories(files::Join(out, assetPath.substr(0, slash)));
  }

  void Png(const std::string& path, const engine::Texture2D& tex) {
    files::WriteAtomic(files::Join(out, path + ".png"), engine::ImageCodec::EncodePng(tex));
    ++written;
  }
  void Picture(const std::string& path, const Canvas& c) { Png(path, *c.ToTexture(files::FileName(path))); }
};

// Runs the jobs on a few threads; the first error is rethrown.
void Parallel(const std::vector<std::function<void()>>& jobs) {
  std::atomic<size_t> next{0};
  std::exception_ptr error;
  std::mutex m;
  unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t)
    threads.emplace_back([&] {
      for (size_t i = next++; i < jobs.size(); i = next++) {
        try {
          jobs[i]();
        } catch (...) {
          std::lock_guard<std::mutex> lock(m);
          if (!error) error = std::current_exception();
        }
      }
    });
  for (auto& t : threads) t.join();
  if (error) std::rethrow_exception(error);
}

MainData LoadSlime(const std::string& out, const std::string& name) {
  std::string file = files::Join(out, "Slimes/" + name + ".sdata");
  try {
    return nrbf::Decode(files::ReadBytes(file));
  } catch (const std::exception& e) {
    throw engine::Error("the option " + name + " has no readable slime description " + file + ": " + e.what());
  }
}

std::shared_ptr<engine::Texture2D> NeedTexture(const std::string& name, const std::string& option) {
  auto tex = engine::Resources::FindTexture(name);
  if (!tex) throw engine::Error("the option " + option + " names the missing texture " + name);
  return tex;
}

void OptionPictures(Writer& w, const InitializationData& catalogue) {
  constexpr int kPictureSize = 256;
  // Slimes and textures are looked up here, on one thread (the resource
  // store is not shared between threads); the drawing runs in parallel.
  std::vector<std::function<void()>> jobs;
  for (const UIElementProto& proto : catalogue.protos) {
    if (proto.buttonImage.empty()) continue;
    MainData slime = LoadSlime(w.out, proto.name);
    if (!slime.slimeMat1) throw engine::Error("the base " + proto.name + " has no material");
    const MaterialData& m = *slime.slimeMat1;
    BaseLook look;
    auto tex = NeedTexture(m.mainTx.value_or(""), proto.name);
    look.tinted = true;  // the workshop tints a chosen base with its colour
    look.tint = proto.color;
    look.color = m.color.ToRgba();
    look.smoothness = m.smoothnessMetallic;
    look.metallic = m.metallic;
    if (m.isEmission) look.emission = m.emissionColor.ToRgba();
    w.Folder(proto.buttonImage);
    jobs.push_back([&w, &proto, look, tex]() mutable {
      look.texture = tex.get();
      w.Picture(proto.buttonImage, DrawBaseButton(look, kPictureSize));
    });
  }
  for (const UIElementDeco& deco : catalogue.decos) {
    if (deco.buttonImage.empty()) continue;
    w.Folder(deco.buttonImage);
    if (deco.buttonLabel == "ChildDecoNone") {
      jobs.push_back([&w, &deco] { w.Picture(deco.buttonImage, DrawNoDecoButton(kPictureSize)); });
      continue;
    }
    MainData slime = LoadSlime(w.out, deco.name);
    if (!slime.decoData || slime.decoData->empty() || !(*slime.decoData)[0] || !(*slime.decoData)[0]->childMaterials)
      throw engine::Error("the decoration " + deco.name + " has no decoration set with materials");
    std::vector<DecoPiece> pieces;
    for (const auto& m : *(*slime.decoData)[0]->childMaterials)
      if (m) pieces.push_back({m->mainTx.value_or(""), m->color.ToRgba()});
    jobs.push_back([&w, &deco, pieces] { w.Picture(deco.buttonImage, DrawDecoButton(pieces, kPictureSize)); });
  }
  Parallel(jobs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: slimetoy-cataloguegen OUTDIR CATALOGUE\n"
                 "Writes the catalogue's textures, sprites, interface art and option pictures into the\n"
                 "asset folder OUTDIR (which already holds the built slimes); CATALOGUE is the scene or\n"
                 "scene part file with the InitializationData settings.\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  Writer w;
  w.out = argv[1];
  try {
    for (const char* folder : {"Textures", "Meshes", "UIImages/Childs", "UIImages/UI"}) w.Folder(std::string(folder) + "/x");
    std::vector<std::function<void()>> jobs;
    for (const LookRecipe& look : ShippedLooks())
      jobs.push_back([&w, &look] {
        LookTextures t = MakeLook(look);
        w.Png("Textures/" + look.name, *t.albedo);
        w.Png("Textures/" + look.name + "_Normal", *t.normal);
        if (t.metal) w.Png("Textures/" + look.name + "_Metal", *t.metal);
      });
    jobs.push_back([&w] { w.Png("Textures/GlitterDetail", *GlitterDetail("GlitterDetail", 256, 7, false)); });
    jobs.push_back([&w] { w.Png("Textures/HoloGlitterDetail", *GlitterDetail("HoloGlitterDetail", 256, 8, true)); });
    jobs.push_back([&w] { w.Picture("Textures/Spot", DrawSpot(256, 3)); });
    for (const DecoSprite& sprite : DecoSprites())
      jobs.push_back([&w, &sprite] { w.Picture("UIImages/Childs/" + sprite.name, DrawDecoSprite(sprite.name, 128)); });
    jobs.push_back([&w] {
      for (UiPicture& p : DrawUiKit()) w.Picture(p.path, p.picture);
    });
    Parallel(jobs);

    auto quad = DecoQuadMesh(1.5f, 4, kDecoQuadShade);
    files::WriteAtomic(files::Join(w.out, "Meshes/ChildQuad.mesh.json"), engine::MeshToJson(*quad).dump() + "\n");
    ++w.written;

    // The option pictures read the textures just written, as the app would.
    engine::Paths::SetAssetDir(w.out);
    auto part = engine::json::Parse(files::ReadText(argv[2]), argv[2]);
    const nlohmann::json* settings = InitializationData::FindSettings(part);
    if (!settings) throw engine::Error(std::string(argv[2]) + ": no InitializationData component");
    InitializationData catalogue;
    catalogue.ReadCatalogue(*settings);
    OptionPictures(w, catalogue);

    files::WriteAtomic(files::Join(w.out, ".cataloguegen.stamp"), std::to_string(w.written.load()) + " files\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "slimetoy-cataloguegen: %s\n", e.what());
    return 1;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("slimetoy-cataloguegen: %d files in %.1f s\n", w.written.load(), seconds);
  return 0;
}
