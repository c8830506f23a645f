// [App][Layout] Every screen of the real main scene at 360 x 640, 540 x 960
// and 1280 x 720: no text overflows its box, no control that takes a press
// overlaps another, every control and text of a card lies inside the card as
// drawn (its picture has a clear margin round it) with room to spare, and the
// screen's toast band covers no control. Every stage of the workshop shows
// its own heading (or none) and no card lies over the stir bar; the hint's
// pointing hand covers no control but the one it points at. Screens are
// opened by clicking their buttons, as a user (and the input scripts) would.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "app/FingerPanel.h"
#include "create/DataCreator.h"
#include "engine/core/Screen.h"
#include "engine/platform/NetworkStatus.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toast.h"
#include "tests/ads/AdTestSupport.h"
#include "tests/create/WorkshopRun.h"
#include "tests/gallery/GalleryScene.h"

namespace {

using engine::Rect;
using engine::SceneNode;
using slimetoy::CommonUtils;

struct Size {
  int width, height;
};

// The cards' picture (UIImages/UI/Panel) is drawn 16 units inside its rectangle.
constexpr float kCardInset = 16;
constexpr float kRoom = 6;         // what a control keeps from a card's drawn edge at least, canvas units
constexpr float kButtonRoom = 14;  // what a label keeps from its button's ends

class ScreenLayout : public gallerytest::GalleryScene, public ::testing::WithParamInterface<Size> {
 protected:
  bool firstDay = false;  // a first launch: the onboarding hint shows

  void BeforeLoad() override {
    width = GetParam().width;
    height = GetParam().height;
    if (!firstDay) GalleryScene::BeforeLoad();
  }

  // The workshop's stir heading and bar: shown with exactly `heading`, or
  // hidden when `heading` is empty; no card of the workshop lies over the bar.
  void CheckHeading(const std::string& stage, const std::string& heading) {
    SCOPED_TRACE(stage);
    SceneNode* bar = CommonUtils::FindInCanvas("ProgessBarPanel");
    ASSERT_TRUE(bar);
    if (heading.empty()) {
      EXPECT_FALSE(bar->ActiveInHierarchy()) << "a stale stir bar over this stage";
      return;
    }
    ASSERT_TRUE(bar->ActiveInHierarchy());
    for (SceneNode* title : CommonUtils::FindDeepChild(bar, "Headers")->Children())
      EXPECT_EQ(title->ActiveSelf(), title->Name() == heading) << title->Name();
    const Rect barRect = engine::ui::ScreenRectOf(*bar);
    auto walk = [&](auto& self, const SceneNode& n) -> void {
      if (!n.ActiveSelf()) return;
      if (IsCard(n)) {
        EXPECT_FALSE(Overlap(engine::ui::ScreenRectOf(n), barRect)) << n.Name() << " lies over the stir bar";
      }
      for (size_t i = 0; i < n.ChildCount(); ++i) self(self, *n.Child(i));
    };
    walk(walk, *CommonUtils::FindInCanvas("CreatePanel"));
  }

  // While the hint points, its hand (as drawn through its whole motion)
  // covers no control a press can reach but the one it points at.
  void CheckHand(const std::string& screen) {
    SCOPED_TRACE(screen);
    slimetoy::FingerPanel& panel = *slimetoy::FingerPanel::Instance();
    ASSERT_EQ(panel.state, slimetoy::FingerPanel::State::POINT_BUTTON);
    ASSERT_TRUE(panel.FingerTarget->ActiveInHierarchy());
    const SceneNode* target = panel.pointTo.Get();
    ASSERT_TRUE(target);
    SceneNode* hand = CommonUtils::FindDeepChild(panel.FingerTarget, "FingerImage");
    ASSERT_TRUE(hand);
    auto pointedAt = [&](const SceneNode& n) {
      for (const SceneNode* p = target; p; p = p->Parent())
        if (p == &n) return true;
      return false;
    };
    std::vector<engine::ui::Selectable*> reach;
    for (engine::ui::Selectable* s : CommonUtils::canvas.Get()->GetComponentsInChildren<engine::ui::Selectable>())
      if (s->IsActiveAndEnabled() && !InScrollingList(s->Node()) && Reachable(*s) && !pointedAt(s->Node()))
        reach.push_back(s);
    for (int frame = 0; frame < 42; frame += 3) {  // one turn of the pointing motion (1.4 s)
      // The picture's transparent margin is not the hand. (The picture is
      // drawn turned, its rectangle the other way round.)
      Rect r = engine::ui::ScreenRectOf(*hand);
      if (r.width < 0) r = {r.x + r.width, r.y, -r.width, r.height};
      if (r.height < 0) r = {r.x, r.y + r.height, r.width, -r.height};
      const Rect drawn{r.x + r.width * 0.12f, r.y + r.height * 0.06f, r.width * 0.76f, r.height * 0.88f};
      for (engine::ui::Selectable* s : reach) {
        EXPECT_FALSE(Overlap(drawn, engine::ui::ScreenRectOf(s->Node())))
            << "the hand covers " << s->Node().Name() << " (frame " << frame << ")";
      }
      Frames(3);
    }
  }

