// The main scene rendered for real through EGL, with the shipped slimes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "data/DataStorage.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Files.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Text.h"
#include "tests/app/GameSceneRun.h"

namespace {

using apptest::GameSceneRun;
using engine::LogLevel;

// Screen pixel of a point on the slime's plane, in the slime's units.
engine::Vec2 ScreenOfSlimePoint(float x, float y) {
  // The slime's plane is z = 0. The projection goes through the main camera, so the scene has to
  // be loaded before this is called.
  engine::Vec3 p = engine::Camera::Main()->WorldToScreenPoint({x, y, 0});
  return {p.x, p.y};
}

using GameScene = GameSceneRun;

// Samples the middle half of the 540x960 picture in each direction, x 135 to 404 and y 240 to 719,
// which is 270 * 480 = 129,600 pixels. A single pixel in the clear colour fails the test, so a
// hole or an unrendered slime can't pass.
TEST_F(GameScene, TheIdleSlimeFillsTheMiddleOfTheScreenLitAndTextured) {
  Frames(3);
  EXPECT_FALSE(log.Has(LogLevel::Warning, ""));
  EXPECT_FALSE(log.Has(LogLevel::Error, ""));
  EXPECT_TRUE(log.Has(LogLevel::Info, "Slimes/Slime1.sdata"));
  auto pic = Picture();
  ASSERT_EQ(pic->Width(), 540);
  ASSERT_EQ(pic->Height(), 960);
  const engine::Rgba bg = engine::Camera::Main()->backgroundColor;
  int background = 0, total = 0;
  std::set<uint32_t> colours;
  for (int y = 240; y < 720; ++y)
    for (int x = 135; x < 405; ++x) {
      // Pixels lie row after row, so the index is x + y * width. The size assertions above end the
      // test before a smaller picture could be read out of bounds.
      engine::Rgba32 c = pic->GetPixels32()[static_cast<size_t>(x + y * 540)];
      ++total;
      // The camera colour is in 0..1 and the pixel in 0..255, hence the scaling. All three
      // channels must be within 8 levels to count as background; one that differs clearly is
      // enough to make it slime.
      if (std::abs(c.r - bg.r * 255) < 8 && std::abs(c.g - bg.g * 255) < 8 && std::abs(c.b - bg.b * 255) < 8)
        ++background;
      colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    }
  EXPECT_EQ(background, 0) << "of " << total;
  // The marbled texture, not a flat fill.
  EXPECT_GT(colours.size(), 200u);
}

TEST_F(GameScene, ADragDentsThePictureWhereTheFingerWentAndNotFarAway) {
  Frames(10);
  auto before = Picture();
  const engine::Vec2 finger = ScreenOfSlimePoint(1.2f, 2.0f);
  const engine::Vec2 far = ScreenOfSlimePoint(-1.6f, -3.2f);
  // Grid lines are a quarter unit apart with the middle at index 20: 5 * 0.25 = 1.25 and 8 * 0.25
  // = 2.0. This is the vertex nearest to where the finger goes down, (1.2, 2.0).
  const int centre = Surface().vi(20 + 5, 20 + 8);  // (1.25, 2.0) in slime units
  const float restDepth = Surface().NewPosBuffer()[static_cast<size_t>(centre)].z;
  // There is no step that lifts the finger, so it is still down, holding still, when the picture,
  // the depth and the sound are checked.
  Play(R"({"steps": [{"down": 0, "slime": [1.2, 2.0]},
                     {"move": 0, "slime": [1.0, 1.7], "frames": 6},
                     {"wait": 5}]})");
  auto after = Picture();
  double near = Difference(*before, *after, int(finger.x), int(finger.y), 40);
  double away = Difference(*before, *after, int(far.x), int(far.y), 40);
  EXPECT_GT(near, 12.0);
  // A change of the whole picture, such as the light or an idle movement, would raise both numbers
  // alike. With near at 12, far has to stay below 3.
  EXPECT_GT(near, 4 * away) << "near " << near << ", far " << away;
  // Pressed into the screen (+z) under the finger.
  EXPECT_GT(Surface().NewPosBuffer()[static_cast<size_t>(centre)].z, restDepth + 0.3f);
  // The looping move sound plays, fading while the finger holds still.
  ASSERT_NE(Slime().audioSlimeMove, nullptr);
  EXPECT_TRUE(Slime().audioSlimeMove->isPlaying());
  EXPECT_GT(Slime().audioSlimeMove->volume, 0.05f);
}

