/*
 * Turns asset files into materials, meshes and textures, and meshes back into JSON. Each
 * Resources::Load checks the path, forms a file name from it and an extension, and hands
 * LoadCached a reader that parses or decodes that file. Materials reach further assets: a texture
 * reference met in MaterialFromJson goes back through the store, so loading one material can load
 * several images. The JSON readers check shapes as they go and throw FormatError, and a mesh
 * receives its data only after its lists have passed.
 */
#include "engine/gfx/AssetFiles.h"

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/JsonValues.h"
#include "engine/core/Log.h"
#include "engine/core/Preload.h"
#include "engine/core/Resources.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture2D.h"

namespace engine {

namespace {

using json::Json;

// The key must be present, because operator[] on a const Json does not add a missing one; callers
// test contains first.
const Json& ObjectMember(const Json& j, const char* key) {
  const Json& m = j[key];
  if (!m.is_object()) throw FormatError(std::string(key) + ": expected an object");
  return m;
}

// "Textures/Name" is a path; a bare name is searched like a record's texture.
std::shared_ptr<Texture2D> ResolveTexture(const std::string& ref) {
  if (ref.find('/') != std::string::npos) return Resources::Load<Texture2D>(ref);
  return Resources::FindTexture(ref);
}


// Import settings of a texture, from PATH.texture.json beside the image:
// {"wrapMode": "Repeat" | "Clamp" | "Mirror", "filterMode": "Point" |
// "Bilinear" | "Trilinear", "readable": true | false}. Absent file or member:
// the default. A texture that is not readable (the default) gives up its CPU
// copy once it has been uploaded for drawing.
void ApplyTextureSettings(const std::string& imageFile, Texture2D& tex) {
  // Set ahead of the early return, so an image with no settings file gets the default as well.
  tex.releasePixelsOnUpload = true;
  // Cuts at the last dot: "Textures/slime.png" gives "Textures/slime.texture.json", so a .png and
  // a .jpg of the same name share one settings file.
  std::string file = imageFile.substr(0, imageFile.rfind('.')) + ".texture.json";
  if (!files::Exists(file)) return;
  Json j = Resources::ReadJson(file, files::FileName(file));
  if (!j.is_object()) throw FormatError(file + ": expected an object");
  for (const auto& [key, value] : j.items()) {
    if (key == "readable") {
      if (!value.is_boolean()) throw FormatError(file + ": readable: expected true or false");
      tex.releasePixelsOnUpload = !value.get<bool>();
      continue;
    }
    // The remaining settings are compared as text. A known key with an unlisted value, such as
    // "wrapMode" = "Tile", falls through to the same error as an unknown key.
    const std::string v = json::ToString(value, key);
    if (key == "wrapMode" && v == "Repeat") tex.wrapMode = TextureWrapMode::Repeat;
    else if (key == "wrapMode" && v == "Clamp") tex.wrapMode = TextureWrapMode::Clamp;
    else if (key == "wrapMode" && v == "Mirror") tex.wrapMode = TextureWrapMode::Mirror;
    else if (key == "filterMode" && v == "Point") tex.filterMode = FilterMode::Point;
    else if (key == "filterMode" && v == "Bilinear") tex.filterMode = FilterMode::Bilinear;
    else if (key == "filterMode" && v == "Trilinear") tex.filterMode = FilterMode::Trilinear;
    else throw FormatError(file + ": unknown setting " + key + " = " + v);
  }
}

// An absent key gives an empty list, which MeshFromJson takes as "not supplied". With a stride of
// 3, nine numbers make three entries and ten are refused; an empty array passes, since 0 % 3 is 0.
std::vector<float> Numbers(const Json& j, const char* key, size_t stride) {
  if (!j.contains(key)) return {};
  const Json& list = j[key];
  if (!list.is_array() || list.size() % stride != 0)
    throw FormatError(std::string(key) + ": expected a flat list of " + std::to_string(stride) + " numbers per entry");
  std::vector<float> out;
  out.reserve(list.size());
  for (const Json& v : list) out.push_back(json::ToFloat(v, key));
  return out;
}

}  // namespace

// Members are applied in the order of the code, not of the file, so "color" is set before the
// entries of "colors". A bad value throws out of the function, and the half-filled material goes
// with its shared_ptr.
std::shared_ptr<Material> MaterialFromJson(const Json& j, std::string name) {
  if (!j.is_object()) throw FormatError("material: expected an object");
  auto m = std::make_shared<Material>(json::GetString(j, "shader", "Standard"));
  m->name = std::move(name);
  if (j.contains("color")) m->SetColor(json::ToRgba(j["color"], "color"));
  if (j.contains("colors"))
    for (const auto& [prop, value] : ObjectMember(j, "colors").items()) m->SetColor(prop, json::ToRgba(value, prop));
  if (j.contains("floats"))
    for (const auto& [prop, value] : ObjectMember(j, "floats").items()) m->SetFloat(prop, json::ToFloat(value, prop));
  if (j.contains("ints"))
    for (const auto& [prop, value] : ObjectMember(j, "ints").items()) m->SetInt(prop, json::ToInt(value, prop));
  if (j.contains("vectors"))
    for (const auto& [prop, value] : ObjectMember(j, "vectors").items()) {
      if (!value.is_array() || value.size() != 4) throw FormatError(prop + ": expected [x, y, z, w]");
      m->SetVector(prop, {json::ToFloat(value[0], prop), json::ToFloat(value[1], prop), json::ToFloat(value[2], prop),
                          json::ToFloat(value[3], prop)});
    }
  if (j.contains("textures"))
    for (const auto& [prop, value] : ObjectMember(j, "textures").items()) {
      std::string ref;
      if (value.is_string()) {
        ref = value.get<std::string>();
      } else if (value.is_object()) {
        ref = json::GetString(value, "texture", "");
        m->SetTextureOffset(prop, json::GetVec2(value, "offset", {0, 0}));
        m->SetTextureScale(prop, json::GetVec2(value, "scale", {1, 1}));
      } else {
        throw FormatError(prop + ": expected a texture path or name, or an object with \"texture\"");
      }
      // An empty reference sets no texture and gives no warning, but an offset and scale from the
      // object form have already been applied by now.
      if (ref.empty()) continue;
      auto tex = ResolveTexture(ref);
      if (!tex) log::Warning("Missing texture asset: " + ref);
      // Also reached with a null tex, so a missing image costs a warning and the rest of the
      // material still loads.
      m->SetTexture(prop, std::move(tex));
    }
  if (j.contains("keywords")) {
    const Json& list = j["keywords"];
    if (!list.is_array()) throw FormatError("keywords: expected a list of names");
    for (const Json& k : list) m->EnableKeyword(json::ToString(k, "keywords"));
  }
  if (j.contains("renderQueue")) m->SetRenderQueue(json::ToInt(j["renderQueue"], "renderQueue"));
  return m;
}

// The length of "vertices" decides the vertex count, and the other attributes and the triangle
// indices are checked against it. The Mesh setters run last, on lists that are already complete.
std::shared_ptr<Mesh> MeshFromJson(const Json& j, std::string name) {
  if (!j.is_object()) throw FormatError("mesh: expected an object");
  std::vector<float> v = Numbers(j, "vertices", 3);
  std::vector<float> n = Numbers(j, "normals", 3);
  std::vector<float> uv = Numbers(j, "uvs", 2);
  std::vector<float> c = Numbers(j, "colors", 4);
  const size_t count = v.size() / 3;
  // A supplied attribute must cover each vertex, because the loop below indexes it without
  // checking. Twelve vertex numbers make count 4, so "uvs" needs eight; six would be 3 entries for
  // 4 vertices and throw.
  auto sized = [&](const std::vector<float>& a, size_t stride, const char* key) {
    if (!a.empty() && a.size() / stride != count)
      throw FormatError(std::string(key) + ": " + std::to_string(a.size() / stride) + " entries for " +
                        std::to_string(count) + " vertices");
  };
  sized(n, 3, "normals");
  sized(uv, 2, "uvs");
  sized(c, 4, "colors");

  auto mesh = std::make_shared<Mesh>(std::move(name));
  // An attribute that was not supplied keeps length 0 instead of count. The loop tests for that,
  // and the mesh is then given an empty list rather than one full of zeros.
  std::vector<Vec3> verts(count), normals(n.empty() ? 0 : count);
  std::vector<Vec2> uvs(uv.empty() ? 0 : count);
  std::vector<Rgba> colors(c.empty() ? 0 : count);
  for (size_t i = 0; i < count; ++i) {
    verts[i] = {v[3 * i], v[3 * i + 1], v[3 * i + 2]};
    if (!normals.empty()) normals[i] = {n[3 * i], n[3 * i + 1], n[3 * i + 2]};
    if (!uvs.empty()) uvs[i] = {uv[2 * i], uv[2 * i + 1]};
    if (!colors.empty()) colors[i] = {c[4 * i], c[4 * i + 1], c[4 * i + 2], c[4 * i + 3]};
  }
  std::vector<int> tris;
  if (j.contains("triangles")) {
    const Json& list = j["triangles"];
    if (!list.is_array() || list.size() % 3 != 0) throw FormatError("triangles: expected three indices per triangle");
    tris.reserve(list.size());
    for (const Json& t : list) {
      int index = json::ToInt(t, "triangles");
      // With 4 vertices the indices 0 to 3 pass and 4 throws; without vertices no index can pass.
      if (index < 0 || static_cast<size_t>(index) >= count)
        throw FormatError("triangles: index " + std::to_string(index) + " outside the " + std::to_string(count) +
                          " vertices");
      tris.push_back(index);
    }
  }
  mesh->SetVertices(verts);
  mesh->SetNormals(normals);
  mesh->SetUVs(uvs);
  mesh->SetColors(colors);
  mesh->SetTriangles(tris);
  // Comes after the setters, since the computed normals and bounds depend on the geometry stored
  // by them.
  if (normals.empty()) mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

// Empty normals, uvs and colors are left out, which MeshFromJson reads as not supplied. A mesh
// without normals therefore gains computed ones when it is read back.
Json MeshToJson(const Mesh& mesh) {
  Json j;
  auto flat3 = [](const std::vector<Vec3>& a) {
    // Starts as an array because a default Json is null, which Numbers would refuse when reading
    // back a mesh without vertices.
    Json out = Json::array();
    for (const Vec3& p : a) {
      out.push_back(p.x);
      out.push_back(p.y);
      out.push_back(p.z);
    }
    return out;
  };
  j["vertices"] = flat3(mesh.Vertices());
  if (!mesh.Normals().empty()) j["normals"] = flat3(mesh.Normals());
  if (!mesh.UVs().empty()) {
    Json out = Json::array();
    for (const Vec2& p : mesh.UVs()) {
      out.push_back(p.x);
      out.push_back(p.y);
    }
    j["uvs"] = std::move(out);
  }
  if (!mesh.Colors().empty()) {
    Json out = Json::array();
    for (const Rgba& p : mesh.Colors()) {
      out.push_back(p.r);
      out.push_back(p.g);
      out.push_back(p.b);
      out.push_back(p.a);
    }
    j["colors"] = std::move(out);
  }
  j["triangles"] = mesh.Triangles();
  return j;
}

// --- The resource store's graphics kinds -------------------------------------

template <>
std::shared_ptr<Material> Resources::Load<Material>(std::string_view path) {
  if (!CheckPath(path)) return nullptr;
  return LoadCached<Material>(path, AssetFile(path, ".mat.json"), [](const std::string& file, std::string name) {
    // The ".mat" of "NAME.mat.json" is not part of the name.
    return MaterialFromJson(ReadJson(file, files::FileName(file)), std::move(name));
  });
}

template <>
std::shared_ptr<Texture2D> Resources::Load<Texture2D>(std::string_view path) {
  if (!CheckPath(path)) return nullptr;
  auto read = [](const std::string& file, std::string name) {
    std::shared_ptr<Texture2D> tex = Preload::Take<Texture2D>(file);  // read by a background scene load
    if (tex) {
      tex->StartDecoding();  // beside the rest of the scene's building
    } else {
      // Nothing was read ahead for this file, so its bytes are read here and decoded into a
      // texture that starts out as 1 x 1.
      tex = std::make_shared<Texture2D>(1, 1, true);
      ImageCodec::DecodeInto(files::ReadBytes(file), *tex, kMaxTexturePixels);
    }
    // Both branches meet here, so an image read ahead gets the same settings and name as one read
    // on the spot.
    ApplyTextureSettings(file, *tex);
    tex->name = std::move(name);
    return tex;
  };
  std::string png = AssetFile(path, ".png");
  // The .jpg is tried only when the .png yields null, so the .png wins where both exist.
  if (auto tex = LoadCached<Texture2D>(path, png, read)) return tex;
  return LoadCached<Texture2D>(path, AssetFile(path, ".jpg"), read);
}

template <>
std::shared_ptr<Mesh> Resources::Load<Mesh>(std::string_view path) {
  if (!CheckPath(path)) return nullptr;
  return LoadCached<Mesh>(path, AssetFile(path, ".mesh.json"), [](const std::string& file, std::string name) {
    return MeshFromJson(ReadJson(file, files::FileName(file)), std::move(name));
  });
}

// Folders are tried in the listed order and the first hit wins, so a name found in Textures/ hides
// the same name in UIImages/. Each try goes through Load with its two extensions, so an unknown
// name can mean eight file names tried before null comes back.
std::shared_ptr<Texture2D> Resources::FindTexture(std::string_view name) {
  if (name.empty()) return nullptr;
  for (const char* folder : {"Textures/", "UIImages/", "UIImages/Creation/", "UIImages/Childs/"})
    if (auto tex = Load<Texture2D>(std::string(folder) + std::string(name))) return tex;
  return nullptr;
}

}  // namespace engine
