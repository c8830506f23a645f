// The five layout fitters on real scene nodes under a canvas: the safe-area
// fitters against a pretended notch and home indicator, the square children
// and the horizontal list fitted to its entries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "tests/ui/WidgetScene.h"
#include "ui/HorizontalList.h"
#include "ui/LowerByTransformHeight.h"
#include "ui/ResizeBySafeAreaBottom.h"
#include "ui/ResizeBySafeAreaTop.h"
#include "ui/ResizeChildrenByHeight.h"

using namespace engine;
using engine::ui::RectTransform;
using nlohmann::json;
using widgettest::WidgetScene;

namespace {

// The fitter goes last in the component list, and the re-enabling test relies on that when it
// takes Components().back().
json Panel(const std::string& name, const std::string& anchor, const json& fitter) {
  return {{"name", name},
          {"components", {{{"type", "RectTransform"}, {"anchor", anchor}, {"size", {0, 100}}}, fitter}}};
}

class SafeAreaFitters : public ::testing::Test {
 protected:
  void SetUp() override { Time::Reset(); }
  // Screen state is global, so it is reset here to keep one test's safe area from reaching the
  // next.
  void TearDown() override { Screen::Reset(); }
  // Screen `w` x `h` pixels whose safe area runs from `yMin` to `yMax`.
  static void Device(int w, int h, float yMin, float yMax) {
    // Rect takes a height, hence yMax - yMin. The y axis points up: yMin is the height of the band
    // at the bottom and h - yMax that of the band at the top.
    Screen::SetSize(w, h);
    Screen::SetSafeArea(Rect{0, yMin, static_cast<float>(w), yMax - yMin});
  }
};

// Equal values in top and bottom mean the panel moved as a whole; a single 0 means it was resized
// with the other edge fixed.
struct FitterCase {
  const char* what;
  json fitter;
  const char* anchor;
  float top, bottom;  // expected movement of the upper and lower edge, canvas units (up is positive)
};

// The two bands differ in height, so the numbers show which one a fitter uses. ResizeBySafeAreaTop
// and LowerByTransformHeight move edges down by the safe area's yMin, 34 units;
// ResizeBySafeAreaBottom moves them up by the height above yMax, 900 - 856 = 44.
// LowerByTransformHeight moves just the edges anchored to the top, and StickToTopIfNoInfo keeps
// the upper edge in place.
TEST_F(SafeAreaFitters, EdgesMoveByTheBandInCanvasUnits) {
  const FitterCase cases[] = {
      {"Top, upper edge", {{"type", "ResizeBySafeAreaTop"}, {"resizeTop", true}}, "top-stretch", -34, 0},
      {"Top, both edges",
       {{"type", "ResizeBySafeAreaTop"}, {"resizeTop", true}, {"resizeBottom", true}},
       "top-stretch",
       -34,
       -34},
      {"Top, no edge", {{"type", "ResizeBySafeAreaTop"}}, "top-stretch", 0, 0},
      {"Bottom, lower edge", {{"type", "ResizeBySafeAreaBottom"}, {"resizeBottom", true}}, "bottom-stretch", 0, 44},
      {"Bottom, both edges",
       {{"type", "ResizeBySafeAreaBottom"}, {"resizeTop", true}, {"resizeBottom", true}},
       "bottom-stretch",
       44,
       44},
      {"Lower, anchored to the top", {{"type", "LowerByTransformHeight"}}, "top-stretch", -34, -34},
      {"Lower, stretched", {{"type", "LowerByTransformHeight"}}, "stretch", -34, 0},
      {"Lower, anchored to the bottom", {{"type", "LowerByTransformHeight"}}, "bottom-stretch", 0, 0},
      {"Lower sticking, anchored to the top",
       {{"type", "LowerByTransformHeight"}, {"StickToTopIfNoInfo", true}},
       "top-stretch",
       0,
       -34},
      {"Lower sticking, stretched",
       {{"type", "LowerByTransformHeight"}, {"StickToTopIfNoInfo", true}},
       "stretch",
       0,
       0},
  };
  // The same device at one and at two pixels per canvas unit, and a landscape
  // window at two (the canvas scales by its 1080-pixel height there).
  const struct {
    int w, h;
    float yMin, yMax;
  } devices[] = {{540, 900, 34, 856}, {1080, 1800, 68, 1712}, {1920, 1080, 68, 992}};
  // Dividing pixels by the canvas scale gives the same bands on each device: 68 / 2 = 34, (1800 -
  // 1712) / 2 = 44 and, in landscape, (1080 - 992) / 2 = 44. One set of expected values therefore
  // serves all three.
  for (const auto& d : devices) {
    for (const FitterCase& c : cases) {
      // The reset drops the safe area of the previous pass, so the panel is built and measured
      // without bands. Device sets them afterwards, and the scene's first frame applies them.
      Screen::Reset();
      Screen::SetSize(d.w, d.h);
      WidgetScene ui(json::array({Panel("Panel", c.anchor, c.fitter)}));
      const Rect before = ui.RectOf("Panel");
      Device(d.w, d.h, d.yMin, d.yMax);
      ui.Frame();
      const Rect after = ui.RectOf("Panel");
      EXPECT_FLOAT_EQ(after.yMax() - before.yMax(), c.top) << c.what << " at " << d.w;
      EXPECT_FLOAT_EQ(after.yMin() - before.yMin(), c.bottom) << c.what << " at " << d.w;
      EXPECT_FLOAT_EQ(after.width, before.width) << c.what;
    }
  }
}

// A fitter has to start from the designed rectangle, not the current one. Otherwise the four
// re-enablings below, two of the component and two of the node, would each add another shift, 34
// units further down for Top every time.
TEST_F(SafeAreaFitters, EnablingAgainGivesTheSameRectangleAndAFullSafeAreaChangesNothing) {
  Screen::SetSize(540, 900);
  const json panels = json::array({
      Panel("Top", "top-stretch", {{"type", "ResizeBySafeAreaTop"}, {"resizeTop", true}, {"resizeBottom", true}}),
      Panel("Bottom", "bottom-stretch",
            {{"type", "ResizeBySafeAreaBottom"}, {"resizeTop", true}, {"resizeBottom", true}}),
      Panel("Lower", "stretch", {{"type", "LowerByTransformHeight"}}),
  });
  {
    WidgetScene ui(panels);
    const Rect designed[] = {ui.RectOf("Top"), ui.RectOf("Bottom"), ui.RectOf("Lower")};
    ui.Frame(2);  // no unsafe bands
    EXPECT_EQ(ui.RectOf("Top"), designed[0]);
    EXPECT_EQ(ui.RectOf("Bottom"), designed[1]);
    EXPECT_EQ(ui.RectOf("Lower"), designed[2]);
  }
  // Here the bands are in place before the scene is built, so the fitters meet them on their first
  // frame.
  Device(540, 900, 34, 856);
  WidgetScene ui(panels);
  ui.Frame();
  const Rect once[] = {ui.RectOf("Top"), ui.RectOf("Bottom"), ui.RectOf("Lower")};
  const char* names[] = {"Top", "Bottom", "Lower"};
  for (int i = 0; i < 3; ++i) {
    for (int again = 0; again < 2; ++again) {
      Component& fitter = *ui.Node(names[i]).Components().back();
      fitter.SetEnabled(false);
      fitter.SetEnabled(true);
      ui.Node(names[i]).SetActive(false);
      ui.Node(names[i]).SetActive(true);
    }
    ui.Frame();
    EXPECT_EQ(ui.RectOf(names[i]), once[i]) << names[i];
  }
  // A fitter enabled before its first frame has nothing remembered yet and waits.
  auto& late = ui.Node("Canvas").CreateChild("Late").AddComponent<RectTransform>();
  // Both anchors sit on the parent's top edge. With the default size the upper offset is 50;
  // re-enabling leaves it alone while ready is false, and the first frame takes off the band: 50 -
  // 34 = 16.
  late.anchorMin = {0, 1};
  late.anchorMax = {1, 1};
  auto& fit = late.Node().AddComponent<slimetoy::ResizeBySafeAreaTop>();
  fit.resizeTop = true;
  fit.SetEnabled(false);
  fit.SetEnabled(true);
  EXPECT_FALSE(fit.ready);
  EXPECT_EQ(late.offsetMax(), (Vec2{50, 50}));
  ui.Frame();
  EXPECT_EQ(late.offsetMax(), (Vec2{50, 16}));
}

TEST_F(SafeAreaFitters, ABandThatCannotBeIsLoggedAndLeavesTheRectangle) {
  Screen::SetSize(540, 900);
  WidgetScene ui(json::array({
      Panel("Bottom", "bottom-stretch", {{"type", "ResizeBySafeAreaBottom"}, {"resizeBottom", true}}),
      Panel("Top", "top-stretch", {{"type", "ResizeBySafeAreaTop"}, {"resizeTop", true}}),
  }));
  const Rect bottom = ui.RectOf("Bottom"), top = ui.RectOf("Top");
  LogCapture log;
  // yMax is 20 + 930.5 = 950.5 on a screen 900 high, so the upper band would be -50.5. Only the
  // fitter that uses this band gives up; Top works from yMin and still moves down by 20.
  Screen::SetSafeArea(Rect{0, 20, 540, 930.5f});  // reaches above the screen
  ui.Frame();
  EXPECT_TRUE(log.Has(LogLevel::Error, "Wrong resolution height (900) or safe area yMax (950.5)."));
  EXPECT_EQ(ui.RectOf("Bottom"), bottom);
  EXPECT_FLOAT_EQ(ui.RectOf("Top").yMax(), top.yMax() - 20);

  // A safe area that is not a number: the rectangle stays as designed.
  log.Clear();
  // Top stands 20 units lower at this point, so comparing it with the designed rectangle shows
  // that a rejected value undoes the last shift. No frame is run: once past its first frame, a
  // fitter applies itself on being enabled.
  Screen::SetSafeArea(Rect{0, std::numeric_limits<float>::quiet_NaN(), 540, 900});
  auto& topFitter = *ui.Node("Top").GetComponent<slimetoy::ResizeBySafeAreaTop>();
  topFitter.SetEnabled(false);
  topFitter.SetEnabled(true);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Wrong resolution height (900) or safe area yMin (NaN)."));
  EXPECT_EQ(ui.RectOf("Top"), top);

  // A safe area below the screen's bottom edge counts as no band there.
  log.Clear();
  // The area's yMax is -12 + 912 = 900, exactly the screen height. The negative yMin is taken as 0
  // and, unlike NaN, logs no error; the log was cleared first so that a count of 0 can be
  // expected.
  Screen::SetSafeArea(Rect{0, -12, 540, 912});
  topFitter.SetEnabled(false);
  topFitter.SetEnabled(true);
  EXPECT_EQ(ui.RectOf("Top"), top);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(ResizeChildrenByHeight, ChildrenBecomeSquaresOfTheHeightOnlyWhenTheRectangleChanges) {
  Screen::Reset();
  // A maxSize of 0 means no limit, so the children become 80 x 80; with 64 the side is min(80, 64)
  // = 64. At the later height of 50 both passes give 50, since the limit is not reached.
  for (float maxSize : {0.0f, 64.0f}) {
    json strip = {{"name", "Strip"},
                  {"components",
                   {{{"type", "RectTransform"}, {"size", {300, 80}}},
                    {{"type", "ResizeChildrenByHeight"}, {"maxSize", maxSize}}}},
                  {"children", json::array()}};
    for (int i = 0; i < 3; ++i)
      strip["children"].push_back(
          {{"name", "Icon" + std::to_string(i)}, {"components", {{{"type", "RectTransform"}, {"size", {10, 20}}}}}});
    WidgetScene ui(json::array({strip}));
    ui.Frame();
    const float side = maxSize == 0 ? 80 : 64;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(ui.Get<RectTransform>("Strip/Icon" + std::to_string(i)).sizeDelta, (Vec2{side, side})) << maxSize;
    auto& icon = ui.Get<RectTransform>("Strip/Icon1");
    // A size set by hand reveals whether the component writes again: it survives two frames and is
    // replaced once the strip's own height changes.
    icon.sizeDelta = {5, 5};
    ui.Frame(2);
    EXPECT_EQ(icon.sizeDelta, (Vec2{5, 5})) << "nothing more while the strip is unchanged";
    ui.Get<RectTransform>("Strip").sizeDelta.y = 50;
    ui.Frame();
    EXPECT_EQ(icon.sizeDelta, (Vec2{50, 50}));
  }
}

// A scroll area whose first child is a list of `n` entries `width` wide, 10 apart.
json ChipStrip(int n, float width, const json& settings = json::object()) {
  // A copy, so that the type can be added to the caller's settings. The empty default leaves the
  // component at its own values.
  json fitter = settings;
  fitter["type"] = "HorizontalList";
  // The ContentSizeFitter makes the list as wide as its entries and gaps, n x width + (n - 1) x
  // 10. HorizontalList fits the scroll area to that width.
  json list = {{"name", "List"},
               {"components",
                {{{"type", "RectTransform"}, {"anchor", "left-stretch"}, {"size", {0, 0}}},
                 {{"type", "HorizontalLayoutGroup"}, {"spacing", 10}},
                 {{"type", "ContentSizeFitter"}, {"horizontalFit", "PreferredSize"}}}},
               {"children", json::array()}};
  for (int i = 0; i < n; ++i)
    list["children"].push_back(
        {{"name", "Chip" + std::to_string(i)}, {"components", {{{"type", "RectTransform"}, {"size", {width, 40}}}}}});
  // The area starts 200 wide, a width that no fitted case below expects, so an area left unchanged
  // cannot pass by chance.
  return {{"name", "Strip"},
          {"components",
           {{{"type", "RectTransform"}, {"size", {200, 40}}},
            {{"type", "ScrollView"}, {"content", "List"}, {"vertical", false}},
            fitter}},
          {"children", {list}}};
}

TEST(HorizontalList, TheScrollAreaIsAsWideAsItsListUpToTheMaximum) {
  Screen::Reset();
  struct {
    int n;
    float width;
    float area;
  } cases[] = {{10, 81, 610}, {4, 92.5f, 400}};  // lists 900 and 400 wide
  // 10 x 81 + 9 x 10 = 900 is cut to 610, the maximum when no settings are given; 4 x 92.5 + 3 x
  // 10 = 400 is below it and taken as it is. No frame is run: ready is true once the scene is
  // built, and FixList alone has to settle the width.
  for (const auto& c : cases) {
    WidgetScene ui(json::array({ChipStrip(c.n, c.width)}));
    auto& strip = ui.Get<slimetoy::HorizontalList>("Strip");
    ASSERT_TRUE(strip.ready);
    strip.FixList();
    EXPECT_FLOAT_EQ(ui.Get<RectTransform>("Strip").sizeDelta.x, c.area) << c.n << " entries";
    EXPECT_FLOAT_EQ(ui.Get<RectTransform>("Strip").sizeDelta.y, 40);
  }
}

TEST(HorizontalList, TwoEntriesTakeTheirOwnSpacingAndEnablingScrollsBackToTheStart) {
  Screen::Reset();
  // The handler table is global, so names left by earlier tests are dropped before the scene
  // registers FixChips.
  ui::ClearHandlers();
  WidgetScene ui(json::array({ChipStrip(3, 100, {{"spaceForTwo", 40}, {"fixListHandler", "FixChips"}})}));
  auto& area = ui.Get<RectTransform>("Strip");
  ui::InvokeHandler("FixChips", {});  // as a scene event bound by name would
  EXPECT_FLOAT_EQ(area.sizeDelta.x, 3 * 100 + 2 * 10);
  // Inactive entries do not count. With two left the gap becomes spaceForTwo, giving 240; with one
  // there is no gap, and the group's spacing must be back at 10, which shows that the special
  // value does not stick.
  ui.Node("Strip/List/Chip2").SetActive(false);
  ui::InvokeHandler("FixChips", {});
  EXPECT_FLOAT_EQ(area.sizeDelta.x, 2 * 100 + 40);
  ui.Node("Strip/List/Chip1").SetActive(false);
  ui::InvokeHandler("FixChips", {});
  EXPECT_FLOAT_EQ(area.sizeDelta.x, 100) << "one entry: the original spacing, unused";
  EXPECT_FLOAT_EQ(ui.Get<ui::HorizontalLayoutGroup>("Strip/List").spacing, 10);

  auto& list = ui.Get<RectTransform>("Strip/List");
  // Enabling resets x, the scrolling axis, and nothing else; the 3 in y is there to show that it
  // is kept.
  list.anchoredPosition = {-120, 3};
  ui.Node("Strip").SetActive(false);
  ui.Node("Strip").SetActive(true);
  EXPECT_EQ(list.anchoredPosition, (Vec2{0, 3}));

  // The handler goes with the component.
  ui.scene.Destroy(&ui.Node("Strip"));
  // Destruction is completed by this flush, so the handler is checked after it. A name left behind
  // would call into a component that is gone. From here on, area and list refer to destroyed
  // components and must not be used.
  ui.scene.FlushDestroyed();
  EXPECT_FALSE(ui::HasHandler("FixChips"));
}

TEST(HorizontalList, AnAreaWithoutAListWarnsAndStaysUnfitted) {
  Screen::Reset();
  // The capture has to exist before the scene, because the warning is logged while the scene is
  // being built.
  LogCapture log;
  WidgetScene ui(json::array(
      {{{"name", "Strip"},
        {"components", {{{"type", "RectTransform"}, {"size", {200, 40}}}, {{"type", "HorizontalList"}}}}}}));
  auto& strip = ui.Get<slimetoy::HorizontalList>("Strip");
  EXPECT_FALSE(strip.ready);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "HorizontalLayoutGroup"));
  // FixList may be called while ready is false; it then leaves the designed width of 200.
  strip.FixList();
  EXPECT_FLOAT_EQ(ui.Get<RectTransform>("Strip").sizeDelta.x, 200);
}

}  // namespace
