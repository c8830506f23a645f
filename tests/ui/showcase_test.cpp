// The showcase scene rendered headless through EGL and driven by scripted
// pointers, as a user would: every widget of it reacts, draws and clips.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/FingerInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/ShowcaseDemo.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/ui/UiTestSupport.h"

using namespace engine;
using namespace engine::ui;
using uitest::CentreOf;
using uitest::NodeNamed;

namespace {

// Drives the showcase scene through its event system and checks widget state, the demo's status
// text and rendered pixels. The fixture loads the scene anew for each test, so clicks in one test
// leave no mark on the next, and runs one frame before the body begins. Tests look up widgets by
// node name, press them at points taken from their screen rectangles, and advance frames where
// motion or layout needs time. Render draws one frame to an image for pixel checks. The components
// belong to the scene, so es, demo and references from Get must not be used once TearDown has
// destroyed it.
class ShowcaseTest : public gfxtest::GlTest {
 protected:
  void SetUp() override {
    gfxtest::GlTest::SetUp();
    Time::Reset();
    scene = std::make_unique<Scene>("Showcase");
    scene->BeginLoad();  // as SceneManager loads scenes: creation once everything exists
    SceneLoader::LoadFile(*scene, uitest::ShowcasePath());
    scene->EndLoad();
    es = NodeNamed(*scene, "EventSystem").GetComponent<EventSystem>();
    demo = NodeNamed(*scene, "Showcase").GetComponent<ShowcaseDemo>();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use both
    // pointers unchecked.
    ASSERT_TRUE(es && demo);
    uitest::Frame(*scene);
  }
  void TearDown() override {
    // The scene goes before the base fixture is taken down, so its components are destroyed while
    // what that fixture set up is still in place.
    scene.reset();
    gfxtest::GlTest::TearDown();
  }
  // The canvas is attached for this one frame and detached after the capture, so each call starts
  // from the same state.
  std::shared_ptr<Texture2D> Render(const std::string& name) {
    uitest::Canvas().AttachTo(R(), scene.get());
    R().RenderFrame(*scene);
    auto img = R().CaptureScreen();
    uitest::Canvas().Detach();
    uitest::MaybeSave(*img, name);
    return img;
  }
  template <class T>
  T& Get(const char* node) {
    // A missing component throws, which GoogleTest reports as a failure, so callers can use the
    // reference straight away.
    T* c = NodeNamed(*scene, node).GetComponent<T>();
    if (!c) throw std::runtime_error(std::string("no such component on ") + node);
    return *c;
  }
  uitest::Pointer Ptr() { return {*scene, *es}; }

