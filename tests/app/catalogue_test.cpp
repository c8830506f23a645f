// [Catalogue] The shipped catalogue: the workshop's option records read from
// the scene settings, the options and slimes that ship, and every one of them
// loaded into the real main scene without a warning.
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
  // The object is built on its own, with no scene or main loop, so these record tests exercise the
  // reader alone.
  InitializationData data;
  // "type" and "order" sit beside the four lists and must be accepted, although a list entry with
  // an unknown member is refused in the test below.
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
  // The size checks are ASSERTs because the lines after them index into the list; a short list
  // ends the test here instead of reading past its end.
  ASSERT_EQ(data.protos.size(), 1u);
  EXPECT_EQ(data.protos[0].Type(), UIElement::ElemType::proto);
  EXPECT_EQ(data.protos[0].buttonImage, "UIImages/Creation/Creation1");
  // The settings give three numbers, [0.5, 0.25, 0.5], and the expected colour has alpha 1: a
  // missing fourth number means opaque.
  EXPECT_EQ(data.protos[0].color, engine::Rgba(0.5f, 0.25f, 0.5f, 1));
  ASSERT_EQ(data.protoColors.size(), 2u);
  EXPECT_EQ(data.protoColors[0].name, "ColorNone");
  EXPECT_EQ(data.protoColors[1].Type(), UIElement::ElemType::color);
  EXPECT_EQ(data.protoColors[1].buttonColor, engine::Rgba(0.6f, 0.3f, 0.4f, 1));
  ASSERT_EQ(data.decos.size(), 2u);
  EXPECT_EQ(data.decos[1].Type(), UIElement::ElemType::child);
  // In the raw string above, \n is a JSON escape that the parser turns into a line break; in this
  // ordinary literal the compiler does the same, so both sides hold a real newline.
  EXPECT_EQ(data.decos[1].buttonLabel, "Two\nlines");
  // The first decoration leaves the flags out and reads as false, which shows the default; the
  // second one sets all three.
  EXPECT_FALSE(data.decos[0].childAutoColor);
  EXPECT_TRUE(data.decos[1].childAutoColor && data.decos[1].childSingleColor && data.decos[1].childOverrideSound);
  ASSERT_EQ(data.decoColors.size(), 1u);
  EXPECT_EQ(data.decoColors[0].Type(), UIElement::ElemType::decocolor);
  EXPECT_TRUE(data.decoColors[0].defaultColor);
  ASSERT_EQ(data.decoColors[0].colors.size(), 3u);
  // Here the fourth number is given, so alpha 0 must survive and not be replaced by the opaque
  // default.
  EXPECT_EQ(data.decoColors[0].colors[2], engine::Rgba(0, 0, 0, 0));
  // Pins the enumerator's number, so inserting or reordering element types ahead of it fails here.
  EXPECT_EQ(static_cast<int>(UIElement::ElemType::decocolor), 3);
}

// A read either succeeds as a whole or throws and leaves the object as it was. Several cases break
// only at the second entry, after a good first one, so a reader that stored entries while still
// checking them would be caught.
TEST(CatalogueRecords, ABadEntryIsAFormatErrorNamingItAndChangesNothing) {
  // One refused input and a piece of the error text it must produce. The piece names the list and,
  // for a bad entry, its zero-based index, so "protos[1]" is the second entry.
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
    // A good catalogue goes in first, so that the failed read has something it could wrongly wipe
    // or overwrite.
    data.ReadCatalogue(Json::parse(R"({"protos": [{"name": "Kept"}]})"));
    try {
      data.ReadCatalogue(Json::parse(c.settings));
      // Reached only when the read did not throw. It doesn't stop the loop, so the state check and
      // the remaining cases still run.
      ADD_FAILURE() << "accepted " << c.settings;
    } catch (const engine::FormatError& e) {
      // Matches a substring, so wording around the expected piece may change freely; the whole
      // message is printed on a mismatch.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    ASSERT_EQ(data.protos.size(), 1u) << c.settings;
    EXPECT_EQ(data.protos[0].name, "Kept");
  }
}

