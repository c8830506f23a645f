// The workshop's stages through its real buttons: cancel in each stir stage
// restores what the stage changed and goes back where the user came from, a
// locked option offers the test advert and unlocks on the reward without
// being chosen, "ColorNone" skips the colour stage; and the rules that a
// script shows clumsily (option buttons, the physics pull, entry points).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "app/InitializationData.h"
#include "create/UIElementButton.h"
#include "data/DataStorage.h"
#include "data/MainData.h"
#include "data/MaterialData.h"
#include "data/SlimeLabel.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sparkle.h"
#include "engine/ui/Text.h"
#include "engine/ui/Theme.h"
#include "gallery/UIGallery.h"
#include "tests/create/WorkshopRun.h"

namespace createtest {
namespace {

using slimetoy::DataCreator;
using slimetoy::GameManager;

// The GameManager values the stir stages change.
struct Values {
  // Both Of and the cancel test fill this struct by position, so a new or moved field must be
  // changed in the same place in each of them, or values of the same type swap silently.
  float rmc, ps, refraction, tightness, press, z;
  bool fixed;
  // Floats are compared exactly, without a tolerance: a cancelled stage has to put back the very
  // numbers it found, not ones that come close.
  bool operator==(const Values&) const = default;
};
// gtest finds this operator when an EXPECT_EQ on Values fails and prints the numbers through it,
// so the failure shows which value was not restored.
std::ostream& operator<<(std::ostream& os, const Values& v) {
  return os << "{rmc " << v.rmc << ", ps " << v.ps << ", refraction " << v.refraction << ", tightness " << v.tightness
            << ", press " << v.press << ", z " << v.z << ", fixed " << v.fixed << "}";
}

// Takes a copy at the moment of the call. The cancel test holds one copy while the slime goes on
// changing and compares it with a second one taken after the cancel.
Values Of(GameManager& gm) {
  return {gm.Simulation().parameters.relativeMovementConstraint, gm.Simulation().parameters.physicsSpeed, gm.Simulation().parameters.refractionLevel, gm.Simulation().parameters.tightnessFactor,
          gm.Simulation().parameters.fingerPressStrength,        gm.Node().Position().z, gm.Simulation().parameters.isFixedDuringSwipe};
}

class Workshop : public WorkshopRun {
 protected:
  void ShowPart(const std::string& name, bool on) { WorkshopNode(name)->SetActive(on); }
  // The advert test shortens the countdown and puts it back only near its end. A failed ASSERT
  // returns before that, so the reset is repeated here, ahead of the base fixture's own clean-up.
  void TearDown() override {
    options.ads.countdownSeconds.reset();
    WorkshopRun::TearDown();
  }
  // Cancel through the workshop's own controls: the dialog, then "Stop".
  void CancelByButtons() {
    // The panel has to be active before its button is clicked, hence the check between the two
    // clicks.
    Steps s;
    s.Click("CreateCancelButton").Expect({{"active", "CancelPanel"}}).Click("CancelYesButton");
    Play(s);
  }
};

struct CancelCase {
  const char* stage;
  // Serves twice: it is the state expected once choose has played, and it selects the checks that
  // hold for one stage alone, such as the loaded base's values or the completed decoration set.
  State stirring;
  // From the first launch to the stage's choice row (the stage's values are taken there).
  std::function<void(Steps&)> toChoice;
  // The choice and a little stirring.
  std::function<void(Steps&)> choose;
};

// Each case walks to a stage's choice row, notes the values, chooses and stirs a little, then
// cancels. The checks follow the cancel in time: the state at once, the values one frame later,
// the panels and the returned slime after eight more frames.
TEST_F(Workshop, CancelDuringEachStirRestoresItsValuesAndReturnsToPlay) {
  const std::vector<CancelCase> cases = {
      {"base", State::ProtoStir, [](Steps& s) { s.FirstDrag().Enter(); },
       [](Steps& s) { s.Click("CreateProtoButton-Classic").Wait(66).Stir(60); }},
      {"colour", State::ColorStir, [](Steps& s) { s.FirstDrag().Enter().Base("Classic"); },
       [](Steps& s) { s.Click("CreateProtoColorButton-Color2").Wait(35).Stir(60); }},
      {"decorations", State::ChildrenStir, [](Steps& s) { s.FirstDrag().Enter().Base("Classic").Color("Color2"); },
       [](Steps& s) {
         s.Click("CreateDecoButton-Stars").Wait(3).Click("CreateChildrenColorOkButton").Wait(3).Stir(24);
       }},
  };
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.stage);
    // Every toChoice begins with the first drag, so each case needs a newly loaded scene and
    // cannot carry on from where the previous one ended.
    Load();
    Steps to;
    c.toChoice(to);
    Play(to);
    // What the stage will restore; the base stage takes its values from the base it loads.
    Values before = Of(Slime());
    // The slime on show before the base stage is not the one its cancel leaves, so the values
    // noted above are replaced by those of the Creation1 record, which is what "Classic" loads.
    // The depth is not part of that record; the slime is expected back at z = 0.
    if (c.stirring == State::ProtoStir) {
      const slimetoy::MainData base = slimetoy::DataStorage::GetSlimeData("Creation1");
      before = {base.relativeMovementConstraint, base.physicsSpeed, base.refractionLevel, base.tightnessFactor,
                base.fingerPressStrength,        0,
                base.isFixedDuringSwipe};
    }
    Steps choose;
    c.choose(choose);
    Play(choose);
    // The stir has to be still under way here. If the steps in choose were long enough to finish
    // the stage, the cancel below would meet a later one.
    ASSERT_EQ(Creator().state, c.stirring);
    // Guards the comparison after the cancel: if stirring changed nothing, that check would pass
    // even with no restoring at all.
    EXPECT_NE(Of(Slime()), before) << "the stage changes the slime's values while it runs";

