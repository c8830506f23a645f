/*
 * Checks how a MaterialData record and a live Material turn into each other, with the assets read
 * from a temporary folder. GetMaterial looks up a named asset, copies it and applies the record;
 * the constructor taking a Material goes the other way and captures one. The fixture points the
 * asset folder at its own directory and records log lines, so tests write small PNG or JSON files
 * first and then look at both the result and the log. A static flag decides whether a missing
 * asset warns or throws, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "data/MaterialData.h"
#include "data/MissingMaterialElementException.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Texture2D.h"
#include "tests/support/TempDir.h"

using namespace engine;
using namespace slimetoy;

namespace {

// Builds one flat colour over the whole image. The product w * h is taken in int before the cast,
// so both sides must stay small; WritePng asks for 2 x 2.
std::vector<uint8_t> PngOf(int w, int h, Rgba c) {
  Texture2D t(w, h, false);
  t.SetPixels(std::vector<Rgba>(static_cast<size_t>(w * h), c));
  return ImageCodec::EncodePng(t);
}

// The signature and a valid IHDR chunk declaring w x h RGBA, then IEND: a
// file that claims an enormous image without carrying it.
std::vector<uint8_t> PngHeaderClaiming(uint32_t w, uint32_t h) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // PNG stores its integers most significant byte first, so the shift starts at 24: 4097 goes out
  // as 00 00 10 01.
  auto be32 = [&](std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
  };
  // The length field counts the data alone, while the checksum covers the type and the data. That
  // is why the two are joined in body but the size comes from data: IEND has length 0 and still
  // gets a CRC over its four letters.
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  };
  std::vector<uint8_t> ihdr;
  be32(ihdr, w);
  be32(ihdr, h);
  // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace method 0. With
  // the two sizes this makes the 13 bytes an IHDR must have.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk("IHDR", ihdr);
  chunk("IEND", {});
  return out;
}

class MaterialDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resources, the asset folder and the raise flag are process-wide, so whatever an earlier test
    // left there would still be in force here.
    Resources::Clear();
    Paths::SetAssetDir(dir.Path());
    MissingMaterialElementException::isEnabled = false;
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT, so a test that turned raising on cannot pass it to
    // the next one. It runs before the members are destroyed, so the asset folder is let go while
    // dir still exists.
    MissingMaterialElementException::isEnabled = false;
    Resources::Clear();
    Paths::SetAssetDir("");
  }
  // Paths are relative to the asset folder and spelled with folder and extension, both of which a
  // lookup adds by itself: "Both" finds Textures/Both.png.
  void Write(const std::string& path, const std::string& text) { files::WriteAtomic(dir.File(path), text); }
  void WritePng(const std::string& path, Rgba c) { files::WriteAtomic(dir.File(path), PngOf(2, 2, c)); }
  // GoogleTest makes a new fixture object for each test, and its members are constructed before
  // SetUp reads dir.Path().
  testsupport::TempDir dir;
  LogCapture log;
};

TEST_F(MaterialDataTest, TextureLookupTakesTheFirstFolderThatHasIt) {
  WritePng("Textures/Both.png", {1, 0, 0, 1});
  WritePng("UIImages/Both.png", {0, 1, 0, 1});
  WritePng("UIImages/Creation/Creation.png", {0, 0, 1, 1});
  WritePng("UIImages/Childs/Deep.png", {1, 1, 0, 1});
  auto both = MaterialData::LoadTexture("Both");
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(both->GetPixel(0, 0), Rgba(1, 0, 0, 1));  // "Textures/" first
  EXPECT_NE(MaterialData::LoadTexture("Creation"), nullptr);
  EXPECT_NE(MaterialData::LoadTexture("Deep"), nullptr);
  EXPECT_EQ(MaterialData::LoadTexture(std::string()), nullptr);
  EXPECT_EQ(MaterialData::LoadTexture(std::nullopt), nullptr);
  // Counted before the failing lookup below, so it shows that neither the hits nor the empty and
  // null names log anything.
  EXPECT_EQ(log.Lines().size(), 0u);
  EXPECT_EQ(MaterialData::LoadTexture("Nowhere"), nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Missing Texture: Nowhere"));
}

TEST_F(MaterialDataTest, MissingAssetsWarnOrRaiseWhenRaisingIsEnabled) {
  MaterialData named;
  named.name = "Ghost";
  // With raising off, one call gives null and two warnings: the missing name, then the path that
  // was tried.
  EXPECT_EQ(named.GetMaterial(), nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Missing Material: Ghost"));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Unable to load material: Materials/Ghost"));

  log.Clear();
  MaterialData unnamed;
  unnamed.name = "";
  EXPECT_EQ(unnamed.GetMaterial(), nullptr);
  EXPECT_EQ(log.Lines().size(), 0u);  // "" means no material, quietly

  // A record without the name member (null) names no asset: reported as missing.
  MaterialData nameless;
  EXPECT_EQ(nameless.GetMaterial(), nullptr);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0].text, "Missing Material: ");
  EXPECT_EQ(log.Lines()[1].text, "Unable to load material: Materials/");

  MissingMaterialElementException::isEnabled = true;
  EXPECT_THROW(nameless.GetMaterial(), MissingMaterialElementException);
  // Caught by hand because the text matters as well as the type; it equals the warning logged
  // while raising was off.
  try {
    named.GetMaterial();
    FAIL() << "no exception";
  } catch (const MissingMaterialElementException& e) {
    EXPECT_STREQ(e.what(), "Missing Material: Ghost");
  }
  EXPECT_THROW(MaterialData::LoadTexture("Nowhere"), MissingMaterialElementException);
  // A path that tries to leave the asset folder is just a missing material.
  MaterialData escaping;
  escaping.name = "../../secret";
  EXPECT_THROW(escaping.GetMaterial(), MissingMaterialElementException);
}

TEST_F(MaterialDataTest, GetMaterialCopiesTheAssetAndAppliesTheRecord) {
  WritePng("Textures/Main.png", {1, 1, 1, 1});
  WritePng("Textures/Bump.png", {0.5f, 0.5f, 1, 1});
  WritePng("UIImages/Detail.png", {1, 1, 1, 1});
  Write("Materials/Gloss.mat.json", R"({"shader": "Standard", "keywords": ["_DETAIL_MULX2"]})");
  MaterialData d;
  d.name = "Gloss";
  d.color = {0.9f, 0.5f, 0.4f, 1};
  d.mainTx = "Main";
  d.normalTx = "Bump";
  d.detailAlbedoTx = "Detail";
  d.metallicTx = "";
  d.smoothness = 0.6f;
  d.smoothnessMetallic = 0.7f;
  d.metallic = 0.2f;
  d.normalScale = 0.3f;
  d.txOffset = {0.1f, 0.2f, 0};
  d.txScale = {2, 3, 0};
  d.isEmission = true;
  d.emissionColor = {0.1f, 0.1f, 0.2f, 1};
  auto m = d.GetMaterial();
  ASSERT_NE(m, nullptr);
  auto asset = Resources::Load<Material>("Materials/Gloss");
  EXPECT_NE(m, asset);  // a fresh copy each call
  EXPECT_NE(d.GetMaterial(), m);
  EXPECT_EQ(asset->GetColor(), Rgba(1, 1, 1, 1));  // the asset itself is untouched
  EXPECT_EQ(m->GetColor(), d.color.ToRgba());
  EXPECT_EQ(m->GetColor("_EmisColor"), d.color.ToRgba());
  EXPECT_EQ(m->MainTexture()->name, "Main");
  EXPECT_EQ(m->GetTexture("_BumpMap")->name, "Bump");
  EXPECT_TRUE(m->IsKeywordEnabled("_DETAIL_MULX2"));
  // The empty metallicTx names no texture, so the metallic map keyword stays off.
  EXPECT_FALSE(m->IsKeywordEnabled("_METALLICGLOSSMAP"));
  // Smoothness feeds two shader properties, _Shininess and _GlossMapScale, and smoothnessMetallic
  // feeds _Glossiness. The different inputs 0.6 and 0.7 make a swap visible.
  EXPECT_FLOAT_EQ(m->GetFloat("_Shininess"), 0.6f);
  EXPECT_FLOAT_EQ(m->GetFloat("_GlossMapScale"), 0.6f);
  EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.7f);
  EXPECT_FLOAT_EQ(m->GetFloat("_Metallic"), 0.2f);
  EXPECT_FLOAT_EQ(m->GetFloat("_BumpScale"), 0.3f);
  EXPECT_EQ(m->MainTextureOffset(), Vec2(0.1f, 0.2f));
  EXPECT_EQ(m->MainTextureScale(), Vec2(2, 3));
  EXPECT_TRUE(m->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(m->GetColor("_EmissionColor"), d.emissionColor.ToRgba());

  // Capturing the result gives the record back (Standard: the floats too).
  MaterialData back(m.get());
  EXPECT_EQ(back.name, "Gloss");
  EXPECT_EQ(back.mainTx, "Main");
  EXPECT_EQ(back.normalTx, "Bump");
  EXPECT_EQ(back.detailAlbedoTx, "Detail");
  EXPECT_EQ(back.metallicTx, "");
  EXPECT_FLOAT_EQ(back.smoothness, 0.6f);
  EXPECT_FLOAT_EQ(back.smoothnessMetallic, 0.7f);
  EXPECT_FLOAT_EQ(back.normalScale, 0.3f);
  // Only x and y reach the material as a Vec2, so z comes back as 0.
  EXPECT_EQ(back.txScale, SerializableVector3(2, 3, 0));
  EXPECT_TRUE(back.isEmission);
  EXPECT_EQ(back.emissionColor, SerializableColor());  // only the decoration shader keeps it
}

// Switching off a keyword that is already off changes nothing and stays silent; switching one on
// logs the warning exactly once.
TEST_F(MaterialDataTest, KeywordChangesWarn) {
  Material m;
  MaterialData::SetKeyword(m, "_DETAIL_MULX2", false);
  EXPECT_EQ(log.Lines().size(), 0u);
  MaterialData::SetKeyword(m, "_DETAIL_MULX2", true);
  EXPECT_TRUE(m.IsKeywordEnabled("_DETAIL_MULX2"));
  EXPECT_EQ(log.Count(LogLevel::Warning, "Keyword was not previously enabled. This will probably not work on a mobile device"), 1);
}

TEST_F(MaterialDataTest, CaptureByShaderKind) {
  // Each row says what a capture keeps for that shader: the four floats, or the colours read from
  // _EmisColor and _EmissionColor. The last row keeps neither, so its colour is the main one and
  // the rest stays at the defaults.
  struct Case {
    const char* shader;
    bool standardFloats;
    bool decorationColours;
  } cases[] = {
      {"Standard", true, false},
      {"Mobile/Particles/VertexLit Blended", false, true},
      {"Unlit/Texture", false, false},
  };
  for (const Case& c : cases) {
    Material m(c.shader);
    // The " (Instance)" suffix has to be gone from the captured name, which is what an asset
    // lookup would use.
    m.name = "Thing (Instance)";
    m.SetColor({0.1f, 0.2f, 0.3f, 1});
    m.SetColor("_EmisColor", {0.4f, 0.5f, 0.6f, 1});
    m.SetColor("_EmissionColor", {0.7f, 0.8f, 0.9f, 1});
    m.SetFloat("_Metallic", 0.25f);
    m.SetFloat("_GlossMapScale", 0.5f);
    m.SetFloat("_Glossiness", 0.75f);
    m.SetFloat("_BumpScale", 1.5f);
    MaterialData d(&m);
    EXPECT_EQ(d.name, "Thing") << c.shader;
    EXPECT_EQ(d.mainTx, "") << c.shader;
    EXPECT_EQ(d.color, c.decorationColours ? SerializableColor(0.4f, 0.5f, 0.6f, 1) : SerializableColor(0.1f, 0.2f, 0.3f, 1))
        << c.shader;
    EXPECT_EQ(d.emissionColor, c.decorationColours ? SerializableColor(0.7f, 0.8f, 0.9f, 1) : SerializableColor())
        << c.shader;
    // Exact comparison works because 0.25, 0.5, 0.75 and 1.5 have exact binary forms.
    EXPECT_EQ(d.metallic, c.standardFloats ? 0.25f : 0.0f) << c.shader;
    EXPECT_EQ(d.smoothness, c.standardFloats ? 0.5f : 0.0f) << c.shader;
    EXPECT_EQ(d.smoothnessMetallic, c.standardFloats ? 0.75f : 0.0f) << c.shader;
    EXPECT_EQ(d.normalScale, c.standardFloats ? 1.5f : 0.0f) << c.shader;
    if (!c.standardFloats) {
      // Applying the zeros sets them.
      Material target("Standard");
      d.Apply(target);
      EXPECT_EQ(target.GetFloat("_Metallic"), 0.0f);
      EXPECT_EQ(target.GetFloat("_BumpScale"), 0.0f);
      EXPECT_EQ(target.GetColor("_EmissionColor"), d.emissionColor.ToRgba());
    }
  }
  EXPECT_EQ(MaterialData(nullptr), MaterialData());
}

TEST_F(MaterialDataTest, UserTextureTravelsAsPngAndBadOnesAreRefused) {
  Texture2D user(3, 5, false);
  // Fifteen pixels fill 3 x 5, and the unequal sides would show swapped dimensions. Of 255, the
  // channels 0.2, 0.4 and 0.6 are 51, 102 and 153, so 8-bit PNG keeps them without rounding.
  user.SetPixels(std::vector<Rgba>(15, Rgba(0.2f, 0.4f, 0.6f, 1)));
  user.name = "__user";
  Material src("Standard");
  src.SetMainTexture(std::make_shared<Texture2D>(user));
  MaterialData d(&src);
  ASSERT_TRUE(d.userTexturePng.has_value());

  Material dst("Standard");
  d.Apply(dst);
  auto tex = dst.MainTexture();
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->Width(), 3);
  EXPECT_EQ(tex->Height(), 5);
  EXPECT_EQ(tex->name, "__user");
  EXPECT_EQ(tex->wrapMode, TextureWrapMode::Clamp);
  EXPECT_EQ(tex->GetPixels32(), user.GetPixels32());

  // The two header-only files are 45 bytes each (8 + 25 + 12). The first declares ten thousand
  // million pixels, 40 GB as RGBA, so it must be refused without making room for them.
  std::vector<std::vector<uint8_t>> bad = {
      {1, 2, 3, 4},                                 // not a PNG
      {},                                           // empty
      PngHeaderClaiming(100000, 100000),            // absurdly large
      PngHeaderClaiming(4097, 4096),                // just past the limit
  };
  for (const auto& bytes : bad) {
    log.Clear();
    d.userTexturePng = bytes;
    Material target("Standard");
    // The target starts with a good texture, so a null afterwards shows that Apply removed it
    // instead of leaving the old one in place.
    target.SetMainTexture(tex);
    d.Apply(target);
    EXPECT_EQ(target.MainTexture(), nullptr) << bytes.size();
    EXPECT_TRUE(log.Has(LogLevel::Warning, "Invalid user texture")) << bytes.size();
  }
}

}  // namespace
