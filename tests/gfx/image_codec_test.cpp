/*
 * Checks the image codec by encoding small textures, decoding them again and feeding the decoder
 * damaged or oversized data. One helper paints a texture whose top and bottom rows differ, so a
 * flipped image shows up; the other writes a PNG by hand so that its header can declare a size no
 * real pixels back up. Round trips are compared exactly for PNG and by threshold for JPEG. Refused
 * input must raise FormatError and leave the target texture as it was, which the tests prove by
 * comparing it with its state before the call.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>

#include "engine/core/Errors.h"
#include "engine/gfx/ImageCodec.h"

using namespace engine;

namespace {

// Top row red, bottom row blue, a gradient of alpha across.
Texture2D Sample(int w = 7, int h = 5) {
  Texture2D t(w, h, false);
  // Alpha in the middle rows runs from 0 to 1 across the width: with w = 7, x = 3 gives 3 / 6 =
  // 0.5. The width must be at least 2, or the division is by zero.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      t.SetPixel(x, y, y == h - 1 ? Rgba{1, 0, 0, 1} : y == 0 ? Rgba{0, 0, 1, 1} : Rgba{0.5f, 0.25f, 0.75f, x / (w - 1.0f)});
  return t;
}

// A PNG with just a signature, an IHDR of the given size and an IEND.
std::vector<uint8_t> HeaderOnlyPng(uint32_t w, uint32_t h) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto be32 = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
  };
  // The length field counts the data alone, while the CRC covers type and data. That is why start
  // is taken after the length has been written.
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    be32(static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    be32(static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
  };
  std::vector<uint8_t> ihdr;
  for (uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<uint8_t>(v >> s));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  chunk("IHDR", ihdr);
  chunk("IEND", {});
  return out;
}

TEST(ImageCodecTest, PngRoundTripIsExactAndStoredTopRowFirst) {
  Texture2D src = Sample();
  std::vector<uint8_t> png = ImageCodec::EncodePng(src);
  ASSERT_TRUE(ImageCodec::IsPng(png));

  // An independent reader sees the texture's top row (y = h - 1) first.
  png_image img;
  // libpng's simplified API needs the struct zeroed and its version set before the first read
  // call.
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&img, png.data(), png.size()));
  // The format has to be chosen before PNG_IMAGE_SIZE, which works out the buffer size from it.
  img.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> raw(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, raw.data(), 0, nullptr));
  EXPECT_EQ(img.width, 7u);
  EXPECT_EQ(img.height, 5u);
  EXPECT_EQ(raw[0], 255);  // red first
  EXPECT_EQ(raw[2], 0);

  // Starts at 1 x 1 with mipmaps, so the decode has to resize the texture to 7 x 5 without
  // resetting that setting.
  Texture2D back(1, 1, true);
  ImageCodec::DecodePngInto(png, back);
  EXPECT_EQ(back.Width(), 7);
  EXPECT_EQ(back.Height(), 5);
  EXPECT_TRUE(back.HasMipmaps()) << "decoding keeps the texture's mipmap setting";
  EXPECT_EQ(back.GetPixels32(), src.GetPixels32());
}

TEST(ImageCodecTest, JpegRoundTripKeepsColoursAndOrientation) {
  Texture2D src(16, 16, false);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) src.SetPixel(x, y, y >= 8 ? Rgba{1, 0, 0, 1} : Rgba{0, 0, 1, 1});
  std::vector<uint8_t> jpg = ImageCodec::EncodeJpeg(src);
  ASSERT_TRUE(ImageCodec::IsJpeg(jpg));
  auto back = ImageCodec::DecodeJpeg(jpg);
  ASSERT_EQ(back->Width(), 16);
  // JPEG is lossy, so the samples sit well away from the colour border at y = 8 and are held to
  // thresholds instead of exact values.
  Rgba top = back->GetPixel(4, 12), bottom = back->GetPixel(4, 3);
  EXPECT_GT(top.r, 0.9f);
  EXPECT_LT(top.b, 0.1f);
  EXPECT_GT(bottom.b, 0.9f);
  // JPEG stores no alpha, so the decoder has to fill in full opacity.
  EXPECT_EQ(back->GetPixels32()[0].a, 255);
  EXPECT_LT(ImageCodec::EncodeJpeg(src, 10).size(), ImageCodec::EncodeJpeg(src, 100).size());
  EXPECT_THROW(ImageCodec::EncodeJpeg(src, 0), ArgumentError);
  EXPECT_THROW(ImageCodec::EncodeJpeg(src, 101), ArgumentError);
}

TEST(ImageCodecTest, HostileImagesAreRefusedAndLeaveTheTextureAlone) {
  std::vector<uint8_t> png = ImageCodec::EncodePng(Sample(64, 64));
  std::vector<uint8_t> jpg = ImageCodec::EncodeJpeg(Sample(64, 64));
  std::vector<uint8_t> corruptPng = png;
  // Starting at byte 60 spares the signature and IHDR, which end at byte 33, and stopping 20 bytes
  // early spares the 12-byte IEND. The damage therefore lies between them, and XOR with a nonzero
  // value changes each byte it touches.
  for (size_t i = 60; i < corruptPng.size() - 20; i += 7) corruptPng[i] ^= 0x5A;

  struct Case { const char* what; std::vector<uint8_t> data; uint64_t limit; };
  // The limit counts pixels: 64 * 63 = 4032 is just below the 4096 of the 64 x 64 image. 100000 x
  // 100000 is 10^10 pixels, more than 32 bits can hold.
  const Case cases[] = {
      {"empty", {}, ImageCodec::kDefaultMaxPixels},
      {"not an image", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, ImageCodec::kDefaultMaxPixels},
      {"truncated PNG", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2), ImageCodec::kDefaultMaxPixels},
      {"PNG signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8), ImageCodec::kDefaultMaxPixels},
      {"corrupt PNG data", corruptPng, ImageCodec::kDefaultMaxPixels},
      {"PNG declaring 100000 x 100000", HeaderOnlyPng(100000, 100000), ImageCodec::kDefaultMaxPixels},
      {"PNG declaring 5000 x 5000", HeaderOnlyPng(5000, 5000), ImageCodec::kDefaultMaxPixels},
      {"PNG above the caller's limit", png, 64 * 63},
      {"truncated JPEG", std::vector<uint8_t>(jpg.begin(), jpg.begin() + jpg.size() / 2), ImageCodec::kDefaultMaxPixels},
      {"JPEG above the caller's limit", jpg, 100},
  };
  for (const Case& c : cases) {
    Texture2D tex(3, 2, false);
    // One coloured pixel makes a cleared or overwritten texture differ from the saved copy.
    tex.SetPixel(0, 0, {1, 0, 1, 1});
    const auto before = tex.GetPixels32();
    EXPECT_THROW(ImageCodec::DecodeInto(c.data, tex, c.limit), FormatError) << c.what;
    EXPECT_EQ(tex.Width(), 3) << c.what;
    EXPECT_EQ(tex.GetPixels32(), before) << c.what;
  }
  Texture2D ok(1, 1);
  EXPECT_NO_THROW(ImageCodec::DecodeInto(png, ok, 64 * 64)) << "a limit equal to the size passes";
}

TEST(ImageCodecTest, PngChunkLongerThanTheDataIsRefusedBeforeLibpngTakesMemoryForIt) {
  // A real image with one more chunk after IHDR (8 + 25 bytes in).
  const std::vector<uint8_t> png = ImageCodec::EncodePng(Sample(8, 8));
  // The declared length is independent of the body, so the same splice yields a lying chunk or an
  // honest one.
  auto withChunk = [&](uint32_t declared, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out(png.begin(), png.begin() + 33);
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(declared >> s));
    out.insert(out.end(), {'e', 'X', 'I', 'f'});
    out.insert(out.end(), body.begin(), body.end());
    // Offset 37 is the 33 bytes copied plus the 4 length bytes, where the type begins. The CRC
    // matches the bytes present, leaving the length as the only thing wrong.
    const uLong crc = crc32(0, out.data() + 37, static_cast<uInt>(4 + body.size()));
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(crc >> s));
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
  };
  // The found file said 700 MB of Exif data and held 16 bytes; libpng asked for the 700 MB.
  const std::vector<uint8_t> exif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0};
  Texture2D tex(3, 2, false);
  try {
    ImageCodec::DecodeInto(withChunk(703877154, exif), tex);
    ADD_FAILURE() << "decoded";
  } catch (const FormatError& e) {
    // The wording is checked because a FormatError raised later, after libpng had read the length,
    // would pass a test of the type alone.
    EXPECT_NE(std::string(e.what()).find("\"eXIf\" of 703877154 bytes runs past the end"), std::string::npos) << e.what();
  }
  EXPECT_EQ(tex.Width(), 3);
  // The same chunk at its true length is no reason to refuse the image.
  ImageCodec::DecodeInto(withChunk(16, exif), tex);
  // The texture that survived the refusal is reused here and must now hold the full 8 x 8 image.
  EXPECT_EQ(tex.GetPixels32(), Sample(8, 8).GetPixels32());
}

}  // namespace
