// [UI][ScreenTransition] A panel fades and slides in and out in its set time,
// eased, only as drawn: it takes presses from its first frame when shown and
// none from the moment it starts to go.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenTransition.h"
#include "tests/ui/WidgetScene.h"

namespace {

using engine::ui::ScreenTransition;
using nlohmann::json;

TEST(ScreenTransition, FadesInAndOutInItsTimeWithoutHoldingInputBack) {
  engine::Screen::SetSize(540, 960);
  widgettest::WidgetScene w(json::array(
      {{{"name", "Below"},
        {"components", {{{"type", "RectTransform"}, {"anchor", "stretch"}}, {{"type", "Image"}}, {{"type", "Button"}}}}},
       {{"name", "Panel"},
        {"active", false},
        {"components",
         {{{"type", "RectTransform"}, {"anchor", "stretch"}},
          {{"type", "ScreenTransition"}, {"seconds", 0.2}, {"slide", {0, -40}}}}},
        {"children",
         {{{"name", "PanelButton"},
           {"components", {{{"type", "RectTransform"}, {"anchor", "stretch"}}, {{"type", "Image"}}, {{"type", "Button"}}}}}}}}}));
  auto& es = w.Get<engine::ui::EventSystem>("EventSystem");
  auto& t = w.Get<ScreenTransition>("Panel");
  int panelClicks = 0, belowClicks = 0;
  w.Get<engine::ui::Button>("Panel/PanelButton").onClick.AddListener([&] { ++panelClicks; });
  w.Get<engine::ui::Button>("Below").onClick.AddListener([&] { ++belowClicks; });
  auto click = [&] {
    es.PointerDown(0, {270, 480});
    es.PointerUp(0, {270, 480});
    w.Frame();
  };
  t.Show();
  EXPECT_TRUE(w.Node("Panel").ActiveSelf());
  EXPECT_TRUE(t.Running());
  EXPECT_EQ(t.Opacity(), 0.0f);
  EXPECT_EQ(t.Offset().y, -40.0f);
  click();  // frame 1 of the fade in: the panel already takes the press
  EXPECT_EQ(panelClicks, 1);
  EXPECT_EQ(belowClicks, 0);
  float last = t.Opacity();
  EXPECT_GT(last, 0.2f) << "eased out: fast at first";
  for (int i = 0; i < 11; ++i) {
    w.Frame();
    EXPECT_GE(t.Opacity(), last);
    last = t.Opacity();
  }
  EXPECT_FALSE(t.Running()) << "0.2 s are 12 frames of 1/60 s";
  EXPECT_EQ(t.Opacity(), 1.0f);
  EXPECT_EQ(t.Offset().y, 0.0f);

  bool gone = false;
  t.Hide([&] { gone = true; });
  click();  // going away: the press goes to what lies below
  EXPECT_EQ(panelClicks, 1);
  EXPECT_EQ(belowClicks, 1);
  EXPECT_TRUE(t.Hiding());
  EXPECT_LT(t.Opacity(), 1.0f);
  w.Frame(10);
  EXPECT_FALSE(gone) << "not before its time";
  w.Frame();
  EXPECT_TRUE(gone);
  EXPECT_FALSE(w.Node("Panel").ActiveSelf());
  engine::Screen::Reset();
}

}  // namespace
