// Interface rectangles, the event system's ray cast, the 2-D box collider
// and the screen tests built on them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Screen.h"
#include "engine/gfx/Camera.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "util/CommonUtils.h"

namespace {

using engine::Rect;
using engine::SceneNode;
using engine::Vec2;
using engine::Vec3;
using engine::ui::Graphic;
using engine::ui::RectTransform;

// A scene with one canvas and one event system on the default screen. The pointers refer to
// objects inside the scene member, so they are valid only as long as this struct lives.
struct UiScene {
  UiScene() {
    engine::Screen::Reset();  // 540 x 960
    canvasNode = &scene.CreateNode("Canvas");
    canvas = &canvasNode->AddComponent<engine::ui::Canvas>();
    events = &scene.CreateNode("EventSystem").AddComponent<engine::ui::EventSystem>();
  }
  // A widget at (x, y) with size (w, h) from its parent's bottom-left corner.
  SceneNode& Widget(SceneNode& parent, const char* name, float x, float y, float w, float h, bool graphic = true) {
    // With anchors and pivot all at (0, 0), anchoredPosition is simply the bottom-left corner and
    // sizeDelta the full size. Without a Graphic the node has a rectangle but nothing for a ray to
    // hit.
    SceneNode& n = parent.CreateChild(name);
    auto& r = n.AddComponent<RectTransform>();
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.anchoredPosition = {x, y};
    r.sizeDelta = {w, h};
    if (graphic) n.AddComponent<Graphic>();
    return n;
  }
  // Returns the names in the order the ray cast gives them, topmost first.
  std::vector<std::string> Hits(Vec2 p) {
    std::vector<std::string> out;
    for (Graphic* g : events->RaycastAll(p)) out.push_back(g->Node().Name());
    return out;
  }
  engine::Scene scene;
  SceneNode* canvasNode;
  engine::ui::Canvas* canvas;
  engine::ui::EventSystem* events;
};

TEST(RectLayout, AnchorsPivotAndSizeInTheParent) {
  UiScene ui;
  struct Case {
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;  // in the 540 x 960 canvas
  };
  // The size is the anchor span of the parent plus sizeDelta, and the pivot sits at
  // anchoredPosition from the anchors. In the third row the width is 540 - 40 = 500 around x =
  // 270, so the left edge is at 20. In the fourth the top-right corner lies at (535, 955), so the
  // 50 x 50 box starts at (485, 905).
  const std::vector<Case> cases = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {220, 460, 100, 40}},
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 540, 960}},
      {{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-40, 80}, {20, 10, 500, 80}},
      {{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 50}, {485, 905, 50, 50}},
  };
  for (const Case& c : cases) {
    SceneNode& n = ui.canvasNode->CreateChild("W");
    auto& r = n.AddComponent<RectTransform>();
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.pivot = c.pivot;
    r.anchoredPosition = c.anchoredPosition;
    r.sizeDelta = c.sizeDelta;
    EXPECT_EQ(r.ScreenRect(), c.expected);
  }
  // Nested: inside the parent's rectangle.
  SceneNode& panel = ui.Widget(*ui.canvasNode, "Panel", 100, 200, 200, 100, false);
  SceneNode& child = panel.CreateChild("Child");
  auto& cr = child.AddComponent<RectTransform>();
  // Stretched over the 200 x 100 panel and then made 20 smaller each way, the child keeps a margin
  // of 10 on every side.
  cr.StretchToParent();
  cr.sizeDelta = {-20, -20};
  EXPECT_EQ(cr.ScreenRect(), (Rect{110, 210, 180, 80}));
  // The corners run clockwise from the bottom left: bottom left, top left, top right, bottom
  // right.
  const auto corners = cr.GetWorldCorners();
  EXPECT_EQ(corners[0], (Vec3{110, 210, 0}));
  EXPECT_EQ(corners[1], (Vec3{110, 290, 0}));
  EXPECT_EQ(corners[2], (Vec3{290, 290, 0}));
  EXPECT_EQ(corners[3], (Vec3{290, 210, 0}));
}

TEST(RectLayout, CanvasScalesWithTheScreenWidth) {
  UiScene ui;
  ui.canvas->referenceWidth = 1080;  // laid out for a screen twice as wide
  // The scale is 540 / 1080 = 0.5. The root rectangle is in canvas units, so it grows to 1080 x
  // 1920, while the widget's rectangle on the screen is halved.
  EXPECT_FLOAT_EQ(ui.canvas->ScaleFactor(), 0.5f);
  EXPECT_EQ(ui.canvas->RootRect(), (Rect{0, 0, 1080, 1920}));
  SceneNode& w = ui.Widget(*ui.canvasNode, "W", 100, 100, 200, 200);
  EXPECT_EQ(w.GetComponent<RectTransform>()->ScreenRect(), (Rect{50, 50, 100, 100}));
  // A reference width that is zero, negative or NaN cannot give a usable scale, so the canvas
  // falls back to 1.
  for (float bad : {0.0f, -5.0f, std::nanf("")}) {
    ui.canvas->referenceWidth = bad;
    EXPECT_FLOAT_EQ(ui.canvas->ScaleFactor(), 1.0f);
  }
}

