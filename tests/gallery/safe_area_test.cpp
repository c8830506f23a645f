// A notch and a home indicator (the screen's safe area, as --safe-area
// pretends them) never cover a control of the main menu, the gallery or the
// dialogs: with the layout fitters placed in the scene, every active control
// outside a scrolling list lies inside the safe area, and a list scrolled to
// its end brings its last row clear of the bottom band.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameManager.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "tests/gallery/GalleryScene.h"

namespace {

using gallerytest::Group;
using slimetoy::CommonUtils;

struct Bands {
  int top, bottom;  // pixels outside the safe area at the top and the bottom
};

class SafeArea : public gallerytest::GalleryScene, public ::testing::WithParamInterface<Bands> {
 protected:
  void BeforeLoad() override {
    GalleryScene::BeforeLoad();
    const Bands b = GetParam();
    const float h = static_cast<float>(engine::Screen::kDefaultHeight);
    engine::Screen::SetSafeArea(engine::Rect{0, static_cast<float>(b.bottom),
                                             static_cast<float>(engine::Screen::kDefaultWidth), h - b.top - b.bottom});
  }

  static bool InScrollingList(const engine::SceneNode& node) {
    for (const engine::SceneNode* n = node.Parent(); n; n = n->Parent())
      if (n->GetComponent<engine::ui::RectMask>()) return true;
    return false;
  }

  // Every active control outside the lists lies inside the safe area.
  void ExpectControlsClear(const std::string& state) {
    const Bands b = GetParam();
    const float h = static_cast<float>(engine::Screen::Height());
    int controls = 0;
    for (engine::ui::Selectable* s : CommonUtils::canvas.Get()->GetComponentsInChildren<engine::ui::Selectable>()) {
      if (!s->IsActiveAndEnabled() || InScrollingList(s->Node())) continue;
      const engine::Rect r = engine::ui::ScreenRectOf(s->Node());
      EXPECT_LE(r.yMax(), h - static_cast<float>(b.top)) << state << ": " << s->Node().Name() << " under the notch";
      EXPECT_GE(r.yMin(), static_cast<float>(b.bottom)) << state << ": " << s->Node().Name() << " on the home band";
      ++controls;
    }
    EXPECT_GT(controls, 0) << state;
  }

  // The list of a tab scrolled to its end: its last row above the bottom band.
  void ExpectLastRowReachable(Group g) {
    auto& content = *Gallery().GroupScroller(g)->Node().GetComponent<engine::ui::RectTransform>();
    const float view = engine::ui::CanvasRectOf(*content.Node().Parent()).height;
    content.anchoredPosition.y = std::max(0.0f, content.rect().height - view);
    Frames(1);
    const engine::Rect last = engine::ui::ScreenRectOf(*Rows(g).back());
    EXPECT_GE(last.yMin(), static_cast<float>(GetParam().bottom)) << "the last row of tab " << slimetoy::UIGallery::GroupName(g);
  }
};

TEST_P(SafeArea, NoControlOfTheMenuTheGalleryOrTheDialogsLiesInAnUnsafeBand) {
  userSlimes = {{"_custom_one", "Slime3", 0}};
  Load();
  Frames(3);
  ExpectControlsClear("play screen");

  Play(R"({"steps": [{"click": "GalleryButton"}, {"wait": 3}]})");
  ExpectControlsClear("gallery");
  ExpectLastRowReachable(Group::Default);
  Gallery().ChangeGroup(Group::User);
  Frames(2);
  ExpectControlsClear("gallery, my slimes");
  ExpectLastRowReachable(Group::User);

  Slime().OnDeleteSlimeClick(Gallery().SlimeNameToElement("_custom_one"));
  Frames(2);
  ExpectControlsClear("delete confirmation");
  Slime().DeletePanel->SetActive(false);
  CommonUtils::FindInCanvas("AlertPanel")->SetActive(true);
  Frames(2);
  ExpectControlsClear("alert");
}

// A phone with a notch and a home indicator, a taller island, a status bar
// alone, a navigation bar alone, and no unsafe band at all.
INSTANTIATE_TEST_SUITE_P(Phones, SafeArea,
                         ::testing::Values(Bands{44, 34}, Bands{59, 34}, Bands{48, 0}, Bands{0, 48}, Bands{0, 0}),
                         [](const ::testing::TestParamInfo<Bands>& p) {
                           return "top" + std::to_string(p.param.top) + "_bottom" + std::to_string(p.param.bottom);
                         });

}  // namespace
