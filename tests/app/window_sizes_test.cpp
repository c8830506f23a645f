// The main scene in windows of every shape, headless: the interface scales by
// the shorter side, so the main menu's buttons keep their size and place from
// a small portrait phone to a 4K landscape window, and the slime fills the
// shorter side as it does in the 540 x 960 portrait look.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/gfx/Camera.h"
#include "engine/ui/RectTransform.h"
#include "tests/app/GameSceneRun.h"

namespace {

struct Size {
  int width, height;
};

class WindowSizes : public apptest::GameSceneRun, public ::testing::WithParamInterface<Size> {
 protected:
  void SetUp() override {
    width = GetParam().width;
    height = GetParam().height;
    Load();
  }
  void BeforeLoad() override { MarkFirstRunDone(); }  // the main menu shows

  engine::Rect ButtonRect(const char* name) {
    engine::SceneNode* node = engine::SceneManager::ActiveScene().FindNode(name);
    if (!node) throw std::runtime_error(std::string("no node ") + name);
    return engine::ui::ScreenRectOf(*node);
  }
};

TEST_P(WindowSizes, TheMenuButtonsKeepTheirSizeInsideTheWindowAndTheSlimeFillsTheShorterSide) {
  Frames(3);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float unit = std::min(w, h) / 540;  // pixels per interface unit
  const engine::Rect gallery = ButtonRect("GalleryButton"), create = ButtonRect("CreateButton");
  for (const engine::Rect& r : {gallery, create}) {
    EXPECT_GE(r.xMin(), 0);
    EXPECT_GE(r.yMin(), 0);
    EXPECT_LE(r.xMax(), w);
    EXPECT_LE(r.yMax(), h);
    EXPECT_NEAR(r.width, 222 * unit, 0.5f);  // as designed for the 540-wide portrait screen
    EXPECT_NEAR(r.height, 104 * unit, 0.5f);
    // The menu is 132 high, 34 above the bottom edge (its buttons clear of a
    // 48-pixel navigation bar), the buttons in its middle.
    EXPECT_NEAR(r.yMin(), (34 + 66 - 52) * unit, 0.5f) << "the menu's place above the bottom edge";
  }
  EXPECT_LT(gallery.xMax(), create.xMin()) << "side by side, apart";
  EXPECT_NEAR(gallery.xMax() + create.xMin(), w, 1.0f) << "centred";
  EXPECT_LT(gallery.height * gallery.width * 2, 0.2f * w * h) << "the menu covers a small part of the window";

  // The shorter side shows 2.7 slime units to either side of the centre, as
  // the 540-wide portrait screen does across its width.
  const engine::Camera* camera = engine::Camera::Main();
  const engine::Vec3 centre = camera->WorldToScreenPoint({0, 0, 0});
  const engine::Vec3 edge = camera->WorldToScreenPoint({w <= h ? 2.7f : 0.0f, w <= h ? 0.0f : 2.7f, 0});
  EXPECT_NEAR(w <= h ? edge.x : edge.y, w <= h ? w : h, 0.5f);
  EXPECT_NEAR(centre.x, w / 2, 0.5f);
  EXPECT_NEAR(centre.y, h / 2, 0.5f);
  auto picture = Picture();
  EXPECT_EQ(picture->Width(), width);
  EXPECT_EQ(picture->Height(), height);
}

INSTANTIATE_TEST_SUITE_P(PortraitToLandscape, WindowSizes,
                         ::testing::Values(Size{360, 640}, Size{540, 960}, Size{2000, 400}, Size{3840, 2160}),
                         [](const ::testing::TestParamInfo<Size>& p) {
                           return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

}  // namespace
