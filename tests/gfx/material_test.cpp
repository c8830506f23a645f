/*
 * Checks what materials and textures promise to code that holds them, working on the objects
 * directly with no GL context set up. Materials take their properties and queue from the shader
 * name, and edits to a copy or to a renderer's own instance must not reach the original. Textures
 * must store pixels the same way whether written singly or as a whole image, and refuse sizes,
 * indices and access they cannot honour. The last test follows a deferred decode from its
 * announced size, through the first pixel read that forces it, to the result or the error message.
 * Each test builds its own objects, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Texture2D.h"

using namespace engine;

namespace {

TEST(MaterialTest, StartsWithTheShadersPropertiesAndQueue) {
  Material standard;
  EXPECT_EQ(standard.shaderName, "Standard");
  EXPECT_TRUE(standard.HasProperty("_BumpScale"));
  EXPECT_TRUE(standard.HasProperty("_MainTex"));
  EXPECT_EQ(standard.GetColor(), Rgba::White());
  EXPECT_EQ(standard.GetFloat("_GlossMapScale"), 1.0f);
  EXPECT_EQ(standard.RenderQueue(), 2000);
  // Which properties exist depends on the shader: the particle shader below has this one, Standard
  // does not.
  EXPECT_FALSE(standard.HasProperty("_EmisColor"));

  Material deco("Mobile/Particles/VertexLit Blended");
  EXPECT_TRUE(deco.HasProperty("_EmisColor"));
  EXPECT_EQ(deco.RenderQueue(), 3000);
  deco.SetRenderQueue(3100);
  EXPECT_EQ(deco.RenderQueue(), 3100);
  // -1 removes the override, so the queue falls back to the shader's own 3000 and not to the 3100
  // set before.
  deco.SetRenderQueue(-1);
  EXPECT_EQ(deco.RenderQueue(), 3000);

  // Unknown names do not throw: a shader gets the queue 2000, a missing float reads as 0 and a
  // missing texture as null.
  EXPECT_EQ(Material("Custom/Unknown").RenderQueue(), 2000);
  EXPECT_EQ(standard.GetFloat("_NoSuchThing"), 0.0f);
  EXPECT_EQ(standard.GetTexture("_NoSuchMap"), nullptr);
}

TEST(MaterialTest, CopiesAreIndependentButShareTextures) {
  auto tex = std::make_shared<Texture2D>(2, 2);
  Material a;
  a.name = "Slime";
  a.SetMainTexture(tex);
  a.SetMainTextureScale({2, 3});
  a.EnableKeyword("_EMISSION");
  // From here only b changes. A value that shows up in a means the copy shares its property,
  // keyword or texture scale storage; the texture pointer is the one thing both should hold.
  Material b(a);
  b.SetColor({1, 0, 0, 1});
  b.SetMainTextureScale({1, 1});
  b.DisableKeyword("_EMISSION");
  b.SetFloat("_Shininess", 0.3f);
  EXPECT_EQ(a.GetColor(), Rgba::White());
  EXPECT_EQ(a.MainTextureScale(), Vec2(2, 3));
  EXPECT_TRUE(a.IsKeywordEnabled("_EMISSION"));
  EXPECT_FALSE(a.HasProperty("_Shininess"));
  EXPECT_EQ(b.MainTexture(), tex);
  EXPECT_EQ(b.name, "Slime");
}

TEST(MaterialTest, RendererMaterialIsMadeUniqueOnce) {
  Scene scene;
  SceneNode& n = scene.CreateNode("Slime");
  auto& r = n.AddComponent<MeshRenderer>();
  // With no material in the slot there is nothing to copy, so the result is null.
  EXPECT_EQ(r.material(), nullptr);
  auto shared = std::make_shared<Material>();
  shared->name = "Slime1";
  r.materials = {shared};
  // The first access copies the slot's material and puts the copy back in the slot. That is why
  // sharedMaterial() also returns the copy afterwards, and why colouring it leaves the original
  // white for its other users.
  auto inst = r.material();
  EXPECT_NE(inst, shared);
  EXPECT_EQ(inst->name, "Slime1 (Instance)");
  EXPECT_EQ(r.material(), inst) << "second access returns the same instance";
  EXPECT_EQ(r.sharedMaterial(), inst);
  inst->SetColor({0, 1, 0, 1});
  EXPECT_EQ(shared->GetColor(), Rgba::White());
  // Assigning the slot ends the old instance's claim to it, even when the material is the very one
  // that instance was copied from.
  r.SetSharedMaterial(shared);
  EXPECT_NE(r.material(), inst) << "a reassigned slot gets a fresh instance";

  // Clones share meshes until one asks for its own.
  auto& f = n.AddComponent<MeshFilter>();
  f.mesh = std::make_shared<Mesh>("Deco");
  SceneNode& clone = scene.Instantiate(n);
  auto* cf = clone.GetComponent<MeshFilter>();
  ASSERT_NE(cf, nullptr);
  EXPECT_EQ(cf->mesh, f.mesh);
  auto own = cf->MeshInstance();
  EXPECT_NE(own, f.mesh);
  EXPECT_EQ(cf->MeshInstance(), own);
  ASSERT_NE(clone.GetComponent<MeshRenderer>(), nullptr);
  EXPECT_EQ(clone.GetComponent<MeshRenderer>()->materials.size(), 1u);
}

TEST(TextureTest, SizesPixelsWrapAndReadability) {
  EXPECT_THROW(Texture2D(0, 4), ArgumentError);
  EXPECT_THROW(Texture2D(4, Texture2D::kMaxSize + 1), ArgumentError);
  Texture2D t(3, 2, false);
  // 3 x 2 needs exactly 6 pixels, so 5 are refused.
  EXPECT_THROW(t.SetPixels(std::vector<Rgba>(5)), ArgumentError);
  EXPECT_THROW(t.SetPixel(3, 0, Rgba::White()), OutOfRangeError);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Alpha 0.5 is 127.5 in bytes and rounds up to 128.
  t.SetPixel(0, 0, {nan, 2.0f, -1.0f, 0.5f});
  EXPECT_EQ(t.GetPixels32()[0], (Rgba32{0, 255, 0, 128})) << "NaN stores as 0, others clamp";

  // The only red pixel is the last one, (2, 1), and each wrap mode must lead back to it. Repeat
  // takes -1 to 2 across and to 1 up, Clamp cuts 7 and 9 down to 2 and 1, and Mirror reflects 3 to
  // 2 and 2 to 1.
  t.SetPixel(2, 1, {1, 0, 0, 1});
  t.wrapMode = TextureWrapMode::Repeat;
  EXPECT_EQ(t.GetPixel(-1, -1), Rgba(1, 0, 0, 1));
  t.wrapMode = TextureWrapMode::Clamp;
  EXPECT_EQ(t.GetPixel(7, 9), Rgba(1, 0, 0, 1));
  t.wrapMode = TextureWrapMode::Mirror;
  EXPECT_EQ(t.GetPixel(3, 2), Rgba(1, 0, 0, 1));

  const uint64_t v = t.Version();
  t.Apply();
  EXPECT_GT(t.Version(), v);
  t.isReadable = false;
  EXPECT_THROW(t.GetPixels(), InvalidOperationError);
  EXPECT_THROW(t.SetPixel(0, 0, Rgba::White()), InvalidOperationError);
}

// Whole-image conversions give exactly what the one-pixel ones give: every
// 8-bit value read as c / 255, every float (halves, NaN, out of range)
// rounded as ToRgba32 rounds it, on an odd pixel count.
TEST(TextureTest, WholeImageConversionsEqualThePixelByPixelOnes) {
  // 259 is more than 256, so each channel below runs through every byte value: the factors 7 and
  // 13 are odd and skip none.
  Texture2D t(7, 37, false);  // 259 pixels
  std::vector<Rgba32> bytes(259);
  for (size_t k = 0; k < bytes.size(); ++k)
    bytes[k] = {static_cast<uint8_t>(k), static_cast<uint8_t>(255 - k % 256), static_cast<uint8_t>(k * 7),
                static_cast<uint8_t>(k * 13)};
  t.SetPixels32(bytes);
  const std::vector<Rgba> floats = t.GetPixels();
  for (size_t k = 0; k < bytes.size(); ++k) {
    const Rgba want = ToRgba(bytes[k]);
    // Comparing the bytes demands the identical float, with no tolerance for a c * (1 / 255) that
    // differs in the last bit.
    ASSERT_EQ(std::memcmp(&floats[k], &want, sizeof(Rgba)), 0) << "pixel " << k;
  }
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // The first four lie on or next to the border between two bytes, where a different rounding rule
  // would show: 127.5 / 255 may become 127 or 128.
  const float odd[] = {0.5f / 255, 1.5f / 255, 2.5f / 255, 127.5f / 255, -0.0f, -3, 1, 1.0001f, nan, inf, -inf, 0.77f};
  std::vector<Rgba> in;
  // The shifts by 5 and 7 put different values side by side in one pixel, so mixed-up channels are
  // noticed. Alpha climbs evenly from 0 to 1.
  for (size_t k = 0; k < 259; ++k)
    in.push_back({odd[k % 12], odd[(k + 5) % 12], odd[(k + 7) % 12], static_cast<float>(k) / 258.0f});
  t.SetPixels(in);
  for (size_t k = 0; k < in.size(); ++k) {
    // A stored NaN counts as 0, so it is replaced before the one-pixel conversion is asked for the
    // expected value.
    auto fix = [](float v) { return std::isnan(v) ? 0.0f : v; };
    const Rgba32 want = ToRgba32({fix(in[k].r), fix(in[k].g), fix(in[k].b), fix(in[k].a)});
    ASSERT_EQ(t.GetPixels32()[k], want) << "pixel " << k;
  }
}

// A texture whose image is decoded later: its size at once, its pixels at the
// first call that needs them (decoded once, on a worker after StartDecoding
// or where they are needed), a failed decode leaves it transparent and says why.
TEST(TextureTest, PixelsDecodedLaterArriveWhenNeeded) {
  struct Case {
    const char* what;
    bool start;       // StartDecoding before the pixels are asked for
    bool fail;        // the decode throws
    int width = 4;    // what the decode makes
  };
  const std::vector<Case> cases = {
      {"on a worker", true, false}, {"where needed", false, false}, {"failing", true, true},
      {"the wrong size", false, false, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Atomic because the decode may run on a worker. Both variables are declared before the
    // texture so that they outlive it and the callbacks that refer to them.
    std::atomic<int> runs{0};
    std::string why;
    Texture2D t(1, 1, true);
    t.DecodeLater(
        4, 2,
        [&](Texture2D& into) {
          ++runs;
          if (c.fail) throw FormatError("truncated image");
          // The decode sets the size itself, so a width of 5 contradicts the 4 x 2 announced
          // above.
          into.Reinitialize(c.width, 2);
          into.SetPixel(3 % c.width, 1, {1, 0, 0, 1});
        },
        [&](const std::string& message) { why = message; });
    // Asking for the size must not force the decode, so it is still pending afterwards.
    EXPECT_EQ(t.Width(), 4);
    EXPECT_EQ(t.Height(), 2);
    EXPECT_TRUE(t.IsDecodePending());
    if (c.start) t.StartDecoding();
    const bool good = !c.fail && c.width == 4;
    // This read is the first to need pixels, so it waits for the worker or decodes on the spot. A
    // failed or wrongly sized decode reads as transparent black.
    EXPECT_EQ(t.GetPixel(3, 1), good ? Rgba(1, 0, 0, 1) : Rgba(0, 0, 0, 0));
    EXPECT_FALSE(t.IsDecodePending());
    // The announced 4 x 2 holds even after a failure: 8 pixels, not the 10 of a 5 x 2 image.
    EXPECT_EQ(t.GetPixels32().size(), 8u);
    // One run in the failing case too: later reads do not try again.
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(why.empty(), good) << why;
    if (c.width != 4) {
      EXPECT_NE(why.find("header said 4 x 2"), std::string::npos) << why;
    }
  }
  // A new image before the pixels were needed: the pending one is dropped.
  Texture2D t(1, 1, false);
  bool ran = false;
  // The flag shows whether the decode ran at all; the 4 pixels below belong to the new 2 x 2
  // image, not the announced 8 x 8.
  t.DecodeLater(8, 8, [&](Texture2D&) { ran = true; }, {});
  t.Reinitialize(2, 2);
  EXPECT_EQ(t.GetPixels32().size(), 4u);
  EXPECT_FALSE(ran);
}

}  // namespace
