// [App][Layout] Every screen of the real main scene at 360 x 640, 540 x 960
// and 1280 x 720: no text overflows its box, no control that takes a press
// overlaps another, every control and text of a card lies inside the card as
// drawn (its picture has a clear margin round it) with room to spare, and the
// screen's toast band covers no control. Screens are opened by clicking
// their buttons, as a user (and the input scripts) would.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toast.h"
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
  void BeforeLoad() override {
    width = GetParam().width;
    height = GetParam().height;
    GalleryScene::BeforeLoad();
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

  void Check(const std::string& screen) {
    SCOPED_TRACE(screen);
    SceneNode* canvas = CommonUtils::canvas.Get();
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
        const float in = kButtonRoom * Scale();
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
    for (size_t i = 0; i < reach.size(); ++i)
      for (size_t j = i + 1; j < reach.size(); ++j)
        EXPECT_FALSE(Overlap(engine::ui::ScreenRectOf(reach[i]->Node()), engine::ui::ScreenRectOf(reach[j]->Node())))
            << reach[i]->Node().Name() << " overlaps " << reach[j]->Node().Name();
    // The toast's band: the last one shown in drawing order (a dialog's over the screen's).
    SceneNode* band = nullptr;
    for (SceneNode* b : CommonUtils::FindDeepChildren(canvas, engine::ui::Toast::kBandName))
      if (b->ActiveInHierarchy()) band = b;
    if (band) {
      for (engine::ui::Selectable* s : reach)
        EXPECT_FALSE(Overlap(engine::ui::ScreenRectOf(*band), engine::ui::ScreenRectOf(s->Node())))
            << "the toast band covers " << s->Node().Name();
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

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenLayout, ::testing::Values(Size{360, 640}, Size{540, 960}, Size{1280, 720}),
                         [](const ::testing::TestParamInfo<Size>& p) {
                           return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

}  // namespace