    CancelByButtons();
    EXPECT_EQ(Creator().state, State::Inactive);
    Frames(1);  // the stage sees the workshop closed at its next step
    EXPECT_EQ(Of(Slime()), before);
    auto* renderer = Slime().Node().GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(renderer->materials.size(), 1u) << "the colour spot is taken off";
    EXPECT_FALSE(Shown("CreateColorPanel")) << "no later stage opens";
    EXPECT_FALSE(Shown("CreateLabelPanel"));
    if (c.stirring == State::ChildrenStir) {
      // The rest of the set is made at once and the picture is rendered.
      ASSERT_NE(Sim().CurDeco(), nullptr);
      // Stops the test when no set exists, because calling back() on an empty list is undefined.
      // The last list belongs to the set being stirred in when the cancel came, and it must be
      // full although the stirring was cut short.
      ASSERT_TRUE(Sim().children && !Sim().children->empty());
      EXPECT_EQ(static_cast<int>(Sim().children->back().size()), Sim().ChildObjectCount());
      EXPECT_NE(Creator().slimeIcon, nullptr);
    }

    // In play state the slime hides behind the empty panel for three frames,
    // then the saved slime comes back with the main menu.
    EXPECT_TRUE(Node("EmptyPanel")->ActiveSelf());
    // Eight frames cover the three spent behind the empty panel and leave some for the saved slime
    // to return.
    Frames(8);
    EXPECT_FALSE(Node("CreatePanel")->ActiveSelf());
    EXPECT_FALSE(Slime().CreateBowl->ActiveSelf());
    EXPECT_EQ(Slime().GetAppState(), slimetoy::AppState::Play);
    EXPECT_EQ(engine::Prefs::GetString("slimeName"), "Slime1");
    // Before the first creation the menu waits for the next touch, as after any change.
    Steps touch;
    touch.Add({{"down", 0}, {"slime", {0, 0}}}).Add({{"up", 0}}).Expect({{"active", "MainMenu"}});
    Play(touch);
    // The folder may be missing or empty, and both count as nothing saved. Exists has to come
    // first, since is_empty throws for a path that does not exist.
    EXPECT_FALSE(engine::files::Exists(engine::files::Join(data.Path(), "Slimes")) &&
                 !std::filesystem::is_empty(engine::files::Join(data.Path(), "Slimes")))
        << "a cancelled creation saves nothing";
  }
}

