/*
 * Converts between WAV bytes and clips of float samples. Read checks the file size, loads the
 * bytes and hands them to Decode, which walks the chunks once, noting the format and where the
 * sample data lies, and converts samples only after both are found and fit together. Malformed or
 * unsupported input ends in Bad, which throws, so a caller gets a whole clip or an exception.
 * Encode writes a fixed 44-byte header followed by the samples, and Write stores that result.
 */
#include "engine/audio/WavFile.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"

namespace engine {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Builds the value from single bytes, so neither the alignment of the pointer nor the byte order
// of the host matters.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

void Put16(std::vector<uint8_t>& o, uint16_t v) {
  o.push_back(static_cast<uint8_t>(v));
  o.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutTag(std::vector<uint8_t>& o, const char* tag) { o.insert(o.end(), tag, tag + 4); }

struct Format {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
};

[[noreturn]] void Bad(const std::string& name, const std::string& why) {
  throw FormatError("WAV file \"" + name + "\": " + why);
}

// The caller has already checked that size bytes are present; the size checks here cover the fixed
// offsets read below. The byte rate at offset 8 is not looked at.
Format ParseFormat(const uint8_t* p, uint32_t size, const std::string& name) {
  if (size < 16) Bad(name, "format chunk is " + std::to_string(size) + " bytes, needs at least 16");
  Format f;
  f.tag = U16(p);
  f.channels = U16(p + 2);
  f.sampleRate = U32(p + 4);
  f.blockAlign = U16(p + 12);
  f.bits = U16(p + 14);
  if (f.tag == kFormatExtensible) {
    // The real format is the first two bytes of the sub-format GUID.
    if (size < 40) Bad(name, "extensible format chunk is too short");
    // Zero is accepted as no statement about the width. 24 valid bits in a 32-bit container are
    // refused, because decoding uses the full width.
    uint16_t validBits = U16(p + 18);
    if (validBits != 0 && validBits != f.bits) Bad(name, "only full-width samples are supported");
    f.tag = U16(p + 24);
  }
  if (f.tag != kFormatPcm && f.tag != kFormatFloat)
    Bad(name, "sample encoding " + std::to_string(f.tag) + " is not supported (16-bit PCM or 32-bit float only)");
  if (f.tag == kFormatPcm && f.bits != 16)
    Bad(name, std::to_string(f.bits) + "-bit PCM is not supported (16-bit only)");
  if (f.tag == kFormatFloat && f.bits != 32)
    Bad(name, std::to_string(f.bits) + "-bit float samples are not supported (32-bit only)");
  if (f.channels != 1 && f.channels != 2)
    Bad(name, std::to_string(f.channels) + " channels; only mono and stereo are supported");
  if (f.sampleRate < 1 || f.sampleRate > 768000)
    Bad(name, "sample rate " + std::to_string(f.sampleRate) + " is outside 1..768000");
  // 16-bit stereo must give 2 * 2 = 4. Since channels and bits were checked above, a block size
  // that passes is never 0, and Decode can divide by it.
  if (f.blockAlign != f.channels * (f.bits / 8))
    Bad(name, "block size " + std::to_string(f.blockAlign) + " does not match " + std::to_string(f.channels) +
                  " channels of " + std::to_string(f.bits) + " bits");
  return f;
}

}  // namespace

std::shared_ptr<AudioClip> WavFile::Read(const std::string& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  // Checking before the read keeps an oversized file out of memory. If the size query fails, the
  // check is skipped and ReadBytes deals with the path.
  if (!ec && size > kMaxFileBytes)
    Bad(files::FileName(path), "is " + std::to_string(size) + " bytes, more than the " +
                                   std::to_string(kMaxFileBytes >> 20) + " MiB a sound may have");
  std::vector<uint8_t> bytes = files::ReadBytes(path);
  return Decode(bytes, files::Stem(path));
}

std::shared_ptr<AudioClip> WavFile::Decode(std::span<const uint8_t> bytes, std::string name) {
  const size_t n = bytes.size();
  const uint8_t* b = bytes.data();
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    Bad(name, "not a RIFF/WAVE file");
  // The RIFF size is often wrong in the wild; the chunks themselves are checked.
  std::optional<Format> format;
  const uint8_t* data = nullptr;
  uint32_t dataSize = 0;
  size_t at = 12;
  // Fewer than 8 bytes at the end cannot hold a chunk header and are ignored. An odd last chunk
  // without its pad byte puts the offset one past the end, which just ends the loop.
  while (at + 8 <= n) {
    const uint8_t* id = b + at;
    const uint32_t size = U32(b + at + 4);
    const size_t body = at + 8;
    // Compares with the bytes left rather than adding size to body, a sum that could wrap where
    // size_t has 32 bits. The loop condition keeps n - body from going below zero.
    if (size > n - body) {
      Bad(name, "chunk \"" + std::string(reinterpret_cast<const char*>(id), 4) + "\" of " + std::to_string(size) +
                    " bytes runs past the end of the file (" + std::to_string(n - body) + " bytes left)");
    }
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (format) Bad(name, "more than one format chunk");
      format = ParseFormat(b + body, size, name);
    } else if (std::memcmp(id, "data", 4) == 0) {
      if (data) Bad(name, "more than one data chunk");
      // Only the place is noted, because the format needed to read the samples may come in a later
      // chunk.
      data = b + body;
      dataSize = size;
    }
    // Chunks are padded to an even size.
    at = body + size + (size & 1u);
  }
  if (!format) Bad(name, "no format chunk");
  if (!data) Bad(name, "no data chunk");
  if (dataSize % format->blockAlign != 0)
    Bad(name, "data size " + std::to_string(dataSize) + " is not a whole number of " +
                  std::to_string(format->blockAlign) + "-byte frames");