TEST(RectLayout, CanvasScalesWithTheShorterSideOrTheWidthAsSet) {
  using engine::Screen;
  using engine::ui::CanvasScaleWith;
  UiScene ui;
  ui.canvas->referenceWidth = 540;
  // The scale is the chosen side divided by the reference width of 540. A 1920 x 1080 screen gives
  // 1080 / 540 = 2 by the shorter side, but 1920 / 540 by the width.
  struct Case {
    int w, h;
    CanvasScaleWith with;
    float scale;
  } cases[] = {
      {540, 960, CanvasScaleWith::ShorterSide, 1},  // portrait: the width is the shorter side
      {360, 640, CanvasScaleWith::ShorterSide, 2.0f / 3},
      {1920, 1080, CanvasScaleWith::ShorterSide, 2},
      {2000, 400, CanvasScaleWith::ShorterSide, 400.0f / 540},
      {1920, 1080, CanvasScaleWith::Width, 1920.0f / 540},
      {540, 960, CanvasScaleWith::Width, 1},
  };
  for (const Case& c : cases) {
    Screen::SetSize(c.w, c.h);
    ui.canvas->scaleWith = c.with;
    EXPECT_FLOAT_EQ(ui.canvas->ScaleFactor(), c.scale) << c.w << "x" << c.h;
    // The root rectangle times the scale must give back the screen size, whichever side set the
    // scale; the tolerance allows for rounding in the division.
    const Rect root = ui.canvas->RootRect();
    EXPECT_NEAR(root.width * c.scale, static_cast<float>(c.w), 1e-2f);
    EXPECT_NEAR(root.height * c.scale, static_cast<float>(c.h), 1e-2f);
  }
  // The screen size is global and would otherwise carry over into later tests.
  Screen::Reset();
}

TEST(Raycast, TopmostFirstAndOnlyWhatTakesRays) {
  UiScene ui;
  // The point (60, 60) lies in all three widgets and (5, 5) in Back alone. A child is above its
  // parent, and a later sibling is above the earlier one together with its children.
  SceneNode& back = ui.Widget(*ui.canvasNode, "Back", 0, 0, 300, 300);
  ui.Widget(back, "BackChild", 10, 10, 100, 100);
  ui.Widget(*ui.canvasNode, "Front", 50, 50, 300, 300);
  EXPECT_EQ(ui.Hits({60, 60}), (std::vector<std::string>{"Front", "BackChild", "Back"}));
  EXPECT_EQ(ui.Hits({5, 5}), std::vector<std::string>{"Back"});
  EXPECT_TRUE(ui.Hits({500, 900}).empty());
  EXPECT_TRUE(ui.events->RaycastAny({60, 60}));
  EXPECT_FALSE(ui.events->RaycastAny({500, 900}));

  // Front drops out through its own flag, whereas the group on Back also silences BackChild below
  // it, so nothing is left to hit.
  ui.scene.FindNode("Front")->GetComponent<Graphic>()->raycastTarget = false;
  back.AddComponent<engine::ui::CanvasGroup>().blocksRaycasts = false;
  EXPECT_TRUE(ui.Hits({60, 60}).empty());
  back.GetComponent<engine::ui::CanvasGroup>()->blocksRaycasts = true;
  back.GetComponent<engine::ui::CanvasGroup>()->alpha = 0;  // invisible still blocks
  EXPECT_EQ(ui.Hits({60, 60}), (std::vector<std::string>{"BackChild", "Back"}));
  ui.scene.FindNode("BackChild")->GetComponent<Graphic>()->SetEnabled(false);
  EXPECT_EQ(ui.Hits({60, 60}), std::vector<std::string>{"Back"});
  // Switching off the node removes its whole branch from the ray cast.
  back.SetActive(false);
  EXPECT_TRUE(ui.Hits({60, 60}).empty());
}

