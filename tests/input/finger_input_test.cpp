// The touch layer: how fed events become the frame's fingers.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/input/FingerInput.h"
#include "engine/input/ScriptedFingers.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace {

using engine::Finger;
using engine::FingerInput;
using engine::Vec2;

// FingerInput, Time and Screen keep global state, so each test starts from a reset. The tests
// queue events with FingerDown, FingerMove and FingerUp, then call Frame, and only then look at
// the fingers: the events take effect in Update, not when they are fed.
class FingerInputTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Time::Reset();
    engine::Screen::Reset();
    FingerInput::Reset();
  }
  void TearDown() override { FingerInput::Reset(); }
  // The clock moves before the update, so a finger's age follows the new frame: 0 in the frame it
  // goes down, 0.05 one frame later.
  void Frame() {
    engine::Time::BeginFrame(0.05f);
    FingerInput::Update();
  }
  // Keeps the order of the finger list, which several tests compare, not just which fingers are
  // present.
  std::vector<int> Listed() {
    std::vector<int> out;
    for (const Finger* f : FingerInput::Fingers()) out.push_back(f->index);
    return out;
  }
};

TEST_F(FingerInputTest, DownMoveHoldUpLeave) {
  FingerInput::FingerDown(3, {10, 20});
  Frame();
  // The pointer is reused over the next frames, which relies on a finger staying at the same
  // address for as long as it is listed.
  Finger* f = FingerInput::Find(3);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Down());
  EXPECT_FALSE(f->Up());
  EXPECT_EQ(f->startScreenPosition, (Vec2{10, 20}));
  EXPECT_EQ(f->lastScreenPosition, (Vec2{10, 20}));
  EXPECT_EQ(f->screenPosition, (Vec2{10, 20}));
  EXPECT_FLOAT_EQ(f->age, 0.0f);
  EXPECT_FALSE(f->startedOverInterface);

  FingerInput::FingerMove(3, {13, 24});
  Frame();
  EXPECT_FALSE(f->Down());
  EXPECT_TRUE(f->set && f->lastSet);
  EXPECT_EQ(f->lastScreenPosition, (Vec2{10, 20}));
  EXPECT_EQ(f->screenPosition, (Vec2{13, 24}));
  // The move from (10, 20) to (13, 24) is 3 across and 4 up, so its length is 5.
  EXPECT_FLOAT_EQ(f->totalMovement, 5.0f);
  EXPECT_FLOAT_EQ(f->age, 0.05f);

  // With no new event the last position catches up with the current one, so a still finger shows
  // no motion.
  Frame();  // held still
  EXPECT_EQ(f->lastScreenPosition, (Vec2{13, 24}));
  EXPECT_EQ(f->screenPosition, (Vec2{13, 24}));

  // A lift carries no position, so the finger goes up where it was last seen.
  FingerInput::FingerUp(3);
  Frame();
  ASSERT_EQ(FingerInput::Find(3), f);  // still listed in the frame it reads as up
  EXPECT_TRUE(f->Up());
  EXPECT_EQ(f->screenPosition, (Vec2{13, 24}));
  EXPECT_EQ(f->lastScreenPosition, (Vec2{13, 24}));

  Frame();
  EXPECT_EQ(FingerInput::Find(3), nullptr);
  EXPECT_TRUE(FingerInput::Fingers().empty());
}

TEST_F(FingerInputTest, QuickTapsReadDownThenUp) {
  // Both events arrive before one frame, yet down and up must each be visible for a frame, so the
  // lift waits for the next update.
  FingerInput::FingerDown(0, {5, 5});
  FingerInput::FingerUp(0);
  Frame();
  ASSERT_NE(FingerInput::Find(0), nullptr);
  EXPECT_TRUE(FingerInput::Find(0)->Down());
  Frame();
  EXPECT_TRUE(FingerInput::Find(0)->Up());
  // Pressed again after it read as up: a new finger with a fresh start.
  FingerInput::FingerDown(0, {7, 7});
  Frame();
  ASSERT_NE(FingerInput::Find(0), nullptr);
  EXPECT_TRUE(FingerInput::Find(0)->Down());
  EXPECT_EQ(FingerInput::Find(0)->startScreenPosition, (Vec2{7, 7}));
  // Lifted and pressed again between two frames: the finger reads up first,
  // the new press follows one frame later.
  FingerInput::FingerUp(0);
  FingerInput::FingerDown(0, {9, 9});
  Frame();
  EXPECT_TRUE(FingerInput::Find(0)->Up());
  Frame();
  ASSERT_NE(FingerInput::Find(0), nullptr);
  EXPECT_TRUE(FingerInput::Find(0)->Down());
  EXPECT_EQ(FingerInput::Find(0)->startScreenPosition, (Vec2{9, 9}));
}

TEST_F(FingerInputTest, OrderOfGoingDownAndListFirst) {
  // Finger 7 goes down a frame before 2 and 5 and stays ahead of them: the list follows the order
  // of pressing, not the index.
  FingerInput::FingerDown(7, {0, 0});
  Frame();
  FingerInput::FingerDown(2, {1, 1});
  FingerInput::FingerDown(5, {2, 2});
  FingerInput::FingerMove(9, {3, 3});  // never went down: ignored
  FingerInput::FingerUp(8);
  Frame();
  EXPECT_EQ(Listed(), (std::vector<int>{7, 2, 5}));
  // Finger 4 is not down and is skipped, while 2 is not named and stays behind the named ones, so
  // {7, 2, 5} becomes {5, 7, 2}.
  const int first[] = {5, 4, 7};
  FingerInput::ListFirst(first);
  EXPECT_EQ(Listed(), (std::vector<int>{5, 7, 2}));
}

