#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "tests/support/ScopedEnv.h"

using namespace engine;

namespace {

using testsupport::ScopedEnv;

TEST(AudioDeviceTest, DummyDriverPullsFromTheMixerWhichThenOwnsTheClock) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  Time::Reset();
  Scene scene;
  auto& looping = scene.CreateNode("loop").AddComponent<AudioSource>();
  looping.clip = AudioClip::Create("tone", 48000, 1, std::vector<float>(48000, 0.25f));
  looping.loop = true;
  auto& once = scene.CreateNode("once").AddComponent<AudioSource>();
  once.clip = AudioClip::Create("blip", 48000, 1, std::vector<float>(2400, 0.25f));  // 50 ms

  AudioMixer mixer;
  {
    AudioDevice device(mixer);
    ASSERT_TRUE(device.IsOpen());
    EXPECT_EQ(device.DriverName(), "dummy");
    EXPECT_TRUE(mixer.OwnsClock());
    // Restarted with a fresh clip every frame, so clips are dropped by the
    // main thread while the audio thread may still be reading the old ones.
    auto& churn = scene.CreateNode("churn").AddComponent<AudioSource>();
    looping.Play();
    once.Play();
    // The main loop's part: one Update per frame. No frame clock runs here,
    // so any progress comes from the device pulling buffers.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((once.isPlaying() || looping.time() < 0.1f) && std::chrono::steady_clock::now() < deadline) {
      churn.clip = AudioClip::Create("churn", 22050, 2, std::vector<float>(2000, 0.1f));
      churn.Play();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      mixer.Update(AudioSource::AllSources(), 0.0f, 0.0f);
    }
    EXPECT_GT(device.FramesPulled(), 4800u);
    EXPECT_FALSE(once.isPlaying()) << "the 50 ms clip ended by the mixer's clock";
    EXPECT_GE(looping.time(), 0.1f);
    EXPECT_TRUE(looping.isPlaying());
  }
  EXPECT_FALSE(mixer.OwnsClock()) << "closing hands the clock back to the frames";
}

TEST(AudioDeviceTest, MissingDeviceFailsSoftly) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  LogCapture log;
  AudioMixer mixer;
  AudioDevice device(mixer);
  EXPECT_FALSE(device.IsOpen());
  EXPECT_FALSE(mixer.OwnsClock());
  EXPECT_TRUE(log.Has(LogLevel::Warning, "running silently"));
}

}  // namespace
