// Texture uploads: the mip levels made on upload are those the GL itself
// makes; textures that are only drawn give up their CPU copy after the
// upload: the GPU keeps showing them, the interface draws them from the same
// copy, and a readable copy is read back from the GPU.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/gfx/Gl.h"
#include "engine/gfx/GlTextureCache.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/gfx/GlTestSupport.h"
#include "util/CommonUtils.h"

using namespace engine;
using gfxtest::AddCamera;
using gfxtest::AddQuad;
using gfxtest::MakeMaterial;
using slimetoy::CommonUtils;

namespace {

class TextureUploadTest : public gfxtest::GlTest {};

// A 4 x 2 texture with a different colour in every pixel.
std::shared_ptr<Texture2D> Checks(bool released) {
  auto t = std::make_shared<Texture2D>(4, 2, false);
  t->name = "checks";
  std::vector<Rgba32> px;
  for (int k = 0; k < 8; ++k) px.push_back({static_cast<uint8_t>(30 * k), static_cast<uint8_t>(255 - 20 * k), 90, 255});
  t->SetPixels32(px);
  t->releasePixelsOnUpload = released;
  t->Apply();
  return t;
}

// Every level of textures of many shapes (square, odd sides, a single row)
// equals what glGenerateMipmap makes of the same pixels on Mesa's software
// rasteriser, the GL the tests run on (elsewhere a GL may filter its own way).
TEST_F(TextureUploadTest, MipLevelsAreThoseTheGlMakes) {
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (renderer.find("llvmpipe") == std::string::npos) GTEST_SKIP() << "GL " << renderer << " filters its own way";
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const int sizes[][2] = {{64, 64}, {176, 240}, {160, 64}, {37, 11}, {13, 1}, {1, 6}};
  for (const auto& size : sizes) {
    const int w = size[0], h = size[1];
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    auto tex = std::make_shared<Texture2D>(w, h, true);
    std::vector<Rgba32> px(static_cast<size_t>(w) * h);
    uint32_t seed = static_cast<uint32_t>(w * 31 + h);
    for (Rgba32& p : px) {
      seed = seed * 1664525u + 1013904223u;
      p = {static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16), static_cast<uint8_t>(seed >> 8),
           static_cast<uint8_t>(seed >> 3)};
    }
    tex->SetPixels32(px);
    tex->Apply();
    gl::TextureCache* cache = gl::TextureCache::Shared();
    ASSERT_NE(cache, nullptr);
    cache->Bind(tex);
    const GLuint ours = cache->Find(tex->Id());
    GLuint theirs = 0;
    glGenTextures(1, &theirs);
    glBindTexture(GL_TEXTURE_2D, theirs);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    int lw = w, lh = h, levels = 0;
    for (int level = 1; lw > 1 || lh > 1; ++level) {
      lw = std::max(1, lw / 2);
      lh = std::max(1, lh / 2);
      std::vector<Rgba32> a(static_cast<size_t>(lw) * lh), b(a.size());
      glBindTexture(GL_TEXTURE_2D, ours);
      glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, a.data());
      glBindTexture(GL_TEXTURE_2D, theirs);
      glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, b.data());
      EXPECT_EQ(a, b) << "level " << level;
      ++levels;
    }
    EXPECT_GT(levels, 0);
    glDeleteTextures(1, &theirs);
  }
}

TEST_F(TextureUploadTest, ADrawnOnlyTextureKeepsShowingFromItsGpuCopy) {
  for (bool released : {true, false}) {
    SCOPED_TRACE(released ? "drawn only" : "readable");
    Scene scene;
    auto& cam = AddCamera(scene);
    auto tex = Checks(released);
    tex->filterMode = FilterMode::Point;
    const std::vector<Rgba32> want = tex->GetPixels32();
    AddQuad(scene, {0, 0, 0}, MakeMaterial("Unlit/Texture", Rgba::White(), tex)).SetLocalScale({2, 2, 1});
    auto first = Render(cam);
    EXPECT_EQ(tex->HasPixelData(), !released);
    EXPECT_EQ(tex->isReadable, !released);
    if (released) {
      EXPECT_THROW(tex->GetPixels(), InvalidOperationError);
      EXPECT_THROW(ImageCodec::EncodePng(*tex), InvalidOperationError);
    }
    auto second = Render(cam);
    EXPECT_EQ(second->GetPixels32(), first->GetPixels32()) << "the next frame shows it the same";
    EXPECT_EQ(Px(*second, 8, 16), want[0]);
    EXPECT_EQ(Px(*second, 56, 48), want[7]);

    // A readable copy: from the GPU once the CPU copy is gone.
    auto copy = CommonUtils::TextureToReadable(*tex);
    EXPECT_TRUE(copy->isReadable);
    EXPECT_EQ(copy->name, "checks");
    EXPECT_EQ(copy->GetPixels32(), want);
  }
}

TEST_F(TextureUploadTest, TheInterfaceDrawsATextureTheRendererReleased) {
  Scene scene;
  auto& cam = AddCamera(scene);
  auto tex = gfxtest::SolidTexture({0, 1, 0, 1});
  tex->releasePixelsOnUpload = true;
  AddQuad(scene, {0, 0, 0}, MakeMaterial("Unlit/Texture", Rgba::White(), tex)).SetLocalScale({0.5f, 0.5f, 1});
  Render(cam);
  ASSERT_FALSE(tex->HasPixelData());

  Screen::SetSize(32, 32);
  SceneNode& canvasNode = scene.CreateNode("Canvas");
  canvasNode.AddComponent<ui::RectTransform>();
  canvasNode.AddComponent<ui::Canvas>();
  SceneNode& pic = canvasNode.CreateChild("Picture");
  pic.AddComponent<ui::RectTransform>().StretchToParent();
  pic.AddComponent<ui::RawImage>().texture = tex;
  ui::CanvasRenderer canvas;
  R().BindScreen();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  canvas.Draw(scene);
  auto shot = R().CaptureScreen();
  EXPECT_EQ(Px(*shot, 16, 16), (Rgba32{0, 255, 0, 255}));
}

TEST(TextureUploadWithoutGl, NoPixelsAndNoRendererIsAClearError) {
  Renderer* saved = Renderer::Current();
  Renderer::SetCurrent(nullptr);
  Texture2D t(2, 2, false);
  t.name = std::string(1, 'g');
  t.ReleasePixelData();
  EXPECT_THROW(CommonUtils::TextureToReadable(t), InvalidOperationError);
  EXPECT_FALSE(t.MutablePixels32().empty()) << "a writer gets fresh pixels to write into";
  Renderer::SetCurrent(saved);
}

}  // namespace
