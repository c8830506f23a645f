/*
 * Exercises WavFile by encoding clips and reading them back, then by feeding it altered bytes. The
 * malformed-input tests start from the valid buffer that ValidMono16 builds in memory, overwrite
 * header fields at fixed offsets through Set16 and Set32, and hand the result to Decode, so the
 * offsets hold only while the encoder emits a 44-byte header. Bad input has to surface as
 * FormatError; another exception type escapes the handlers and fails the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/WavFile.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low byte first, as RIFF requires, whatever the host's byte order. The vector must
// already reach at + 1, because operator[] does not grow it.
void Set16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// The canonical 44-byte header layout our writer produces: fmt at 12, data at 36.
Bytes ValidMono16(size_t frames = 8) {
  std::vector<float> s(frames);
  for (size_t i = 0; i < frames; ++i) s[i] = std::sin(static_cast<float>(i));
  return WavFile::Encode(AudioClip("t", 22050, 1, s), WavSampleFormat::Pcm16);
}

TEST(WavFileTest, RoundTripsEveryFormatAndLayout) {
  testsupport::TempDir dir;
  // Includes values past full scale: PCM clamps them, float keeps them.
  const std::vector<float> mono = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.123456f, 1.5f, -2.0f};
  std::vector<float> stereo;
  // The right channel is the left one inverted and halved, so swapped or merged channels would
  // show up in the comparison.
  for (float v : mono) stereo.insert(stereo.end(), {v, -v * 0.5f});
  struct Case {
    WavSampleFormat format;
    int channels;
    const std::vector<float>* samples;
  };
  for (Case c : {Case{WavSampleFormat::Pcm16, 1, &mono}, Case{WavSampleFormat::Pcm16, 2, &stereo},
                 Case{WavSampleFormat::Float32, 1, &mono}, Case{WavSampleFormat::Float32, 2, &stereo}}) {
    bool pcm = c.format == WavSampleFormat::Pcm16;
    SCOPED_TRACE(testing::Message() << (pcm ? "pcm16 " : "float32 ") << c.channels << " channels");
    AudioClip clip("Squish", 44100, c.channels, *c.samples);
    std::string path = dir.File("Squish.wav");
    WavFile::Write(path, clip, c.format);
    // The 44 is the header; eight mono samples give 60 bytes as PCM and 76 as float.
    EXPECT_EQ(files::ReadBytes(path).size(), 44 + c.samples->size() * (pcm ? 2 : 4));

    auto back = WavFile::Read(path);
    EXPECT_EQ(back->name, "Squish");
    EXPECT_EQ(back->SampleRate(), 44100);
    EXPECT_EQ(back->Channels(), c.channels);
    ASSERT_EQ(back->Samples().size(), c.samples->size());
    for (size_t i = 0; i < c.samples->size(); ++i) {
      float want = (*c.samples)[i];
      if (pcm) {
        want = std::fmax(-1.0f, std::fmin(1.0f, want));
        // PCM may be off by one 16-bit step after rounding, while float samples have to come back
        // exactly.
        EXPECT_NEAR(back->Samples()[i], want, 1.0f / 32767) << i;
      } else {
        EXPECT_EQ(back->Samples()[i], want) << i;
      }
    }
  }
}

TEST(WavFileTest, ReadsExtensibleFormatAndSkipsOddSizedChunks) {
  Bytes b = ValidMono16(4);
  Bytes fmt(b.begin() + 12, b.begin() + 36);
  Bytes data(b.begin() + 36, b.end());
  // fmt as WAVE_FORMAT_EXTENSIBLE: 40 bytes, sub-format GUID starting with PCM.
  Bytes ext(8 + 40, 0);
  std::memcpy(ext.data(), "fmt ", 4);
  // The chunk size counts the 40 body bytes only, not the eight bytes of id and size before them.
  Set32(ext, 4, 40);
  // Channels, rate, block size and bit depth are reused from the plain header; the format tag
  // copied with them is replaced on the next line.
  std::memcpy(ext.data() + 8, fmt.data() + 8, 16);
  Set16(ext, 8, 0xFFFE);
  Set16(ext, 24, 22);   // extension size
  Set16(ext, 26, 16);   // valid bits
  Set16(ext, 32, 1);    // sub-format: PCM
  // The declared size of 3 leaves out the pad byte. A reader that advanced by 3 instead of 4 would
  // look for the data chunk one byte early.
  Bytes list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0 /* pad */};
  // The RIFF header is copied unchanged, so its size field was written for the 52-byte original
  // although this file has 88 bytes.
  Bytes file(b.begin(), b.begin() + 12);
  file.insert(file.end(), ext.begin(), ext.end());
  file.insert(file.end(), list.begin(), list.end());
  file.insert(file.end(), data.begin(), data.end());
  auto clip = WavFile::Decode(file, "ext");
  auto plain = WavFile::Decode(b, "plain");
  ASSERT_EQ(clip->SampleCount(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(clip->Samples()[i], plain->Samples()[i]);
}

TEST(WavFileTest, HostileHeadersRaiseFormatErrorsThatSayWhy) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
    const char* message;
  };
  // Each entry damages one property and names a fragment of the expected message. The huge sizes
  // target 32-bit arithmetic: 44 + 0xFFFFFFFF would wrap to 43, and 20 + 0xFFFFFFF8 to 12, both of
  // which look in range. The partial frame case also drops the last byte, so that 15 data bytes
  // end exactly at the buffer's end and only the two-byte frame size is violated.
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, "not a RIFF/WAVE file"},
      {"not RIFF", [](Bytes& b) { b[0] = 'X'; }, "not a RIFF/WAVE file"},
      {"not WAVE", [](Bytes& b) { b[8] = 'A'; }, "not a RIFF/WAVE file"},
      {"no fmt", [](Bytes& b) { b[12] = 'x'; }, "no format chunk"},
      {"no data", [](Bytes& b) { b[36] = 'x'; }, "no data chunk"},
      {"short fmt", [](Bytes& b) { Set32(b, 16, 14); }, "needs at least 16"},
      {"8-bit", [](Bytes& b) { Set16(b, 34, 8); }, "8-bit PCM is not supported"},
      {"24-bit", [](Bytes& b) { Set16(b, 34, 24); }, "24-bit PCM is not supported"},
      {"compressed", [](Bytes& b) { Set16(b, 20, 0x55); }, "sample encoding 85 is not supported"},
      {"64-bit float", [](Bytes& b) { Set16(b, 20, 3); Set16(b, 34, 64); }, "64-bit float"},
      {"no channels", [](Bytes& b) { Set16(b, 22, 0); }, "0 channels"},
      {"surround", [](Bytes& b) { Set16(b, 22, 6); }, "6 channels"},
      {"rate 0", [](Bytes& b) { Set32(b, 24, 0); }, "sample rate 0"},
      {"absurd rate", [](Bytes& b) { Set32(b, 24, 0xFFFFFFFFu); }, "sample rate 4294967295"},
      {"block align", [](Bytes& b) { Set16(b, 32, 3); }, "block size 3"},
      {"data past end", [](Bytes& b) { Set32(b, 40, 0x7FFFFFF0u); }, "runs past the end"},
      {"size wraps", [](Bytes& b) { Set32(b, 40, 0xFFFFFFFFu); }, "runs past the end"},
      {"fmt past end", [](Bytes& b) { Set32(b, 16, 0xFFFFFFF8u); }, "runs past the end"},
      {"partial frame", [](Bytes& b) { Set32(b, 40, 15); b.resize(b.size() - 1); }, "whole number"},
      {"NaN sample",
       [](Bytes& b) {
         // The header is made consistent for 32-bit float first, so that decoding reaches the
         // samples: two floats in 8 bytes, 52 bytes in total, the first a quiet NaN.
         Set16(b, 20, 3);
         Set16(b, 32, 4);
         Set16(b, 34, 32);
         Set32(b, 40, 8);
         Set32(b, 44, 0x7FC00000u);
         b.resize(52);
       },
       "not a finite number"},
  };
  for (const Case& c : cases) {
    Bytes b = ValidMono16();
    c.spoil(b);
    try {
      WavFile::Decode(b, "bad");
      // Records a failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("\"bad\""), std::string::npos) << "names the file";
    }
  }
}

