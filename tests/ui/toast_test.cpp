// Toasts: one per scene above every canvas, never in the way of a touch,
// fitted to the screen, gone after their time.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toast.h"
#include "tests/ui/UiTestSupport.h"

using namespace engine;
using namespace engine::ui;

namespace {

// The scene holds an event system and one canvas whose single child is a graphic stretched over
// all of it. A hit test anywhere on the screen therefore has something to find beneath the toast.
class ToastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    Screen::SetSize(360, 640);
    scene.CreateNode("EventSystem").AddComponent<EventSystem>();
    SceneNode& canvasNode = scene.CreateNode("Canvas");
    Canvas& canvas = canvasNode.AddComponent<Canvas>();
    // A non-zero order, so that a toast left on a low or default order would fail the comparison
    // with 100 below.
    canvas.sortingOrder = 100;
    SceneNode& button = canvasNode.CreateChild("Under");
    button.AddComponent<RectTransform>().StretchToParent();
    under = &button.AddComponent<Graphic>();
  }
  void TearDown() override {
    // Screen size and time are global, so they are put back for whatever test runs next.
    Screen::Reset();
    Time::Reset();
  }
  Scene scene;
  Graphic* under = nullptr;
};

TEST_F(ToastTest, ShowsAboveTheInterfaceFittedToTheScreenWithoutTakingTouches) {
  // The text has a line break of its own and a second line too long for a 360 wide screen, so the
  // box has to cope with both.
  Toast& toast = Toast::Show(scene, "Screenshot saved in ~/Pictures\nslimetoy-2025-03-01_14-05-09.png with a long tail");
  uitest::Frame(scene);
  const Canvas* own = toast.Node().GetComponent<Canvas>();
  ASSERT_NE(own, nullptr);
  EXPECT_GT(own->sortingOrder, 100);
  const Rect box = ScreenRectOf(*scene.FindNode("ToastBox"));
  EXPECT_GT(box.xMin(), 0);
  EXPECT_LT(box.xMax(), 360);
  EXPECT_GT(box.yMin(), 0);
  EXPECT_LT(box.yMax(), 640);
  const Text* text = scene.FindNode("ToastText")->GetComponent<Text>();
  EXPECT_LE(text->PreferredHeight(), CanvasRectOf(text->Node()).height + 0.5f) << "every line fits in the box";
  // A touch on the toast reaches what lies below it.
  const std::vector<Graphic*> hits = EventSystem::current()->RaycastAll(box.Center());
  // One hit means that neither the box nor the text of the toast was listed, since both lie over
  // the same point.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0], under);
}

TEST_F(ToastTest, OneToastPerSceneThatFadesAfterItsTimeAndStartsAgainOnShow) {
  Toast& first = Toast::Show(scene, "Sound off", 1.0f);
  Toast& second = Toast::Show(scene, "Sound on", 1.0f);
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.Message(), "Sound on");
  // 0.6 s have passed, less than the 1 s asked for, so the toast is still fully opaque.
  for (int i = 0; i < 6; ++i) uitest::Frame(scene, 0.1f);
  EXPECT_FLOAT_EQ(second.Opacity(), 1.0f);
  for (int i = 0; i < 7; ++i) uitest::Frame(scene, 0.1f);  // 1.3 s: fading
  EXPECT_GT(second.Opacity(), 0.0f);
  EXPECT_LT(second.Opacity(), 1.0f);
  // 1.8 s in all: the fade is over and the node has switched itself off.
  for (int i = 0; i < 5; ++i) uitest::Frame(scene, 0.1f);
  EXPECT_FALSE(second.Showing());
  EXPECT_FALSE(second.Node().ActiveSelf()) << "not drawn any more";
  // The node was only deactivated, not destroyed, so the reference taken earlier is still valid
  // and shows the new state.
  Toast::Show(scene, "Again");
  EXPECT_TRUE(second.Showing());
  EXPECT_FLOAT_EQ(second.Opacity(), 1.0f);
  second.Hide();
  EXPECT_FALSE(second.Showing());
}

}  // namespace
