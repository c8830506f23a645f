#include "engine/audio/SoundPreload.h"

#include "engine/audio/WavFile.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Preload.h"

namespace engine {

void RegisterSoundPreload() {
  // Named after the file's stem, as WavFile::Read names a clip.
  Preload::RegisterKind<AudioClip>(
      ".wav", {""}, [](std::span<const uint8_t> bytes, const std::string& path, std::vector<std::string>&) {
        if (bytes.size() > WavFile::kMaxFileBytes) throw FormatError("WAV file too large");
        return std::shared_ptr<void>(WavFile::Decode(bytes, files::Stem(path)));
      });
}

}  // namespace engine
