// App: the slimetoy program, from parsed options to exit status: folders,
// seed, the window or headless loop, the scene, the script, the run, the
// screenshot and the shut-down (preferences saved). On a machine without a
// display, or when no window opens, it says so and plays a short scripted
// demo headless instead, ending with a screenshot.
#pragma once

#include <chrono>
#include <string>

#include "app/AppOptions.h"
#include "app/CommandLine.h"

namespace slimetoy {

class App {
 public:
  // Exit status: 0 done, 1 failed while running, 2 bad options or input
  // files, 3 a check of the input script failed (InputScript::kCheckFailedStatus).
  static int Run(const CommandLine& options,
                 std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now());

  // Registers the engine's and the toy's component types (the toy's with
  // `options`) and every scene file of the asset folder with SceneManager
  // ("Loading" and "GameScene" first). Call after the asset folder is set.
  static void RegisterToy(const AppOptions& options = {});
  // The command line's choices for the scenes' components.
  static AppOptions OptionsOf(const CommandLine& cl);

  // Script of the no-display demo: a drag across the slime (asset folder).
  static std::string DemoScriptPath();
  // Where the no-display demo writes its picture without --screenshot.
  static std::string DemoScreenshotPath();
};

}  // namespace slimetoy
