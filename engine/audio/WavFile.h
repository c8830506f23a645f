// WavFile: RIFF/WAVE reading and writing for 16-bit PCM and 32-bit float
// samples, mono or stereo (WAVE_FORMAT_EXTENSIBLE accepted on read). Bad files
// raise FormatError with the reason; nothing is allocated beyond what the file
// really holds.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

enum class WavSampleFormat { Pcm16, Float32 };

class WavFile {
 public:
  // Largest file Read() accepts, in bytes.
  static constexpr uint64_t kMaxFileBytes = 256ull << 20;

  // Loads a file; the clip is named after the file's stem. Throws
  // FileNotFoundError, IoError, or FormatError for a malformed or unsupported file.
  static std::shared_ptr<AudioClip> Read(const std::string& path);
  // Decodes WAV bytes already in memory; throws FormatError.
  static std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes, std::string name);

  // Encodes a clip. Pcm16 clamps samples to [-1, 1] and rounds to the nearest step.
  static std::vector<uint8_t> Encode(const AudioClip& clip, WavSampleFormat format = WavSampleFormat::Pcm16);
  // Writes atomically (a crash never leaves half a file); throws IoError.
  static void Write(const std::string& path, const AudioClip& clip,
                    WavSampleFormat format = WavSampleFormat::Pcm16);
};

}  // namespace engine