// The counterpart of the cancel in play state: here no frame runs between the confirmation and the
// first checks, so hiding the panel and the bowl has to happen inside the call itself.
TEST_F(Workshop, CancelInTheGalleryClosesAtOnceAndGoesBackToIt) {
  Steps open;
  open.FirstDrag().Click("GalleryButton").Expect({{"appState", "Select"}}).Wait(5);
  Play(open);
  Slime().OnCreateStart();  // the workshop entered from the gallery's state
  Frames(3);
  ASSERT_EQ(Creator().state, State::ProtoSelect);
  Creator().OnCreateCancelConfirm();
  // No wait in selection state: hidden and sent back within the same step.
  EXPECT_EQ(Creator().state, State::Inactive);
  EXPECT_FALSE(Creator().MainPanel->ActiveSelf());
  EXPECT_FALSE(Slime().CreateBowl->ActiveSelf());
  Frames(5);
  EXPECT_EQ(Slime().GetAppState(), slimetoy::AppState::Select);
  EXPECT_TRUE(Node("Gallery")->ActiveInHierarchy());
}

TEST_F(Workshop, ALockedOptionOffersTheAdvertAndUnlocksOnTheRewardWithoutBeingChosen) {
  // The waits in the steps are sized for this one-second countdown; with a longer one the reward
  // would not have come by the time the pref is checked.
  options.ads.countdownSeconds = 1;
  Load();
  Steps s;
  s.FirstDrag().Enter();
  // Galaxy sits at the far end of the row: chosen from the expanded selection.
  s.Click("CreateProtoExpandButton")
      .Expect({{"active", "SelectionCell-Galaxy"}}, 20)
      .Wait(20)
      .Click("SelectionCell-Galaxy")
      .Expect({{"active", "TestAdvert"}}, 5)
      .Expect({{"inactive", "SelectionPanel"}})
      .Wait(45)
      .Expect({{"pref", "Creation11"}, {"int", 1}});
  // These steps end with the advert still open and the pref already 1, so the reward is stored
  // before the advert is closed. The sparkle is looked for only after the close.
  Play(s);
  Steps close;  // on its own: the steps above may leave frames over at their end
  close.Click("AdvertClose").Wait(2);
  Play(close);
  // A sparkle on the button, with the unlock sound, once the advert has gone.
  engine::SceneNode* sparkle = slimetoy::CommonUtils::FindDeepChild(WorkshopNode("CreateProtoButton-Galaxy"),
                                                                     engine::ui::Sparkle::kNodeName);
  ASSERT_NE(sparkle, nullptr);
  EXPECT_TRUE(sparkle->GetComponent<engine::ui::Sparkle>()->Started());
  EXPECT_TRUE(WorkshopNode("UnlockSound")->GetComponent<engine::AudioSource>()->isPlaying());
  Frames(18);
  options.ads.countdownSeconds.reset();
  EXPECT_EQ(Creator().state, State::ProtoSelect) << "the reward unlocks; it does not choose";
  engine::SceneNode* button = WorkshopNode("CreateProtoButton-Galaxy");
  ASSERT_NE(button, nullptr);
  auto* marker = slimetoy::CommonUtils::DeepChild<engine::ui::Graphic>(*button, "WatchVideo");
  ASSERT_NE(marker, nullptr);
  // Unlocking switches off the marker's graphic and not its node, so the two are checked apart: a
  // test of ActiveSelf alone would still see a locked option.
  EXPECT_FALSE(marker->Enabled());
  EXPECT_TRUE(marker->Node().ActiveSelf()) << "the marker's node stays";
  // Together with the 18 frames above this makes 28 since the sparkle was seen running; by then
  // its node can no longer be found under the button.
  Frames(10);
  EXPECT_EQ(slimetoy::CommonUtils::FindDeepChild(button, engine::ui::Sparkle::kNodeName), nullptr) << "the sparkle is over";

  // The row was scrolled to the option: a second tap there starts the stage.
  Steps again;
  again.Click("CreateProtoButton-Galaxy");
  Play(again);
  EXPECT_EQ(Creator().state, State::ProtoStir);
  // The tap changes the state at once, but the base's name is filled in by a later frame. Code
  // that reads createProto straight after the tap still gets the empty string.
  EXPECT_EQ(Creator().createProto, "");
  Frames(3);
  EXPECT_EQ(Creator().createProto, "Creation11");
}