  // Counts samples across all channels: 8 bytes of 16-bit stereo are 4 samples, or 2 frames.
  const size_t count = dataSize / (format->bits / 8);
  std::vector<float> samples(count);
  if (format->tag == kFormatPcm) {
    // The cast to int16_t restores the sign, so 0x8000 becomes -32768 and then -1.0, while 0x7FFF
    // ends just below 1.0.
    for (size_t i = 0; i < count; ++i)
      samples[i] = static_cast<float>(static_cast<int16_t>(U16(data + 2 * i))) / 32768.0f;
  } else {
    for (size_t i = 0; i < count; ++i) {
      uint32_t bitsValue = U32(data + 4 * i);
      float v;
      // Copies the bit pattern; a numeric conversion would change the value, and a pointer cast
      // would break the aliasing rules.
      std::memcpy(&v, &bitsValue, sizeof v);
      if (!std::isfinite(v)) Bad(name, "sample " + std::to_string(i) + " is not a finite number");
      samples[i] = v;
    }
  }
  return AudioClip::Create(std::move(name), static_cast<int>(format->sampleRate), format->channels,
                           std::move(samples));
}

std::vector<uint8_t> WavFile::Encode(const AudioClip& clip, WavSampleFormat format) {
  const bool pcm = format == WavSampleFormat::Pcm16;
  const uint16_t bytesPerSample = pcm ? 2 : 4;
  const auto samples = clip.Samples();
  const uint64_t dataBytes = static_cast<uint64_t>(samples.size()) * bytesPerSample;
  // The RIFF size is a 32-bit field that also counts header bytes, so the data must stay a little
  // below the 4 GiB limit; 64 bytes leave room for them.
  if (dataBytes > 0xFFFFFFFFull - 64)
    throw ArgumentError("Audio clip \"" + clip.name + "\" is too long for a WAV file");
  const uint16_t channels = static_cast<uint16_t>(clip.Channels());
  const uint16_t blockAlign = static_cast<uint16_t>(channels * bytesPerSample);

  std::vector<uint8_t> o;
  o.reserve(static_cast<size_t>(44 + dataBytes + 1));
  PutTag(o, "RIFF");
  // Counts what follows this field: 4 bytes for the WAVE tag, 24 for the format chunk, 8 for the
  // data chunk's header, then the data. 200 data bytes give 236.
  Put32(o, static_cast<uint32_t>(36 + dataBytes + (dataBytes & 1u)));
  PutTag(o, "WAVE");
  PutTag(o, "fmt ");
  Put32(o, 16);
  Put16(o, pcm ? kFormatPcm : kFormatFloat);
  Put16(o, channels);
  Put32(o, static_cast<uint32_t>(clip.SampleRate()));
  // Bytes per second: 48000 Hz with 4-byte frames gives 192000.
  Put32(o, static_cast<uint32_t>(clip.SampleRate()) * blockAlign);
  Put16(o, blockAlign);
  Put16(o, static_cast<uint16_t>(bytesPerSample * 8));
  PutTag(o, "data");
  Put32(o, static_cast<uint32_t>(dataBytes));
  for (float v : samples) {
    if (pcm) {
      float c = v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
      // Scaling by 32767 keeps 1.0 within int16_t, where 32768 would not fit; -1.0 becomes -32767.
      Put16(o, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    } else {
      uint32_t bitsValue;
      std::memcpy(&bitsValue, &v, sizeof v);
      Put32(o, bitsValue);
    }
  }
  if (dataBytes & 1u) o.push_back(0);
  return o;
}

void WavFile::Write(const std::string& path, const AudioClip& clip, WavSampleFormat format) {
  files::WriteAtomic(path, Encode(clip, format));
}

}  // namespace engine