// The search takes either a whole scene with "nodes" or a single node, and descends through
// "children": the settings here sit on C, below B.
TEST(CatalogueRecords, ToolsFindTheSettingsInASceneOrANodeFile) {
  Json scene = Json::parse(R"({"nodes": [{"name": "A", "components": [{"type": "Camera"}]},
    {"name": "B", "children": [{"name": "C", "components": [{"type": "InitializationData", "protos": []}]}]}]})");
  const Json* found = InitializationData::FindSettings(scene);
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(found->contains("protos"));
  // Compares addresses, not contents. The result points into the document passed in, so that
  // document must outlive the use of the pointer.
  EXPECT_EQ(InitializationData::FindSettings(scene["nodes"][1]), found);
  EXPECT_EQ(InitializationData::FindSettings(scene["nodes"][0]), nullptr);
  // A document that is not an object gives null, not an exception.
  EXPECT_EQ(InitializationData::FindSettings(Json::array()), nullptr);
}

// --- what ships ---------------------------------------------------------------

// The shipped catalogue, read from the built asset tree's scene part that the
// main scene includes.
std::unique_ptr<InitializationData> ShippedCatalogue() {
  Json part = engine::json::Parse(
      engine::files::ReadText(testsupport::AssetDir() + "/Scenes/Parts/Catalogue.node.json"), "Catalogue");
  auto data = std::make_unique<InitializationData>();
  // The pointer refers into `part`, which dies with this function, so the records are read out
  // before returning. Without settings the result is an empty catalogue, never a null pointer, and
  // callers dereference it unchecked.
  const Json* settings = InitializationData::FindSettings(part);
  if (settings) data->ReadCatalogue(*settings);
  return data;
}

// The names of "SlimeList.txt": listed ones and hidden ("!") ones.
struct SlimeList {
  std::vector<std::string> listed, hidden;
};
// For example "Slime1\r\n!Creation1" gives listed {"Slime1"} and hidden {"Creation1"}: the first
// pass cuts at index 7 and drops the '\r', the second finds no newline and runs to the end of the
// text.
SlimeList ReadSlimeList() {
  SlimeList out;
  std::string text = engine::files::ReadText(testsupport::AssetDir() + "/SlimeList.txt");
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Must come before the empty test, or a blank line with a Windows line ending would be taken
    // for a name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) (line[0] == '!' ? out.hidden : out.listed).push_back(line[0] == '!' ? line.substr(1) : line);
    // Steps over the newline. After a last line without one, start becomes size + 1, which also
    // ends the loop.
    start = end + 1;
  }
  return out;
}

// Whether the first-launch table frees `name` (as slime or option).
bool FreeAtFirstLaunch(const std::string& name) {
  // regex_match needs the whole name to fit, so "Color1" and "Color10" are free while "Color11" is
  // not, although it begins with a free name. For slimes, [12][0-9] covers 10 to 29 and 30 is
  // spelled out. The pattern is compiled once and kept.
  static const std::regex free(
      "(Slime([1-9]|[12][0-9]|30)|Creation([1-9]|10)|ColorNone|Color([1-9]|10)|ChildDecoNone|ChildDeco[1-7])");
  return std::regex_match(name, free);
}

// Works on any list whose entries have a `name`, and keeps the order, so comparing two results
// compares the order too.
template <class List>
std::vector<std::string> Names(const List& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.name);
  return out;
}

