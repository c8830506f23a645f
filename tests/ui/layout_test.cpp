// Rect transforms, layout groups, fitters and references between widgets:
// the geometry every interface screen is built on.
#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Errors.h"
#include "engine/core/Event.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/NodeFile.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeAreaFitter.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/support/TempDir.h"

using namespace engine;
using namespace engine::ui;

namespace {

// A bare scene with a canvas and no frame loop, which is why tests with layout groups or fitters
// call LayoutRebuilder themselves. Screen is reset on both sides of a test: before, so that no
// earlier size or safe area counts, and after, so that none is left behind.
struct Ui {
  Ui() {
    Screen::Reset();
    canvas = &scene.CreateNode("Canvas");
    // As wide as the screen after Reset, so one canvas unit is one pixel until a test changes the
    // screen size.
    canvas->AddComponent<Canvas>().referenceWidth = 540;
  }
  ~Ui() { Screen::Reset(); }
  // Anchors and pivot keep their defaults, which centre the rectangle in its parent: a 100 x 50
  // child of the 540 x 960 canvas lies at (220, 455).
  RectTransform& Rt(SceneNode& parent, const char* name, Vec2 size) {
    auto& r = parent.CreateChild(name).AddComponent<RectTransform>();
    r.sizeDelta = size;
    return r;
  }
  Scene scene;
  SceneNode* canvas;
};

TEST(RectModel, OffsetsMoveOneCornerAndSizesFollowTheAnchors) {
  Ui ui;
  RectTransform& r = ui.Rt(*ui.canvas, "Panel", {0, 0});
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  r.pivot = {0.5f, 1};
  r.SetOffsetMin({20, 30});
  r.SetOffsetMax({-10, -40});
  // With the anchors on the canvas corners the offsets are distances from its edges, y pointing
  // up: left 20, bottom 30, right 540 - 10 = 530, top 960 - 40 = 920, so 510 x 890.
  EXPECT_EQ(r.CanvasRect(), (Rect{20, 30, 510, 890}));
  EXPECT_EQ(r.offsetMin(), (Vec2{20, 30}));
  EXPECT_EQ(r.offsetMax(), (Vec2{-10, -40}));
  // Growing by the pivot's rule: with the pivot at the top, a taller rectangle grows downwards.
  r.SetSizeWithCurrentAnchors(Axis::Vertical, 100);
  // The top edge stays at 920 and the bottom comes up to 820. rect() tells the same size measured
  // from the pivot, hence x from -255 and y from -100 up to 0.
  EXPECT_EQ(r.CanvasRect(), (Rect{20, 820, 510, 100}));
  EXPECT_EQ(r.rect(), (Rect{-255, -100, 510, 100}));

  // A scaled node scales itself and its children about its pivot, on screen only.
  RectTransform& box = ui.Rt(*ui.canvas, "Box", {100, 50});
  RectTransform& inner = ui.Rt(box.Node(), "Inner", {0, 0});
  inner.StretchToParent();
  // The centre (270, 480) stays put: 100 x 50 becomes 200 x 25 and starts at (170, 467.5).
  // CanvasRect leaves the scale out, so layout still sees the unscaled box.
  box.Node().SetLocalScale({2, 0.5f, 1});
  EXPECT_EQ(box.CanvasRect(), (Rect{220, 455, 100, 50}));
  EXPECT_EQ(box.ScreenRect(), (Rect{170, 467.5f, 200, 25}));
  EXPECT_EQ(inner.ScreenRect(), (Rect{170, 467.5f, 200, 25}));
  // 1080 / 540 gives a canvas scale of 2, which multiplies position and size on top of the node's
  // own scale.
  Screen::SetSize(1080, 1920);  // the canvas scale doubles everything
  EXPECT_EQ(box.ScreenRect(), (Rect{340, 935, 400, 50}));
}

TEST(LayoutGroups, SpacingPaddingAndChildSizes) {
  Ui ui;
  RectTransform& list = ui.Rt(*ui.canvas, "List", {300, 100});
  auto& h = list.Node().AddComponent<HorizontalLayoutGroup>();
  // Left, right, top, bottom. That leaves 300 - 30 = 270 across and 100 - 20 = 80 down, and puts
  // the first child at (10, 5).
  h.padding = {10, 20, 5, 15};
  h.spacing = 6;
  RectTransform& a = ui.Rt(list.Node(), "A", {40, 30});
  RectTransform& b = ui.Rt(list.Node(), "B", {60, 50});
  RectTransform& c = ui.Rt(list.Node(), "C", {30, 10});
  c.Node().SetActive(false);  // inactive children take no room
  const Rect l = list.CanvasRect();
  // In the second row the children want 40 and 60, and with the spacing 270 - 6 - 40 - 60 = 164 is
  // left. Each gets 82, so A is 122 wide, B is 142, and B starts at 10 + 122 + 6 = 138.
  struct Case {
    bool controlW, controlH, expandW, expandH;
    Rect a, b;  // relative to the list's top-left corner: x, y down, w, h
  };
  // Inner room: 270 x 80.
  const Case cases[] = {
      {false, false, false, false, {10, 5, 40, 30}, {56, 5, 60, 50}},
      {true, true, true, true, {10, 5, 122, 80}, {138, 5, 142, 80}},   // each gets half of the 164 left
      {true, false, false, false, {10, 5, 40, 30}, {56, 5, 60, 50}},   // preferred = own size
      {false, true, false, true, {10, 5, 40, 80}, {56, 5, 60, 80}},
  };
  // The rows share one list, and a group that controls sizes writes them into its children.
  // Without the reset the third row would take 122 and 142 for the children's own widths.
  for (const Case& k : cases) {
    h.childControlWidth = k.controlW;
    h.childControlHeight = k.controlH;
    h.childForceExpandWidth = k.expandW;
    h.childForceExpandHeight = k.expandH;
    // Sizes start from scratch each time.
    a.sizeDelta = {40, 30};
    b.sizeDelta = {60, 50};
    LayoutRebuilder::ForceRebuildLayoutImmediate(list);
    for (auto [rt, want] : {std::pair{&a, k.a}, {&b, k.b}}) {
      const Rect got = rt->CanvasRect();
      // The table counts y down from the list's top, the canvas counts it up from the bottom. The
      // list's top is at 530, so A in the first row has its lower edge at 530 - 5 - 30 = 495.
      EXPECT_EQ(got, (Rect{l.x + want.x, l.yMax() - want.y - want.height, want.width, want.height}))
          << rt->Node().Name() << " control " << k.controlW << k.controlH << " expand " << k.expandW << k.expandH;
    }
  }

  // A fitter makes the list as big as its content asks; alignment centres the column.
  auto& v = list.Node().AddComponent<ContentSizeFitter>();
  list.Node().GetComponent<HorizontalLayoutGroup>()->SetEnabled(false);
  RectTransform& col = ui.Rt(*ui.canvas, "Column", {200, 400});
  auto& vg = col.Node().AddComponent<VerticalLayoutGroup>();
  vg.spacing = 10;
  vg.childAlignment = TextAnchor::MiddleCenter;
  RectTransform& x = ui.Rt(col.Node(), "X", {50, 100});
  RectTransform& y = ui.Rt(col.Node(), "Y", {100, 100});
  auto& fit = col.Node().AddComponent<ContentSizeFitter>();
  (void)v;
  LayoutRebuilder::ForceRebuildLayoutImmediate(col);
  EXPECT_EQ(col.CanvasRect(), (Rect{170, 280, 200, 400})) << "unconstrained: as designed";
  // The content is 100 + 10 + 100 = 210 high, which leaves 190, so 95 above and below. From the
  // column's top at 680, X reaches down to 680 - 95 - 100 = 485; across it starts at 170 + (200 -
  // 50) / 2 = 245.
  EXPECT_EQ(x.CanvasRect(), (Rect{245, 485, 50, 100})) << "centred in the free room";
  fit.verticalFit = FitMode::PreferredSize;
  LayoutRebuilder::ForceRebuildLayoutImmediate(col);
  EXPECT_FLOAT_EQ(col.CanvasRect().height, 210);
  // The column now fits its content exactly, so the last child rests on its lower edge.
  EXPECT_EQ(y.CanvasRect(), (Rect{220, col.CanvasRect().y, 100, 100}));
}

TEST(LayoutGroups, ScrollContentGrowsWithItsRowsAndTheViewClampsToIt) {
  Ui ui;
  RectTransform& view = ui.Rt(*ui.canvas, "View", {200, 300});
  auto& sv = view.Node().AddComponent<ScrollView>();
  RectTransform& content = ui.Rt(view.Node(), "Content", {0, 0});
  // Tied to the view's top edge with the pivot on top, the content grows downwards as rows are
  // added and its first row stays in place.
  content.anchorMin = {0, 1};
  content.anchorMax = {1, 1};
  content.pivot = {0.5f, 1};
  auto& g = content.Node().AddComponent<VerticalLayoutGroup>();
  // The rows are made 0 wide and get the width of the content from the group.
  g.childControlWidth = g.childForceExpandWidth = true;
  content.Node().AddComponent<ContentSizeFitter>().verticalFit = FitMode::PreferredSize;
  for (int i = 0; i < 10; ++i) ui.Rt(content.Node(), "Row", {0, 50});
  sv.content.Set(&content);
  sv.horizontal = false;
  LayoutRebuilder::ForceRebuildLayoutImmediate(view);
  EXPECT_FLOAT_EQ(content.CanvasRect().height, 500);
  EXPECT_EQ(sv.normalizedPosition().y, 1) << "starts at the top";
  sv.SetVerticalNormalizedPosition(0);
  // 500 of content less 300 of view leaves 200 to scroll. Normalized positions run the other way
  // round, 1 at the top and 0 at the bottom.
  EXPECT_FLOAT_EQ(content.anchoredPosition.y, 200) << "the bottom row shows";
  sv.movementType = MovementType::Clamped;
  content.anchoredPosition.y = 900;  // far past the end
  // The furthest valid position is 200, so 900 is 700 too far; the negative sign is the correction
  // that leads back.
  EXPECT_FLOAT_EQ(sv.OutOfBounds().y, -700);
}

TEST(SafeArea, FitsTheScreensSafeRectangleAndFollowsOverrides) {
  Ui ui;
  RectTransform& safe = ui.Rt(*ui.canvas, "Safe", {0, 0});
  safe.StretchToParent();
  auto& fitter = safe.Node().AddComponent<SafeAreaFitter>();
  LayoutRebuilder::ForceRebuildLayoutImmediate(safe);
  EXPECT_EQ(safe.ScreenRect(), (Rect{0, 0, 540, 960})) << "no unsafe bands: as designed";
  // In screen pixels from the bottom left: 10 off each side, 34 at the bottom, and 960 - 34 - 882
  // = 44 at the top.
  Screen::SetSafeArea(Rect{10, 34, 520, 882});
  LayoutRebuilder::ForceRebuildLayoutImmediate(safe);
  EXPECT_EQ(safe.ScreenRect(), (Rect{10, 34, 520, 882}));
  // Sides switched off are left as they are, so the anchors from the previous pass would keep the
  // 10 pixel margins. Setting them to 0 and 1 by hand gives the full width back, while bottom and
  // top still follow the safe area.
  fitter.fitLeft = fitter.fitRight = false;
  safe.anchorMin.x = 0;
  safe.anchorMax.x = 1;
  LayoutRebuilder::ForceRebuildLayoutImmediate(safe);
  LayoutRebuilder::ForceRebuildLayoutImmediate(safe);  // repeated passes change nothing
  EXPECT_EQ(safe.ScreenRect(), (Rect{0, 34, 540, 882}));
}

// The toggle carries one reference of each kind: its mark lies inside the copied row and must be
// swapped for the copy's own, its group sits on the canvas outside the row and must stay the same.
TEST(WidgetCopies, ReferencesInsideACopiedSubtreePointIntoTheCopy) {
  Ui ui;
  SceneNode& row = ui.canvas->CreateChild("Row");
  row.AddComponent<RectTransform>();
  auto& t = row.AddComponent<Toggle>();
  SceneNode& mark = row.CreateChild("Mark");
  mark.AddComponent<RectTransform>();
  auto& markImage = mark.AddComponent<Image>();
  t.graphic.Set(&markImage);
  auto& group = ui.canvas->AddComponent<ToggleGroup>();
  t.SetGroup(&group);
  t.onValueChangedHandlers = {"Row.Changed"};
  int codeListener = 0;
  t.onValueChanged.AddListener([&](bool) { ++codeListener; });

  SceneNode& copy = ui.scene.Instantiate(row, ui.canvas);
  auto* t2 = copy.GetComponent<Toggle>();
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(t2->graphic.Get(copy), copy.Find("Mark")->GetComponent<Image>()) << "its own mark, not the original's";
  EXPECT_EQ(t2->Group(), &group) << "a group outside the copy is shared";
  EXPECT_EQ(group.Toggles().size(), 2u);
  int handled = 0;
  // Adds 1 for the copy and 100 for any other sender, so a total of 1 shows both that the handler
  // ran once and that the copy sent it.
  RegisterHandler("Row.Changed", [&](const HandlerCall& c) { handled += c.sender == t2 ? 1 : 100; });
  t2->SetIsOn(true);
  EXPECT_EQ(handled, 1) << "bound handlers come along";
  EXPECT_EQ(codeListener, 0) << "listeners added from code stay with the original";
  // The handler list outlives the test while the lambda refers to locals of it, so it has to be
  // emptied before they go.
  ClearHandlers();
}

TEST(Events, ListenersCanBeRemovedOneByOneEvenWhileTheEventRuns) {
  Event<int> e;
  std::vector<int> heard;
  // Declared ahead because the first listener captures it by reference; its id is filled in below,
  // before the event runs. Until then it is 0, an id that belongs to no listener.
  ListenerId second = 0;
  const ListenerId first = e.AddListener([&](int v) {
    heard.push_back(v);
    e.RemoveListener(second);  // removed before its turn: not called
  });
  second = e.AddListener([&](int v) { heard.push_back(v * 10); });
  e.AddListener([&](int v) { heard.push_back(v * 100); });
  e.Invoke(1);
  // Listeners run in the order they were added. The missing 10 is the second one, taken out by the
  // first during this very call.
  EXPECT_EQ(heard, (std::vector<int>{1, 100}));
  EXPECT_TRUE(e.RemoveListener(first));
  EXPECT_FALSE(e.RemoveListener(first));
  EXPECT_FALSE(e.RemoveListener(0));
  e.Invoke(2);
  EXPECT_EQ(heard, (std::vector<int>{1, 100, 200}));
}

TEST(SceneFiles, WidgetsAndTheirBindingsComeFromJson) {
  Ui ui;
  const auto doc = nlohmann::json::parse(R"({
    "name": "Ok", "components": [
      {"type": "RectTransform", "anchor": "bottom-stretch", "offsetMin": [10, 20], "offsetMax": [-10, 60]},
      {"type": "Image", "color": "#FF8DBE", "cornerRadius": 12},
      {"type": "Button", "onClick": ["A", "B"], "colors": {"pressed": [0.5, 0.5, 0.5]}}],
    "children": [{"name": "Label", "components": [
      {"type": "RectTransform", "anchor": "stretch"},
      {"type": "Text", "text": "OK", "alignment": "MiddleCenter", "bold": true}]}]})");
  SceneNode& n = BuildNode(ui.scene, doc, ui.canvas);
  // The offsets count from the canvas's bottom edge and its two sides: x from 10 to 530, y from 20
  // to 60.
  EXPECT_EQ(n.GetComponent<RectTransform>()->CanvasRect(), (Rect{10, 20, 520, 40}));
  // Two hex digits per channel: FF is 255, 8D is 141, BE is 190. Without a fourth pair alpha is 1.
  EXPECT_EQ(n.GetComponent<Image>()->color, (Rgba{1, 141 / 255.0f, 190 / 255.0f, 1}));
  std::string calls;
  // "B" is left unregistered on purpose: the click must still run "A" and log one line that names
  // the other.
  RegisterHandler("A", [&](const HandlerCall&) { calls += "A"; });
  {
    // Lives just for this block, so the line count covers the click and nothing logged while the
    // node was built.
    LogCapture log;
    n.GetComponent<Button>()->Click();
    EXPECT_EQ(calls, "A");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find("\"B\""), std::string::npos) << "the missing handler is named";
  }
  ClearHandlers();
  EXPECT_EQ(n.Find("Label")->GetComponent<Text>()->alignment, TextAnchor::MiddleCenter);

  struct Bad {
    const char* json;
    const char* says;
  };
  // Each row spoils a single property: a colour of five digits, an alignment without its column,
  // an unknown anchor, a padding of two numbers. The message must name that property, so that
  // whoever wrote the file can find it.
  for (const Bad& b : {Bad{R"({"type": "Image", "color": "#12345"})", "color"},
                       Bad{R"({"type": "Text", "alignment": "Middle"})", "alignment"},
                       Bad{R"({"type": "RectTransform", "anchor": "middle"})", "anchor"},
                       Bad{R"({"type": "HorizontalLayoutGroup", "padding": [1, 2]})", "padding"}}) {
    SceneNode& host = ui.canvas->CreateChild("Host");
    try {
      ComponentRegistry::Instance().Create(host, nlohmann::json::parse(b.json));
      ADD_FAILURE() << b.json << " was accepted";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
    }
  }
}

