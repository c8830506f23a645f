// The smallest program on the engine's platform: the main loop (a window, or
// headless EGL), its renderer and interface renderer, the sound output, and
// a scene holding one camera that clears the screen. The whole-process
// benchmarks (bench/memory.sh) measure it beside the toy, so that what the GL
// driver, SDL and the libraries cost by themselves is not counted as the toy's.
//   minimal_gl [--headless] [--frames N] [--size WxH]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/platform/MainLoop.h"

int main(int argc, char** argv) {
  engine::MainLoopSettings settings;
  long frames = 300;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--headless") {
      settings.headless = true;
    } else if (a == "--frames" && i + 1 < argc) {
      frames = std::strtol(argv[++i], nullptr, 10);
    } else if (a == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &settings.width, &settings.height) == 2) {
    } else {
      std::fprintf(stderr, "usage: minimal_gl [--headless] [--frames N] [--size WxH]\n");
      return 2;
    }
  }
  try {
    engine::MainLoop loop(settings);
    engine::Time::SetTargetFrameRate(30);
    engine::SceneNode& cam = engine::SceneManager::ActiveScene().CreateNode("MainCamera");
    cam.SetTag("MainCamera");
    cam.AddComponent<engine::Camera>();
    loop.Run(frames);
    engine::SceneManager::Reset();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "minimal_gl: %s\n", e.what());
    return 1;
  }
  return 0;
}