TEST(ShippedCatalogue, OffersEveryOptionOfTheFirstLaunchTableAndLockedExtras) {
  auto shipped = ShippedCatalogue();
  const InitializationData& c = *shipped;
  SlimeList list = ReadSlimeList();
  std::set<std::string> hidden(list.hidden.begin(), list.hidden.end());
  // The names the catalogue offers for one kind of option, against those the first-launch table
  // needs it to offer.
  struct Row {
    std::vector<std::string> names;
    std::vector<std::string> table;
  };
  // `extra` is taken by value and the numbered names are appended to it: ("Color", 10,
  // {"ColorNone"}) yields ColorNone, Color1 to Color10, eleven names with ColorNone in front.
  auto numbered = [](const std::string& prefix, int last, std::vector<std::string> extra) {
    for (int i = 1; i <= last; ++i) extra.push_back(prefix + std::to_string(i));
    return extra;
  };
  for (const Row& row : {Row{Names(c.protos), numbered("Creation", 10, {})},
                         Row{Names(c.protoColors), numbered("Color", 10, {"ColorNone"})},
                         Row{Names(c.decos), numbered("ChildDeco", 7, {"ChildDecoNone"})}}) {
    for (const std::string& n : row.table)
      EXPECT_NE(std::find(row.names.begin(), row.names.end(), n), row.names.end()) << n << " is not offered";
    int locked = 0;
    // Counts offered names outside the free table; one is enough for the row to pass.
    for (const std::string& n : row.names) locked += FreeAtFirstLaunch(n) ? 0 : 1;
    EXPECT_GE(locked, 1) << "no locked extra beside " << row.table.front();
  }
  // Bases and decorations are slime descriptions found by name.
  for (const auto& p : c.protos) EXPECT_TRUE(hidden.count(p.name)) << p.name << " is not a hidden line of SlimeList.txt";
  for (const auto& p : c.protos) EXPECT_FALSE(p.buttonImage.empty()) << p.name;
  int empty = 0;
  for (const auto& d : c.decos) {
    EXPECT_FALSE(d.buttonImage.empty()) << d.name;
    // The "no decoration" option is told by its label, not its name. It has no description to
    // load, so it is spared the SlimeList.txt check, but it still needs a picture.
    if (d.buttonLabel == "ChildDecoNone") ++empty;
    else EXPECT_TRUE(hidden.count(d.name)) << d.name;
  }
  EXPECT_EQ(empty, 1);
  int defaults = 0;
  // The defaultColor flag and the name "Default" must go together: the flag on another entry
  // fails, and so does a "Default" without it.
  for (const auto& d : c.decoColors) {
    EXPECT_EQ(d.colors.size(), 3u) << d.name;
    if (d.name == "Default") {
      EXPECT_TRUE(d.defaultColor);
      ++defaults;
    } else {
      EXPECT_FALSE(d.defaultColor) << d.name;
    }
  }
  EXPECT_EQ(defaults, 1);
  EXPECT_GE(c.decoColors.size(), 4u);
}

TEST(ShippedCatalogue, TheGalleryListsThirtyFreeSlimesAndLockedOnes) {
  SlimeList list = ReadSlimeList();
  std::set<std::string> names(list.listed.begin(), list.listed.end());
  // The set drops duplicates, so a repeated name makes it smaller than the list.
  EXPECT_EQ(names.size(), list.listed.size()) << "a slime listed twice";
  for (int i = 1; i <= 30; ++i) EXPECT_TRUE(names.count("Slime" + std::to_string(i))) << i;
  int locked = 0;
  for (const std::string& n : list.listed) locked += FreeAtFirstLaunch(n) ? 0 : 1;
  EXPECT_GE(locked, 6);
  EXPECT_EQ(list.listed.front(), "Slime1");
}