TEST_F(FingerInputTest, ExtraFingersAreIgnored) {
  engine::LogCapture log;
  // Three presses go over the limit, but they are expected to cause a single warning between them.
  for (int i = 0; i < FingerInput::kMaxFingers + 3; ++i) FingerInput::FingerDown(i, {1, 1});
  Frame();
  EXPECT_EQ(FingerInput::Fingers().size(), static_cast<size_t>(FingerInput::kMaxFingers));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "too many fingers"), 1);
}

TEST_F(FingerInputTest, DownOnAWidgetStartsOverTheInterface) {
  engine::Scene scene;
  auto& canvas = scene.CreateNode("Canvas");
  canvas.AddComponent<engine::ui::Canvas>();
  auto& button = canvas.CreateChild("Button");
  auto& rect = button.AddComponent<engine::ui::RectTransform>();
  // With anchors and pivot at the corner, the button covers x 0 to 100 and y 0 to 50 on the
  // screen. The touch at (50, 25) begins inside it and the one at (150, 25) outside.
  rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
  rect.sizeDelta = {100, 50};
  button.AddComponent<engine::ui::Graphic>();
  scene.CreateNode("EventSystem").AddComponent<engine::ui::EventSystem>();
  FingerInput::FingerDown(0, {50, 25});
  FingerInput::FingerDown(1, {150, 25});
  Frame();
  EXPECT_TRUE(FingerInput::Find(0)->startedOverInterface);
  EXPECT_FALSE(FingerInput::Find(1)->startedOverInterface);
  // Moving onto the widget later does not change where the touch began.
  FingerInput::FingerMove(1, {50, 25});
  Frame();
  EXPECT_FALSE(FingerInput::Find(1)->startedOverInterface);
}

TEST_F(FingerInputTest, ScreenPointsToTheWorldThroughTheMainCamera) {
  // No camera exists yet, so the conversion has nothing to work with and throws.
  EXPECT_THROW(FingerInput::ScreenToWorld({0, 0}, 10), engine::InvalidOperationError);
  engine::Scene scene;
  auto& node = scene.CreateNode("MainCamera");
  node.SetTag("MainCamera");
  node.SetLocalPosition({0, 0, -10});
  auto& cam = node.AddComponent<engine::Camera>();
  cam.orthographic = true;
  cam.orthographicSize = 5;
  // Half the view height is 5 units, so half the width is 5 * 540 / 960 = 2.8125. A distance of 10
  // from the camera at z = -10 lands on z = 0.
  const engine::Vec3 w = FingerInput::ScreenToWorld({540, 480}, 10);  // right edge, middle
  EXPECT_NEAR(w.x, 5.0f * 540 / 960, 1e-5f);
  EXPECT_NEAR(w.y, 0.0f, 1e-5f);
  EXPECT_NEAR(w.z, 0.0f, 1e-5f);
}

TEST_F(FingerInputTest, ScriptedFramesPlayAsTheScriptSays) {
  using engine::ScriptedTouch;
  // Each row is one frame and lists the touching fingers with their positions. A finger goes down
  // in the first row that names it and lifts in the first later row that does not.
  engine::ScriptedFingers script({
      {{0, {10, 10}}},
      {{1, {30, 30}}, {0, {20, 10}}},
      {{1, {40, 30}}},
  });
  // No Frame call is needed in this test: after a Step the finger list is already up to date.
  script.Step(0);
  ASSERT_EQ(Listed(), std::vector<int>{0});
  EXPECT_TRUE(FingerInput::Find(0)->Down());

  script.Step(1);  // listed in the script's order
  // Finger 0 went down first, so the order of pressing alone would give {0, 1}.
  EXPECT_EQ(Listed(), (std::vector<int>{1, 0}));
  EXPECT_TRUE(FingerInput::Find(1)->Down());
  EXPECT_EQ(FingerInput::Find(0)->lastScreenPosition, (Vec2{10, 10}));
  EXPECT_EQ(FingerInput::Find(0)->screenPosition, (Vec2{20, 10}));

  script.Step(2);  // finger 0 missing: it lifts where it was, without motion
  EXPECT_EQ(Listed(), (std::vector<int>{1, 0}));
  const Finger* lifted = FingerInput::Find(0);
  EXPECT_TRUE(lifted->Up());
  EXPECT_EQ(lifted->screenPosition, (Vec2{20, 10}));
  EXPECT_EQ(lifted->lastScreenPosition, (Vec2{20, 10}));

  // Finger 0 has had its frame as up and is gone; finger 1 now lifts, and is gone after the next
  // step.
  script.Step(3);  // past the end: no fingers
  EXPECT_EQ(Listed(), std::vector<int>{1});
  EXPECT_TRUE(FingerInput::Find(1)->Up());
  script.Step(4);
  EXPECT_TRUE(Listed().empty());
}

}  // namespace
