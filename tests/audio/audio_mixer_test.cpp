/*
 * Checks sample by sample what the mixer puts out and how a source's play position moves, without
 * opening a device. In the mixer tests the mixer owns the clock: a source is set up and played,
 * Update hands its state to the mixer, Mix produces frames, and a further Update comes before the
 * position is read. The frame clock tests leave the mixer out and let Time and the scene's frames
 * move the position. Both fixtures reset the global Time before and after each test. The rest
 * covers the soft clip curve, the limits of the source settings and the validation of clips.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

// Mixer and most clips share this rate, so at pitch 1 one output frame uses up exactly one clip
// sample and expected values can be read off the frame number.
constexpr int kRate = 48000;

// Samples 0, 0.001, 0.002, ...: every position reads back as a distinct value.
std::shared_ptr<AudioClip> Ramp(size_t frames, int rate = kRate) {
  std::vector<float> s(frames);
  // The samples the tests compare stay at 0.5 or below, where SoftClip returns its input
  // unchanged.
  for (size_t i = 0; i < frames; ++i) s[i] = static_cast<float>(i) * 0.001f;
  return AudioClip::Create("ramp", rate, 1, std::move(s));
}

class MixerTest : public ::testing::Test {
 protected:
  MixerTest() {
    Time::Reset();
    // Stands in for an open device: positions now follow the frames mixed, not the frame time.
    mixer.SetOwnsClock(true);
  }
  ~MixerTest() override { Time::Reset(); }

  // The node's x decides the panning; at the default 0 the source is centred and both sides come
  // out equal.
  AudioSource& AddSource(std::shared_ptr<AudioClip> clip, float x = 0) {
    SceneNode& node = scene.CreateNode("source");
    node.SetPosition({x, 0, 0});
    auto& s = node.AddComponent<AudioSource>();
    s.clip = std::move(clip);
    return s;
  }
  // Must run after each change to a source, such as Play, Pause or SetTime, before the next Mix is
  // expected to show it.
  void Update() { mixer.Update(AudioSource::AllSources(), 0.0f, 1.0f / 30); }
  // Mixes `frames` stereo frames in buffers of `chunk` frames.
  std::vector<float> Mix(size_t frames, size_t chunk = 64) {
    std::vector<float> out(frames * 2);
    for (size_t at = 0; at < frames; at += chunk) {
      // The last buffer may be shorter: 350 frames in chunks of 37 give nine full buffers and one
      // of 17. Each frame takes two floats, left then right.
      size_t n = std::min(chunk, frames - at);
      mixer.Mix(std::span<float>(out.data() + 2 * at, 2 * n));
    }
    return out;
  }

  Scene scene;
  AudioMixer mixer{kRate};
};

TEST_F(MixerTest, VolumeAndPitchResampleByLinearInterpolation) {
  struct Case {
    float volume, pitch;
    int clipRate;
    std::vector<float> expectLeft;  // first output frames
  };
  const Case cases[] = {
      {0.5f, 2.0f, kRate, {0.0f, 0.001f, 0.002f, 0.003f}},          // every other sample, halved
      {1.0f, 0.5f, kRate, {0.0f, 0.0005f, 0.001f, 0.0015f}},        // midpoints in between
      {1.0f, 1.0f, kRate / 2, {0.0f, 0.0005f, 0.001f, 0.0015f}},    // a 24 kHz clip plays at its own speed
      {0.25f, 1.5f, kRate, {0.0f, 0.000375f, 0.00075f, 0.001125f}},
  };
  // In the last case frame 1 reads the clip at position 1.5, half way between 0.001 and 0.002, and
  // a quarter of 0.0015 is 0.000375.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pitch " << c.pitch << " rate " << c.clipRate);
    AudioSource& s = AddSource(Ramp(1000, c.clipRate));
    s.volume = c.volume;
    s.pitch = c.pitch;
    s.Play();
    Update();
    std::vector<float> out = Mix(c.expectLeft.size());
    for (size_t f = 0; f < c.expectLeft.size(); ++f) {
      EXPECT_NEAR(out[2 * f], c.expectLeft[f], 1e-6f) << "frame " << f;
      EXPECT_FLOAT_EQ(out[2 * f + 1], out[2 * f]) << "a centred mono source is equal on both sides";
    }
    // The source stays in the scene, so it has to be stopped or it would be added into the next
    // case's output.
    s.Stop();
    Update();
  }
}

TEST_F(MixerTest, MutedOutputIsSilentWhileTheSourcesPlayOn) {
  AudioSource& s = AddSource(Ramp(1000));
  s.loop = true;
  s.Play();
  mixer.masterVolume = 0.5f;
  mixer.muted = true;
  Update();
  for (float v : Mix(200)) ASSERT_EQ(v, 0.0f);
  EXPECT_TRUE(s.isPlaying());
  mixer.muted = false;
  Update();
  const std::vector<float> out = Mix(4);
  // The muted mix used up samples 0 to 199, so the second frame here is sample 201: 0.5 × 0.201 =
  // 0.1005.
  EXPECT_NEAR(out[2], 0.5f * 0.001f * 201, 1e-6f) << "the clip went on while unheard, at the kept volume";
}

TEST_F(MixerTest, StereoClipKeepsItsChannelsApart) {
  // Four floats in two channels make two frames, so the third frame mixed is already past the end
  // and silent.
  AudioSource& s = AddSource(AudioClip::Create("lr", kRate, 2, {0.1f, -0.2f, 0.3f, -0.4f}));
  s.Play();
  Update();
  std::vector<float> out = Mix(3);
  EXPECT_EQ(out, (std::vector<float>{0.1f, -0.2f, 0.3f, -0.4f, 0.0f, 0.0f}));
}

TEST_F(MixerTest, LoopWrapsWithoutAGapAcrossBuffers) {
  AudioSource& s = AddSource(Ramp(100));
  s.loop = true;
  s.Play();
  Update();
  // Odd buffer sizes put the seam in the middle of a buffer and across calls.
  std::vector<float> out = Mix(350, 37);
  for (size_t f = 0; f < 350; ++f) ASSERT_NEAR(out[2 * f], 0.001f * static_cast<float>(f % 100), 1e-6f) << f;

  // Between the last and first sample, interpolation reaches back to the start.
  AudioSource& half = AddSource(AudioClip::Create("short", kRate, 1, {0.1f, 0.2f, 0.3f, 0.4f}));
  // Only the short clip may be heard from here on, or the ramp would add to the expected values.
  s.Stop();
  half.loop = true;
  half.pitch = 0.5f;
  half.Play();
  Update();
  out = Mix(10);
  // At pitch 0.5 frame 7 stands at position 3.5, between the last sample 0.4 and the first 0.1,
  // which gives 0.25; frame 8 is back at the first sample.
  const float expect[] = {0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.4f, 0.25f, 0.1f, 0.15f};
  for (size_t f = 0; f < 10; ++f) EXPECT_NEAR(out[2 * f], expect[f], 1e-6f) << f;
  Update();
  EXPECT_TRUE(half.isPlaying());
}

TEST_F(MixerTest, NonLoopingClipEndsAndStopsItsSource) {
  AudioSource& s = AddSource(Ramp(100));
  s.Play();
  Update();
  std::vector<float> out = Mix(64);
  Update();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 64.0f / kRate, 1e-7f);

  out = Mix(64);
  // The second buffer begins at sample 64, so the last sample, 99, falls on its frame 35 and
  // silence starts at frame 36.
  EXPECT_NEAR(out[2 * (99 - 64)], 0.099f, 1e-6f);  // the last sample is heard
  for (size_t f = 100 - 64; f < 64; ++f) EXPECT_EQ(out[2 * f], 0.0f) << "silence after the end, frame " << f;
  // The source learns of the end in this Update, which stops it and sets its time back to zero.
  Update();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.time(), 0.0f);
  // A later Play starts over.
  s.Play();
  Update();
  EXPECT_NEAR(Mix(1)[0], 0.0f, 1e-7f);
  EXPECT_NEAR(Mix(1)[0], 0.001f, 1e-7f);
}

TEST_F(MixerTest, PauseHoldsThePositionAndUnPauseResumesThere) {
  AudioSource& s = AddSource(Ramp(1000));
  s.Play();
  Update();
  Mix(100);
  Update();
  s.Pause();
  EXPECT_FALSE(s.isPlaying());
  Update();
  std::vector<float> paused = Mix(50);
  for (float v : paused) EXPECT_EQ(v, 0.0f);
  s.UnPause();
  Update();
  // Sample 100 comes next. Had the 50 frames mixed during the pause counted, this would read
  // 0.150.
  EXPECT_NEAR(Mix(1)[0], 0.100f, 1e-6f);

  // Seeking works on a playing source: 500 / 48000 s is sample 500, heard in the next frame after
  // the Update.
  s.SetTime(500.0f / kRate);
  Update();
  EXPECT_NEAR(Mix(1)[0], 0.500f, 1e-6f);
  s.Stop();
  Update();
  EXPECT_EQ(Mix(1)[0], 0.0f);
}

TEST_F(MixerTest, MuteSilencesButTimeMovesOn) {
  AudioSource& s = AddSource(Ramp(1000));
  s.mute = true;
  s.Play();
  Update();
  for (float v : Mix(200)) EXPECT_EQ(v, 0.0f);
  Update();
  EXPECT_NEAR(s.time(), 200.0f / kRate, 1e-7f);
}

// The side nearer to the source keeps the full volume and only the far side is lowered, by volume
// × (1 − strength × min(|x| / 3, 1)). With volume 0.5, strength 0.2 and x = 3 the left side gets
// 0.5 × 0.8 = 0.4.
TEST_F(MixerTest, PanningFollowsTheSourceXRelativeToTheListener) {
  // A constant clip of full-scale samples makes each output value the gain of its side.
  std::vector<float> ones(16, 1.0f);
  auto clip = AudioClip::Create("dc", kRate, 1, ones);
  struct Case {
    float strength, x, left, right;
  };
  const Case cases[] = {
      {1.0f, 3.0f, 0.0f, 0.5f},    // a full pan width to the right: left silent
      {1.0f, -1.5f, 0.5f, 0.25f},  // half way to the left
      {1.0f, 9.0f, 0.0f, 0.5f},    // beyond the width: clamped
      {0.2f, 3.0f, 0.4f, 0.5f},    // the mild default
      {0.0f, 3.0f, 0.5f, 0.5f},    // off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "strength " << c.strength << " x " << c.x);
    mixer.panStrength = c.strength;
    AudioSource& s = AddSource(clip, c.x);
    s.volume = 0.5f;
    s.Play();
    Update();
    std::vector<float> out = Mix(1);
    EXPECT_NEAR(out[0], c.left, 1e-6f);
    EXPECT_NEAR(out[1], c.right, 1e-6f);
    s.Stop();
  }
  // Read from a new mixer, because the loop has changed the setting on the fixture's own.
  EXPECT_EQ(AudioMixer().panStrength, 0.2f);
}

TEST_F(MixerTest, ManyLoudSourcesNeverLeaveTheUnitRange) {
  // Full-scale square waves, all in phase: the plain sum would reach ±70.
  std::vector<float> square(480);
  // 24 samples up and 24 down make a period of 48, so the 480 samples hold ten whole periods and
  // loop without a break in the wave.
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 24) % 2 ? -1.0f : 1.0f;
  auto clip = AudioClip::Create("square", kRate, 1, square);
  LogCapture log;
  // Six sources more than there are voices, so the limit and its warning both come into play.
  for (int i = 0; i < AudioMixer::kMaxVoices + 6; ++i) {
    AudioSource& s = AddSource(clip);
    s.loop = true;
    s.Play();
  }
  Update();
  float loudest = 0;
  for (float v : Mix(5000, 480)) {
    ASSERT_TRUE(std::isfinite(v));
    ASSERT_LT(std::fabs(v), 1.0f);
    loudest = std::max(loudest, std::fabs(v));
  }
  EXPECT_GT(loudest, 0.9f) << "limited, not silenced";
  // Lets a frame pass so that the sources without a voice have time to advance by. The second
  // Update also shows that the warning is not repeated.
  Time::BeginFrame(1.0f / 30);
  Update();
  EXPECT_EQ(mixer.ActiveVoiceCount(), AudioMixer::kMaxVoices);
  EXPECT_EQ(log.Count(LogLevel::Warning, "more than 64 sources"), 1);
  // Sources without a voice still keep time, so they end like the others.
  for (AudioSource* s : AudioSource::AllSources()) EXPECT_GT(s->time(), 0.0f);
}

TEST(SoftClipTest, IdentityBelowTheKneeAndBoundedAbove) {
  for (float x : {0.0f, 0.3f, -0.5f, 0.9f, -0.9f}) EXPECT_EQ(AudioMixer::SoftClip(x), x);
  float previous = 0.9f;
  for (float x = 0.91f; x < 50.0f; x *= 1.3f) {
    float y = AudioMixer::SoftClip(x);
    // Only 0.91 and 1.183 fall in this range. For the larger inputs the curve may flatten out, so
    // there the output just must not fall.
    if (x < 1.5f) {
      EXPECT_GT(y, previous) << x;  // still rising through the knee: louder stays louder
    }
    EXPECT_GE(y, previous) << x;
    EXPECT_LE(y, 1.0f) << x;
    EXPECT_EQ(AudioMixer::SoftClip(-x), -y);
    previous = y;
  }
}

// Without a device the frame clock moves the play position, so isPlaying and
// time behave as they would with sound.
class FrameClockTest : public ::testing::Test {
 protected:
  FrameClockTest() { Time::Reset(); }
  ~FrameClockTest() override { Time::Reset(); }
  void Frame() {
    // The frame time has to be set before the scene steps, since the sources advance by it.
    Time::BeginFrame(0.05f);
    scene.Frame();
  }
  Scene scene;
  // Bound to a node of the scene, so the scene must stay declared above it: members are built in
  // that order and destroyed in reverse.
  AudioSource& source = scene.CreateNode("sound").AddComponent<AudioSource>();
};

// Each frame moves the position by 0.05 s × pitch 2 = 0.1 s. After four frames it stands at 0.4 s
// of 0.5 s, and the fifth reaches the end.
TEST_F(FrameClockTest, NonLoopingClipEndsAfterItsLengthOverPitch) {
  source.clip = Ramp(kRate / 2);  // 0.5 s, heard in 0.25 s at pitch 2
  source.pitch = 2.0f;
  source.Play();
  Frame();
  EXPECT_NEAR(source.time(), 0.1f, 1e-5f);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(source.isPlaying());
  Frame();  // 5 × 0.05 s = 0.25 s
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(source.time(), 0.0f);
}

// The scene steps again without a new BeginFrame, so the frame time is still that of a frame begun
// before Play. Counting it would put the sound 0.05 s ahead.
TEST_F(FrameClockTest, SourceStartedMidFrameCountsFromTheNextFrame) {
  source.clip = Ramp(kRate);
  source.loop = true;
  Frame();
  source.Play();  // as a component would during this frame's step
  scene.Frame();  // the rest of the same frame
  EXPECT_EQ(source.time(), 0.0f);
  for (int i = 0; i < 21; ++i) Frame();
  EXPECT_TRUE(source.isPlaying());
  EXPECT_NEAR(source.time(), 0.05f, 1e-4f) << "21 × 0.05 s wraps once around the 1 s loop";
}

TEST_F(FrameClockTest, PlayNeedsAClipAndAnActiveSource) {
  LogCapture log;
  source.Play();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(log.Has(LogLevel::Warning, "no audio clip"));

  source.clip = Ramp(100);
  // Play on an inactive node does nothing, so the later start can only come from enabling the node
  // with this flag set.
  source.playOnAwake = true;
  source.Node().SetActive(false);
  source.Play();
  EXPECT_FALSE(source.isPlaying());
  source.Node().SetActive(true);  // playOnAwake starts it on enable
  EXPECT_TRUE(source.isPlaying());
  source.Node().SetActive(false);  // and disabling stops it
  EXPECT_FALSE(source.isPlaying());
}

// The limits act on assignment: volume is held to 0 to 1 and pitch to 0.01 to 3. NaN turns into
// silence for the volume but into normal speed for the pitch.
TEST(AudioSourceSettingsTest, VolumeAndPitchStayInRangeAndCopiesStartStopped) {
  Scene scene;
  auto& s = scene.CreateNode("s").AddComponent<AudioSource>();
  EXPECT_EQ(s.volume, 1.0f);
  EXPECT_EQ(s.pitch, 1.0f);
  EXPECT_FALSE(s.playOnAwake);
  s.volume = 2.0f;
  EXPECT_EQ(s.volume, 1.0f);
  s.volume = -1.0f;
  EXPECT_EQ(s.volume, 0.0f);
  s.volume = NAN;
  EXPECT_EQ(s.volume, 0.0f);
  s.pitch = 0.0f;
  EXPECT_EQ(s.pitch, 0.01f);
  s.pitch = 10.0f;
  EXPECT_EQ(s.pitch, 3.0f);
  s.pitch = NAN;
  EXPECT_EQ(s.pitch, 1.0f);

  s.clip = Ramp(100);
  s.loop = true;
  s.volume = 0.3f;
  s.Play();
  SceneNode& copy = scene.Instantiate(s.Node());
  auto* c = copy.GetComponent<AudioSource>();
  ASSERT_NE(c, nullptr);
  // The copy points to the same clip object; the samples are not duplicated.
  EXPECT_EQ(c->clip, s.clip);
  EXPECT_TRUE(c->loop);
  EXPECT_EQ(c->volume, 0.3f);
  EXPECT_FALSE(c->isPlaying());
}

// Refused are a rate of zero, three channels, a sample count that does not divide by the channels,
// and samples that are not finite.
TEST(AudioClipTest, RejectsMalformedSampleData) {
  EXPECT_THROW(AudioClip("x", 0, 1, {}), ArgumentError);
  EXPECT_THROW(AudioClip("x", 48000, 3, {0, 0, 0}), ArgumentError);
  EXPECT_THROW(AudioClip("x", 48000, 2, {0, 0, 0}), ArgumentError);
  EXPECT_THROW(AudioClip("x", 48000, 1, {0, INFINITY}), ArgumentError);
  AudioClip stereo("x", 48000, 2, std::vector<float>(96000));
  // SampleCount counts per channel: 96000 floats in stereo are 48000 frames, one second at this
  // rate.
  EXPECT_EQ(stereo.SampleCount(), 48000u);
  EXPECT_DOUBLE_EQ(stereo.LengthSeconds(), 1.0);
}

}  // namespace