  std::unique_ptr<Scene> scene;
  EventSystem* es = nullptr;
  ShowcaseDemo* demo = nullptr;
};

TEST_F(ShowcaseTest, RendersEveryPanelWithoutOverlaps) {
  auto img = Render("showcase");
  ASSERT_EQ(img->Width(), 540);
  // Card backgrounds are near-white; the page behind them is a pastel gradient.
  for (const char* card : {"ButtonsCard", "TogglesCard", "SliderCard", "InputCard", "ScrollCard", "BottomBar"}) {
    const Rect r = ScreenRectOf(NodeNamed(*scene, card));
    EXPECT_GT(r.height, 40) << card;
    // The sample lies 6 pixels in from the left edge at mid-height, near the border and away from
    // the card's middle.
    const Rgba32 c = uitest::Px(*img, static_cast<int>(r.xMin() + 6), static_cast<int>(r.Center().y));
    // A sum above 720 means that the three channels average more than 240.
    EXPECT_GT(c.r + c.g + c.b, 3 * 240) << card << " shows its light card";
  }
  // Cards stack without overlapping, top to bottom, above the bottom bar.
  float lastBottom = 1e9f;
  // The huge starting value lets the first card pass. After that a card's top may not rise above
  // the bottom of the one before it, with 0.01 allowed for rounding.
  for (const char* card : {"ButtonsCard", "TogglesCard", "SliderCard", "InputCard", "ScrollCard", "BottomBar"}) {
    const Rect r = ScreenRectOf(NodeNamed(*scene, card));
    EXPECT_LE(r.yMax(), lastBottom + 0.01f) << card;
    lastBottom = r.yMin();
  }
  // The pink button is pink where its label is not.
  const Rect poke = ScreenRectOf(NodeNamed(*scene, "PokeButton"));
  const Rgba32 p = uitest::Px(*img, static_cast<int>(poke.xMin() + 10), static_cast<int>(poke.Center().y));
  // Strong red alone would also fit white, so the green channel must be clearly lower as well.
  EXPECT_GT(p.r, 230);
  EXPECT_LT(p.g, 190);
}


TEST_F(ShowcaseTest, ClickFiresOnceAndOnlyForAPressReleasedOnTheButton) {
  Button& poke = Get<Button>("PokeButton");
  int heard = 0;
  // This listener comes on top of the handler bound in the scene, which counts demo->clicks. One
  // click has to reach both.
  const ListenerId id = poke.onClick.AddListener([&] { ++heard; });
  auto p = Ptr();
  const Vec2 c = CentreOf(*scene, "PokeButton");
  p.Click(c);
  EXPECT_EQ(demo->clicks, 1);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(Get<Text>("ClickCount").text, "Clicks: 1");

  // Pressed, then released elsewhere: no click; the pressed look shows meanwhile.
  p.Down(c);
  EXPECT_TRUE(poke.IsPressed());
  EXPECT_EQ(poke.CurrentState(), SelectionState::Pressed);
  p.Up(CentreOf(*scene, "ClickCount"));
  EXPECT_FALSE(poke.IsPressed());
  EXPECT_EQ(demo->clicks, 1);

  // A removed listener hears nothing more; the scene's handler still runs.
  EXPECT_TRUE(poke.onClick.RemoveListener(id));
  p.Click(c);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(demo->clicks, 2);

  // The disabled button neither clicks nor lets the press through.
  p.Click(CentreOf(*scene, "DisabledButton"));
  EXPECT_EQ(demo->clicks, 2);
  EXPECT_EQ(Get<Button>("DisabledButton").CurrentState(), SelectionState::Disabled);
}

TEST_F(ShowcaseTest, ADragInTheListScrollsItInsteadOfPressingTheRowAndTheListClips) {
  ScrollView& list = Get<ScrollView>("ListView");
  RectTransform& content = *list.Content();
  const float startY = content.anchoredPosition.y;
  const std::string statusBefore = demo->lastStatus;
  const Vec2 row = CentreOf(*scene, "Row2");
  auto p = Ptr();
  // Six moves carry the finger 120 upwards. The content's anchoredPosition.y grows in the same
  // direction, so it has to rise.
  p.Drag(row, row + Vec2{0, 120}, 6);
  // More than 100 of the 120 must arrive, which leaves a little for movement made before the press
  // counts as a drag.
  EXPECT_GT(content.anchoredPosition.y, startY + 100) << "the content followed the finger up";
  EXPECT_EQ(demo->lastStatus, statusBefore) << "the row under the finger was not clicked";
  EXPECT_FALSE(Get<Button>("Row2").IsPressed());

  // Inertia: the list glides on after the release and slows down.
  const float atRelease = content.anchoredPosition.y;
  EXPECT_GT(list.velocity().y, 0);
  for (int i = 0; i < 5; ++i) uitest::Frame(*scene);
  EXPECT_GT(content.anchoredPosition.y, atRelease);
  // The glide has to end here, because the rectangles measured below must still match the rendered
  // image and the later tap.
  list.SetVelocity({0, 0});
  EXPECT_EQ(list.velocity().y, 0);

  // Rows outside the viewport are neither drawn nor hit.
  auto img = Render("showcase_scrolled");
  const Rect view = ScreenRectOf(NodeNamed(*scene, "ListView/Viewport"));
  const Rect listRect = ScreenRectOf(NodeNamed(*scene, "ListView"));
  bool clippedRowFound = false;
  for (int i = 1; i <= 12; ++i) {
    const std::string name = "Row" + std::to_string(i);
    const Rect r = ScreenRectOf(NodeNamed(*scene, name.c_str()));
    // A row counts as cut when it reaches more than 2 pixels to both sides of the viewport's top
    // edge.
    if (r.yMax() > view.yMax() + 2 && r.yMin() < view.yMax() - 2) {
      clippedRowFound = true;
      // The point lies 1 pixel below the row's top, but at most 2 above the list's own top edge.
      // For a row that ends 30 above that edge, min picks the edge plus 3, and taking off 1 leaves
      // 2.
      const Vec2 outside{r.x + 30, std::min(r.yMax(), listRect.yMax() + 3) - 1};  // above the viewport
      ASSERT_GT(outside.y, view.yMax());
      const Rgba32 px = uitest::Px(*img, static_cast<int>(outside.x), static_cast<int>(outside.y));
      // The colour to compare with comes from 4 pixels left of the list at the same height, where
      // the card itself shows.
      const Rgba32 card = uitest::Px(*img, static_cast<int>(listRect.xMin() - 4), static_cast<int>(outside.y));
      EXPECT_TRUE(gfxtest::Near(px, card, 12)) << name << " drawn outside the viewport";
      // Clipping must hold for input as well as drawing, so the row may not be among the graphics
      // hit at this point.
      for (Graphic* g : es->RaycastAll(outside)) EXPECT_NE(g->Node().Name(), name) << "hit outside the viewport";
    }
  }
  // Without this check the loop could pass without having tested a single row.
  EXPECT_TRUE(clippedRowFound) << "the drag should leave a row cut by the viewport's top edge";

  // A plain tap on a row in view opens it.
  for (int i = 1; i <= 12; ++i) {
    const std::string name = "Row" + std::to_string(i);
    const Rect r = ScreenRectOf(NodeNamed(*scene, name.c_str()));
    // A row cut by either edge is passed over, since its centre might lie outside the viewport.
    // The first whole one is tapped and ends the loop.
    if (r.yMin() < view.yMin() || r.yMax() > view.yMax()) continue;
    p.Click(r.Center());
    // The path starts with the row's name, so the label read is the one below that row.
    EXPECT_EQ(demo->lastStatus, "Opened " + Get<Text>((name + "/Text").c_str()).text);
    break;
  }
}

TEST_F(ShowcaseTest, PulledPastTheEndTheListSpringsBack) {
  ScrollView& list = Get<ScrollView>("ListView");
  RectTransform& content = *list.Content();
  const float top = content.anchoredPosition.y;
  auto p = Ptr();
  const Vec2 row = CentreOf(*scene, "Row1");
  p.Down(row);
  for (int i = 1; i <= 6; ++i) p.Move(row - Vec2{0, 20.0f * i});
  EXPECT_LT(content.anchoredPosition.y, top - 20) << "elastic: pulled down past the top";
  EXPECT_GT(content.anchoredPosition.y, top - 120) << "but by less than the finger moved";
  p.Up(row - Vec2{0, 120});
  for (int i = 0; i < 90; ++i) uitest::Frame(*scene);
  EXPECT_NEAR(content.anchoredPosition.y, top, 0.5f);

  // Two wheel steps towards the user scroll the list under the pointer down its rows.
  es->Scroll(row, {0, -2});
  uitest::Frame(*scene);
  EXPECT_NEAR(content.anchoredPosition.y, top + 2 * list.scrollSensitivity, 0.5f);
  es->Scroll(CentreOf(*scene, "PokeButton"), {0, -2});  // not over a scroll view: nothing moves
  uitest::Frame(*scene);
  EXPECT_NEAR(content.anchoredPosition.y, top + 2 * list.scrollSensitivity, 0.5f);

  // The horizontal chip strip scrolls sideways only.
  ScrollView& chips = Get<ScrollView>("ChipsView");
  RectTransform& strip = *chips.Content();
  const Vec2 chip = CentreOf(*scene, "ChipCloud");
  const Vec2 before = strip.anchoredPosition;
  p.Drag(chip, chip + Vec2{-150, 40}, 6);
  chips.StopMovement();
  EXPECT_LT(strip.anchoredPosition.x, before.x - 100);
  EXPECT_EQ(strip.anchoredPosition.y, before.y);

  // The plain wheel runs along it: towards the user shows what comes next,
  // away shows what came before, and it stops at the ends.
  for (int i = 0; i < 90; ++i) uitest::Frame(*scene);
  const float settled = strip.anchoredPosition.x;
  es->Scroll(chip, {0, -1});
  uitest::Frame(*scene);
  EXPECT_NEAR(strip.anchoredPosition.x, settled - chips.scrollSensitivity, 0.5f);
  es->Scroll(chip, {0, 1});
  uitest::Frame(*scene);
  EXPECT_NEAR(strip.anchoredPosition.x, settled, 0.5f);
  es->Scroll(chip, {1, 0});  // a tilt to the right goes the same way
  uitest::Frame(*scene);
  EXPECT_NEAR(strip.anchoredPosition.x, settled - chips.scrollSensitivity, 0.5f);
  for (int i = 0; i < 40; ++i) es->Scroll(chip, {0, 1});
  uitest::Frame(*scene);
  EXPECT_NEAR(chips.OutOfBounds().x, 0, 0.5f) << "the wheel does not pull past the start";
  EXPECT_NEAR(chips.horizontalNormalizedPosition(), 0, 0.01f);
  for (int i = 0; i < 400; ++i) es->Scroll(chip, {0, -1});
  uitest::Frame(*scene);
  EXPECT_NEAR(chips.OutOfBounds().x, 0, 0.5f) << "nor past the end";
  EXPECT_NEAR(chips.horizontalNormalizedPosition(), 1, 0.01f);
}

TEST_F(ShowcaseTest, APressedButtonIsDrawnSquashedWithoutHoldingTheClickBack) {
  Button& poke = Get<Button>("PokeButton");
  auto p = Ptr();
  const Vec2 c = CentreOf(*scene, "PokeButton");
  // A press squashes the button a little, eased, and lets go at once on release:
  // the click is not held back, and only the drawing changes.
  const Rect rest = ScreenRectOf(poke.Node());
  p.Down(c);
  for (int i = 0; i < 6; ++i) uitest::Frame(*scene);
  EXPECT_LT(poke.VisualScale(), 0.96f);
  EXPECT_GT(poke.VisualScale(), poke.pressScale - 0.001f);
  EXPECT_EQ(ScreenRectOf(poke.Node()), rest) << "the squash is drawn, not laid out";
  auto squashed = Render("poke-pressed");
  const int edge = static_cast<int>(rest.xMin() + rest.width * 0.015f), mid = static_cast<int>(rest.Center().y);
  EXPECT_GT(uitest::Px(*squashed, edge, mid).g, 220) << "the drawn button is narrower than its rectangle";
  const int before = demo->clicks;
  p.Up(c);
  EXPECT_EQ(demo->clicks, before + 1) << "the click comes with the release";
  for (int i = 0; i < 12; ++i) uitest::Frame(*scene);
  EXPECT_EQ(poke.VisualScale(), 1.0f);

}

TEST_F(ShowcaseTest, TogglesFireOnlyOnChangeAndTheGroupKeepsOneOn) {
  Toggle& sound = Get<Toggle>("SoundToggle");
  std::vector<bool> heard;
  sound.onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
  auto p = Ptr();
  p.Click(CentreOf(*scene, "SoundToggle"));
  EXPECT_FALSE(sound.isOn());
  EXPECT_EQ(demo->lastStatus, "Sound off");
  sound.SetIsOn(false);  // already off: nothing to hear
  sound.SetIsOn(true);
  sound.SetIsOnWithoutNotify(false);
  // The click gives false and SetIsOn(true) gives true. Setting the value it already has and
  // setting it without notification add nothing.
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));

  Toggle& small = Get<Toggle>("Small");
  Toggle& medium = Get<Toggle>("Medium");
  Toggle& large = Get<Toggle>("Large");
  std::vector<std::string> changes;
  // t is captured by value because the loop variable is gone when a listener runs, while changes
  // is still alive then and can be captured by reference.
  for (Toggle* t : {&small, &medium, &large})
    t->onValueChanged.AddListener([&changes, t](bool on) { changes.push_back(t->Node().Name() + (on ? "+" : "-")); });
  p.Click(CentreOf(*scene, "Large"));
  EXPECT_TRUE(large.isOn());
  EXPECT_FALSE(medium.isOn());
  // Medium is the one that was on, and its change is reported before Large's.
  EXPECT_EQ(changes, (std::vector<std::string>{"Medium-", "Large+"}));
  EXPECT_EQ(demo->lastStatus, "Size: Large");
  p.Click(CentreOf(*scene, "Large"));  // the group does not allow switching off
  EXPECT_TRUE(large.isOn());
  // Still two entries: a click that the group refuses raises no event.
  EXPECT_EQ(changes.size(), 2u);

  // The switch shows its knob on the side of its state.
  p.Click(CentreOf(*scene, "GlowToggle"));
  EXPECT_TRUE(Get<Toggle>("GlowToggle").isOn());
  // The switch fades between its two looks over several frames, so the images are checked once
  // they have settled.
  for (int i = 0; i < 20; ++i) uitest::Frame(*scene);
  EXPECT_FLOAT_EQ(Get<Image>("OnFill").fade, 1.0f);
  EXPECT_FLOAT_EQ(Get<Image>("OffKnob").fade, 0.0f);
  Render("showcase_toggled");
}

