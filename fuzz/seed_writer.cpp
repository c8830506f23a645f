// Writes the generated part of the fuzz seed corpus (fuzz/make_seeds.sh runs
// it): small images and sounds in the forms the readers meet, preference files
// written by the store itself, a decoration mesh from the asset generator, and
// node and scene seeds cut from the project's scene files. The output is the
// same on every run.
// Usage: slimetoy-fuzz-seeds CORPUS_DIR
#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <nlohmann/json.hpp>

#include "engine/audio/WavFile.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Files.h"
#include "engine/core/Prefs.h"
#include "engine/gfx/AssetFiles.h"
#include "engine/gfx/ImageCodec.h"
#include "fuzz/FuzzComponents.h"
#include "fuzz/FuzzSupport.h"
#include "tools/assetgen/Generators.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using engine::files::WriteAtomic;

// Set by main before the writers run, since Out puts it in front of every path.
std::string corpus;

std::string Out(const std::string& target, const std::string& name) { return corpus + "/" + target + "/" + name; }

// Top-down rows of 8-bit RGBA, as the image libraries take them (textures
// keep their rows bottom-up).
std::vector<uint8_t> Rows(const engine::Texture2D& tex) {
  const size_t w = static_cast<size_t>(tex.Width()), h = static_cast<size_t>(tex.Height());
  std::vector<uint8_t> rows(w * h * 4);
  // Source offsets count pixels and target offsets count bytes, hence the factor 4 on one side
  // only. In an 8-row texture, output row 0 comes from texture row 7.
  for (size_t y = 0; y < h; ++y) std::memcpy(&rows[y * w * 4], &tex.PixelData()[(h - 1 - y) * w], w * 4);
  return rows;
}

// PNG through libpng's simplified writer in `format`: our RGBA file read back
// in that layout (libpng converts), then written in it.
void WritePng(const std::string& name, const engine::Texture2D& tex, png_uint_32 format) {
  const std::vector<uint8_t> png = engine::ImageCodec::EncodePng(tex);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  png_image_begin_read_from_memory(&image, png.data(), png.size());
  // The format has to change between begin and finish: finish_read converts to whatever is set
  // here, and the size macros below read it too. PNG_IMAGE_SIZE is in bytes, so it also covers the
  // 16-bit linear format.
  image.format = format;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  std::vector<uint8_t> colormap(PNG_IMAGE_COLORMAP_SIZE(image));
  const bool mapped = (format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, mapped ? colormap.data() : nullptr)) std::abort();
  png_alloc_size_t size = 0;
  const void* map = mapped ? colormap.data() : nullptr;
  // With a null target libpng only reports the size needed; the second call does the writing into
  // a buffer of that size.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, map);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, map)) std::abort();
  out.resize(size);
  WriteAtomic(Out("png", name), out);
}

// An interlaced RGB PNG with gamma and text chunks (libpng's full writer).
void WriteInterlacedPng(const std::string& name, const engine::Texture2D& tex) {
  const std::vector<uint8_t> rgba = Rows(tex);
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this point, so it must be set before the calls below
  // that can fail.
  if (setjmp(png_jmpbuf(png))) std::abort();
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        // The pointer is the `&out` given to png_set_write_fn, so the file grows in memory as
        // libpng hands over pieces.
        auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  const int w = tex.Width(), h = tex.Height();
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_gAMA(png, info, 0.45455);
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = const_cast<char*>("Software");
  text.text = const_cast<char*>("slimetoy");
  png_set_text(png, info, &text, 1);
  // Writes what was set on `info` so far, which puts the gamma and text chunks ahead of the image
  // data.
  png_write_info(png, info);
  std::vector<png_bytep> rows(static_cast<size_t>(h));
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  // Copies three of every four bytes, which drops alpha: pixel 2 goes from rgba[8..10] to
  // rgb[6..8].
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
  for (int y = 0; y < h; ++y) rows[static_cast<size_t>(y)] = rgb.data() + static_cast<size_t>(y) * w * 3;
  // Adam7 goes over the image in several passes, so png_write_image needs the pointers to all rows
  // at once rather than one row at a time.
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  WriteAtomic(Out("png", name), out);
}