TEST(Fonts, TheDefaultFaceIsFoundAndBadFilesAreRefusedClearly) {
  EXPECT_NE(Font::FindDejaVuSans(false), "");
  auto f = Font::Default();
  // This reference is used again after the request at size 40 below, so a glyph has to stay where
  // it is when the font makes further ones.
  const Glyph& g = f->GetGlyph('M', 20);
  EXPECT_GT(g.width, 8);
  EXPECT_GT(g.advance, 10);
  EXPECT_GT(f->GetGlyph('M', 40).width, g.width * 3 / 2) << "rasterised at the size asked for";
  // A missing file and a file that is no font raise different errors. The second check needs
  // /etc/hostname to exist; it holds plain text.
  EXPECT_THROW(Font::Load("/nonexistent/font.ttf"), FileNotFoundError);
  EXPECT_THROW(Font::Load("/etc/hostname"), FormatError);
}

TEST(Fonts, TheFacesOfTheAssetTreeComeFirstAndTheEmojiDrawInColour) {
  // The asset folder is shared by the whole process, so it is kept here and put back at the end,
  // before the temporary folder goes away.
  const std::string before = Paths::AssetDir();
  const std::string shipped = files::Join(testsupport::AssetDir(), "Fonts");
  Paths::SetAssetDir(testsupport::AssetDir());
  // With this variable set the faces may come from elsewhere, so their paths are checked only
  // without it.
  if (!std::getenv("SLIMETOY_FONT_DIR")) {
    EXPECT_EQ(Font::FindDejaVuSans(false), files::Join(shipped, "DejaVuSans.ttf"));
    EXPECT_EQ(Font::FindDejaVuSans(true), files::Join(shipped, "DejaVuSans-Bold.ttf"));
  }
  EXPECT_EQ(Font::FindEmoji(), files::Join(shipped, "NotoColorEmoji.ttf"));
  auto emoji = Font::Load(Font::FindEmoji());
  EXPECT_TRUE(emoji->IsColorBitmap());
  const Glyph& dango = emoji->GetGlyph(0x1F361, 32);
  EXPECT_TRUE(dango.color);
  EXPECT_GT(dango.width, 24) << "the strike's PNG picture decoded and scaled to the size";
  // An asset folder without faces: the system's.
  testsupport::TempDir empty;
  Paths::SetAssetDir(empty.Path());
  // rfind from position 0 can match nowhere but at the start, which makes this a test for the
  // prefix. It needs an emoji font installed on the system.
  EXPECT_EQ(Font::FindEmoji().rfind("/usr/share/fonts/", 0), 0u) << Font::FindEmoji();
  Paths::SetAssetDir(before);
}

