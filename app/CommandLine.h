// Options of the slimetoy program, parsed from its command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace slimetoy {

struct CommandLine {
  bool help = false;
  bool version = false;            // print the version and stop
  bool headless = false;           // no window, no audio device (EGL off-screen)
  std::optional<int> frames;       // stop after this many frames
  std::string script;              // scripted fingers and clicks (JSON)
  std::string screenshot;          // PNG written after the last frame
  std::optional<uint32_t> seed;    // seeds the shared random generator
  std::string dataDir;             // user data folder override
  std::string assets;              // asset folder override
  std::string slime;               // slime to open instead of the last used one
  std::string scene;               // scene to open by name (default "GameScene")
  bool authoring = false;          // the developer panel: save slimes into the asset folder
  std::string renderIcons;         // render every shipped slime's icon into this folder, then stop
  int width = 540;                 // window or frame size in pixels
  int height = 960;
  bool sizeGiven = false;          // --size: the remembered window size does not apply
  bool vsync = true;
  bool stats = false;              // print start-up and frame times at the end
  float headlessFrameTime = 1.0f / 30;  // fixed frame time of headless runs, seconds
  // The built-in test ad network, for trying adverts by hand.
  bool adsOffline = false;                  // report no network
  bool adsFail = false;                     // every advert load fails
  std::optional<float> adsCountdown;        // advert countdowns last this many seconds
  std::string adsShow;                      // "rewarded" or "interstitial": offer one by itself
  // Pixels at the top and bottom of the screen left out of the safe area, as
  // a notch and a home indicator would (--safe-area TOP,BOTTOM); none: the whole screen.
  std::optional<int> unsafeTop;
  std::optional<int> unsafeBottom;

  // Throws engine::ArgumentError with a message naming the bad option.
  static CommandLine Parse(const std::vector<std::string>& args);
  static std::string Usage();
};

}  // namespace slimetoy