TEST_F(GameScene, TheSlimesSoundSourcesPlayTheGeneratedSounds) {
  Frames(1);
  const struct {
    engine::AudioSource* source;
    const char* clip;
  } sources[] = {{Slime().audioSlimeMove, "SlimeMove"}, {Slime().audioBubble, "Bubble"},
                 {Slime().audioBubblePop, "BubblePop"}, {Slime().audioDrip, "Drip"}, {Slime().audioPour, "Pour"}};
  // The clip name is carried along in the messages because a failed assertion here ends the whole
  // test, not just this round of the loop.
  for (const auto& s : sources) {
    ASSERT_NE(s.source, nullptr) << s.clip;
    ASSERT_NE(s.source->clip, nullptr) << s.clip;
    EXPECT_EQ(s.source->clip->name, s.clip);
    EXPECT_GT(s.source->clip->LengthSeconds(), 0.05);
  }
  EXPECT_TRUE(Slime().audioSlimeMove->loop);
}

class ReturningUser : public GameSceneRun {
 protected:
  void BeforeLoad() override { MarkFirstRunDone(); }
};

TEST_F(ReturningUser, AClickOnAButtonOverTheSlimeLeavesTheSurfaceAsIfNothingHappened) {
  int clicks = 0;
  engine::ui::RegisterHandler(slimetoy::GameManager::Handlers::OnClickSlimeSelection, [&](const engine::ui::HandlerCall&) { ++clicks; });
  ASSERT_TRUE(Slime().MainMenu && Slime().MainMenu->ActiveInHierarchy());
  // The two runs must cover the same number of frames to be comparable: 4 + 6 waited here leaves
  // two for the click against the 12 waited in the second run.
  Play(R"({"steps": [{"wait": 4}, {"click": "GalleryButton"}, {"wait": 6}]})");
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(Sim().UserPulled());
  // A copy, not a reference, because the Load() below replaces the scene this buffer belongs to.
  const std::vector<engine::Vec3> clicked = Surface().NewPosBuffer();

  Load();  // the same run without the click
  Play(R"({"steps": [{"wait": 12}]})");
  const std::vector<engine::Vec3>& untouched = Surface().NewPosBuffer();
  ASSERT_EQ(clicked.size(), untouched.size());
  size_t moved = 0;
  // Compared exactly, with no tolerance, so this also relies on the simulation giving the same
  // result on every identical run.
  for (size_t i = 0; i < clicked.size(); ++i)
    if (!(clicked[i] == untouched[i])) ++moved;
  EXPECT_EQ(moved, 0u);
  // The handler holds a reference to the local click count and must not outlive it.
  engine::ui::UnregisterHandler(slimetoy::GameManager::Handlers::OnClickSlimeSelection);
}

TEST_F(ReturningUser, TheButtonLabelsAreDrawnText) {
  Frames(2);
  auto with = Picture();
  engine::SceneNode* label = slimetoy::CommonUtils::FindDeepChild(Slime().MainMenu, "CreateButton")->Find("Label");
  ASSERT_NE(label, nullptr);
  engine::Rect r = label->GetComponent<engine::ui::RectTransform>()->ScreenRect();
  // Only the text is emptied and the button stays, so the strong differences between the two
  // pictures come from the glyphs.
  label->GetComponent<engine::ui::Text>()->text = "";
  Frames(1);
  auto without = Picture();
  // Glyph pixels: white on the pink button, far from what the slime behind
  // the translucent button changes between frames.
  int glyphPixels = 0;
  for (int y = int(r.yMin()); y < int(r.yMax()); ++y)
    for (int x = int(r.xMin()); x < int(r.xMax()); ++x) {
      engine::Rgba32 a = with->GetPixels32()[static_cast<size_t>(x + y * 540)];
      engine::Rgba32 b = without->GetPixels32()[static_cast<size_t>(x + y * 540)];
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60) ++glyphPixels;
    }
  EXPECT_GT(glyphPixels, 400);
  // The upper bound rules out a label drawn as a filled box, or a button that changed as a whole.
  EXPECT_LT(glyphPixels, int(r.width * r.height / 2));
}