  static bool InScrollingList(const SceneNode& node) {
    for (const SceneNode* n = node.Parent(); n; n = n->Parent())
      if (n->GetComponent<engine::ui::RectMask>()) return true;
    return false;
  }
  static bool IsCard(const SceneNode& n) {
    const auto* img = n.GetComponent<engine::ui::Image>();
    return img && img->Enabled() && img->sprite && img->sprite->texture && img->sprite->texture->name == "Panel";
  }
  static const SceneNode* CardAbove(const SceneNode& node) {
    for (const SceneNode* n = node.Parent(); n; n = n->Parent())
      if (IsCard(*n)) return n;
    return nullptr;
  }
  float Scale() const {
    return static_cast<float>(std::min(engine::Screen::Width(), engine::Screen::Height())) / 540.0f;
  }
  // The card as drawn, less the room a control keeps from its edge, screen pixels.
  Rect Inside(const SceneNode& card) const {
    const Rect r = engine::ui::ScreenRectOf(card);
    const float in = (kCardInset + kRoom) * Scale();
    return {r.x + in, r.y + in, r.width - 2 * in, r.height - 2 * in};
  }
  static bool Within(const Rect& a, const Rect& outer) {
    return a.xMin() >= outer.xMin() - 0.5f && a.xMax() <= outer.xMax() + 0.5f && a.yMin() >= outer.yMin() - 0.5f &&
           a.yMax() <= outer.yMax() + 0.5f;
  }
  static bool Overlap(const Rect& a, const Rect& b) {
    return std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin()) > 1 &&
           std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin()) > 1;
  }
  // A control a press can reach: what a ray cast at its centre hits first lies in it.
  static bool Reachable(const engine::ui::Selectable& s) {
    auto* es = engine::ui::EventSystem::current();
    if (!es || !s.IsInteractable()) return false;
    const auto hits = es->RaycastAll(engine::ui::ScreenRectOf(s.Node()).Center());
    if (hits.empty()) return false;
    for (const SceneNode* n = &hits.front()->Node(); n; n = n->Parent())
      if (n == &s.Node()) return true;
    return false;
  }
  // The block a text's lines take inside its rectangle, screen pixels.
  static Rect InkOf(const engine::ui::Text& t) {
    const Rect r = engine::ui::ScreenRectOf(t.Node());
    const float k = engine::ui::CanvasXfOf(t.Node()).scale.y;
    const engine::ui::Text::Layout& l = t.LayoutFor(r.width, r.height, std::max(1, static_cast<int>(std::lround(t.fontSize * k))));
    float x0 = 1e9f, x1 = -1e9f;
    for (const auto& line : l.lines) {
      if (line.width <= 0) continue;
      x0 = std::min(x0, line.xOffset);
      x1 = std::max(x1, line.xOffset + line.width);
    }
    if (x1 < x0) return {};
    return {r.x + x0, r.yMax() - l.lines.back().bottom, x1 - x0, l.lines.back().bottom - l.lines.front().top};
  }

  // The main canvas, or the canvas of `root` (the test advert).
  void Check(const std::string& screen, SceneNode* root = nullptr) {
    SCOPED_TRACE(screen);
    SceneNode* canvas = root ? root : CommonUtils::canvas.Get();
    ASSERT_TRUE(canvas);
    int controls = 0;
    // Texts: no overflow, and inside their card.
    for (engine::ui::Text* t : canvas->GetComponentsInChildren<engine::ui::Text>()) {
      if (!t->IsActiveAndEnabled() || t->text.empty() || InScrollingList(t->Node())) continue;
      const Rect r = engine::ui::ScreenRectOf(t->Node());
      const float k = engine::ui::CanvasXfOf(t->Node()).scale.y;
      if (t->horizontalOverflow == engine::ui::HorizontalWrapMode::Overflow) {
        EXPECT_LE(t->PreferredWidth() * k, r.width + 1) << t->Node().Name() << " \"" << t->text << "\" is wider than its box";
      }
      EXPECT_LE(t->PreferredHeight() * k, r.height + 1) << t->Node().Name() << " \"" << t->text << "\" is taller than its box";
      // A button's label keeps clear of the button's ends.
      if (const SceneNode* p = t->Node().Parent(); p && p->GetComponent<engine::ui::Selectable>() &&
                                                   p->GetComponent<engine::ui::Image>()) {
        const Rect b = engine::ui::ScreenRectOf(*p), ink = InkOf(*t);
        const float in = kButtonRoom * engine::ui::CanvasXfOf(*p).scale.x;  // its own canvas's units
        if (ink.width > 0) {
          EXPECT_TRUE(ink.xMin() >= b.xMin() + in - 0.5f && ink.xMax() <= b.xMax() - in + 0.5f)
              << t->Node().Name() << " \"" << t->text << "\" comes near the ends of " << p->Name();
        }
      }
      if (const SceneNode* card = CardAbove(t->Node()); card && card->ActiveInHierarchy()) {
        const Rect ink = InkOf(*t);
        if (ink.width > 0) {
          EXPECT_TRUE(Within(ink, Inside(*card))) << t->Node().Name() << " \"" << t->text << "\" comes near the edge of "
                                                  << card->Name();
        }
      }
    }
    // Controls a press reaches: apart from each other and inside their card.
    std::vector<engine::ui::Selectable*> reach;
    for (engine::ui::Selectable* s : canvas->GetComponentsInChildren<engine::ui::Selectable>()) {
      if (!s->IsActiveAndEnabled() || InScrollingList(s->Node()) || !Reachable(*s)) continue;
      reach.push_back(s);
      ++controls;
      if (const SceneNode* card = CardAbove(s->Node())) {
        EXPECT_TRUE(Within(engine::ui::ScreenRectOf(s->Node()), Inside(*card)))
            << s->Node().Name() << " touches or overhangs the edge of " << card->Name();
      }
    }
    // Cards lie on the screen, whole.
    const Rect whole{0, 0, static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())};
    auto cards = [&](auto& self, const SceneNode& n) -> void {
      if (!n.ActiveSelf()) return;
      if (IsCard(n) && !InScrollingList(n)) {
        EXPECT_TRUE(Within(engine::ui::ScreenRectOf(n), whole)) << n.Name() << " goes past the screen's edge";
      }
      for (size_t i = 0; i < n.ChildCount(); ++i) self(self, *n.Child(i));
    };
    cards(cards, *canvas);
    for (size_t i = 0; i < reach.size(); ++i)
      for (size_t j = i + 1; j < reach.size(); ++j)
        EXPECT_FALSE(Overlap(engine::ui::ScreenRectOf(reach[i]->Node()), engine::ui::ScreenRectOf(reach[j]->Node())))
            << reach[i]->Node().Name() << " overlaps " << reach[j]->Node().Name();
    // The toast's band: the last one shown in drawing order (a dialog's over the screen's).
    SceneNode* band = nullptr;
    for (SceneNode* b : CommonUtils::FindDeepChildren(canvas, engine::ui::Toast::kBandName))
      if (b->ActiveInHierarchy()) band = b;
    if (band) {
      const Rect b = engine::ui::ScreenRectOf(*band);
      for (engine::ui::Selectable* s : reach)
        EXPECT_FALSE(Overlap(b, engine::ui::ScreenRectOf(s->Node()))) << "the toast band covers " << s->Node().Name();
      // Nor the words and cards of its own screen (what lies below a dialog is dimmed anyway).
      for (engine::ui::Text* t : band->Parent()->GetComponentsInChildren<engine::ui::Text>()) {
        if (!t->IsActiveAndEnabled() || t->text.empty() || InScrollingList(t->Node())) continue;
        EXPECT_FALSE(Overlap(b, InkOf(*t))) << "the toast band covers \"" << t->text << "\"";
      }
      auto bandCards = [&](auto& self, const SceneNode& n) -> void {
        if (!n.ActiveSelf()) return;
        if (IsCard(n)) {
          const Rect r = engine::ui::ScreenRectOf(n);
          const float in = kCardInset * Scale();
          EXPECT_FALSE(Overlap(b, {r.x + in, r.y + in, r.width - 2 * in, r.height - 2 * in}))
              << "the toast band covers " << n.Name();
        }
        for (size_t i = 0; i < n.ChildCount(); ++i) self(self, *n.Child(i));
      };
      bandCards(bandCards, *band->Parent());
    }
    EXPECT_GT(controls, 0);
  }
};

