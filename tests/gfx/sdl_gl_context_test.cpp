#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/platform/gl/SdlGlContext.h"
#include "tests/gfx/GlTestSupport.h"

using namespace engine;

namespace {

// The window path: a real SDL window (SDL's offscreen video driver, so no
// display is needed) with its default framebuffer as the screen.
TEST(SdlGlContextTest, WindowContextDrawsTheScreenIntoTheDefaultFramebuffer) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << "SDL video: " << SDL_GetError();
  SdlGlContext::PrepareWindowAttributes();
  SDL_Window* window = SDL_CreateWindow("gfx test", 0, 0, 40, 60, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  Screen::SetSize(40, 60);
  {
    SdlGlContext context(window);
    EXPECT_TRUE(context.HasDefaultFramebuffer());
    EXPECT_EQ(context.DrawableWidth(), 40);
    EXPECT_EQ(context.DrawableHeight(), 60);
    GlRenderer renderer(context);
    Scene scene;
    gfxtest::AddCamera(scene, {0, 1, 0, 1});
    gfxtest::AddQuad(scene, {0, 0, 0}, gfxtest::MakeMaterial("Unlit/Texture", {1, 0, 0, 1}));
    renderer.RenderFrame(scene);
    auto shot = renderer.CaptureScreen();
    ASSERT_EQ(shot->Width(), 40);
    EXPECT_EQ(shot->GetPixels32()[20 + 30 * 40], (Rgba32{255, 0, 0, 255}));
    EXPECT_EQ(shot->GetPixels32()[1 + 1 * 40], (Rgba32{0, 255, 0, 255}));
    context.SetSwapInterval(0);
    context.SwapBuffers();
  }
  SDL_DestroyWindow(window);
  Screen::Reset();
  // The shared headless context keeps working after the window context is gone.
  if (auto& g = gfxtest::Shared(); g.context) g.context->MakeCurrent();
}

}  // namespace
