// Theme: the interface's faces, its type scale and its spacing scale, defined
// once for every scene in the asset tree's "Settings/Theme.json":
//
//   {"faces": {"display": {"file": "Fonts/Quicksand-Bold.ttf", "fallbacks": ["body-bold", "emoji"]},
//              "body": {"file": "Fonts/DejaVuSans.ttf", "fallbacks": ["emoji"]}, ...},
//    "defaultFace": "body", "defaultBoldFace": "body-bold",
//    "sizes": {"small": 18, "body": 22, ...},
//    "spacing": {"s": 8, "m": 16, ...}}
//
// Scene files name them: a Text's "font": "display", "fontSize": "title"; a
// layout group's "spacing" and "padding" take spacing names. Face files are
// asset paths; a face is opened on first use and shared. Without a theme file
// (bare test scenes) text uses the system's DejaVu Sans, and every name is an
// error that says there is no theme.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/ui/Font.h"

namespace engine::ui {

class Theme {
 public:
  static constexpr const char* kAssetPath = "Settings/Theme.json";

  // The theme of the asset folder, read on first use (FormatError for a bad
  // file); an empty theme when the folder has none.
  static Theme& Current();
  // Forgets the current theme (the asset folder changed).
  static void Reset();
  // A theme from its JSON; face files are relative to `assetDir`. FormatError
  // names what is wrong.
  static Theme FromJson(const nlohmann::json& j, std::string assetDir, const std::string& what);

  bool Empty() const { return faces_.empty() && sizes_.empty() && spacing_.empty(); }
  // The named face with its fallbacks; FormatError for a name the theme lacks,
  // FileNotFoundError when its file is missing.
  std::shared_ptr<Font> Face(std::string_view name);
  // The face of text that names none: the theme's default (or bold) face,
  // else the system's DejaVu Sans.
  std::shared_ptr<Font> DefaultFace(bool bold);
  // Canvas units of a named type size / spacing step; FormatError naming the known ones.
  float FontSize(std::string_view name) const;
  float Spacing(std::string_view name) const;
  const std::map<std::string, float, std::less<>>& Sizes() const { return sizes_; }
  const std::map<std::string, float, std::less<>>& SpacingSteps() const { return spacing_; }

 private:
  struct FaceSpec {
    std::string file;
    std::vector<std::string> fallbacks;
    std::shared_ptr<Font> font;  // opened on first use
  };
  std::string assetDir_, what_;
  std::map<std::string, FaceSpec, std::less<>> faces_;
  std::string defaultFace_, defaultBoldFace_;
  std::map<std::string, float, std::less<>> sizes_, spacing_;
};

// A size setting of a scene file: a number, or a name of the theme's scale
// (`scale` is Sizes() or SpacingSteps()); FormatError otherwise.
float ThemeValue(const nlohmann::json& j, std::string_view what, bool spacing);

}  // namespace engine::ui
