// slimetoy-soundgen OUTDIR: writes the toy's synthesised sounds as 16-bit
// mono WAV files. The output depends on nothing but this program.
#include <cstdio>
#include <exception>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Files.h"
#include "tools/soundgen/SlimeSounds.h"
#include "tools/soundgen/Synth.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]).empty() || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "usage: slimetoy-soundgen OUTDIR\n  writes SlimeMove.wav, Bubble.wav, BubblePop.wav, "
                         "Drip.wav, Pour.wav, Select.wav, Unlock.wav, Done.wav and Delete.wav into OUTDIR\n");
    // Status 2 marks a usage error, which includes --help; status 1 below marks a failure while
    // making or writing sounds.
    return 2;
  }
  const std::string outDir = argv[1];
  try {
    engine::files::CreateDirectories(outDir);
    // Every sound is synthesised before the first is written, so a failure in synthesis writes no
    // sound files. A failure in a later write leaves the earlier files in place.
    auto sounds = soundgen::MakeAllSounds();
    int index = 0;
    for (auto& sound : sounds) {
      std::string path = engine::files::Join(outDir, sound.fileName);
      // The length must be read before the next statement moves the samples into the clip.
      double seconds = static_cast<double>(sound.samples.size()) / soundgen::kSampleRate;
      engine::AudioClip clip(engine::files::Stem(sound.fileName), soundgen::kSampleRate, 1, std::move(sound.samples));
      engine::WavFile::Write(path, clip);
      std::printf("[%d/%zu] %s (%.2f s)\n", ++index, sounds.size(), path.c_str(), seconds);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "slimetoy-soundgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
