// Fuzzes WAV reading (sound assets). Any input must decode or raise
// FormatError; a decoded clip written as 32-bit float samples must read back
// sample for sample.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "engine/audio/WavFile.h"
#include "engine/core/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::shared_ptr<engine::AudioClip> clip;
  try {
    clip = engine::WavFile::Decode(std::span<const uint8_t>(data, size), "fuzz");
  } catch (const engine::FormatError&) {
    return 0;
  }
  auto again = engine::WavFile::Decode(engine::WavFile::Encode(*clip, engine::WavSampleFormat::Float32), "again");
  auto a = clip->Samples(), b = again->Samples();
  if (again->SampleRate() != clip->SampleRate() || again->Channels() != clip->Channels() || a.size() != b.size() ||
      (!a.empty() && std::memcmp(a.data(), b.data(), a.size_bytes()) != 0))
    std::abort();
  return 0;
}
