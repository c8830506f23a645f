/*
 * Connects the mixer to SDL's sound output. The constructor opens the device and starts it; from
 * then on SDL calls Callback on its audio thread for each buffer. If a step fails, device_ stays 0
 * and the mixer is not given the clock.
 */
#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include <span>

#include "engine/core/Log.h"

namespace engine {

AudioDevice::AudioDevice(AudioMixer& mixer, int bufferFrames) : mixer_(mixer) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::Warning(std::string("Audio: no sound output (") + SDL_GetError() + "); running silently");
    return;
  }
  subsystemUp_ = true;

  SDL_AudioSpec want{};
  want.freq = mixer.SampleRate();
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  // Held within 64..8192, which also fits the 16-bit field; the default 512 passes unchanged.
  want.samples = static_cast<Uint16>(bufferFrames < 64 ? 64 : (bufferFrames > 8192 ? 8192 : bufferFrames));
  want.callback = &AudioDevice::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to the device's own format if it must,
  // so the mixer always renders what it was built for.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    log::Warning(std::string("Audio: cannot open a sound output device (") + SDL_GetError() + "); running silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Cleared so the destructor does not shut the subsystem down a second time.
    subsystemUp_ = false;
    return;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  driver_ = driver ? driver : "";
  sampleRate_ = have.freq;
  bufferFrames_ = have.samples;
  // SDL opens a device paused, so the mixer takes the clock before the first callback can run.
  mixer_.SetOwnsClock(true);
  SDL_PauseAudioDevice(device_, 0);
  log::Info("Audio: output on \"" + driver_ + "\" at " + std::to_string(sampleRate_) + " Hz, " +
            std::to_string(bufferFrames_) + " frames per buffer");
}

AudioDevice::~AudioDevice() {
  if (device_ != 0) {
    // Closing waits for a running callback, so the mixer is free afterwards.
    SDL_CloseAudioDevice(device_);
    mixer_.SetOwnsClock(false);
  }
  if (subsystemUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Callback(void* self, uint8_t* stream, int bytes) {
  auto* device = static_cast<AudioDevice*>(self);
  // A buffer of 4096 bytes holds 1024 floats, which are 512 stereo frames.
  size_t floats = bytes > 0 ? static_cast<size_t>(bytes) / sizeof(float) : 0;
  device->mixer_.Mix(std::span<float>(reinterpret_cast<float*>(stream), floats));
  device->framesPulled_.fetch_add(floats / 2, std::memory_order_relaxed);
}

}  // namespace engine
