/*
 * Renders small scenes through CommonUtils::RenderToTexture, copies textures with
 * TextureToReadable, and compares the pixels that come back. The camera's target and culling mask,
 * the active RenderTexture and the current Renderer are state the helpers share with their
 * callers, so the tests also check that borrowed values are put back. A test that changes the
 * active target or the current renderer itself restores it at its end, because both outlive the
 * test.
 */
#include <gtest/gtest.h>

#include "engine/core/Errors.h"
#include "engine/gfx/ImageCodec.h"
#include "tests/gfx/GlTestSupport.h"
#include "util/CommonUtils.h"

using namespace engine;
using gfxtest::AddCamera;
using gfxtest::AddQuad;
using gfxtest::MakeMaterial;
using gfxtest::Near;
using slimetoy::CommonUtils;

namespace {

class RenderToTextureTest : public gfxtest::GlTest {};

TEST_F(RenderToTextureTest, IconSizedRenderEncodesAsJpegAndDecodesBack) {
  Scene scene;
  auto& cam = AddCamera(scene, {0, 0, 1, 1});
  AddQuad(scene, {0, 0, 0}, MakeMaterial("Unlit/Texture", {1, 1, 0, 1}));

  auto tex = CommonUtils::RenderToTexture(cam, 256, 256);
  ASSERT_EQ(tex->Width(), 256);
  ASSERT_EQ(tex->Height(), 256);
  EXPECT_FALSE(tex->HasMipmaps());
  EXPECT_EQ(cam.targetTexture, nullptr) << "the temporary target is detached";

  // JPEG is lossy, so the colours are compared with a tolerance of 6 instead of exactly.
  auto back = ImageCodec::DecodeJpeg(ImageCodec::EncodeJpeg(*tex));
  ASSERT_EQ(back->Width(), 256);
  ASSERT_EQ(back->Height(), 256);
  EXPECT_TRUE(Near(Px(*back, 128, 128), {255, 255, 0, 255}, 6)) << "quad in the middle";
  EXPECT_TRUE(Near(Px(*back, 10, 10), {0, 0, 255, 255}, 6)) << "background in the corner";
}

TEST_F(RenderToTextureTest, LayerNamesLimitTheRenderAndTheMaskIsRestored) {
  Scene scene;
  auto& cam = AddCamera(scene);
  // This mask has bit 0 set but bit 8 clear. The green quad on layer 8 can therefore appear only
  // if the layer names replace the camera's mask instead of narrowing it, and the unusual value
  // tells a real restore from a reset to a default.
  cam.cullingMask = 0x00FF00FFu;
  AddQuad(scene, {0, 0, 0}, MakeMaterial("Unlit/Texture", {1, 0, 0, 1}));            // layer 0 "Default"
  AddQuad(scene, {0, 0, 1}, MakeMaterial("Unlit/Texture", {0, 1, 0, 1}), 8);         // layer 8, behind it
  const std::vector<std::string> decoOnly{"ChildAddIn"};
  auto tex = CommonUtils::RenderToTexture(cam, 32, 32, &decoOnly);
  EXPECT_EQ(Px(*tex, 16, 16), (Rgba32{0, 255, 0, 255}));
  EXPECT_EQ(cam.cullingMask, 0x00FF00FFu);
  auto all = CommonUtils::RenderToTexture(cam, 32, 32);
  EXPECT_EQ(Px(*all, 16, 16), (Rgba32{255, 0, 0, 255}));
}

TEST_F(RenderToTextureTest, GivenTextureIsFilledOrRefusedWhenItsSizeDiffers) {
  Scene scene;
  auto& cam = AddCamera(scene, {1, 0, 0, 1});
  // A target is made active first, so that putting it back can be told apart from merely clearing
  // the active target.
  auto prev = std::make_shared<RenderTexture>(4, 4, 0);
  RenderTexture::SetActive(prev);

  auto res = std::make_shared<Texture2D>(16, 8, true);
  res->name = "icon";
  auto out = CommonUtils::RenderToTexture(cam, 16, 8, nullptr, res);
  EXPECT_EQ(out, res);
  // The last pixel of a 16 x 8 picture, which shows that the fill reaches the far corner.
  EXPECT_EQ(Px(*res, 15, 7), (Rgba32{255, 0, 0, 255}));
  EXPECT_EQ(RenderTexture::Active(), prev) << "the previously active target is back";

  // EXPECT_THROW would not check the message, so the exception is caught by hand.
  try {
    CommonUtils::RenderToTexture(cam, 16, 16, nullptr, res);
    FAIL() << "size mismatch accepted";
  } catch (const InvalidOperationError& e) {
    EXPECT_STREQ(e.what(), "resTx dimensions differ from specified width / height");
  }
  RenderTexture::SetActive(nullptr);
}

TEST_F(RenderToTextureTest, TextureToReadableCopiesPixelsExactlyAndKeepsTheName) {
  auto src = std::make_shared<Texture2D>(5, 3, false);
  // Red changes with x, green with y and alpha with both, so a flipped, swapped or shifted row
  // would show in the comparison.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) src->SetPixel(x, y, {x / 4.0f, y / 2.0f, 0.3f, (x + y) / 6.0f});
  src->name = "slime_tex";
  src->Apply();
  // Taken while the texture is still readable; the copy below has to work from one that is not.
  const std::vector<Rgba32> want = src->GetPixels32();
  src->isReadable = false;

  auto copy = CommonUtils::TextureToReadable(*src);
  EXPECT_EQ(copy->name, "slime_tex");
  EXPECT_TRUE(copy->isReadable);
  EXPECT_TRUE(copy->HasMipmaps());
  EXPECT_EQ(copy->GetPixels32(), want) << "rows, orientation and alpha survive the GPU copy";
  EXPECT_EQ(RenderTexture::Active(), nullptr);
}

TEST(RenderToTextureWithoutGl, RenderingNeedsARendererButReadableCopiesDoNot) {
  // The current renderer is global, so it is saved here and set again at the end for the tests
  // that follow.
  Renderer* saved = Renderer::Current();
  Renderer::SetCurrent(nullptr);
  Scene scene;
  auto& cam = AddCamera(scene);
  EXPECT_THROW(CommonUtils::RenderToTexture(cam, 8, 8), InvalidOperationError);
  Texture2D src(2, 2, false);
  src.SetPixel(1, 0, {1, 0, 0, 1});
  src.name = std::string(1, 't');  // not = "t": GCC 12 warns falsely (-Wrestrict) about that assignment
  // The source is still readable here, so its pixels can be copied without a renderer.
  auto copy = CommonUtils::TextureToReadable(src);
  EXPECT_EQ(copy->GetPixels32(), src.GetPixels32());
  Renderer::SetCurrent(saved);
}

}  // namespace
