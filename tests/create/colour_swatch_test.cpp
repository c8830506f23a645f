// [Create][Swatch] A colour button shows the colour the slime will take: its
// swatch is the mean colour of the current base's texture tinted with the
// option, so it matches the slime made with it (the tinted texture's mean,
// and the rendered slime's icon within the light's play), for each base.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/InitializationData.h"
#include "create/UIElementButton.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/Graphic.h"
#include "tests/create/WorkshopRun.h"

namespace createtest {
namespace {

using engine::Rgba;

Rgba Mean(const std::vector<Rgba>& pixels) {
  double r = 0, g = 0, b = 0;
  for (const Rgba& p : pixels) {
    r += p.r;
    g += p.g;
    b += p.b;
  }
  const double n = static_cast<double>(pixels.size());
  return {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n), 1};
}

float Distance(Rgba a, Rgba b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

std::string Str(Rgba c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class ColourSwatch : public WorkshopRun {
 protected:
  Rgba Swatch(const std::string& button) {
    engine::SceneNode* b = WorkshopNode(button);
    auto* swatch = b ? slimetoy::CommonUtils::DeepChild<engine::ui::Graphic>(*b, "Color") : nullptr;
    return swatch ? swatch->color : Rgba{};
  }
  // The slime made with `tint` on the live base: its texture's mean times
  // its material's colour, and the mean of its rendered 64-pixel icon.
  std::pair<Rgba, Rgba> Made(Rgba tint) {
    Sim().ChangeSlimeColor(tint);
    auto* renderer = Slime().Node().GetComponent<engine::MeshRenderer>();
    const std::shared_ptr<engine::Material> mat = renderer->sharedMaterial();
    const Rgba c = mat->GetColor("_Color");
    const Rgba texture = Mean(mat->MainTexture()->GetPixels());
    return {{texture.r * c.r, texture.g * c.g, texture.b * c.b, 1}, Mean(Slime().RenderSlimeIcon(64)->GetPixels())};
  }
};

TEST_F(ColourSwatch, EachSwatchIsTheColourOfTheSlimeMadeWithItOnEveryBase) {
  // Within 0.01 of the tinted texture's mean in every channel (the swatch
  // reckons on a sample of the pixels); within 0.08 of the rendered icon,
  // whose lights, gloss and bubbles brighten and darken it here and there
  // (0.07 at most seen, on Classic).
  constexpr float kTexture = 0.01f, kIcon = 0.08f;
  slimetoy::InitializationData& catalogue = *slimetoy::InitializationData::Instance();
  Steps s;
  s.FirstDrag().Enter();
  for (const char* base : {"Classic", "Glitter", "Cloud"}) {
    SCOPED_TRACE(base);
    if (std::string(base) != "Classic") {
      // Back to the start for the next base.
      s = {};
      s.Click("CreateCancelButton").Click("CancelYesButton").Wait(10).Enter();
    }
    s.Base(base);
    Play(s);
    ASSERT_EQ(Creator().state, State::ColorSelect);
    const Rgba own = Sim().parameters.textureOverrideColor;
    for (const slimetoy::UIElementColor& option : catalogue.protoColors) {
      if (option.name == "ColorNone") continue;
      SCOPED_TRACE(option.name);
      const Rgba swatch = Swatch("CreateProtoColorButton-" + option.name);
      const auto [texture, icon] = Made(option.buttonColor);
      EXPECT_LE(Distance(swatch, texture), kTexture) << Str(swatch) << " against the texture's " << Str(texture);
      EXPECT_LE(Distance(swatch, icon), kIcon) << Str(swatch) << " against the icon's " << Str(icon);
      // The tint itself drawn as a colour would lie (the fault the swatches had).
      EXPECT_GT(Distance(option.buttonColor, icon), kIcon) << "the tint as a colour would pass as well";
    }
    Sim().ChangeSlimeColor(own);
    s = {};
  }

  // The expanded selection's cells show the same swatches.
  s.Click("CreateColorExpandButton").Wait(30);
  Play(s);
  for (const slimetoy::UIElementColor& option : catalogue.protoColors) {
    if (option.name == "ColorNone") continue;
    engine::SceneNode* cell = slimetoy::CommonUtils::FindInCanvas("SelectionCell-" + option.name);
    ASSERT_TRUE(cell) << option.name;
    EXPECT_EQ(slimetoy::CommonUtils::DeepChild<engine::ui::Graphic>(*cell, "Color")->color,
              Swatch("CreateProtoColorButton-" + option.name))
        << option.name;
  }
}

}  // namespace
}  // namespace createtest
