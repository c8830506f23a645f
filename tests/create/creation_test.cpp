// A whole creation through the workshop's real buttons, twice in one run:
// what is saved (decoded by slimetoy-cli dump, as a user would find it),
// the icon, the label, and that the second slime leaves the first alone.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/InitializationData.h"
#include "data/SlimeLabel.h"
#include "engine/core/Files.h"
#include "engine/core/Prefs.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/ui/Text.h"
#include "tests/create/WorkshopRun.h"
#include "data/DataStorage.h"

namespace createtest {
namespace {

// Plays two whole creations as scripts of button clicks in one run of the workshop, then compares
// what each left behind with the catalogue and with the base slimes it started from. UserSlimes
// finds the saved names on disk, Dump turns slime files into JSON, and Color puts a catalogue
// colour into the same r, g, b, a shape so that ExpectColorNear can compare the two. The order
// matters: the first slime's files are read into memory before the second creation is played, and
// the gallery is opened only after both are saved.
json Color(const engine::Rgba& c) { return json{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}; }

// Compares all four channels, alpha included, within 0.0001, so both sides must hold every key.
void ExpectColorNear(const json& actual, const json& expected, const std::string& what) {
  for (const char* ch : {"r", "g", "b", "a"})
    EXPECT_NEAR(actual[ch].get<double>(), expected[ch].get<double>(), 1e-4) << what << " " << ch;
}

// The user slimes in the data folder, by name, oldest first.
std::vector<std::string> UserSlimes(const std::string& dataDir) {
  std::vector<std::string> names;
  // Keeps only slime files: "abc.sdata" gives "abc", while a label file such as "abc.label.json"
  // has the extension ".json" and is passed over. The Slimes folder must exist, because the
  // iterator throws otherwise, so call this after a save.
  for (const auto& e : std::filesystem::directory_iterator(engine::files::Join(dataDir, "Slimes")))
    if (e.path().extension() == ".sdata") names.push_back(e.path().stem().string());
  // A directory is read in no fixed order; sorting by name makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

class Creation : public WorkshopRun {
 protected:
  void SetUp() override {
    // FAIL returns from SetUp at once, and GoogleTest then skips the test body, so no creation is
    // played that could not be decoded afterwards.
    if (!engine::files::Exists(Cli())) FAIL() << "slimetoy-cli not built at " << Cli();
    WorkshopRun::SetUp();
  }
  const slimetoy::InitializationData& Catalogue() { return *slimetoy::InitializationData::Instance(); }
  template <class List>
  static const auto& Option(const List& list, const std::string& name) {
    // The name must be in the list, since the found element is dereferenced directly. The result
    // refers into the list and lives only as long as it does.
    return *std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.name == name; });
  }
};

TEST_F(Creation, TwoCreationsMakeTwoSlimesWithTheirChoicesIconsAndLabels) {
  // The first creation, on a first launch: Classic, Peach, Stars in Pastel, the offered label.
  Steps first;
  first.FirstDrag().Enter().Base("Classic").Color("Color2");
  // Stars opens a colour panel of its own, and its OK button has to be clicked before the stir.
  // The label is accepted as offered, so here OK is there from the start and skip is hidden.
  first.Click("CreateDecoButton-Stars")
      .Expect({{"active", "CreateChildrenColorPanel"}})
      .Wait(3)
      .Click("CreateDecoColorButton-Pastel")
      .Wait(20)
      .Click("CreateChildrenColorOkButton")
      .Wait(3)
      .Expect({{"active", "TextChildren"}})
      .Stir(90)
      .Expect({{"active", "CreateLabelPanel"}}, 60)
      .Expect({{"text", "LabelInput"}, {"is", "My First Slime"}})
      .Expect({{"active", "CreateLabelOkButton"}})
      .Expect({{"inactive", "CreateLabelSkipButton"}})
      .Click("CreateLabelOkButton")
      .Expect({{"active", "CreateDonePanel"}})
      .Wait(3)
      .Click("CreateDoneButton")
      .Expect({{"inactive", "CreatePanel"}})
      .Expect({{"appState", "Play"}})
      .Expect({{"active", "MainMenu"}}, 5)
      .Expect({{"pref", "ACTR-CreateDone"}, {"int", 1}});
  Play(first);
  EXPECT_EQ(Creator().state, State::Inactive);
  const std::vector<std::string> afterFirst = UserSlimes(data.Path());
  // Stops the test here on a wrong count, as the next line takes the first element.
  ASSERT_EQ(afterFirst.size(), 1u);
  const std::string one = afterFirst[0];
  EXPECT_EQ(engine::Prefs::GetString("slimeName"), one);  // the new slime is current
  const std::string oneFile = slimetoy::DataStorage::GetPersistentFname(one);
  const std::string oneIcon = slimetoy::DataStorage::GetPersistentIconFname(one);
  const auto oneBytes = engine::files::ReadBytes(oneFile);
  const auto oneIconBytes = engine::files::ReadBytes(oneIcon);

  // The second: after the onboarding the label field starts empty with skip;
  // Cloud, no colour, no decoration, a label typed in.
  Steps second;
  second.Wait(5).Enter().Base("Cloud");
  // With neither colour nor decoration there is no colour panel to confirm. OK replaces skip only
  // once text is typed, and the spaces around it test the trimming checked below. The count
  // reaches 2 because the first creation's 1 is still stored.
  second.Click("CreateProtoColorButton-ColorNone")
      .Expect({{"active", "CreateChildrenPanel"}})
      .Wait(3)
      .Click("CreateDecoButton-ChildDecoNone")
      .Expect({{"active", "CreateLabelPanel"}}, 30)
      .Expect({{"text", "LabelInput"}, {"is", ""}})
      .Expect({{"active", "CreateLabelSkipButton"}})
      .Expect({{"inactive", "CreateLabelOkButton"}})
      .Click("LabelInput")
      .Add({{"type", "  Bubble Tea "}})
      .Expect({{"active", "CreateLabelOkButton"}}, 1)
      .Click("CreateLabelOkButton")
      .Wait(3)
      .Click("CreateDoneButton")
      .Expect({{"inactive", "CreatePanel"}})
      .Expect({{"active", "MainMenu"}}, 5)
      .Expect({{"pref", "ACTR-CreateDone"}, {"int", 2}});
  Play(second);
  const std::vector<std::string> afterSecond = UserSlimes(data.Path());
  ASSERT_EQ(afterSecond.size(), 2u);
  // Picks whichever name is not the first slime's, so the sort order of the two does not matter.
  const std::string two = afterSecond[0] == one ? afterSecond[1] : afterSecond[0];
  EXPECT_EQ(engine::Prefs::GetString("slimeName"), two);
  EXPECT_EQ(engine::files::ReadBytes(oneFile), oneBytes) << "the second creation touched the first slime";
  EXPECT_EQ(engine::files::ReadBytes(oneIcon), oneIconBytes);

  // What was saved, as the tool decodes it.
  const json base1 = Dump(engine::files::Join(testsupport::AssetDir(), "Slimes/Creation1.sdata"), data);
  const json base3 = Dump(engine::files::Join(testsupport::AssetDir(), "Slimes/Creation3.sdata"), data);
  const json made1 = Dump(oneFile, data);
  const json made2 = Dump(slimetoy::DataStorage::GetPersistentFname(two), data);
  // These values must come through a creation unchanged, so they are compared exactly.
  // physicsSpeed is left out because a decoration may lower it.
  for (const char* key : {"refractionLevel", "velocityDecay", "stretchFactor", "tightnessFactor", "materialStickiness",
                          "relativeMovementConstraint", "fingerPressStrength", "isFixedDuringSwipe", "fingerRadius",
                          "fingerStrength", "bubbleFrequency", "specialEffect"}) {
    EXPECT_EQ(made1[key], base1[key]) << key;
    EXPECT_EQ(made2[key], base3[key]) << key;
  }
  // A decoration can only slow the slime, by at most 40 %.
  EXPECT_LE(made1["physicsSpeed"].get<double>(), base1["physicsSpeed"].get<double>() + 1e-6);
  // For a base speed of 1.0 the made slime may have 0.6 to 1.0, with 1e-6 of slack for rounding.
  EXPECT_GE(made1["physicsSpeed"].get<double>(), 0.6 * base1["physicsSpeed"].get<double>() - 1e-6);
  EXPECT_EQ(made2["physicsSpeed"], base3["physicsSpeed"]);

  ExpectColorNear(made1["textureOverrideColor"], Color(Option(Catalogue().protoColors, "Color2").buttonColor),
                  "the chosen colour");
  ExpectColorNear(made2["textureOverrideColor"], Color(Option(Catalogue().protos, "Creation3").color),
                  "no colour keeps the base's tint");

  ASSERT_EQ(made1["decoData"].size(), 1u);
  EXPECT_EQ(made1["decoData"][0]["decoName"], "Stars");
  const auto& pastel = Option(Catalogue().decoColors, "Pastel").colors;
  const json& materials = made1["decoData"][0]["childMaterials"];
  // The loop below indexes three materials, so the count has to hold first.
  ASSERT_EQ(materials.size(), 3u);
  // Order counts: material i must carry the palette's colour i.
  for (size_t i = 0; i < 3; ++i) ExpectColorNear(materials[i]["color"], Color(pastel[i]), "decoration colour");
  // No decoration chosen: the base's own decorations, if any.
  EXPECT_EQ(made2["decoData"].size(), base3["decoData"].is_array() ? base3["decoData"].size() : 0u);

  for (const std::string& name : {one, two}) {
    const auto icon = engine::files::ReadBytes(slimetoy::DataStorage::GetPersistentIconFname(name));
    // Checked before decoding, so a file of another kind fails with the slime's name.
    ASSERT_TRUE(engine::ImageCodec::IsJpeg(icon)) << name;
    const auto picture = engine::ImageCodec::DecodeJpeg(icon);
    EXPECT_EQ(picture->Width(), 256);
    EXPECT_EQ(picture->Height(), 256);
  }
  EXPECT_EQ(slimetoy::SlimeLabel::Load(one), "My First Slime");
  EXPECT_EQ(slimetoy::SlimeLabel::Load(two), "Bubble Tea");

  // The gallery's User tab lists both, each with its label under the icon.
  Slime().ShowSlimeSelection();
  Steps tab;
  tab.Wait(3).Click("User").Wait(5).Expect({{"active", "AlbumRow " + one}}).Expect({{"active", "AlbumRow " + two}});
  Play(tab);
  for (const auto& [name, label] : std::map<std::string, std::string>{{one, "My First Slime"}, {two, "Bubble Tea"}}) {
    engine::SceneNode* row = Node("AlbumRow " + name);
    ASSERT_NE(row, nullptr) << name;
    engine::SceneNode* line = slimetoy::CommonUtils::FindDeepChild(row, "SlimeLabel");
    ASSERT_NE(line, nullptr);
    // Needs the User tab open, since the line counts as shown only if its parents are active too.
    EXPECT_TRUE(line->ActiveInHierarchy()) << name;
    EXPECT_EQ(line->GetComponent<engine::ui::Text>()->text, label);
  }
  // Shipped slimes' rows have no label line shown.
  engine::SceneNode* shipped = Node("AlbumRow Slime1");
  ASSERT_NE(shipped, nullptr);
  // Asks for the line's own flag: a hidden parent would make the hierarchy check false even with
  // the label switched on.
  EXPECT_FALSE(slimetoy::CommonUtils::FindDeepChild(shipped, "SlimeLabel")->ActiveSelf());
}

}  // namespace
}  // namespace createtest