TEST(WavFileTest, TruncatedAndCorruptedBytesNeverCrash) {
  const Bytes good = ValidMono16(64);
  auto outcome = [](const Bytes& b) {
    try {
      auto clip = WavFile::Decode(b, "f");
      // Whatever is accepted is a consistent clip inside the input.
      EXPECT_LE(clip->Samples().size() * 2, b.size());
      return 1;
    } catch (const FormatError&) {
      return 0;
    }
  };
  for (size_t n = 0; n < good.size(); ++n) outcome(Bytes(good.begin(), good.begin() + static_cast<long>(n)));
  // The fixed seed gives the same corruptions on every run, so a failure can be reproduced.
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    Bytes b = good;
    int flips = 1 + static_cast<int>(rng() % 4);
    // Index 0 to 47 covers the header and the first two samples, where a changed byte is most
    // likely to mislead the parser.
    for (int k = 0; k < flips; ++k) b[rng() % 48] = static_cast<uint8_t>(rng());
    outcome(b);
  }
}

TEST(WavFileTest, MissingAndOversizedFiles) {
  testsupport::TempDir dir;
  EXPECT_THROW(WavFile::Read(dir.File("none.wav")), FileNotFoundError);
  // A sparse file past the limit is refused before anything is read into memory.
  std::string big = dir.File("big.wav");
  files::WriteAtomic(big, ValidMono16());
  // Growing a valid WAV to one byte over the limit leaves its header intact. This has to succeed,
  // or the read below would meet an ordinary small file.
  ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(WavFile::kMaxFileBytes + 1)), 0);
  EXPECT_THROW(WavFile::Read(big), FormatError);
}

}  // namespace