TEST_F(ShowcaseTest, TheSliderFollowsTheFingerAndClampsToItsRange) {
  Slider& s = Get<Slider>("Stretch");
  const Rect area = ScreenRectOf(NodeNamed(*scene, "HandleArea"));
  auto p = Ptr();
  p.Down(CentreOf(*scene, "Handle"));
  // A quarter of the way along the handle's area, on a range from 0 to 100, gives 25.
  p.Move({area.x + area.width * 0.25f, area.Center().y});
  EXPECT_NEAR(s.Value(), 25, 1);
  // The slider keeps the pointer it was pressed with, even beside and above its area, and the
  // value stops at the end of the range.
  p.Move({area.xMax() + 200, area.Center().y + 40});  // far past the end
  EXPECT_EQ(s.Value(), 100);
  p.Up({area.xMax() + 200, area.Center().y + 40});
  EXPECT_EQ(Get<Text>("StretchValue").text, "100%");
  // The handle's centre is read again because the handle now sits at the right end.
  p.Drag(CentreOf(*scene, "Handle"), {area.xMin() - 300, area.Center().y});
  EXPECT_EQ(s.Value(), 0);
  s.SetValue(150);
  EXPECT_EQ(s.Value(), 100);
  s.SetValue(33.4f);  // whole numbers
  EXPECT_EQ(s.Value(), 33);
  // The frame brings the fill's rectangle up to date with the value of 33 set from code.
  uitest::Frame(*scene);
  const Rect fill = ScreenRectOf(NodeNamed(*scene, "Stretch/Track/Fill"));
  const Rect track = ScreenRectOf(NodeNamed(*scene, "Stretch/Track"));
  EXPECT_NEAR(fill.width, track.width * 0.33f, 1.0f) << "the fill shows the value";

  // The progress bar takes no input.
  Slider& bar = Get<Slider>("LoadBar");
  // A point left of the centre stands for less than half, so a slider that took input would drop
  // below 0.65.
  p.Click(ScreenRectOf(bar.Node()).Center() + Vec2{-100, 0});
  EXPECT_FLOAT_EQ(bar.Value(), 0.65f);
}

