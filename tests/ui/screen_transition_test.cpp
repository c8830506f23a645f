// [UI][ScreenTransition] A panel fades and slides in and out in its set time,
// eased, only as drawn: it takes presses from its first frame when shown and
// none from the moment it starts to go; following its node's activation, a
// hidden panel is hidden at once and only its picture fades out.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenTransition.h"
#include "tests/ui/WidgetScene.h"

namespace {

using engine::ui::ScreenTransition;
using nlohmann::json;

// A full-screen button with a panel over it that holds another: a press in
// the middle reaches the panel's button when the panel takes it, else the one below.
struct Panels : widgettest::WidgetScene {
  explicit Panels(json transition, bool active)
      : WidgetScene(json::array(
            {{{"name", "Below"},
              {"components", {{{"type", "RectTransform"}, {"anchor", "stretch"}}, {{"type", "Image"}}, {{"type", "Button"}}}}},
             {{"name", "Panel"},
              {"active", active},
              {"components", {{{"type", "RectTransform"}, {"anchor", "stretch"}}, std::move(transition)}},
              {"children",
               {{{"name", "PanelButton"},
                 {"components",
                  {{{"type", "RectTransform"}, {"anchor", "stretch"}}, {{"type", "Image"}}, {{"type", "Button"}}}}}}}}})) {
    Get<engine::ui::Button>("Panel/PanelButton").onClick.AddListener([this] { ++panelClicks; });
    Get<engine::ui::Button>("Below").onClick.AddListener([this] { ++belowClicks; });
  }
  void Click() {
    auto& es = Get<engine::ui::EventSystem>("EventSystem");
    es.PointerDown(0, {270, 480});
    es.PointerUp(0, {270, 480});
    Frame();
  }
  int panelClicks = 0, belowClicks = 0;
};

TEST(ScreenTransition, FadesInAndOutInItsTimeWithoutHoldingInputBack) {
  engine::Screen::SetSize(540, 960);
  Panels w({{"type", "ScreenTransition"}, {"seconds", 0.2}, {"slide", {0, -40}}}, false);
  auto& t = w.Get<ScreenTransition>("Panel");
  int& panelClicks = w.panelClicks;
  int& belowClicks = w.belowClicks;
  auto click = [&] { w.Click(); };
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

TEST(ScreenTransition, FollowingActivationAPanelGoesAtOnceAndOnlyItsPictureFadesOut) {
  engine::Screen::SetSize(540, 960);
  Panels w({{"type", "ScreenTransition"}, {"seconds", 0.2}, {"slide", {0, -40}}, {"onActivation", true}}, true);
  auto& t = w.Get<ScreenTransition>("Panel");
  engine::SceneNode& panel = w.Node("Panel");
  int& panelClicks = w.panelClicks;
  int& belowClicks = w.belowClicks;
  auto click = [&] { w.Click(); };
  // How the canvas walk sees the panel's button: not at all, or drawn with this alpha (ghost or not).
  struct Seen {
    bool walked = false, ghost = false;
    float alpha = 0;
  };
  auto seen = [&] {
    Seen out;
    const auto& canvas = w.Get<engine::ui::Canvas>("Canvas");
    engine::ui::WalkCanvas(canvas, [&](engine::ui::WalkState& s) {
      if (s.node->Name() == "PanelButton") out = {true, s.ghost, s.alpha};
      return true;
    });
    return out;
  };
  w.Frame();
  EXPECT_FALSE(t.Running()) << "shown with the scene: no fade";
  EXPECT_EQ(seen().alpha, 1.0f);

  panel.SetActive(false);
  EXPECT_FALSE(panel.ActiveInHierarchy()) << "hidden at once";
  EXPECT_TRUE(t.Ghosting());
  Seen ghost = seen();
  EXPECT_TRUE(ghost.walked && ghost.ghost) << "its picture stays a moment";
  click();  // the press goes to what lies below
  EXPECT_EQ(panelClicks, 0);
  EXPECT_EQ(belowClicks, 1);
  ghost = seen();
  EXPECT_GT(ghost.alpha, 0.0f);
  EXPECT_LT(ghost.alpha, 1.0f);
  w.Frame(12);
  EXPECT_FALSE(t.Ghosting());
  EXPECT_FALSE(seen().walked) << "gone after 0.2 s";

  panel.SetActive(true);
  EXPECT_TRUE(t.Running()) << "shown again: it fades in";
  click();  // and takes the press in its first frame
  EXPECT_EQ(panelClicks, 1);
  EXPECT_EQ(belowClicks, 1);
  EXPECT_LT(seen().alpha, 1.0f);
  w.Frame(12);
  EXPECT_FALSE(t.Running());
  EXPECT_EQ(seen().alpha, 1.0f);

  // Going away halfway in: the picture fades out from where it had got to.
  panel.SetActive(false);
  panel.SetActive(true);
  w.Frame(3);
  const float partway = seen().alpha;
  panel.SetActive(false);
  EXPECT_NEAR(seen().alpha, partway, 0.05f);
  engine::Screen::Reset();
}

}  // namespace