// Goes through every base in the catalogue and looks at it twice, as the button in the row and as
// the cell in the expanded selection, so a base added later is covered without a change here.
TEST_F(Workshop, BaseButtonsAndTheExpandedCellsSayTheirNamesInTheThemesSize) {
  Steps s;
  s.FirstDrag().Enter().Click("CreateProtoExpandButton").Wait(30);
  Play(s);
  const float small = engine::ui::Theme::Current().FontSize("small");
  for (const slimetoy::UIElementProto& base : slimetoy::InitializationData::Instance()->protos) {
    for (const std::string& prefix : {std::string("CreateProtoButton-"), std::string("SelectionCell-")}) {
      engine::SceneNode* button = slimetoy::CommonUtils::FindInCanvas(prefix + base.buttonLabel);
      ASSERT_NE(button, nullptr) << prefix << base.buttonLabel;
      // Gathers direct children only. Counting them, instead of taking the first, catches a button
      // that was given a second name line.
      std::vector<engine::ui::Text*> captions;
      for (engine::SceneNode* c : button->Children())
        if (c->Name() == "Caption") captions.push_back(c->GetComponent<engine::ui::Text>());
      ASSERT_EQ(captions.size(), 1u) << prefix << base.buttonLabel << ": one name line";
      EXPECT_EQ(captions[0]->text, base.buttonLabel);
      EXPECT_EQ(captions[0]->fontSize, small);
    }
  }
}

TEST_F(Workshop, TheWheelRunsAlongEachOptionRow) {
  Steps s;
  s.FirstDrag().Enter().Wait(5);
  Play(s);
  // One button stands for each row, and the order matters: each pass hides the panel that the pass
  // before it was using.
  for (const char* button : {"CreateProtoButton-Cloud", "CreateProtoColorButton-Color2", "CreateDecoButton-Stars"}) {
    SCOPED_TRACE(button);
    // The button's parent is the content that slides. The wheel is turned over the button, while
    // the movement is read from the parent's anchored x.
    engine::SceneNode* row = WorkshopNode(button)->Parent();
    ASSERT_NE(row, nullptr);
    // The prefixes tell the rows apart: "CreateProtoButton-Cloud" does not begin with
    // "CreateProtoColor", so the first row falls through both branches and stays as the workshop
    // opened it.
    if (std::string(button).starts_with("CreateProtoColor")) {  // the next rows, as their stages would show them
      ShowPart("CreateProtoPanel", false);
      ShowPart("CreateColorPanel", true);
    } else if (std::string(button).starts_with("CreateDeco")) {
      ShowPart("CreateColorPanel", false);
      ShowPart("CreateChildrenPanel", true);
    }
    Frames(2);
    auto* content = row->GetComponent<engine::ui::RectTransform>();
    // Everything below is measured against this position, so it has to be read after the row is
    // shown and before the first scroll.
    const float start = content->anchoredPosition.x;
    // A scroll of -3 moves the content left, so x falls. The 20 units asked for keep a tiny drift
    // from counting as scrolling.
    GameSceneRun::Play(R"({"steps": [{"scroll": [0, -3], "node": ")" + std::string(button) + R"("}, {"wait": 10}]})");
    const float along = content->anchoredPosition.x;
    EXPECT_LT(along, start - 20) << "down shows what comes next";
    GameSceneRun::Play(R"({"steps": [{"scroll": [0, 3], "node": ")" + std::string(button) + R"("}, {"wait": 10}]})");
    EXPECT_GT(content->anchoredPosition.x, along + 20) << "up goes back";
    // Ten times the scroll that went along the row, so a row without a stop would end far to the
    // right of its start.
    GameSceneRun::Play(R"({"steps": [{"scroll": [0, 30], "node": ")" + std::string(button) + R"("}, {"wait": 20}]})");
    EXPECT_NEAR(content->anchoredPosition.x, start, 1.0f) << "and stops at the row's start";
  }
}