// Textures are found by bare name in four folders, first hit wins: a name in
// two of them would give a slime the wrong picture.
TEST(ShippedCatalogue, NoTextureNameIsShadowedByAnotherFolder) {
  std::map<std::string, std::string> seen;
  for (const char* folder : {"Textures", "UIImages", "UIImages/Creation", "UIImages/Childs"})
    for (const std::string& f : engine::files::ListFiles(testsupport::AssetDir() + "/" + folder)) {
      std::string ext = engine::files::Extension(f);
      if (ext != ".png" && ext != ".jpg") continue;
      std::string name = engine::files::Stem(f);
      // emplace leaves an existing entry alone, so on a clash it->second is still the folder seen
      // first. The key has no extension, so a .png and a .jpg with the same stem clash as well.
      auto [it, fresh] = seen.emplace(name, folder);
      EXPECT_TRUE(fresh) << name << " is in " << it->second << " and " << folder;
    }
}

// --- every entry in the live scene ---------------------------------------------

class CatalogueInScene : public apptest::GameSceneRun {
 protected:
  // Loads `name` into the live slime and runs two frames; the log must stay quiet.
  void LoadQuietly(const std::string& name) {
    // Drops earlier lines, so whatever is found below came from this load or its two frames.
    log.Clear();
    Slime().ChangeSlime(name);
    Frames(2);
    // Proof that the description was really read; without it, a load that silently did nothing
    // would pass the quiet-log check.
    EXPECT_TRUE(log.Has(LogLevel::Info, "Slimes/" + name + ".sdata")) << name;
    for (const engine::LogLine& line : log.Lines())
      EXPECT_EQ(line.level, LogLevel::Info) << name << ": " << line.text;
    auto* renderer = Slime().Node().GetComponent<engine::MeshRenderer>();
    // A fatal failure returns from this helper only, so a caller's loop carries on with the next
    // name.
    ASSERT_TRUE(renderer && !renderer->materials.empty() && renderer->materials[0]) << name;
    auto tex = renderer->materials[0]->MainTexture();
    ASSERT_NE(tex, nullptr) << name;
    EXPECT_EQ(tex->Width(), tex->Height()) << name << ": the tint needs a square texture";
    EXPECT_NE(renderer->materials[0]->GetTexture("_BumpMap"), nullptr) << name;
  }
};

TEST_F(CatalogueInScene, TheMainSceneHoldsTheCatalogue) {
  InitializationData* live = InitializationData::Instance();
  ASSERT_NE(live, nullptr);
  auto shipped = ShippedCatalogue();
  // Names and their order are compared, not the other fields, so this shows that the scene
  // includes the same part the tests read from disk.
  EXPECT_EQ(Names(live->protos), Names(shipped->protos));
  EXPECT_EQ(Names(live->protoColors), Names(shipped->protoColors));
  EXPECT_EQ(Names(live->decos), Names(shipped->decos));
  EXPECT_EQ(Names(live->decoColors), Names(shipped->decoColors));
  // Ten bases of the first-launch table plus at least one locked extra.
  EXPECT_GE(live->protos.size(), 11u);
}

TEST_F(CatalogueInScene, EveryLineOfTheSlimeListLoadsWithoutAWarning) {
  SlimeList list = ReadSlimeList();
  // Hidden lines are loaded too, since bases and decorations are slime descriptions like the
  // listed ones.
  for (const auto* names : {&list.listed, &list.hidden})
    for (const std::string& name : *names) LoadQuietly(name);
}

