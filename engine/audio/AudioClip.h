// AudioClip: an immutable block of decoded sound, shared between sources and
// the audio thread through std::shared_ptr. Samples are 32-bit floats in
// [-1, 1], interleaved by channel (L R L R ... for stereo).
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  // Throws ArgumentError for a sample rate outside [1, 768000], channels other
  // than 1 or 2, a sample count that is not a multiple of channels, or a
  // non-finite sample.
  AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

  // Convenience for the shared form every source holds.
  static std::shared_ptr<AudioClip> Create(std::string name, int sampleRate, int channels,
                                           std::vector<float> samples);

  std::string name;

  int SampleRate() const { return sampleRate_; }  // sample frames per second
  int Channels() const { return channels_; }      // 1 or 2
  // Sample frames per channel (a stereo frame is two floats).
  size_t SampleCount() const { return samples_.size() / static_cast<size_t>(channels_); }
  double LengthSeconds() const { return static_cast<double>(SampleCount()) / sampleRate_; }
  // All samples, interleaved; SampleCount() * Channels() floats.
  std::span<const float> Samples() const { return samples_; }
  // Sample of `channel` at frame `frame` (no bounds check beyond a debug assert).
  float At(size_t frame, int channel) const;

 private:
  int sampleRate_;
  int channels_;
  std::vector<float> samples_;
};

}  // namespace engine