// After the one click the workshop must stand at the decorations' choice, with neither the colour
// panel nor the progress bar left open, and with a colour recorded although none was picked.
TEST_F(Workshop, ColorNoneSkipsTheColourStageKeepingTheBasesTint) {
  Steps s;
  s.FirstDrag().Enter().Base("Classic");
  s.Click("CreateProtoColorButton-ColorNone");
  Play(s);
  EXPECT_EQ(Creator().state, State::ChildrenSelect);
  EXPECT_TRUE(Shown("CreateChildrenPanel"));
  EXPECT_FALSE(Shown("CreateColorPanel"));
  EXPECT_FALSE(Shown("ProgessBarPanel"));
  const auto& protos = slimetoy::InitializationData::Instance()->protos;
  // Relies on Classic being the first record in the catalogue; reordering the bases breaks this
  // check. The next line compares the same colour with the one the simulation is using.
  EXPECT_EQ(Creator().createColor, protos[0].color);
  EXPECT_EQ(Creator().createColor, Sim().parameters.textureOverrideColor);
  EXPECT_EQ(Creator().createProto, "Creation1");
}

// Enters, cancels and enters again. The buttons from the first visit have to be reused, while what
// the user picked or made in it has to be gone.
TEST_F(Workshop, ASecondVisitKeepsTheButtonsAndStartsAfresh) {
  Steps s;
  s.FirstDrag().Enter();
  Play(s);
  const size_t buttons = Creator().elementsToButtons.size();
  const auto& catalogue = *slimetoy::InitializationData::Instance();
  // One button for each record of the four option lists. The count is compared again on the second
  // visit, along with the row's children, where a second build would leave extra nodes.
  EXPECT_EQ(buttons, catalogue.protos.size() + catalogue.protoColors.size() + catalogue.decos.size() +
                         catalogue.decoColors.size());
  EXPECT_EQ(WorkshopNode("CreateProtoButtonBase"), nullptr) << "the template is gone";
  EXPECT_EQ(WorkshopNode("CreateProtoList")->ChildCount(), catalogue.protos.size());

  CancelByButtons();
  Frames(10);
  Steps again;
  // After a cancelled first creation the main menu waits for a touch, so the slime is tapped
  // before the workshop can be entered again.
  again.Add({{"down", 0}, {"slime", {0, 0}}}).Add({{"up", 0}}).Wait(30).Enter();
  Play(again);
  EXPECT_EQ(Creator().state, State::ProtoSelect);
  EXPECT_EQ(Creator().elementsToButtons.size(), buttons);
  EXPECT_EQ(WorkshopNode("CreateProtoList")->ChildCount(), catalogue.protos.size());
  EXPECT_TRUE(Creator().decos.empty());
  EXPECT_TRUE(Shown("CreateLabelSkipButton") || !Shown("CreateLabelPanel"));
  // ActiveSelf reads the node's own flag, so the two buttons can be checked while the label panel
  // around them is hidden: a visit begins with skip on offer and not OK.
  EXPECT_FALSE(WorkshopNode("CreateLabelOkButton")->ActiveSelf());
  EXPECT_TRUE(WorkshopNode("CreateLabelSkipButton")->ActiveSelf());
}

// Calls two entry points with no visit open: one has to report false and leave the state alone,
// the other has to throw.
TEST_F(Workshop, EntryPointsOutsideAVisit) {
  EXPECT_FALSE(Creator().OnCreateFinalize()) << "nothing to wind down while closed";
  EXPECT_EQ(Creator().state, State::Inactive);
  try {
    Creator().OnCreateProtoNoOverride("Slime1");
    // FAIL records the failure and returns from the test. It throws nothing, so the catch below
    // cannot swallow it.
    FAIL() << "expected an argument error";
  } catch (const engine::ArgumentError& e) {
    EXPECT_STREQ(e.what(), "Unsupported: OnCreateProtoNoOverride");
  }
}

