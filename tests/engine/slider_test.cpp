/*
 * Checks how a slider clamps and rounds its value, and how an Event treats listeners that change
 * its list while it runs. The slider fixture records each value its listener hears, so the list
 * also shows which calls caused no event.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "engine/ui/Slider.h"

using namespace engine;

namespace {

class SliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    slider.onValueChanged.AddListener([this](float v) { heard.push_back(v); });
  }
  Scene scene;
  // Needs scene to be declared above it, since members are initialised in that order.
  ui::Slider& slider = scene.CreateNode("slider").AddComponent<ui::Slider>();
  std::vector<float> heard;
};

TEST_F(SliderTest, ValueStaysInRangeAndListenersHearOnlyChanges) {
  EXPECT_EQ(slider.MinValue(), 0.0f);
  EXPECT_EQ(slider.MaxValue(), 1.0f);
  EXPECT_FALSE(slider.WholeNumbers());
  slider.SetValue(0.25f);
  slider.SetValue(0.25f);
  slider.SetValue(7.0f);
  slider.SetValue(2.0f);  // clamps to 1 again: no change
  slider.SetValue(-3.0f);
  EXPECT_EQ(slider.Value(), 0.0f);
  // Five calls, three events: the repeated 0.25 and the second clamp to 1 stay silent.
  EXPECT_EQ(heard, (std::vector<float>{0.25f, 1.0f, 0.0f}));
}

TEST_F(SliderTest, RangeAndWholeNumbersReclampTheValue) {
  // Raised first, or 8.5 would be clamped to 1.
  slider.SetMaxValue(10.0f);
  slider.SetValue(8.5f);
  slider.SetMaxValue(5.0f);
  EXPECT_EQ(slider.Value(), 5.0f);
  slider.SetValue(2.5f);
  slider.SetWholeNumbers(true);  // halves to even
  EXPECT_EQ(slider.Value(), 2.0f);
  slider.SetValue(3.5f);
  EXPECT_EQ(slider.Value(), 4.0f);
  // The value 4 is lifted to 4.5; rounding that to even would give 4, below the minimum.
  slider.SetMinValue(4.5f);
  EXPECT_EQ(slider.Value(), 4.5f);  // the range wins over rounding
  EXPECT_EQ(heard, (std::vector<float>{8.5f, 5.0f, 2.5f, 2.0f, 4.0f, 4.5f}));
}

TEST(EventTest, ListenersChangedDuringInvokeAreSafe) {
  Event<> event;
  int first = 0, late = 0;
  event.AddListener([&] {
    ++first;
    event.AddListener([&] { ++late; });  // joins from the next Invoke on
  });
  event.Invoke();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(late, 0);
  event.Invoke();
  // The listener added in this round does not count yet.
  EXPECT_EQ(late, 1);
  event.RemoveAllListeners();
  event.AddListener([&] { event.RemoveAllListeners(); ++first; });
  event.AddListener([&] { ++first; });
  event.Invoke();  // the first listener removes itself and the second
  // Two from before plus one: the removed second listener was not called.
  EXPECT_EQ(first, 3);
  EXPECT_EQ(event.ListenerCount(), 0u);
  event.AddListener({});  // empty functions are ignored
  EXPECT_EQ(event.ListenerCount(), 0u);
}

}  // namespace
