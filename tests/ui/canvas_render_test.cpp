// The canvas drawn for real through EGL: placement under the canvas scale,
// rounded shapes, group alpha, clipping, effects, 9-slicing, text and batching.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Effects.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "tests/ui/UiTestSupport.h"

using namespace engine;
using namespace engine::ui;
using gfxtest::Near;
using uitest::Px;

namespace {

// Draws on a 200 x 160 screen at two pixels per canvas unit, so the canvas is 100 x 80 units and
// expected pixels are twice the unit coordinates, with y counted from the bottom. Each test gets a
// new scene, while the canvas renderer is shared by them all.
class CanvasRenderTest : public gfxtest::GlTest {
 protected:
  void SetUp() override {
    gfxtest::GlTest::SetUp();
    Screen::SetSize(200, 160);
    canvasNode = &scene.CreateNode("Canvas");
    canvas = &canvasNode->AddComponent<Canvas>();
    canvas->referenceWidth = 100;  // two pixels per canvas unit, across the width
    canvas->scaleWith = CanvasScaleWith::Width;
  }
  // An image at (x, y) of size (w, h) in canvas units from the parent's bottom-left.
  Image& Box(SceneNode& parent, float x, float y, float w, float h, Rgba c) {
    // With both anchors and the pivot at the parent's bottom-left, anchoredPosition is the box's
    // own bottom-left corner and sizeDelta its full size.
    SceneNode& n = parent.CreateChild("Box");
    auto& r = n.AddComponent<RectTransform>();
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.anchoredPosition = {x, y};
    r.sizeDelta = {w, h};
    auto& img = n.AddComponent<Image>();
    img.color = c;
    return img;
  }
  // Renders the scene as it stands without running a frame, so a test that destroys something must
  // flush it before drawing again.
  std::shared_ptr<Texture2D> Draw(const char* name) {
    auto img = uitest::Draw(scene);
    uitest::MaybeSave(*img, name);
    return img;
  }
  Scene scene;
  SceneNode* canvasNode = nullptr;
  Canvas* canvas = nullptr;
};

// The background that uitest::Draw clears to by default.
const Rgba32 kBlack{0, 0, 0, 255};
const Rgba32 kPink{255, 128, 192, 255};

TEST_F(CanvasRenderTest, PanelsLandOnTheirScaledPixelsWithCrispEdges) {
  Box(*canvasNode, 10, 10, 50, 25, {1, 128 / 255.0f, 192 / 255.0f, 1});
  auto img = Draw("panel");
  // Canvas (10, 10, 50, 25) is pixels x 20..119, y 20..69.
  struct Probe { int x, y; Rgba32 want; };
  // Two opposite corner pixels and the middle are inside; the other four lie one pixel beyond each
  // side. The comparison is exact, so a blended edge would fail.
  for (const Probe& p : {Probe{20, 20, kPink}, Probe{119, 69, kPink}, Probe{70, 45, kPink}, Probe{19, 45, kBlack},
                         Probe{120, 45, kBlack}, Probe{70, 19, kBlack}, Probe{70, 70, kBlack}})
    EXPECT_EQ(Px(*img, p.x, p.y), p.want) << p.x << ", " << p.y;
}

TEST_F(CanvasRenderTest, RoundedCornersAreCutAndSmooth) {
  Image& img = Box(*canvasNode, 10, 10, 60, 40, {1, 1, 1, 1});
  img.cornerRadius = 10;  // 20 pixels
  auto shot = Draw("rounded");
  // The arc's centre is at (40, 40) with a radius of 20 pixels; this pixel is about 26 away from
  // it, so outside the shape.
  EXPECT_EQ(Px(*shot, 21, 21), kBlack) << "the corner is cut";
  EXPECT_EQ(Px(*shot, 80, 60), (Rgba32{255, 255, 255, 255})) << "the middle is filled";
  EXPECT_EQ(Px(*shot, 21, 60), (Rgba32{255, 255, 255, 255})) << "the straight edge is not";
  // The arc (about 31 pixels long) is anti-aliased over about one pixel:
  // partly covered pixels along it, not a staircase and not a blur.
  int partial = 0;
  // This 20 x 20 square holds the whole bottom-left arc. Pixels near black or near white count as
  // uncovered or filled, and the rest as partly covered.
  for (int y = 20; y < 40; ++y)
    for (int x = 20; x < 40; ++x)
      if (const Rgba32 c = Px(*shot, x, y); c.r > 10 && c.r < 245) ++partial;
  EXPECT_GE(partial, 15);
  EXPECT_LE(partial, 60);
}

TEST_F(CanvasRenderTest, GroupAlphaMultipliesDownTheTree) {
  SceneNode& outer = canvasNode->CreateChild("Outer");
  outer.AddComponent<RectTransform>().StretchToParent();
  outer.AddComponent<CanvasGroup>().alpha = 0.5f;
  SceneNode& inner = outer.CreateChild("Inner");
  inner.AddComponent<RectTransform>().StretchToParent();
  auto& g = inner.AddComponent<CanvasGroup>();
  g.alpha = 0.5f;
  Box(inner, 0, 0, 50, 80, {1, 1, 1, 1});
  Box(outer, 50, 0, 50, 80, {1, 1, 1, 1});
  auto img = Draw("alpha");
  // The inner box has 0.5 * 0.5 = 0.25 of white, about 64; the outer box has only its own group's
  // 0.5, about 128.
  EXPECT_TRUE(Near(Px(*img, 40, 80), {64, 64, 64, 255}, 2));
  EXPECT_TRUE(Near(Px(*img, 160, 80), {128, 128, 128, 255}, 2));
  // Cut off from the outer group, the inner one keeps just its own 0.5.
  g.ignoreParentGroups = true;
  img = Draw("alpha_ignoring");
  EXPECT_TRUE(Near(Px(*img, 40, 80), {128, 128, 128, 255}, 2));
}

TEST_F(CanvasRenderTest, MasksClipTheirChildrenToTheirRectangle) {
  Image& frame = Box(*canvasNode, 20, 20, 40, 30, {0, 0, 1, 1});
  frame.Node().AddComponent<RectMask>();
  // The mask covers pixels x 40..119, and this child would reach x 20..179 at y 60..79. The probes
  // at x 30 and 125 are therefore inside the child and outside the mask.
  Box(frame.Node(), -10, 10, 80, 10, {1, 0, 0, 1});  // sticks out on both sides
  auto img = Draw("mask");
  EXPECT_EQ(Px(*img, 60, 70), (Rgba32{255, 0, 0, 255})) << "inside the mask";
  EXPECT_EQ(Px(*img, 30, 70), kBlack) << "left of the mask";
  EXPECT_EQ(Px(*img, 125, 70), kBlack) << "right of the mask";
}

TEST_F(CanvasRenderTest, ShadowAndOutlineDrawBeneathAndGoWhenRemoved) {
  Image& img = Box(*canvasNode, 30, 30, 40, 20, {1, 1, 1, 1});
  img.cornerRadius = 4;
  auto& shadow = img.Node().AddComponent<Shadow>();
  shadow.effectColor = {1, 0, 0, 1};
  // The image covers pixels x 60..139, y 60..99 and its shadow x 70..149, y 50..89. (130, 80) lies
  // in both, (145, 55) in the shadow alone.
  shadow.effectDistance = {5, -5};  // 10 pixels right and down
  auto shot = Draw("shadow");
  EXPECT_EQ(Px(*shot, 130, 80), (Rgba32{255, 255, 255, 255})) << "the image stays on top";
  EXPECT_EQ(Px(*shot, 145, 55), (Rgba32{255, 0, 0, 255})) << "the shadow shows below right";
  auto& outline = img.Node().AddComponent<Outline>();
  outline.effectColor = {0, 1, 0, 1};
  // The ring to the left of the image spans x 54..59, so the probe at 57 is in its middle.
  outline.effectDistance = {3, 3};  // a 6-pixel ring
  shot = Draw("outline");
  EXPECT_EQ(Px(*shot, 57, 80), (Rgba32{0, 255, 0, 255})) << "the ring left of the image";
  // One effect is destroyed and the other only disabled; both ways must stop the drawing. The
  // flush completes the destruction, since no frame runs here.
  scene.Destroy(&shadow);
  outline.SetEnabled(false);
  scene.FlushDestroyed();
  shot = Draw("no_effects");
  EXPECT_EQ(Px(*shot, 145, 55), kBlack);
  EXPECT_EQ(Px(*shot, 57, 80), kBlack);
}

TEST_F(CanvasRenderTest, SlicedSpritesKeepTheirBorders) {
  auto tex = std::make_shared<Texture2D>(4, 4, false);
  // Point filtering keeps the red ring and the green centre from blending, so the probes can
  // compare exact colours.
  tex->filterMode = FilterMode::Point;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, (x == 0 || y == 0 || x == 3 || y == 3) ? Rgba{1, 0, 0, 1} : Rgba{0, 1, 0, 1});
  tex->Apply();
  Image& img = Box(*canvasNode, 10, 10, 80, 60, {1, 1, 1, 1});
  auto sprite = Sprite::FromTexture(tex, {1, 1, 1, 1});
  sprite->pixelsPerUnit = 0.2f;  // one texture pixel is 5 canvas units, 10 screen pixels
  img.sprite = sprite;
  img.type = ImageType::Sliced;
  // The image spans x 20..179, with borders at x 20..29 and 170..179. The probes stand five pixels
  // to either side of each inner edge.
  auto shot = Draw("sliced");
  EXPECT_EQ(Px(*shot, 25, 80), (Rgba32{255, 0, 0, 255})) << "left border, 10 pixels wide";
  EXPECT_EQ(Px(*shot, 35, 80), (Rgba32{0, 255, 0, 255})) << "the centre stretches";
  EXPECT_EQ(Px(*shot, 165, 80), (Rgba32{0, 255, 0, 255}));
  EXPECT_EQ(Px(*shot, 175, 80), (Rgba32{255, 0, 0, 255}));
  img.type = ImageType::Simple;  // stretched whole: the border grows to 40 pixels
  shot = Draw("simple");
  // Four texture pixels over 160 screen pixels make 40 each, so the red now reaches x 59 and
  // covers a spot that was green when sliced.
  EXPECT_EQ(Px(*shot, 45, 80), (Rgba32{255, 0, 0, 255}));
}