TEST(TextLayout, WrapsAtWordsAlignsAndCuts) {
  Ui ui;
  RectTransform& r = ui.Rt(*ui.canvas, "T", {200, 60});
  auto& t = r.Node().AddComponent<Text>();
  t.fontSize = 20;
  t.text = "soft squishy slime";
  const Text::Layout& one = t.LayoutFor(1000, 0, 20);
  ASSERT_EQ(one.lines.size(), 1u);
  // Copied out as a number, so that it does not depend on what the reference shows after the next
  // LayoutFor call. A height of 0 cuts no lines, as the two wrapped ones below show.
  const float full = one.width;
  // 70 % of the full width has room for "soft squishy" but not for "slime" as well. The space at
  // the break is not part of the second line.
  const Text::Layout& wrapped = t.LayoutFor(full * 0.7f, 0, 20);
  ASSERT_EQ(wrapped.lines.size(), 2u);
  EXPECT_EQ(t.text.substr(wrapped.lines[1].byteBegin, wrapped.lines[1].byteEnd - wrapped.lines[1].byteBegin), "slime");
  t.alignment = TextAnchor::UpperRight;
  const Text::Layout& right = t.LayoutFor(full * 0.7f, 0, 20);
  // Right-aligned lines of different widths must all end at the same edge, give or take a pixel of
  // rounding.
  for (const Text::Line& l : right.lines) EXPECT_NEAR(l.xOffset + l.width, std::round(full * 0.7f), 1.0f);
  t.text = "a\nb\nc\nd\ne";
  const Text::Layout& cut = t.LayoutFor(200, 60, 20);  // room for two lines of 20 px text
  EXPECT_EQ(cut.lines.size(), 2u);
  // The same text in the same box: with Overflow all five lines stay, though they reach past the
  // 60 pixels.
  t.verticalOverflow = VerticalWrapMode::Overflow;
  EXPECT_EQ(t.LayoutFor(200, 60, 20).lines.size(), 5u);
  // The escape ends at "y" because that is no hex digit; a letter from a to f there would be read
  // as part of the number.
  t.text = "x\xFFy";  // a broken byte shows as the replacement character
  const auto cps = DecodeUtf8(t.text);
  ASSERT_EQ(cps.size(), 3u);
  EXPECT_EQ(cps[1].cp, 0xFFFDu);
}

}  // namespace