// Checks the automatic colouring from the outside: the first material must take on the slime's
// hue, and the others must keep their distance from the first around the colour wheel.
TEST_F(Workshop, AutomaticColoursTakeTheSlimesHueAndKeepTheirDistances) {
  Steps s;
  s.FirstDrag().Enter().Base("Classic").Color("Color2");
  // Stars colour themselves: the default colours, shown white, then confirmed.
  s.Click("CreateDecoButton-Stars").Expect({{"active", "CreateChildrenColorPanel"}}).Wait(20);
  Play(s);
  auto* defaults = slimetoy::CommonUtils::DeepChild<slimetoy::UIElementButton>(Creator().MainPanel,
                                                                               "CreateDecoColorButton-Default");
  ASSERT_NE(defaults, nullptr);
  for (const engine::Rgba& c : defaults->DecoColor()->colors) EXPECT_EQ(c, engine::Rgba::White());
  EXPECT_EQ(Creator().selectedDecoColor, defaults->DecoColor()) << "the default colours come selected";

  Steps confirm;
  confirm.Click("CreateChildrenColorOkButton").Wait(3).Stir(90).Expect({{"active", "CreateLabelPanel"}}, 60);
  Play(confirm);
  // The two log lines show that the recolouring ran, which the hues alone might not if the set
  // happened to match already.
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, ">>>>>>> new H: "));
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, ">>>>>>> child H after : "));

  // The stored record supplies the hues as they were before recolouring, while CurDeco holds the
  // recoloured set. The equal sizes checked below let one index pair them up.
  const slimetoy::MainData stars = slimetoy::DataStorage::GetSlimeData("ChildDeco1");
  const auto& own = *(*stars.decoData)[0]->childMaterials;
  const slimetoy::ChildElement* set = Sim().CurDeco();
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->childMaterials.size(), own.size());
  const float H = slimetoy::CommonUtils::GetColorHSV(Sim().parameters.textureOverrideColor)[0];
  const float h0 = slimetoy::CommonUtils::GetColorHSV(own.front()->color.ToRgba())[0];
  for (size_t i = 0; i < own.size(); ++i) {
    const float ownHue = slimetoy::CommonUtils::GetColorHSV(own[i]->color.ToRgba())[0];
    const float hue = slimetoy::CommonUtils::GetColorHSV(slimetoy::MaterialData::ColorOf(*set->childMaterials[i]))[0];
    // Hues run from 0 to 1 and wrap. With H = 0.5, h0 = 0.9 and an own hue of 0.2 this gives -0.2,
    // and taking away its floor of -1 makes 0.8. For the first material it comes to H itself.
    float expected = ownHue - h0 + H;
    expected -= std::floor(expected);
    // The remainder measures the short way round the wheel: 0.9995 against 0.0005 differs by
    // 0.999, which becomes -0.001 and passes, as it should for two neighbouring reds.
    EXPECT_NEAR(std::remainder(hue - expected, 1.0f), 0, 2e-3) << "material " << i;
  }
}

TEST_F(Workshop, TheDecorationsPullSlowsTheSlimeByAtMostFortyPercent) {
  struct Case {
    float slime, deco, expected;
  };
  // The rows fit a move of 40 percent of the way toward a slower decoration: 1 and 0.5 give 1 -
  // 0.4 x 0.5 = 0.8, and 0.5 and 0.25 give 0.5 - 0.4 x 0.25 = 0.4. A faster decoration, as in the
  // first row, changes nothing.
  for (const Case& c : std::vector<Case>{{1, 2, 1}, {1, 0, 0.6f}, {1, 0.5f, 0.8f}, {0.5f, 0.25f, 0.4f}}) {
    // The call reads the slime's speed from this parameter and writes the result back to it, so it
    // is set anew for every row.
    Sim().parameters.physicsSpeed = c.slime;
    slimetoy::MainData deco;
    deco.physicsSpeed = c.deco;
    DataCreator::ChangePhysicsSpeedByChild(Slime(), deco);
    EXPECT_NEAR(Sim().parameters.physicsSpeed, c.expected, 1e-6) << c.slime << " pulled toward " << c.deco;
  }
}