TEST_F(CanvasRenderTest, TextIsDrawnCrispAtTheCanvasScaleInFewDrawCalls) {
  SceneNode& n = canvasNode->CreateChild("Label");
  auto& r = n.AddComponent<RectTransform>();
  r.StretchToParent();
  auto& t = n.AddComponent<Text>();
  t.text = "Slime";
  t.fontSize = 20;
  t.color = {1, 1, 1, 1};
  t.alignment = TextAnchor::MiddleCenter;
  // A strip of dark boxes along the bottom, 8 pixels high, gives the batching something to merge
  // with the text.
  for (int i = 0; i < 20; ++i) Box(*canvasNode, 2.0f * i, 0, 2, 4, {0.2f, 0.2f, 0.2f, 1});
  auto img = Draw("text");
  int lit = 0, full = 0, minY = 1000, maxY = -1;
  for (int y = 0; y < img->Height(); ++y)
    for (int x = 0; x < img->Width(); ++x) {
      const Rgba32 c = Px(*img, x, y);
      // Skips the background, faint glyph edges and the strip of boxes, leaving only text pixels
      // to measure.
      if (c.r < 100 || y < 10) continue;
      ++lit;
      if (c.r == 255) ++full;
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  EXPECT_GT(lit, 300);
  EXPECT_GT(full, lit / 3) << "stems land on whole pixels";
  // 20 canvas units at two pixels each: capitals about 29 pixels tall.
  EXPECT_NEAR(maxY - minY + 1, 29, 3);
  // The middle of the 160-pixel screen is 80; the tolerance allows for where the capitals sit
  // within the line.
  EXPECT_NEAR((minY + maxY) / 2.0, 80, 6) << "centred vertically";
  // 20 boxes and a text share the glyph atlas: one draw call.
  EXPECT_EQ(uitest::Canvas().LastStats().drawCalls, 1);
  // The statistics are those of the draw above: 20 boxes and one text.
  EXPECT_EQ(uitest::Canvas().LastStats().graphics, 21);
}

// Rows that repeat a layout (a background, a frame picture shared by all,
// an own picture, a badge over it) draw each shared part of every row in one
// call; where rows overlap, what is drawn later still covers what came first.
TEST_F(CanvasRenderTest, RepeatedRowsDrawTheirSharedPartsTogetherAndKeepTheirOrder) {
  auto solid = [](Rgba c) { return gfxtest::SolidTexture(c); };
  auto frame = solid({0, 0, 1, 1});
  auto row = [&](float y, std::shared_ptr<Texture2D> own) {
    Box(*canvasNode, 5, y, 90, 20, {0.5f, 0.5f, 0.5f, 1});       // background (the glyph atlas)
    Box(*canvasNode, 10, y + 2, 16, 16, {1, 1, 1, 1}).SetTexture(frame);
    Box(*canvasNode, 12, y + 4, 12, 12, {1, 1, 1, 1}).SetTexture(std::move(own));
    Box(*canvasNode, 20, y + 12, 6, 6, {1, 1, 0, 1});            // badge over the picture
  };
  row(5, solid({1, 0, 0, 1}));
  row(30, solid({0, 1, 0, 1}));
  row(55, solid({1, 0, 1, 1}));
  auto img = Draw("rows");
  // Backgrounds, frames and badges one call each, and the three own pictures.
  EXPECT_EQ(uitest::Canvas().LastStats().drawCalls, 6);
  for (int r = 0; r < 3; ++r) {
    const int y = 2 * (5 + 25 * r);
    EXPECT_EQ(Px(*img, 2 * 16, y + 2 * 6), (std::vector<Rgba32>{{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 0, 255, 255}}[r]))
        << "row " << r << ": its own picture over the frame";
    EXPECT_EQ(Px(*img, 2 * 22, y + 2 * 14), (Rgba32{255, 255, 0, 255})) << "row " << r << ": the badge over it";
    EXPECT_EQ(Px(*img, 2 * 11, y + 2 * 3), (Rgba32{0, 0, 255, 255})) << "row " << r << ": the frame's rim";
    EXPECT_EQ(Px(*img, 2 * 60, y + 2 * 10), (Rgba32{128, 128, 128, 255})) << "row " << r << ": the background";
  }

  // A fourth row over the first: its background covers the first row's picture and badge.
  row(8, solid({0, 1, 1, 1}));
  img = Draw("rows-overlapping");
  EXPECT_EQ(Px(*img, 2 * 60, 2 * 20), (Rgba32{128, 128, 128, 255}));
  EXPECT_EQ(Px(*img, 2 * 16, 2 * 14), (Rgba32{0, 255, 255, 255})) << "the later row's picture on top";
  EXPECT_EQ(Px(*img, 2 * 22, 2 * 8), (Rgba32{128, 128, 128, 255})) << "the first row's badge under the later background";
}

}  // namespace