TEST_F(ShowcaseTest, TypedTextArrivesInTheInputField) {
  InputField& field = Get<InputField>("NameInput");
  std::vector<std::string> ended;
  field.onEndEdit.AddListener([&](std::string t) { ended.push_back(t); });
  auto p = Ptr();
  p.Click(CentreOf(*scene, "NameInput"));
  ASSERT_TRUE(field.isFocused());
  EXPECT_TRUE(es->WantsTextInput());
  es->TextInput("Goo");
  // The hex escape ends before y, which is no hex digit. Four characters arrive, p, a newline, a
  // control byte and y, and two of them are kept.
  es->TextInput("p\n\x01y");  // control characters are dropped
  uitest::Frame(*scene);
  EXPECT_EQ(field.text(), "Goopy");
  EXPECT_EQ(Get<Text>("NameEcho").text, "Hello, Goopy!");
  // Backspace leaves Goop, and two steps left put the caret after Go, so the next character lands
  // between Go and op.
  es->KeyDown(Key::Backspace);
  es->KeyDown(Key::Left);
  es->KeyDown(Key::Left);
  es->TextInput("\xC3\xA9");  // é, two bytes, one character
  uitest::Frame(*scene);
  EXPECT_EQ(field.text(), "Go\xC3\xA9op");
  EXPECT_EQ(Get<Text>("NameInput/TextArea/Text").text, field.text());
  EXPECT_FALSE(Get<Text>("Placeholder").Enabled());
  // The picture is taken while the field still has the focus, and its pixels are counted at the
  // end of the test.
  auto img = Render("showcase_typed");
  es->KeyDown(Key::Enter);
  uitest::Frame(*scene);
  EXPECT_FALSE(field.isFocused());
  // Enter reports the finished text once. Losing the focus with it adds no second event.
  EXPECT_EQ(ended, std::vector<std::string>{"Go\xC3\xA9op"});
  EXPECT_EQ(demo->lastStatus, "Named \"Go\xC3\xA9op\"");
  EXPECT_FALSE(es->WantsTextInput());
  es->TextInput("zzz");  // nobody is listening any more
  uitest::Frame(*scene);
  EXPECT_EQ(field.text(), "Go\xC3\xA9op");

  // The typed text is drawn inside the field: dark pixels on the light field.
  const Rect r = ScreenRectOf(NodeNamed(*scene, "NameInput/TextArea/Text"));
  int dark = 0;
  // The scan covers the full height of the text's rectangle but just its first 80 pixels across. A
  // pixel counts as dark when its red is below 140.
  for (int y = static_cast<int>(r.yMin()); y < static_cast<int>(r.yMax()); ++y)
    for (int x = static_cast<int>(r.xMin()); x < static_cast<int>(r.xMin() + 80); ++x)
      if (uitest::Px(*img, x, y).r < 140) ++dark;
  EXPECT_GT(dark, 40);
}

