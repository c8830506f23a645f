// [Platform][Clipboard] The desktop clipboard through SDL: refused plainly
// without a window's video driver, and a real round trip where a display is.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/platform/Clipboard.h"

namespace {

namespace clipboard = engine::clipboard;

// SDL_WasInit returns the flags of the subsystems that are up, so zero proves the premise of this
// test. GetText is called without a reason string, and the answer is then just an empty optional.
TEST(Clipboard, WithoutAVideoDriverEveryCallSaysWhy) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "this test runs before any window";
  std::string why;
  EXPECT_FALSE(clipboard::Available(&why));
  EXPECT_EQ(why, "no window: the toy runs headless");
  // Emptied so that the next comparison can only pass if SetText writes the reason itself.
  why.clear();
  EXPECT_FALSE(clipboard::SetText("lost", &why));
  EXPECT_EQ(why, "no window: the toy runs headless");
  EXPECT_EQ(clipboard::GetText(), std::nullopt);
}

TEST(Clipboard, TextRoundTripsThroughTheDisplaysClipboard) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no DISPLAY: SDL's X11 clipboard needs a display (try Xvfb)";
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    GTEST_SKIP() << "the display " << display << " cannot be opened: " << SDL_GetError();
  std::string why;
  if (!clipboard::Available(&why)) {
    // A successful SDL_InitSubSystem needs its matching quit on this early exit too, or video
    // would stay up for later tests.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GTEST_SKIP() << why;
  }
  // The tick count makes the text differ between runs, so a leftover from an earlier run cannot
  // match. The escaped bytes check that a multi-byte UTF-8 character survives the trip.
  const std::string text = "slimetoy-clipboard-test \xE2\x9C\x93 " + std::to_string(SDL_GetTicks64());
  EXPECT_TRUE(clipboard::SetText(text, &why)) << why;
  EXPECT_EQ(clipboard::GetText(&why), text) << why;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
