/*
 * Keeps one lazily read theme for the whole process and hands out its fonts, sizes and spacing
 * steps by name. Current reads the JSON of the present asset folder through FromJson, which checks
 * names and values up front, so a lookup later fails only for a name the theme lacks or a font
 * that cannot be loaded. Reset or a change of asset folder destroys the stored theme, so a
 * reference from Current must not be held across either. Fonts are shared pointers, so a holder
 * keeps its font beyond that.
 */
#include "engine/ui/Theme.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/JsonValues.h"

namespace engine::ui {
namespace {

std::optional<Theme>& Slot() {
  static std::optional<Theme> theme;
  return theme;
}

// Joins the names for an error message in the map's sorted order: "small" and "body" give "body,
// small", an empty map gives "none".
std::string Known(const std::map<std::string, float, std::less<>>& m) {
  std::string out;
  for (const auto& [name, v] : m) out += (out.empty() ? "" : ", ") + name;
  return out.empty() ? "none" : out;
}

std::map<std::string, float, std::less<>> Scale(const nlohmann::json& j, const char* key, const std::string& what) {
  std::map<std::string, float, std::less<>> out;
  auto it = j.find(key);
  if (it == j.end()) return out;
  if (!it->is_object()) throw FormatError(what + ": \"" + key + "\": expected an object of names and numbers");
  for (const auto& [name, v] : it->items()) {
    const float f = json::ToFloat(v, what + ": " + key + "." + name);
    // The negated test also refuses NaN, for which f > 0 is false, along with zero and negative
    // numbers.
    if (!(f > 0)) throw FormatError(what + ": " + key + "." + name + ": expected a positive number");
    out.emplace(name, f);
  }
  return out;
}

}  // namespace

Theme& Theme::Current() {
  std::optional<Theme>& t = Slot();
  const std::string dir = Paths::AssetDir();
  if (t && t->assetDir_ != dir) t.reset();  // another asset folder, another theme
  if (!t) {
    const std::string file = dir.empty() ? std::string() : dir + "/" + kAssetPath;
    if (!file.empty() && files::Exists(file)) {
      // FromJson finishes before the assignment, so a file that throws leaves the slot empty and
      // the next call reads it again.
      t = FromJson(json::Parse(files::ReadText(file), file), dir, file);
    } else {
      t.emplace();
      // Noting the folder lets the empty theme pass the check above on the next call; a file added
      // to the same folder later goes unseen until the stored theme is dropped.
      t->assetDir_ = dir;
      t->what_ = "no theme (" + (file.empty() ? std::string(kAssetPath) : file) + " does not exist)";
    }
  }
  return *t;
}

void Theme::Reset() { Slot().reset(); }

Theme Theme::FromJson(const nlohmann::json& j, std::string assetDir, const std::string& what) {
  if (!j.is_object()) throw FormatError(what + ": expected an object");
  Theme t;
  t.assetDir_ = std::move(assetDir);
  t.what_ = what;
  if (auto f = j.find("faces"); f != j.end()) {
    if (!f->is_object()) throw FormatError(what + ": \"faces\": expected an object of face names");
    for (const auto& [name, spec] : f->items()) {
      if (!spec.is_object()) throw FormatError(what + ": faces." + name + ": expected {\"file\": ...}");
      FaceSpec s;
      s.file = json::GetString(spec, "file", "");
      if (s.file.empty()) throw FormatError(what + ": faces." + name + ": needs a \"file\"");
      if (auto fb = spec.find("fallbacks"); fb != spec.end()) {
        if (!fb->is_array()) throw FormatError(what + ": faces." + name + ".fallbacks: expected a list of face names");
        for (const auto& n : *fb) s.fallbacks.push_back(json::ToString(n, "fallbacks"));
      }
      t.faces_.emplace(name, std::move(s));
    }
    // A second pass, once all the faces are in the map, so a face may fall back to one that comes
    // later in the file.
    for (const auto& [name, s] : t.faces_)
      for (const std::string& fb : s.fallbacks)
        if (!t.faces_.count(fb)) throw FormatError(what + ": faces." + name + ": no face \"" + fb + "\" to fall back to");
  }
  t.defaultFace_ = json::GetString(j, "defaultFace", "");
  t.defaultBoldFace_ = json::GetString(j, "defaultBoldFace", t.defaultFace_);
  // An empty default is allowed here: DefaultFace then turns to the system font.
  for (const std::string* d : {&t.defaultFace_, &t.defaultBoldFace_})
    if (!d->empty() && !t.faces_.count(*d)) throw FormatError(what + ": no face \"" + *d + "\" for the default");
  t.sizes_ = Scale(j, "sizes", what);
  t.spacing_ = Scale(j, "spacing", what);
  return t;
}

std::shared_ptr<Font> Theme::Face(std::string_view name) {
  auto it = faces_.find(name);
  if (it == faces_.end())
    throw FormatError("font: no face \"" + std::string(name) + "\" in " + what_ + " (faces: " +
                      [&] {
                        std::string k;
                        for (const auto& [n, s] : faces_) k += (k.empty() ? "" : ", ") + n;
                        return k.empty() ? std::string("none") : k;
                      }() +
                      ")");
  FaceSpec& s = it->second;
  if (!s.font) {
    s.font = Font::Load(assetDir_ + "/" + s.file);
    std::vector<std::shared_ptr<Font>> fallbacks;
    for (const std::string& fb : s.fallbacks) {
      // FromJson has checked that each fallback names a face of this theme, so the result of find
      // is used without a test.
      FaceSpec& f = faces_.find(fb)->second;
      if (!f.font) f.font = Font::Load(assetDir_ + "/" + f.file);  // its own fallbacks come when it is asked for itself
      fallbacks.push_back(f.font);
    }
    s.font->SetFallbacks(std::move(fallbacks));
  }
  return s.font;
}

std::shared_ptr<Font> Theme::DefaultFace(bool bold) {
  const std::string& name = bold ? defaultBoldFace_ : defaultFace_;
  if (name.empty()) return Font::Default(bold);
  return Face(name);
}

float Theme::FontSize(std::string_view name) const {
  auto it = sizes_.find(name);
  if (it == sizes_.end())
    throw FormatError("fontSize: no size \"" + std::string(name) + "\" in " + what_ + " (sizes: " + Known(sizes_) + ")");
  return it->second;
}

float Theme::Spacing(std::string_view name) const {
  auto it = spacing_.find(name);
  if (it == spacing_.end())
    throw FormatError("spacing: no step \"" + std::string(name) + "\" in " + what_ + " (steps: " + Known(spacing_) + ")");
  return it->second;
}

// Only a string touches the theme, and it reads the theme file if that has not happened yet, so an
// error in that file can surface here.
float ThemeValue(const nlohmann::json& j, std::string_view what, bool spacing) {
  if (j.is_string()) {
    const std::string name = j.get<std::string>();
    return spacing ? Theme::Current().Spacing(name) : Theme::Current().FontSize(name);
  }
  return json::ToFloat(j, what);
}

}  // namespace engine::ui