TEST_P(ScreenLayout, NoScreenHasCrampedTextOverlappingControlsOrControlsOverTheirCardsEdge) {
  userSlimes = {{"_custom_one", "Slime3", 0}};
  Load();
  Frames(3);
  Check("play screen");

  Play(R"({"steps": [{"click": "GalleryButton"}, {"wait": 3}]})");
  Check("gallery");
  Play(R"({"steps": [{"click": "User"}, {"wait": 3}]})");
  Check("gallery, my slimes");
  Play(R"({"steps": [{"click": "DeleteButton"}, {"wait": 3}]})");
  Check("delete confirmation");
  Play(R"({"steps": [{"click": "NoButton"}, {"wait": 2}, {"click": "HomeButton"}, {"wait": 5},
                     {"click": "ShareButton"}, {"wait": 3}]})");
  Check("share");
  Play(R"({"steps": [{"click": "ShareCloseButton"}, {"wait": 3}, {"click": "ImportButton"}, {"wait": 3}]})");
  Check("import");
  Play(R"({"steps": [{"click": "ImportCancelButton"}, {"wait": 3}]})");
  CommonUtils::FindInCanvas("AlertPanel")->SetActive(true);
  Frames(2);
  Check("alert");
  CommonUtils::FindInCanvas("AlertPanel")->SetActive(false);
  Play(R"({"steps": [{"wait": 2}, {"click": "CreateButton"}, {"expect": {"inactive": "BusyPanel"}, "frames": 5}, {"wait": 3}]})");
  Check("workshop: the bases");
  Play(R"({"steps": [{"click": "CreateProtoExpandButton"}, {"wait": 30}]})");
  Check("workshop: all the bases");
  Play(R"({"steps": [{"click": "SelectionCloseButton"}, {"wait": 15}, {"click": "CreateCancelButton"}, {"wait": 3}]})");
  Check("workshop: stop making it?");
}

