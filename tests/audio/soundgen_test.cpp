/*
 * Runs the sound generator as a separate program and checks the WAV files it writes. The fixture
 * fills a new temporary folder before each test, and the tests then compare the files byte for
 * byte, measure level and length, and examine the loop point of the move sound.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/WavFile.h"
#include "engine/core/Files.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// The tests loop over this list, so a sound missing from it goes unchecked.
const char* const kSounds[] = {"SlimeMove.wav", "Bubble.wav",  "BubblePop.wav", "Drip.wav",  "Pour.wav",
                               "Select.wav",    "Unlock.wav",  "Done.wav",      "Delete.wav"};

// The generator is built next to the asset tree it fills.
std::string Generator() { return testsupport::AssetDir() + "/../slimetoy-soundgen"; }

// Returns the program's exit code, or -1 when the command did not exit normally. The arguments
// reach the shell as they stand, so callers put the quotes around their paths.
int RunGenerator(const std::string& args) {
  std::string cmd = "'";  // appended: GCC 12 warns falsely (-Wrestrict) about "'" + string
  cmd += Generator();
  cmd += "' " + args + " > /dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Sums in double to keep precision over many small squares. The span must not be empty, since its
// size is the divisor.
float Rms(std::span<const float> s) {
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

class SoundgenTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so no test goes on to read files that
  // were never made.
  void SetUp() override {
    ASSERT_TRUE(files::Exists(Generator())) << Generator() << " is missing: build the slimetoy-soundgen target";
    ASSERT_EQ(RunGenerator("'" + out.Path() + "/Sounds'"), 0);
  }
  std::string SoundPath(const char* name) const { return out.Path() + "/Sounds/" + name; }
  testsupport::TempDir out;
};

TEST_F(SoundgenTest, OutputIsDeterministicAndMatchesTheBuiltAssets) {
  testsupport::TempDir again;
  ASSERT_EQ(RunGenerator("'" + again.Path() + "'"), 0);
  std::string built = testsupport::AssetDir() + "/Sounds/";
  for (const char* name : kSounds) {
    SCOPED_TRACE(name);
    auto bytes = files::ReadBytes(SoundPath(name));
    EXPECT_EQ(bytes, files::ReadBytes(again.File(name)));
    // Built sounds are compared only where they exist; the comparison of two fresh runs holds
    // without them.
    if (files::Exists(built + name)) {
      EXPECT_EQ(bytes, files::ReadBytes(built + name));
    }
  }
  EXPECT_EQ(RunGenerator(""), 2) << "no folder: usage error";
}

TEST_F(SoundgenTest, SoundsAreAudibleAndOneShotsStartAndEndInSilence) {
  for (const char* name : kSounds) {
    SCOPED_TRACE(name);
    auto clip = WavFile::Read(SoundPath(name));
    EXPECT_EQ(clip->SampleRate(), 48000);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_GT(clip->LengthSeconds(), 0.1);
    EXPECT_LT(clip->LengthSeconds(), 4.0);
    auto s = clip->Samples();
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.5f);
    EXPECT_LT(peak, 0.9f) << "headroom for the mixer";
    // The move sound is left out because it loops: its ends have to meet each other, not silence.
    if (std::string(name) != "SlimeMove.wav") {
      EXPECT_EQ(s.front(), 0.0f) << "no click at the start";
      EXPECT_EQ(s.back(), 0.0f) << "no click at the end";
    }
  }
}

TEST_F(SoundgenTest, MoveSoundLoopsWithoutASeam) {
  auto clip = WavFile::Read(SoundPath("SlimeMove.wav"));
  auto s = clip->Samples();
  // Ensures that the two 2400-sample windows at the head and the tail do not overlap.
  ASSERT_GT(s.size(), 4800u);
  // The step from the last sample back to the first must look like any other
  // step of the sound: no larger than the 99th percentile of its steps.
  std::vector<float> steps;
  for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
  std::sort(steps.begin(), steps.end());
  // With 4800 steps this picks index 4752 of the sorted list, leaving 47 entries above it, so a
  // few sharp steps cannot raise the limit.
  float p99 = steps[steps.size() * 99 / 100];
  EXPECT_LE(std::fabs(s.front() - s.back()), p99);
  // And the loudness carries over the seam (no dip or swell at the joint).
  const size_t w = 2400;  // 50 ms
  float head = Rms(s.subspan(0, w)), tail = Rms(s.subspan(s.size() - w, w));
  // Rules out a silent head, which would make the ratio below meaningless.
  EXPECT_GT(head, 0.02f);
  EXPECT_LT(std::max(head, tail) / std::min(head, tail), 2.0f);
}

}  // namespace