TEST_F(ShowcaseTest, AReadOnlyFieldTakesTheFocusAndTheCaretButNoEdits) {
  InputField& field = Get<InputField>("NameInput");
  // Set before the click, so the caret has five characters to stand behind once the field has the
  // focus.
  field.SetText("Goopy");
  field.readOnly = true;
  auto p = Ptr();
  p.Click(CentreOf(*scene, "NameInput"));
  ASSERT_TRUE(field.isFocused()) << "it can still be read through";
  EXPECT_EQ(field.CaretPosition(), 5u);
  // Typing, Backspace and Delete would each change an editable field. Left comes before Delete so
  // that there is a character after the caret to remove.
  es->TextInput("x");
  es->KeyDown(Key::Backspace);
  es->KeyDown(Key::Left);
  es->KeyDown(Key::Delete);
  uitest::Frame(*scene);
  EXPECT_EQ(field.text(), "Goopy");
  EXPECT_EQ(field.CaretPosition(), 4u) << "the caret still moves";
  // readOnly holds back the user's input, not changes made from code.
  field.SetText("Set by code");
  EXPECT_EQ(field.text(), "Set by code");
}

TEST_F(ShowcaseTest, AFadedGroupBlocksInputUntilItIsUnfaded) {
  const Vec2 faded = CentreOf(*scene, "FadedButton");
  const std::string before = demo->lastStatus;
  auto p = Ptr();
  p.Click(faded);
  EXPECT_EQ(demo->lastStatus, before);
  // The button reports Disabled because of the group it sits in: nothing in this test switches the
  // button itself off.
  EXPECT_EQ(Get<Button>("FadedButton").CurrentState(), SelectionState::Disabled);
  // The touch layer still sees the panel: a finger there never reaches the slime.
  FingerInput::Reset();
  // FingerInput is shared by the whole process, so it is cleared first and again below. The finger
  // is looked up after Update has taken in the press.
  FingerInput::FingerDown(3, faded);
  FingerInput::Update();
  ASSERT_NE(FingerInput::Find(3), nullptr);
  EXPECT_TRUE(FingerInput::Find(3)->startedOverInterface);
  FingerInput::Reset();

  // The toggle brings the panel to full alpha. The point measured while it was faded then reaches
  // the button.
  p.Click(CentreOf(*scene, "FadeToggle"));
  EXPECT_FLOAT_EQ(Get<CanvasGroup>("FadePanel").alpha, 1.0f);
  p.Click(faded);
  EXPECT_EQ(demo->lastStatus, "The faded button was pressed");
}

