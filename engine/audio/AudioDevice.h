// AudioDevice: the SDL2 sound output. Opens the default playback device as
// float32 stereo at the mixer's rate, and its callback pulls every buffer from
// the mixer, which owns the play positions while the device runs. Without a
// usable device (no sound card, headless machines) it logs one warning and
// stays closed: the toy runs on silently and sources follow the frame clock.
// Destroy the device before its mixer.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/audio/AudioMixer.h"

namespace engine {

class AudioDevice {
 public:
  // `bufferFrames`: frames per callback (rounded by SDL to what the device takes).
  explicit AudioDevice(AudioMixer& mixer, int bufferFrames = 512);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  bool IsOpen() const { return device_ != 0; }
  // SDL's driver name ("pulseaudio", "alsa", "dummy", ...), empty when closed.
  const std::string& DriverName() const { return driver_; }
  int SampleRate() const { return sampleRate_; }
  int BufferFrames() const { return bufferFrames_; }
  // Stereo frames the device has pulled from the mixer so far.
  uint64_t FramesPulled() const { return framesPulled_.load(std::memory_order_relaxed); }

 private:
  static void Callback(void* self, uint8_t* stream, int bytes);

  AudioMixer& mixer_;
  uint32_t device_ = 0;
  bool subsystemUp_ = false;
  std::string driver_;
  int sampleRate_ = 0;
  int bufferFrames_ = 0;
  std::atomic<uint64_t> framesPulled_{0};
};

}  // namespace engine
