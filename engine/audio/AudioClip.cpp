/*
 * Checks a block of interleaved samples once, at construction, so that readers can rely on its
 * layout: a clip that breaks a rule throws and never comes to exist, and At only asserts its
 * arguments.
 */
#include "engine/audio/AudioClip.h"

#include <cassert>
#include <cmath>

#include "engine/core/Errors.h"

namespace engine {

AudioClip::AudioClip(std::string name_, int sampleRate, int channels, std::vector<float> samples)
    : name(std::move(name_)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {
  if (sampleRate < 1 || sampleRate > 768000)
    throw ArgumentError("Audio clip \"" + name + "\": sample rate " + std::to_string(sampleRate) +
                        " is outside 1..768000");
  if (channels != 1 && channels != 2)
    throw ArgumentError("Audio clip \"" + name + "\": " + std::to_string(channels) +
                        " channels; only mono and stereo are supported");
  // The channel test above must come first, as it keeps this divisor at 1 or 2. Five floats in
  // stereo are refused; an empty vector passes and gives a clip of length 0.
  if (samples_.size() % static_cast<size_t>(channels) != 0)
    throw ArgumentError("Audio clip \"" + name + "\": sample count " + std::to_string(samples_.size()) +
                        " is not a multiple of the channel count");
  for (float v : samples_)
    if (!std::isfinite(v)) throw ArgumentError("Audio clip \"" + name + "\": a sample is not finite");
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int sampleRate, int channels,
                                             std::vector<float> samples) {
  return std::make_shared<AudioClip>(std::move(name), sampleRate, channels, std::move(samples));
}

float AudioClip::At(size_t frame, int channel) const {
  assert(frame < SampleCount() && channel >= 0 && channel < channels_);
  // In stereo, frame 3 of channel 1 is at index 3 * 2 + 1 = 7.
  return samples_[frame * static_cast<size_t>(channels_) + static_cast<size_t>(channel)];
}

}  // namespace engine
