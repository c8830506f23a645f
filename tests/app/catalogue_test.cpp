// [Catalogue] The workshop's option records read from the scene settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameManager.h"
#include "app/InitializationData.h"
#include "data/DataStorage.h"
#include "data/MainData.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/JsonValues.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Texture2D.h"
#include "tests/app/GameSceneRun.h"

namespace {

using engine::LogLevel;
using Json = nlohmann::json;
using slimetoy::InitializationData;
using slimetoy::UIElement;

// --- reading the records ------------------------------------------------------

TEST(CatalogueRecords, SettingsFillTheFourListsInOrderWithTheirTypes) {
  InitializationData data;
  data.ReadCatalogue(Json::parse(R"({
    "type": "InitializationData", "order": -900,
    "protos": [{"name": "Creation1", "buttonLabel": "Classic", "buttonImage": "UIImages/Creation/Creation1",
                "color": [0.5, 0.25, 0.5]}],
    "protoColors": [{"name": "ColorNone"}, {"name": "Color1", "color": [1, 0.8, 0.9, 1], "buttonColor": [0.6, 0.3, 0.4, 1]}],
    "decos": [{"name": "ChildDecoNone", "buttonLabel": "ChildDecoNone"},
              {"name": "ChildDeco1", "buttonLabel": "Two\nlines", "childAutoColor": true, "childSingleColor": true,
               "childOverrideSound": true}],
    "decoColors": [{"name": "Default", "defaultColor": true, "colors": [[1, 1, 1], [0.5, 0.5, 0.5], [0, 0, 0, 0]]}]
  })"));
  ASSERT_EQ(data.protos.size(), 1u);
  EXPECT_EQ(data.protos[0].Type(), UIElement::ElemType::proto);
  EXPECT_EQ(data.protos[0].buttonImage, "UIImages/Creation/Creation1");
  EXPECT_EQ(data.protos[0].color, engine::Rgba(0.5f, 0.25f, 0.5f, 1));
  ASSERT_EQ(data.protoColors.size(), 2u);
  EXPECT_EQ(data.protoColors[0].name, "ColorNone");
  EXPECT_EQ(data.protoColors[1].Type(), UIElement::ElemType::color);
  EXPECT_EQ(data.protoColors[1].buttonColor, engine::Rgba(0.6f, 0.3f, 0.4f, 1));
  ASSERT_EQ(data.decos.size(), 2u);
  EXPECT_EQ(data.decos[1].Type(), UIElement::ElemType::child);
  EXPECT_EQ(data.decos[1].buttonLabel, "Two\nlines");
  EXPECT_FALSE(data.decos[0].childAutoColor);
  EXPECT_TRUE(data.decos[1].childAutoColor && data.decos[1].childSingleColor && data.decos[1].childOverrideSound);
  ASSERT_EQ(data.decoColors.size(), 1u);
  EXPECT_EQ(data.decoColors[0].Type(), UIElement::ElemType::decocolor);
  EXPECT_TRUE(data.decoColors[0].defaultColor);
  ASSERT_EQ(data.decoColors[0].colors.size(), 3u);
  EXPECT_EQ(data.decoColors[0].colors[2], engine::Rgba(0, 0, 0, 0));
  EXPECT_EQ(static_cast<int>(UIElement::ElemType::decocolor), 3);
}

TEST(CatalogueRecords, ABadEntryIsAFormatErrorNamingItAndChangesNothing) {
  struct Case {
    const char* settings;
    const char* message;
  };
  const Case cases[] = {
      {R"({"protos": {"name": "X"}})", "InitializationData: protos: expected a list"},
      {R"({"protos": [{"name": "A"}, 7]})", "protos[1]: expected an object"},
      {R"({"decos": [{"buttonLabel": "Stars"}]})", "decos[0]: missing \"name\""},
      {R"({"decos": [{"name": ""}]})", "decos[0]: name: must not be empty"},
      {R"({"protoColors": [{"name": "Color1"}, {"name": "Color1"}]})", "protoColors[1] \"Color1\": name: used by"},
      {R"({"protos": [{"name": "Creation1", "colour": [1, 1, 1]}]})", "protos[0] \"Creation1\": unknown member \"colour\""},
      {R"({"protos": [{"name": "Creation1", "color": [1, 1]}]})", "protos[0] \"Creation1\": color"},
      {R"({"decos": [{"name": "ChildDeco1", "childAutoColor": "yes"}]})", "decos[0] \"ChildDeco1\": childAutoColor"},
      {R"({"decos": [{"name": "ChildDeco1", "buttonImage": "../secret"}]})", "buttonImage: not an asset path"},
      {R"({"decoColors": [{"name": "Pastel", "colors": [[1, 1, 1], [1, 1, 1]]}]})",
       "decoColors[0] \"Pastel\": colors: expected exactly three colours"},
      {R"({"decoColors": [{"name": "Pastel"}]})", "decoColors[0] \"Pastel\": colors: expected exactly three"},
  };
  for (const Case& c : cases) {
    InitializationData data;
    data.ReadCatalogue(Json::parse(R"({"protos": [{"name": "Kept"}]})"));
    try {
      data.ReadCatalogue(Json::parse(c.settings));
      ADD_FAILURE() << "accepted " << c.settings;
    } catch (const engine::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    ASSERT_EQ(data.protos.size(), 1u) << c.settings;
    EXPECT_EQ(data.protos[0].name, "Kept");
  }
}

}  // namespace