TEST_F(ShowcaseTest, ASafeAreaOverrideMovesTheFittedPanels) {
  // Taken before the override, these two rectangles are the base for the shifts checked below, and
  // the header's also for the return at the end.
  const Rect header = ScreenRectOf(NodeNamed(*scene, "Header"));
  const Rect bar = ScreenRectOf(NodeNamed(*scene, "BottomBar"));
  // A notch of 44 pixels at the top and a home indicator band of 34 at the bottom.
  Screen::SetSafeArea(Rect{0, 34, 540, 960 - 34 - 44});
  auto img = Render("showcase_safe_area");
  const Rect header2 = ScreenRectOf(NodeNamed(*scene, "Header"));
  const Rect bar2 = ScreenRectOf(NodeNamed(*scene, "BottomBar"));
  // The header's top comes down by the upper band and the bar's bottom goes up by the lower one.
  EXPECT_NEAR(header2.yMax(), header.yMax() - 44, 0.01f);
  EXPECT_NEAR(bar2.yMin(), bar.yMin() + 34, 0.01f);
  // The cards still fit between them: the scroll card gave up the room.
  const Rect cards = ScreenRectOf(NodeNamed(*scene, "ScrollCard"));
  EXPECT_GE(cards.yMin(), bar2.yMax());
  EXPECT_LE(ScreenRectOf(NodeNamed(*scene, "ButtonsCard")).yMax(), header2.yMin() + 0.01f);
  // Passing nullopt lifts the override. After a frame the header must be exactly where it began,
  // so fitting may not leave a lasting shift.
  Screen::SetSafeArea(std::nullopt);
  uitest::Frame(*scene);
  Render("showcase_restored");
  EXPECT_EQ(ScreenRectOf(NodeNamed(*scene, "Header")), header);
}

}  // namespace