TEST_F(GameScene, TheIconIsTheSlimeAloneAs256SquareJpeg) {
  Frames(2);
  slimetoy::GameManager& gm = Slime();
  ASSERT_NE(gm.IconCamera, nullptr);
  const std::string path = data.File("icon.jpg");
  gm.SaveIcon(path);
  EXPECT_FALSE(gm.IconCamera->Node().ActiveSelf());
  std::vector<uint8_t> jpeg = engine::files::ReadBytes(path);
  ASSERT_TRUE(engine::ImageCodec::IsJpeg(jpeg));
  auto back = engine::ImageCodec::DecodeJpeg(jpeg);
  EXPECT_EQ(back->Width(), 256);
  EXPECT_EQ(back->Height(), 256);
  // The slime, not the camera's clear colour, fills the icon's middle.
  const engine::Rgba bg = gm.IconCamera->backgroundColor;
  // Column 128 of row 128, the middle of the 256x256 icon.
  engine::Rgba32 mid = back->GetPixels32()[128 + 128 * 256];
  EXPECT_GT(std::abs(mid.r - bg.r * 255) + std::abs(mid.g - bg.g * 255) + std::abs(mid.b - bg.b * 255), 12.0f);
  // Only the slime's layers: the interface over it never shows in an icon.
  auto with = gm.RenderSlimeIcon(256);
  // The first icon was rendered before the dialog and the busy panel open, the second with both
  // showing. No frame runs in between, so the slime stands still and the pixels must match
  // exactly.
  gm.PopUpDialog->Child(0)->SetActive(true);
  gm.BusyPanelShow(true);
  auto without = gm.RenderSlimeIcon(256);
  EXPECT_EQ(with->GetPixels32(), without->GetPixels32());
}

TEST(ShippedIcons, EveryKnownSlimeHasIts256SquareIconBuiltBesideIt) {
  const std::string list = engine::files::ReadText(engine::files::Join(testsupport::AssetDir(), "SlimeList.txt"));
  int checked = 0;
  for (size_t at = 0; at < list.size();) {
    // A last line without a newline ends at the end of the text instead.
    size_t end = std::min(list.find('\n', at), list.size());
    std::string name = list.substr(at, end - at);
    // Moves on before the blank-line check below, which would otherwise loop forever on an empty
    // line.
    at = end + 1;
    if (name.empty()) continue;
    // The leading mark is not part of the file name: "!Abc" has its icon in Icons/Abc.jpg.
    if (name[0] == '!') name.erase(0, 1);
    auto icon = engine::ImageCodec::DecodeJpeg(
        engine::files::ReadBytes(engine::files::Join(testsupport::AssetDir(), "Icons/" + name + ".jpg")));
    EXPECT_EQ(icon->Width(), 256) << name;
    EXPECT_EQ(icon->Height(), 256) << name;
    ++checked;
  }
  // Without a minimum, an empty list would pass with nothing checked.
  EXPECT_GE(checked, 60);
}

class ShippedSlime : public GameSceneRun, public ::testing::WithParamInterface<const char*> {
 protected:
  void BeforeLoad() override { options.slime = GetParam(); }
};

TEST_P(ShippedSlime, OpensWithEveryAssetItNames) {
  Frames(2);
  const std::string name = GetParam();
  EXPECT_TRUE(log.Has(LogLevel::Info, "Slimes/" + name + ".sdata"));
  // Any line above or below Info fails, so a warning about an asset that fell back to something
  // else is caught even when the slime still opens.
  for (const engine::LogLine& line : log.Lines())
    EXPECT_EQ(line.level, LogLevel::Info) << line.text;
  auto* renderer = Slime().Node().GetComponent<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  ASSERT_FALSE(renderer->materials.empty());
  ASSERT_NE(renderer->materials[0], nullptr);
  EXPECT_NE(renderer->materials[0]->MainTexture(), nullptr);
  EXPECT_NE(renderer->materials[0]->GetTexture("_BumpMap"), nullptr);
  // From here each slime is checked for the feature its own data switches on, which shows that its
  // parameters were read and not left at those of another slime. Slime1 has no check of its own.
  if (name == "Slime2") {
    EXPECT_TRUE(Sim().parameters.isStickyBubble);
  }
  if (name == "Slime3") {
    EXPECT_GT(Sim().parameters.refractionLevel, 0.01f);
  }
  if (name == "Slime4") {
    EXPECT_EQ(Sim().parameters.specialEffect, slimetoy::SpecialEffect::LightRotate);
    EXPECT_GT(Slime().SlimeChildren.Get()->ChildCount(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(All, ShippedSlime, ::testing::Values("Slime1", "Slime2", "Slime3", "Slime4"));

class BrokenLastSlime : public GameSceneRun {
 protected:
  // Both the unreadable file and the preference naming it have to be in place before the scene
  // loads, since that is when the last slime is opened.
  void BeforeLoad() override {
    engine::files::WriteAtomic(slimetoy::DataStorage::GetPersistentFname("Broken"), std::string("not a slime"));
    engine::Prefs::SetString("slimeName", "Broken");
  }
};

// The damaged slime must cost no more than a warning: Slime1 is loaded in its place and the
// surface still gets a mesh.
TEST_F(BrokenLastSlime, FallsBackToTheDefaultSlimeWithAWarning) {
  Frames(1);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Unable to load file. Loading default..."));
  EXPECT_TRUE(log.Has(LogLevel::Info, "Slimes/Slime1.sdata"));
  EXPECT_NE(Surface().mesh, nullptr);
}

}  // namespace