TEST_P(ScreenLayout, TheTestAdvertAndItsQuestionLeaveRoomInTheirButtons) {
  adtest::Net().Shutdown();
  engine::NetworkStatus::SetOverride(engine::Reachability::ViaLocalArea);
  options.ads = {};
  Load();
  Frames(40);  // the video has loaded
  slimetoy::AdManager::Instance()->ShowRewardVideo([](bool) {});
  Frames(2);
  SceneNode* advert = engine::SceneManager::ActiveScene().FindNode(engine::ads::TestAdvertView::kNodeName, true);
  ASSERT_TRUE(advert);
  Check("the test advert", advert);
  Play(R"({"steps": [{"click": "AdvertClose"}, {"wait": 2}]})");
  ASSERT_TRUE(CommonUtils::FindDeepChild(advert, "AdvertConfirm")->ActiveSelf());
  Check("the test advert: close it?", advert);
  adtest::Net().Shutdown();
  engine::NetworkStatus::SetOverride(std::nullopt);
}

TEST_P(ScreenLayout, EveryWorkshopStageShowsItsOwnHeadingAndKeepsItsCardsClear) {
  Load();
  createtest::Steps s;
  s.Wait(2).Enter().Wait(3);
  Play(s.Json());
  CheckHeading("the bases", "");
  Play(R"({"steps": [{"click": "CreateProtoButton-Classic"}, {"wait": 70}]})");
  Check("workshop: stirring the base");
  CheckHeading("stirring the base", "TextProto");
  s = {};
  s.Stir(340).Expect({{"active", "CreateColorPanel"}}, 60).Wait(3);
  Play(s.Json());
  Check("workshop: the colours");
  CheckHeading("the colours", "");
  Play(R"({"steps": [{"click": "CreateProtoColorButton-Color1"}, {"wait": 40}]})");
  Check("workshop: stirring the colour");
  CheckHeading("stirring the colour", "TextColor");
  s = {};
  s.Stir(330).Expect({{"active", "CreateChildrenPanel"}}, 60).Wait(3);
  Play(s.Json());
  Check("workshop: the decorations");
  CheckHeading("the decorations", "");
  Play(R"({"steps": [{"click": "CreateDecoButton-Stars"}, {"expect": {"active": "CreateChildrenColorPanel"}},
                     {"wait": 3}, {"click": "CreateDecoColorButton-Pastel"}, {"wait": 20}]})");
  Check("workshop: the decoration's colours");
  CheckHeading("the decoration's colours", "");
  Play(R"({"steps": [{"click": "CreateChildrenColorOkButton"}, {"wait": 5}]})");
  Check("workshop: stirring the decorations");
  CheckHeading("stirring the decorations", "TextChildren");
  s = {};
  s.Stir(120).Expect({{"active", "CreateLabelPanel"}}, 120).Wait(5);
  Play(s.Json());
  Check("workshop: the label");
  CheckHeading("the label", "");
  // Near the limit the field shows how many characters are left.
  Play(R"({"steps": [{"click": "LabelInput"}, {"type": "A slime with a very long name!"}, {"wait": 3}]})");
  Check("workshop: a long label");
  Play(R"({"steps": [{"key": "Return"}, {"click": "CreateLabelOkButton"}, {"wait": 5}]})");
  Check("workshop: done");
  CheckHeading("done", "");

  // With no decoration ("None") the label comes without a stale heading too.
  Load();
  s = {};
  s.Wait(2).Enter().Base("Classic").Click("CreateProtoColorButton-ColorNone").Wait(3)
      .Click("CreateDecoButton-ChildDecoNone").Wait(3).Stir(30)
      .Expect({{"active", "CreateLabelPanel"}}, 120).Wait(5);
  Play(s.Json());
  Check("workshop: the label after None");
  CheckHeading("the label after None", "");
}

TEST_P(ScreenLayout, TheHintsHandCoversNoControlButTheOneItPointsAt) {
  firstDay = true;
  Load();
  createtest::Steps s;
  s.FirstDrag().Wait(100).Expect({{"active", "FingerTarget"}}, 20).Wait(15);
  Play(s.Json());
  CheckHand("the create button on the first day");
  Check("the play screen on the first day");
  s = {};
  s.Enter().Base("Classic").Color("Color1").Click("CreateDecoButton-ChildDecoNone").Wait(3).Stir(30)
      .Expect({{"active", "CreateLabelPanel"}}, 120).Wait(5).Click("CreateLabelOkButton")
      .Wait(100).Expect({{"active", "FingerTarget"}}, 20).Wait(15);
  Play(s.Json());
  CheckHand("the done button of the first creation");
  Check("the done card of the first creation");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenLayout, ::testing::Values(Size{360, 640}, Size{540, 960}, Size{1280, 720}, Size{390, 844}),
                         [](const ::testing::TestParamInfo<Size>& p) {
                           return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

}  // namespace