TEST_F(Workshop, OptionButtonsAreNamedDrawnAndLockedByTheirRecords) {
  engine::Scene& scene = engine::SceneManager::ActiveScene();
  // Builds a bare button outside the workshop's own rows. The child names matter: the unlock
  // marker is looked up as "WatchVideo" further down.
  auto make = [&](const char* name) -> slimetoy::UIElementButton& {
    engine::SceneNode& node = scene.CreateNode(name);
    scene.CreateNode("WatchVideo", &node).AddComponent<engine::ui::Image>();
    scene.CreateNode("Image", &node).AddComponent<engine::ui::Image>();
    return node.AddComponent<slimetoy::UIElementButton>();
  };
  slimetoy::UIElementProto proto;
  proto.name = "TestProto";
  proto.buttonLabel = "Big\nBlob";
  slimetoy::UIElementButton& b = make("CreateProtoButtonBase");
  b.SetElementData(proto, "CreateProtoButton");
  // The name is the prefix, a dash and the label, with the label's line break turned into a space.
  // Scripts find buttons by this name, as in "CreateProtoButton-Classic".
  EXPECT_EQ(b.Node().Name(), "CreateProtoButton-Big Blob");
  b.SetElementData(proto, "");
  EXPECT_EQ(b.Node().Name(), "CreateProtoButton-Big Blob") << "an empty prefix keeps the name";

  // Only 1 unlocks.
  for (int stored : {0, 2, -1}) {
    // The lock is kept in the prefs under the record's name, not under the button's label or node
    // name.
    engine::Prefs::SetInt("TestProto", stored);
    EXPECT_NE(b.isUnlocked(), 1);
  }
  // Unlocking does two things that must stay together: it stores the 1 and switches off the
  // marker's graphic.
  b.SetUnlocked();
  EXPECT_EQ(engine::Prefs::GetInt("TestProto"), 1);
  EXPECT_FALSE(slimetoy::CommonUtils::DeepChild<engine::ui::Graphic>(b.Node(), "WatchVideo")->Enabled());

  slimetoy::UIElementDecoColor two;
  two.name = "Two";
  two.colors = {engine::Rgba::White(), engine::Rgba::White()};
  try {
    make("CreateDecoColorButtonBase").SetElementData(two, "CreateDecoColorButton");
    FAIL() << "expected an error";
  } catch (const engine::Error& e) {
    EXPECT_STREQ(e.what(), "Unfamiliar number of colors in UIColorData");
  }
  // A cast puts a number in the type field that no kind of option uses, to reach the branch for
  // unknown types. The error has to carry the element's name, so a bad record can be found.
  struct OddElement : slimetoy::UIElement {
    OddElement() : UIElement(static_cast<ElemType>(9)) {}
  } odd;
  odd.name = "Odd";
  try {
    make("Odd").SetElementData(odd, "X");
    FAIL() << "expected an argument error";
  } catch (const engine::ArgumentError& e) {
    EXPECT_STREQ(e.what(), "Invalid element type: Odd");
  }
}

// A user slime saved in an earlier run: its row, built before the workshop
// exists, shows its label from the start.
class WorkshopWithAnEarlierSlime : public WorkshopRun {
 protected:
  // The file and its label have to be in place before the scene loads, because the gallery builds
  // its rows then. The slime is a shipped one copied under a user name; its label is saved
  // separately.
  void BeforeLoad() override {
    engine::files::WriteAtomic(slimetoy::DataStorage::GetPersistentFname("_custom_earlier"),
                               engine::files::ReadText(engine::files::Join(testsupport::AssetDir(), "Slimes/Slime5.sdata")));
    slimetoy::SlimeLabel::Save("_custom_earlier", "Old Friend");
  }
};

TEST_F(WorkshopWithAnEarlierSlime, ItsGalleryRowShowsItsLabelFromTheStart) {
  // The gallery keeps row nodes only for the rows in view: the row is brought there.
  slimetoy::UIGallery& gallery = *slimetoy::UIGallery::Instance();
  // RowIndex gives a negative number when the slime is not listed. It is tested before the cast,
  // since -1 as a size_t would be a huge row number; the null row then fails the ASSERT below.
  const int index = gallery.RowIndex(slimetoy::UIGallery::Group::User, "_custom_earlier");
  engine::SceneNode* row =
      index < 0 ? nullptr : gallery.ShowRow(slimetoy::UIGallery::Group::User, static_cast<size_t>(index));
  ASSERT_NE(row, nullptr);
  engine::SceneNode* line = slimetoy::CommonUtils::FindDeepChild(row, "SlimeLabel");
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->ActiveSelf());
  EXPECT_EQ(line->GetComponent<engine::ui::Text>()->text, "Old Friend");
}

}  // namespace
}  // namespace createtest