TEST_F(CatalogueInScene, EveryOptionDecodesAndDrawsItsPicture) {
  auto shipped = ShippedCatalogue();
  const InitializationData& c = *shipped;
  for (const auto& p : c.protos) {
    LoadQuietly(p.name);
    EXPECT_NE(engine::Resources::Load<engine::Texture2D>(p.buttonImage), nullptr) << p.buttonImage;
  }
  for (const auto& d : c.decos) {
    EXPECT_NE(engine::Resources::Load<engine::Texture2D>(d.buttonImage), nullptr) << d.buttonImage;
    // Its picture is checked above, but there is no description to fetch or grow.
    if (d.buttonLabel == "ChildDecoNone") continue;
    // As the workshop does: the description's first decoration set becomes
    // the slime's current one and grows on it.
    Slime().ChangeSlime("Slime1");
    // Cleared after the change to Slime1, so only the decoration's own messages are judged. The
    // ASSERTs from here on end the whole test, unlike those in LoadQuietly.
    log.Clear();
    slimetoy::MainData deco = slimetoy::DataStorage::GetSlimeData(d.name);
    ASSERT_TRUE(deco.decoData && !deco.decoData->empty()) << d.name;
    // Has to run before CurDeco() is read and the children are created, as both work on the set it
    // makes current.
    deco.ApplyChildrenTemp(Sim());
    auto* set = Sim().CurDeco();
    ASSERT_NE(set, nullptr) << d.name;
    ASSERT_NE(set->childObject, nullptr) << d.name;
    ASSERT_FALSE(set->childMaterials.empty()) << d.name;
    for (const auto& m : set->childMaterials) {
      ASSERT_NE(m, nullptr) << d.name;
      EXPECT_NE(m->MainTexture(), nullptr) << d.name;
    }
    // The task is resumed by hand until it reports that it is done, so growth completes here
    // without running the main loop; the child count can be checked right away.
    engine::FrameTask grow = Sim().CreateChildObjects(0);
    while (grow.Resume()) {
    }
    EXPECT_EQ(static_cast<int>(Sim().CurChildren().size()), set->childCount) << d.name;
    // One frame with the grown children, so that warnings raised while updating or drawing them
    // also reach the log check.
    Frames(1);
    for (const engine::LogLine& line : log.Lines())
      EXPECT_EQ(line.level, LogLevel::Info) << d.name << ": " << line.text;
  }
}

TEST_F(CatalogueInScene, TheColourStagesSpotIsAnAlphaTestedSpotThatDoesNotRepeat) {
  auto spot = engine::Resources::Load<engine::Material>("Materials/Spot");
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->shaderName, "Cutout");
  EXPECT_TRUE(spot->IsKeywordEnabled("_ALPHATEST_ON"));
  EXPECT_FLOAT_EQ(spot->GetFloat("_Cutoff"), 0.6f);
  EXPECT_GT(spot->GetFloat("_EdgeSoftness"), 0.1f) << "a soft edge, not a hard disc";
  EXPECT_EQ(spot->GetInt("_ZWrite"), 1);
  auto tex = spot->MainTexture();
  ASSERT_NE(tex, nullptr);
  // Clamping extends the edge pixels outside the 0 to 1 range instead of tiling the picture.
  EXPECT_EQ(tex->wrapMode, engine::TextureWrapMode::Clamp);
  EXPECT_FALSE(log.Has(LogLevel::Warning, ""));
}

// The fixture starts on an empty temporary data folder and does not mark the first run as done, so
// the scene load itself performs the first launch that is checked here.
TEST_F(CatalogueInScene, TheFirstLaunchFreesExactlyTheTableAndLocksTheExtras) {
  SlimeList list = ReadSlimeList();
  // Comparing two booleans checks both directions: a free name must be stored as 1, and a locked
  // one may be missing or hold any other value.
  for (const std::string& name : list.listed)
    EXPECT_EQ(engine::Prefs::GetInt("SlimeUnlocked" + name, -1) == 1, FreeAtFirstLaunch(name)) << name;
  auto shipped = ShippedCatalogue();
  const InitializationData& c = *shipped;
  // Options are stored under their bare name, without the "SlimeUnlocked" prefix used for gallery
  // slimes. Decoration colours are left out, as the table has no entries for them.
  std::vector<std::string> options = Names(c.protos);
  for (const auto& n : Names(c.protoColors)) options.push_back(n);
  for (const auto& n : Names(c.decos)) options.push_back(n);
  for (const std::string& name : options)
    EXPECT_EQ(engine::Prefs::GetInt(name, 0) == 1, FreeAtFirstLaunch(name)) << name;
}

}  // namespace
