// A remembered window placement put back on the displays there are now.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/WindowGeometry.h"

using engine::ClampToDisplays;
using engine::WindowRect;

namespace {

TEST(WindowGeometry, ARememberedWindowLandsWhollyOnADisplay) {
  // A laptop panel and a larger monitor to its right, a bit lower; a panel at
  // the top of the laptop takes 30 pixels.
  const std::vector<WindowRect> displays = {{0, 30, 1920, 1050}, {1920, 200, 2560, 1440}};
  struct Case {
    const char* what;
    WindowRect wanted, placed;
  } cases[] = {
      {"fits: unchanged", {100, 100, 540, 960}, {100, 100, 540, 960}},
      {"under the top panel: moved down", {100, 0, 540, 960}, {100, 30, 540, 960}},
      {"over the right edge of the monitor", {4200, 300, 540, 960}, {3940, 300, 540, 960}},
      {"mostly on the monitor: goes there", {1800, 400, 540, 960}, {1920, 400, 540, 960}},
      {"mostly on the laptop: stays there", {1500, 100, 540, 960}, {1380, 100, 540, 960}},
      {"taller than the laptop: shrunk to it", {10, 40, 540, 1200}, {10, 30, 540, 1050}},
      {"far to the right (a monitor now gone)", {9000, 500, 540, 960}, {3940, 500, 540, 960}},
      {"far to the upper left", {-5000, -5000, 540, 960}, {0, 30, 540, 960}},
      {"too small: the least a window may be", {50, 50, 10, 10}, {50, 50, 90, 160}},
  };
  for (const Case& c : cases) EXPECT_EQ(ClampToDisplays(c.wanted, displays, 90, 160), c.placed) << c.what;
}

TEST(WindowGeometry, WithoutDisplaysOrSizesThePlacementStays) {
  const WindowRect wanted{-300, 50, 540, 960};
  EXPECT_EQ(ClampToDisplays(wanted, {}, 90, 160), wanted);
  EXPECT_EQ(ClampToDisplays(wanted, {{0, 0, 0, 0}}, 90, 160), wanted) << "a display without a size is none";
  // A display smaller than the least window: the window takes the display.
  EXPECT_EQ(ClampToDisplays(wanted, {{0, 0, 80, 120}}, 90, 160), (WindowRect{0, 0, 80, 120}));
}

}  // namespace