TEST(Raycast, CanvasesBySortingOrder) {
  UiScene ui;
  ui.Widget(*ui.canvasNode, "Low", 0, 0, 100, 100);
  SceneNode& top = ui.scene.CreateNode("Overlay");
  auto& overlay = top.AddComponent<engine::ui::Canvas>();
  ui.Widget(top, "High", 0, 0, 100, 100);
  EXPECT_EQ(ui.Hits({10, 10}), (std::vector<std::string>{"High", "Low"}));  // later canvas on top
  // Sorting order comes before creation order, so -1 puts the later canvas underneath.
  overlay.sortingOrder = -1;
  EXPECT_EQ(ui.Hits({10, 10}), (std::vector<std::string>{"Low", "High"}));
  // A disabled event system no longer counts as the current one.
  ui.events->SetEnabled(false);
  EXPECT_EQ(engine::ui::EventSystem::current(), nullptr);
}

TEST(BoxCollider2D, PointTestInTheNodesFrame) {
  engine::Scene scene;
  SceneNode& node = scene.CreateNode("Area");
  auto& box = node.AddComponent<engine::BoxCollider2D>();
  // The box spans x 0 to 2 and y -2 to 2 in the node's frame. Its edges count as inside, so the
  // corner (2, 2) is a hit.
  box.offset = {1, 0};
  box.size = {2, 4};
  struct Case {
    Vec2 p;
    bool inside;
  };
  for (Case c : {Case{{1, 0}, true}, Case{{2, 2}, true}, Case{{2.01f, 0}, false}, Case{{0, -2.01f}, false}})
    EXPECT_EQ(box.OverlapPoint(c.p), c.inside) << c.p.x << ", " << c.p.y;
  // After the scale and the quarter turn the box covers world x 8 to 12 and y 0 to 4, with its
  // centre at (10, 2). The node's z of 5 plays no part in the flat test.
  node.SetLocalPosition({10, 0, 5});
  node.SetLocalScale({2, 1, 1});
  node.SetLocalEulerAngles({0, 0, 90});  // local x now points along world y
  EXPECT_TRUE(box.OverlapPoint({10, 2}));    // offset (1, 0) scaled by 2, turned
  EXPECT_TRUE(box.OverlapPoint({11.9f, 2}));
  EXPECT_FALSE(box.OverlapPoint({12.1f, 2}));
  EXPECT_FALSE(box.OverlapPoint({11, -0.1f}));  // just below the box's far edge
  // A collider on an inactive node contains no point, not even its own centre.
  node.SetActive(false);
  EXPECT_FALSE(box.OverlapPoint({10, 2}));
}

// Adds the camera that the world-to-screen helpers find by its MainCamera tag. The base
// constructor runs first and resets the screen, which fixes the view width at 540 / 960 of its
// height.
struct ScreenScene : UiScene {
  ScreenScene() {
    SceneNode& n = scene.CreateNode("MainCamera");
    n.SetTag("MainCamera");
    n.SetLocalPosition({0, 0, -10});
    camera = &n.AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 5;  // sees x in +-2.8125, y in +-5
  }
  engine::Camera* camera;
};

TEST(ScreenTests, InScreenEdgesIncluded) {
  using slimetoy::CommonUtils;
  // Has to come before ScreenScene is built, since that adds the camera whose absence is tested
  // here.
  EXPECT_FALSE(CommonUtils::IsWorldVectorInScreen({0, 0, 0}));  // no camera
  ScreenScene s;
  struct Case {
    Vec3 p;
    bool in;
  };
  // Only x and y decide: the last point lies behind the camera at z = -10 and still counts as in
  // the screen.
  for (Case c : {Case{{0, 0, 0}, true}, Case{{2.8125f, 0, 0}, true}, Case{{0, -5, 3}, true},
                 Case{{2.82f, 0, 0}, false}, Case{{0, 5.01f, 0}, false}, Case{{0, 0, -50}, true}})
    EXPECT_EQ(CommonUtils::IsWorldVectorInScreen(c.p), c.in) << c.p.x << ", " << c.p.y << ", " << c.p.z;
}

TEST(ScreenTests, OverInterface) {
  using slimetoy::CommonUtils;
  ScreenScene s;
  // A bar over the bottom 96 pixels: world y below -4.
  s.Widget(*s.canvasNode, "Bar", 0, 0, 540, 96);
  // World y of -4.5 is 0.5 above the bottom of a view 10 units high, so it maps to pixel 0.05 *
  // 960 = 48, inside the bar. At -3.5 it maps to 144, above it.
  EXPECT_TRUE(CommonUtils::IsWorldVectorOverGUI({0, -4.5f, 0}));
  EXPECT_FALSE(CommonUtils::IsWorldVectorOverGUI({0, -3.5f, 0}));
  // With no enabled event system there is no interface to hit, so the same point now gives false.
  s.events->SetEnabled(false);
  EXPECT_FALSE(CommonUtils::IsWorldVectorOverGUI({0, -4.5f, 0}));
}

}  // namespace