// JPEG through libjpeg with `configure` run after the defaults.
void WriteJpeg(const std::string& name, const engine::Texture2D& tex, bool gray,
               const std::function<void(jpeg_compress_struct&)>& configure) {
  const std::vector<uint8_t> rgba = Rows(tex);
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  // The standard handler prints a message and exits the process on a fatal error, so the libjpeg
  // calls below have no results to check.
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the buffer and may replace it while it grows. `buffer` and `size` are final
  // only after jpeg_finish_compress, and freeing the memory is left to this function.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(tex.Width());
  info.image_height = static_cast<JDIMENSION>(tex.Height());
  // Must be set before jpeg_set_defaults, which picks the file's colour space and components from
  // the input colour space. JCS_EXT_RGBA is a libjpeg-turbo extension that ignores the fourth
  // byte.
  info.input_components = gray ? 1 : 4;
  info.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_RGBA;
  jpeg_set_defaults(&info);
  // Runs after the defaults, which would overwrite its choices, and before the start, after which
  // the parameters must stay as they are.
  configure(info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> line(static_cast<size_t>(tex.Width()) * 4);
  // jpeg_write_scanlines advances next_scanline, so the loop has no counter of its own.
  while (info.next_scanline < info.image_height) {
    const uint8_t* src = rgba.data() + static_cast<size_t>(info.next_scanline) * tex.Width() * 4;
    if (gray) {
      // Gray takes the green byte of each pixel and fills just the first Width() bytes of `line`.
      for (int x = 0; x < tex.Width(); ++x) line[static_cast<size_t>(x)] = src[x * 4 + 1];
    } else {
      std::memcpy(line.data(), src, line.size());
    }
    JSAMPROW row = line.data();
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  WriteAtomic(Out("jpeg", name), out);
}

void Images() {
  auto slime = slimetoy::assetgen::SlimeTexture(8, 1);
  auto normal = slimetoy::assetgen::SlimeNormalMap(8, 1);
  auto gloss = slimetoy::assetgen::GlossTexture(8);
  WriteAtomic(Out("png", "ours_rgba.png"), engine::ImageCodec::EncodePng(*slime));
  WritePng("gray.png", *gloss, PNG_FORMAT_GRAY);
  WritePng("gray_alpha.png", *gloss, PNG_FORMAT_GA);
  WritePng("rgb.png", *normal, PNG_FORMAT_RGB);
  WritePng("rgba16.png", *slime, PNG_FORMAT_LINEAR_RGB_ALPHA);
  WritePng("palette_alpha.png", *gloss, PNG_FORMAT_RGBA_COLORMAP);
  WriteInterlacedPng("interlaced_rgb.png", *normal);

  auto icon = slimetoy::assetgen::SlimeTexture(16, 2);
  WriteAtomic(Out("jpeg", "ours_q75.jpg"), engine::ImageCodec::EncodeJpeg(*icon));
  WriteJpeg("gray.jpg", *gloss, true, [](jpeg_compress_struct& i) { jpeg_set_quality(&i, 90, TRUE); });
  WriteJpeg("progressive_444.jpg", *icon, false, [](jpeg_compress_struct& i) {
    jpeg_set_quality(&i, 60, TRUE);
    // Equal sampling factors keep colour at full resolution (4:4:4); the defaults would halve the
    // chroma in both directions.
    for (int c = 0; c < i.num_components; ++c) i.comp_info[c].h_samp_factor = i.comp_info[c].v_samp_factor = 1;
    jpeg_simple_progression(&i);
  });
  WriteJpeg("restarts_optimized.jpg", *icon, false, [](jpeg_compress_struct& i) {
    jpeg_set_quality(&i, 50, TRUE);
    // The interval is counted in MCUs, so 1 is the densest spacing of restart markers.
    i.restart_interval = 1;
    i.optimize_coding = TRUE;
  });
  WriteJpeg("arithmetic.jpg", *slime, false, [](jpeg_compress_struct& i) {
    jpeg_set_quality(&i, 75, TRUE);
    // Needs a libjpeg built with arithmetic encoding; without it the error handler ends the
    // program here.
    i.arith_code = TRUE;
  });
}

// Low byte first, as RIFF requires: 0xFFFE is stored as FE FF.
void Put16(std::vector<uint8_t>& o, uint16_t v) {
  o.push_back(static_cast<uint8_t>(v));
  o.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Copies exactly four characters without the terminator, so a shorter tag must be padded with
// spaces, as "fmt " is.
void PutTag(std::vector<uint8_t>& o, const char* tag) { o.insert(o.end(), tag, tag + 4); }

void Sounds() {
  std::vector<float> mono, stereo;
  // A ramp from -1 to 0.875, inside the normal sample range.
  for (int i = 0; i < 16; ++i) mono.push_back(static_cast<float>(i - 8) / 8.0f);
  // Interleaved: even entries are the left channel, rising from -0.5 to 0.5, and odd ones the
  // right, fixed at 0.25. Twelve values make six frames.
  for (int i = 0; i < 12; ++i) stereo.push_back(i % 2 ? 0.25f : -0.5f + 0.1f * static_cast<float>(i));
  engine::AudioClip pcm("pcm", 8000, 1, mono), flt("float", 22050, 2, stereo);
  WriteAtomic(Out("wav", "ours_pcm16_mono.wav"), engine::WavFile::Encode(pcm));
  WriteAtomic(Out("wav", "ours_float_stereo.wav"), engine::WavFile::Encode(flt, engine::WavSampleFormat::Float32));

  // WAVE_FORMAT_EXTENSIBLE 16-bit stereo with an odd-sized LIST chunk (padded)
  // before the samples, as other tools write them.
  std::vector<uint8_t> body;
  // `body` starts at "WAVE" because the RIFF size counts from there, leaving out only the tag and
  // the size field itself.
  PutTag(body, "WAVE");
  PutTag(body, "fmt ");
  // 40 bytes: 16 of basic format, 2 for the extension's length and 22 of extension.
  Put32(body, 40);
  Put16(body, 0xFFFE);
  Put16(body, 2);
  Put32(body, 11025);
  // Bytes per second is the rate times the frame size: 2 channels of 2 bytes make 4, so 44100.
  Put32(body, 11025 * 4);
  Put16(body, 4);
  Put16(body, 16);
  // Length of the extension that follows: 2 bytes of valid bits, 4 of channel mask and 16 of GUID.
  Put16(body, 22);
  Put16(body, 16);
  Put32(body, 3);  // channel mask: front left and right
  const uint8_t pcmGuid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  body.insert(body.end(), pcmGuid, pcmGuid + 16);
  PutTag(body, "LIST");
  // Counts "INFO" and one more byte but not the pad. The pad still has to be there, so that the
  // next chunk starts at an even offset.
  Put32(body, 5);
  PutTag(body, "INFO");
  body.push_back('x');
  body.push_back(0);  // pad byte
  PutTag(body, "data");
  Put32(body, 16);
  // Four stereo frames, 16 bytes, with values from -16000 to 12000. The cast keeps the two's
  // complement bits: -16000 becomes 0xC180, stored as 80 C1.
  for (int i = 0; i < 8; ++i) Put16(body, static_cast<uint16_t>(i * 4000 - 16000));
  std::vector<uint8_t> file;
  PutTag(file, "RIFF");
  // Here 90: 4 for "WAVE", 48 for the format chunk, 14 for LIST with its pad byte and 24 for the
  // data chunk.
  Put32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  WriteAtomic(Out("wav", "extensible_list.wav"), file);
}

// Preference files as the store writes them.
void Preferences() {
  const std::string dir = engine::files::Join(fuzzsupport::ScratchDir(), "prefs");
  engine::Paths::SetUserDataDir(dir);
  auto save = [&](const std::string& name) {
    engine::Prefs::Save();
    // copy_file does not create folders, so CORPUS_DIR/prefs has to exist before this program
    // runs.
    fs::copy_file(engine::Prefs::FilePath(), Out("prefs", name), fs::copy_options::overwrite_existing);
  };
  // The store is shared by the whole process; unloading after the folder change keeps values held
  // from before out of the seeds.
  engine::Prefs::Unload();
  engine::Prefs::SetInt("FirstLaunch", 1);
  engine::Prefs::SetString("FirstRunTime", "12/23/2026 09:40:00");
  engine::Prefs::SetString("slimeName", "Slime2");
  engine::Prefs::SetInt("SlimeUnlockedSlime3", 1);
  engine::Prefs::SetFloat("ACTR-volume", 0.75f);
  save("app_keys.json");
  // Also clears the way for the next seed, which would otherwise carry the app keys along.
  engine::Prefs::DeleteAll();
  save("empty.json");
  engine::Prefs::SetString("name with \"quotes\" and \u00e9", "line\nbreak");
  // Below the smallest normal float (about 1.18e-38), so the writer has to handle a subnormal
  // value.
  engine::Prefs::SetFloat("tiny", 1e-38f);
  save("odd_values.json");
  engine::Prefs::Unload();
}

void Meshes() {
  auto star = slimetoy::assetgen::RoundedStarMesh(1.0f, 1, 5);
  WriteAtomic(Out("mesh", "star.mesh.json"), engine::MeshToJson(*star).dump());
}

// Drops the components the engine does not know (the toy's own), so a seed
// builds as far as its engine parts go.
json EngineOnly(json node) {
  // An entry without a string `type` is dropped as well. A node that loses all its components
  // keeps an empty list. The registry must be filled beforehand, or nothing would be kept.
  if (node.contains("components") && node["components"].is_array()) {
    json kept = json::array();
    for (const json& c : node["components"])
      if (c.contains("type") && c["type"].is_string() &&
          engine::ComponentRegistry::Instance().Contains(c["type"].get<std::string>()))
        kept.push_back(c);
    node["components"] = kept;
  }
  if (node.contains("children") && node["children"].is_array())
    for (json& kid : node["children"]) kid = EngineOnly(kid);
  return node;
}

// The scene's include entries replaced by the node files they name (the
// entry's other keys over the file's root), so seeds hold the included nodes.
json Expanded(json node) {
  if (node.contains("include") && node["include"].is_string()) {
    const fs::path file =
        fs::path(SLIMETOY_SOURCE_DIR) / "assets" / (node["include"].get<std::string>() + ".node.json");
    json part = json::parse(engine::files::ReadText(file.string()));
    // Keys replace whole values and are not merged: an entry with its own `children` hides those
    // of the file.
    for (const auto& [key, value] : node.items())
      if (key != "include") part[key] = value;
    // Runs again on the result because the file's root may be an include itself or have includes
    // among its children. Node files must therefore not include one another in a circle.
    return Expanded(std::move(part));
  }
  if (node.contains("children") && node["children"].is_array())
    for (json& kid : node["children"]) kid = Expanded(kid);
  return node;
}

// Lists parents before their children, each as a copy with its whole subtree: A holding B and D,
// with C under B, gives A, B, C, D.
void Collect(const json& node, std::vector<json>& out) {
  out.push_back(node);
  if (node.contains("children") && node["children"].is_array())
    for (const json& kid : node["children"]) Collect(kid, out);
}

// Reads `type` without checks, so it relies on nodes that have been through EngineOnly, which
// keeps only components with a string type.
void ComponentTypes(const json& node, std::set<std::string>& types) {
  if (node.contains("components"))
    for (const json& c : node["components"]) types.insert(c["type"].get<std::string>());
  if (node.contains("children"))
    for (const json& kid : node["children"]) ComponentTypes(kid, types);
}

// Small subtrees of the project's scenes, each adding a component type the
// earlier ones lack: scene seeds (with the scene's settings) and the first few
// also as node templates.
void ScenesAndTemplates() {
  // Kept across both scenes, so a Showcase node is taken only for a type that GameScene's seeds
  // did not bring.
  std::set<std::string> covered;
  int count = 0;
  for (const char* scene : {"GameScene", "Showcase"}) {
    const fs::path file = fs::path(SLIMETOY_SOURCE_DIR) / "assets/Scenes" / (std::string(scene) + ".scene.json");
    const json doc = json::parse(engine::files::ReadText(file.string()));
    std::vector<json> nodes;
    // Expansion comes first so that components from included files are filtered too.
    for (const json& root : doc["nodes"]) Collect(EngineOnly(Expanded(root)), nodes);
    for (const json& node : nodes) {
      const size_t size = node.dump().size();
      // Measured in bytes of compact JSON. A parent that is too large is passed over, but its
      // smaller descendants come later in the list and get their own chance.
      if (size < 120 || size > 1600) continue;
      std::set<std::string> types;
      ComponentTypes(node, types);
      bool adds = false;
      // With A covered, a node holding A and B is taken and one holding only A is not. A node
      // without components has no types and is skipped too.
      for (const std::string& t : types) adds = adds || !covered.count(t);
      if (!adds) continue;
      covered.insert(types.begin(), types.end());
      json seed = {{"nodes", json::array({node})}};
      if (doc.contains("renderSettings")) seed["renderSettings"] = doc["renderSettings"];
      // The number runs on from one scene to the next, so it is the total of seeds so far and not
      // a count per scene.
      const std::string name = std::string(scene) + "_" + std::to_string(++count) + ".json";
      WriteAtomic(Out("scene", name), seed.dump() + "\n");
      // The limit uses that running total: the first four seeds overall, not four from each scene.
      if (count <= 4) WriteAtomic(Out("node_template", name), node.dump() + "\n");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: slimetoy-fuzz-seeds CORPUS_DIR\n";
    return 2;
  }
  corpus = argv[1];
  fuzzsupport::QuietLog();
  // Has to come before ScenesAndTemplates, where EngineOnly asks the registry which components to
  // keep.
  fuzzsupport::RegisterNodeComponents();
  Images();
  Sounds();
  Preferences();
  Meshes();
  ScenesAndTemplates();
  return 0;
}
