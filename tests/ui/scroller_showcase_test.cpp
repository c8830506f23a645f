// The scroller showcase scene as the program runs it: 1000 dynamic rows
// scrolled by a finger through the event system, gliding on afterwards.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/TempDir.h"
#include "ui/FastScroller.h"
#include "ui/TextScrollItem.h"
#include "ui/WidgetComponents.h"

using namespace engine;
using engine::ui::RectTransform;
using slimetoy::FastScroller;
using slimetoy::ScrollValue;

namespace {

// Loads the scene, drags a pointer from near the bottom of the list to near its top in ten steps,
// lets go and watches the content glide. At rest, after each step and after the glide, the rows
// that own a display object are compared with the list's bounds, and the object's text with the
// row's data. Widget components must be registered and the asset directory set before the scene
// file is loaded.
TEST(ScrollerShowcaseScene, ADragScrollsTheVirtualListAndItsFewRowObjectsFollow) {
  Screen::Reset();
  Time::Reset();
  Resources::Clear();
  Paths::SetAssetDir(testsupport::AssetDir());
  LogCapture log;
  slimetoy::RegisterWidgetComponents(ComponentRegistry::Instance());
  Scene scene("ScrollerShowcase");
  scene.BeginLoad();
  SceneLoader::LoadFile(scene, SceneLoader::PathOf("ScrollerShowcase"));
  scene.EndLoad();
  // Time moves on first, so the scene's frame sees the 1/60 second step.
  auto frame = [&scene] {
    Time::BeginFrame(1.0f / 60);
    scene.Frame();
  };
  frame();
  SceneNode* contentNode = scene.FindNode("Content");
  ASSERT_NE(contentNode, nullptr);
  FastScroller& list = *contentNode->GetComponent<FastScroller>();
  ASSERT_EQ(list.items().size(), 1000u);
  auto& es = *scene.FindNode("EventSystem")->GetComponent<ui::EventSystem>();
  auto& view = *scene.FindNode("ListView")->GetComponent<ui::ScrollView>();

  // Each shown row's object shows its own row's label.
  auto expectLabels = [&] {
    const FastScroller::Bounds b = list.GetBounds();
    for (const auto& row : list.items()) {
      // Owning an object and lying inside the bounds must agree both ways. A failed ASSERT leaves
      // this lambda, not the test.
      ASSERT_EQ(row.displayItem != nullptr, row.IsInside(b));
      if (row.displayItem) {
        EXPECT_EQ(row.displayNode->GetComponent<slimetoy::TextScrollItem>()->Shown(),
                  row.data->As<ScrollValue<std::string>>()->value);
      }
    }
  };
  expectLabels();
  const size_t objectsAtRest = contentNode->ChildCount();
  EXPECT_LT(objectsAtRest, 16u) << "a screenful, not a thousand";
  // The top row is the last entry of items(), and y is negative because it counts down from the
  // content's top.
  EXPECT_EQ(list.GetItemPosition(list.items().back().data), (Vec2{0, -6 - 40})) << "row 1 below the static header";

  const Rect r = ui::ScreenRectOf(view.Node());
  const Vec2 from{r.Center().x, r.yMin() + 60}, to{r.Center().x, r.yMax() - 60};
  es.PointerDown(1, from);
  frame();
  for (int i = 1; i <= 10; ++i) {
    // Step 5 of 10 puts the finger halfway. The frame that follows lets the list reassign its
    // objects before the labels are compared.
    es.PointerMove(1, from + (to - from) * (static_cast<float>(i) / 10));
    frame();
    expectLabels();
  }
  es.PointerUp(1, to);
  frame();
  const float released = list.Node().GetComponent<RectTransform>()->anchoredPosition.y;
  EXPECT_GT(released, 400) << "the content followed the finger";
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_GT(list.Node().GetComponent<RectTransform>()->anchoredPosition.y, released) << "and glided on";
  expectLabels();
  // Two objects above the resting count are tolerated.
  EXPECT_LE(contentNode->ChildCount(), objectsAtRest + 2) << "rows were recycled, not created";
  // The capture began before loading, so messages from the load count too.
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  Resources::Clear();
  Paths::SetAssetDir("");
}

}  // namespace
