#include "app/App.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "ads/AdManager.h"
#include "ads/AdTryOut.h"
#include "app/AppComponents.h"
#include "app/AppKeys.h"
#include "app/Desktop.h"
#include "app/GameManager.h"
#include "app/IconRender.h"
#include "app/InputScript.h"
#include "data/DataStorage.h"
#include "data/SlimePreload.h"
#include "engine/ads/TestAdNetwork.h"
#include "engine/audio/SoundPreload.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gfx/TexturePreload.h"
#include "engine/platform/EngineComponents.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/Window.h"
#include "util/CommonUtils.h"

namespace slimetoy {
namespace {

// Headless runs without --frames and without a script show this many frames.
constexpr int64_t kDefaultHeadlessFrames = 60;
// A headless loading scene that has not opened the main scene after this many
// frames (headless frames are 1/30 s: well over a minute) never will.
constexpr int64_t kMaxLoadingFrames = 3000;
// Frames a headless background load gives its worker before the main thread
// waits for it (in a window it never waits).
constexpr int kHeadlessPreloadTicks = 3;
const std::string kLoadingScene = "Loading";
const std::string kMainScene = "GameScene";

// A fresh folder under the system's temporary folder, removed with what is in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "slimetoy-icons-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw engine::IoError("cannot make a temporary folder in " + pattern);
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  auto p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

void PrintStats(const engine::MainLoop& loop, int64_t firstMainFrame, double firstFrameMs, const std::string& scene) {
  const std::vector<float>& all = loop.FrameWorkSeconds();
  std::vector<float> work(all.begin() + std::min<int64_t>(firstMainFrame, static_cast<int64_t>(all.size())), all.end());
  std::printf("slimetoy: first frame of %s %.1f ms after start (%lld frames before it)\n", scene.c_str(), firstFrameMs,
              static_cast<long long>(firstMainFrame));
  if (work.empty()) return;
  std::sort(work.begin(), work.end());
  double median = work.size() % 2 ? work[work.size() / 2] : 0.5 * (work[work.size() / 2 - 1] + work[work.size() / 2]);
  std::printf("slimetoy: %zu frames at %dx%d, median frame %.2f ms of work, slowest %.2f ms\n", work.size(),
              engine::Screen::Width(), engine::Screen::Height(), median * 1000.0, work.back() * 1000.0);
}

}  // namespace

std::string App::DemoScriptPath() {
  return engine::files::Join(engine::files::Join(engine::Paths::AssetDir(), "Scripts"), "Demo.json");
}

std::string App::DemoScreenshotPath() {
  return engine::files::Join(engine::Paths::UserDataDir(), "slimetoy-demo.png");
}

void App::RegisterToy(const AppOptions& options) {
  engine::RegisterEngineComponents(engine::ComponentRegistry::Instance());
  RegisterAppComponents(engine::ComponentRegistry::Instance(), options);
  static const std::string kFirst[] = {kLoadingScene, kMainScene};
  engine::SceneLoader::RegisterAll(kFirst);
  // What a background load reads ahead: textures, sounds, and the slime the
  // main scene opens on its first frame (with what that slime names).
  engine::RegisterTexturePreload();
  engine::RegisterSoundPreload();
  RegisterSlimePreload();
  engine::SceneManager::SetExtraPreload([slime = options.slime](const std::string& scene) -> std::vector<std::string> {
    if (scene != kMainScene) return {};
    std::string name = slime;
    if (name.empty()) name = engine::Prefs::GetString("slimeName", GameManager::DEFAULT_SLIME_NAME);
    return {DataStorage::SolveSlimeFilename(name)};
  });
}

AppOptions App::OptionsOf(const CommandLine& cl) {
  AppOptions o;
  o.slime = cl.slime;
  o.authoring = cl.authoring;
  o.ads.offline = cl.adsOffline;
  o.ads.failLoads = cl.adsFail;
  o.ads.countdownSeconds = cl.adsCountdown;
  return o;
}

namespace {

// What one run holds from its start to its shut-down.
struct RunState {
  CommandLine cl;
  std::chrono::steady_clock::time_point processStart;
  std::optional<ScratchFolder> iconData;
  std::optional<InputScript> script;
  std::unique_ptr<engine::MainLoop> loop;
  std::optional<AppKeys> keys;
  bool demo = false;

  // Where a window cannot be, the run becomes a short headless demo.
  void BecomeDemo(const std::string& why) {
    std::cout << "slimetoy: " << why << "\nslimetoy: running a short headless demo instead (a drag across the slime)\n";
    demo = true;
    cl.headless = true;
    if (cl.script.empty()) cl.script = App::DemoScriptPath();
    if (cl.screenshot.empty()) cl.screenshot = App::DemoScreenshotPath();
  }
  // A pretended notch and home indicator, following the screen size.
  void ApplySafeArea() const {
    if (!cl.unsafeTop || !cl.unsafeBottom) return;
    const int w = engine::Screen::Width(), h = engine::Screen::Height();
    const int bottom = std::min(*cl.unsafeBottom, h);
    const int top = std::min(*cl.unsafeTop, h - bottom);
    engine::Screen::SetSafeArea(engine::Rect{0, static_cast<float>(bottom), static_cast<float>(w),
                                             static_cast<float>(h - bottom - top)});
  }
};

// Icons are rendered in a user data folder of their own, removed after:
// they depend on the asset folder alone.
std::optional<int> PrepareIconRendering(RunState& r) {
  if (r.cl.renderIcons.empty()) return std::nullopt;
  try {
    r.iconData.emplace();
  } catch (const engine::Error& e) {
    std::cerr << "slimetoy: " << e.what() << "\n";
    return 1;
  }
  r.cl.dataDir = r.iconData->Path();
  r.cl.headless = true;
  r.cl.scene = kMainScene;
  r.cl.frames = 0;  // the icons are the whole run
  r.cl.script.clear();
  if (!r.cl.seed) r.cl.seed = 1;
  return std::nullopt;
}

// The asset and user data folders, and the log beside the previous run's.
std::optional<int> SetUpFolders(RunState& r) {
  engine::Paths::SetUserDataDir(r.cl.dataDir);
  engine::Paths::SetAssetDir(r.cl.assets);
  if (!engine::files::IsDirectory(engine::Paths::AssetDir())) {
    std::cerr << "slimetoy: no asset folder at " << engine::Paths::AssetDir()
              << " (build the toy first, or give --assets DIR)\n";
    return 2;
  }
  try {
    engine::files::CreateDirectories(engine::Paths::UserDataDir());
    // The previous run's log stays beside this one's, for a report after a crash.
    engine::log::OpenFileKeepingPrevious(engine::files::Join(engine::Paths::UserDataDir(), "slimetoy.log"));
  } catch (const engine::Error& e) {
    std::cerr << "slimetoy: cannot use the user data folder: " << e.what() << "\n";
    return 2;
  }
  if (r.cl.seed) engine::Random::Seed(*r.cl.seed);
  engine::Time::SetVSyncCount(r.cl.vsync ? 1 : 0);
  CommonUtils::editorKeys = r.cl.authoring;
  return std::nullopt;
}

std::optional<int> LoadScript(RunState& r) {
  if (!r.cl.headless && !engine::Window::DisplayAvailable())
    r.BecomeDemo("no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  if (r.cl.script.empty()) return std::nullopt;
  try {
    r.script = InputScript::Load(r.cl.script);
    r.script->CaptureLog();
  } catch (const engine::Error& e) {
    std::cerr << "slimetoy: " << e.what() << "\n";
    return 2;
  }
  return std::nullopt;
}

// The window (or the headless frame) and its keys; no window becomes the demo.
std::optional<int> OpenMainLoop(RunState& r) {
  // Saves cut short by a killed process (slimes, icons, preferences) leave
  // temporary files; the files they were to replace are intact. A user
  // slime's set whose save was cut short is then finished or taken away
  // whole, before the gallery lists the user's slimes.
  engine::files::RemoveInterruptedWrites(engine::Paths::UserDataDir());
  DataStorage::RecoverInterruptedSaves();

  engine::MainLoopSettings settings;
  settings.headless = r.cl.headless;
  settings.width = r.cl.width;
  settings.height = r.cl.height;
  settings.headlessFrameTime = r.cl.headlessFrameTime;
  desktop::PrepareWindow(settings, r.cl.sizeGiven || r.cl.headless);
  try {
    try {
      r.loop = std::make_unique<engine::MainLoop>(settings);
    } catch (const engine::WindowError& e) {
      r.BecomeDemo(e.what());
      settings.headless = true;
      settings.width = r.cl.width;
      settings.height = r.cl.height;
      if (!r.script) {
        r.script = InputScript::Load(r.cl.script);
        r.script->CaptureLog();
      }
      r.loop = std::make_unique<engine::MainLoop>(settings);
    }
  } catch (const engine::Error& e) {
    std::cerr << "slimetoy: " << e.what() << "\n";
    return 1;
  }
  if (engine::Window* window = r.loop->GetWindow()) desktop::SetAppIcon(*window);
  r.keys.emplace(*r.loop);
  return std::nullopt;
}

// The scenes and the frames: the loading scene (or --scene), the icons, the
// run proper from the main scene's first frame, the screenshot and the stats.
int PlayScenes(RunState& r) {
  engine::MainLoop& loop = *r.loop;
  const CommandLine& cl = r.cl;
  App::RegisterToy(App::OptionsOf(cl));
  // A plain start opens the loading scene, which opens the main scene;
  // --scene opens the scene named at once.
  const std::string target = cl.scene.empty() ? kMainScene : cl.scene;
  if (engine::SceneManager::BuildIndexOf(target) < 0) {
    std::string names;
    for (const std::string& n : engine::SceneLoader::Available()) names += (names.empty() ? "" : ", ") + n;
    std::cerr << "slimetoy: no scene \"" << target << "\" in " << engine::Paths::AssetDir()
              << "/Scenes (there are: " << (names.empty() ? "none" : names) << ")\n";
    return 2;
  }
  // The safe area follows the screen size from the loading scene's first frame on.
  r.ApplySafeArea();
  if (cl.unsafeTop) loop.SetFrameStart([&r](int64_t) { r.ApplySafeArea(); });
  const bool viaLoading = cl.scene.empty() && engine::SceneManager::BuildIndexOf(kLoadingScene) >= 0;
  // Headless, the main scene must open in the same frame every run.
  engine::SceneManager::SetPreloadWaitTicks(cl.headless ? kHeadlessPreloadTicks : -1);
  engine::SceneManager::LoadScene(viaLoading ? kLoadingScene : target);
  engine::SceneManager::Tick();
  if (!cl.renderIcons.empty()) {
    const int n = IconRender::RenderShippedIcons(loop, cl.renderIcons);
    std::cout << "slimetoy: rendered " << n << " slime icons into " << Absolute(cl.renderIcons) << "\n";
  }

  // The run proper (--frames, the script, --stats, the advert try-out)
  // begins with the first frame of the main scene; the loading scene's
  // frames come before it.
  if (viaLoading) {
    loop.RunWhile([&] {
      return engine::SceneManager::ActiveScene().Name() != target &&
             (!cl.headless || loop.FramesRun() < kMaxLoadingFrames);
    });
    if (!loop.QuitRequested() && engine::SceneManager::ActiveScene().Name() != target)
      throw engine::Error("the loading scene did not open " + target + " within " +
                          std::to_string(kMaxLoadingFrames) + " frames");
  }
  AdTryOut::Kind tryOut;
  if (AdTryOut::ParseKind(cl.adsShow, tryOut)) AdTryOut::Start(tryOut);
  const int64_t start = loop.FramesRun();
  if (r.script) {
    r.script->Attach(&loop);
    loop.SetFrameStart([&r, start](int64_t frame) {
      r.ApplySafeArea();
      r.script->Feed(frame - start);
    });
  }
  // Headless runs end after --frames, else when the script is done, else
  // after a short while; a window stays until it is closed.
  std::optional<int64_t> frames = cl.frames;
  if (!frames && cl.headless && !r.script) frames = kDefaultHeadlessFrames;
  auto more = [&] {
    const int64_t played = loop.FramesRun() - start;
    if (frames) return played < *frames;
    if (cl.headless) return !r.script->Done();
    return true;
  };

  double firstFrameMs = 0;
  loop.RunWhile([&] { return loop.FramesRun() == start && more(); });
  if (loop.FramesRun() > start) firstFrameMs = Milliseconds(std::chrono::steady_clock::now() - r.processStart);
  loop.RunWhile(more);
  try {
    if (r.script) r.script->Finish(loop.FramesRun() - start);
  } catch (const ScriptCheckFailed&) {
    if (!cl.screenshot.empty()) loop.WriteScreenshot(cl.screenshot);  // what the failing check looked at
    throw;
  }
  if (!cl.screenshot.empty()) {
    loop.WriteScreenshot(cl.screenshot);
    std::cout << "slimetoy: " << (r.demo ? "the demo's last frame is in " : "wrote the last frame to ")
              << Absolute(cl.screenshot) << "\n";
  }
  if (cl.stats) PrintStats(loop, start, firstFrameMs, target);
  return 0;
}

// PlayScenes with its failures as exit statuses.
int PlayScenesReporting(RunState& r) {
  try {
    return PlayScenes(r);
  } catch (const ScriptCheckFailed& e) {
    std::cerr << "slimetoy: check failed: " << e.what() << "\n";
    return InputScript::kCheckFailedStatus;
  } catch (const engine::ArgumentError& e) {
    std::cerr << "slimetoy: " << e.what() << "\n";
    return 2;
  } catch (const engine::FormatError& e) {
    std::cerr << "slimetoy: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "slimetoy: " << e.what() << "\n";
    return 1;
  }
}

// What the user changed is kept, then the scene goes while GL lives.
void ShutDown(RunState& r) {
  if (engine::Window* window = r.loop->GetWindow()) desktop::SaveWindowPlacement(window->PlacementToRemember());
  r.keys.reset();
  engine::Prefs::Save();
  engine::SceneManager::Reset();
  engine::ads::TestAdNetwork::Instance().Shutdown();
  r.loop.reset();
  engine::log::OpenFile("");
}

}  // namespace

int App::Run(const CommandLine& options, std::chrono::steady_clock::time_point processStart) {
  RunState run;
  run.cl = options;
  run.processStart = processStart;
  using Step = std::optional<int> (*)(RunState&);
  for (Step step : {PrepareIconRendering, SetUpFolders, LoadScript, OpenMainLoop})
    if (std::optional<int> status = step(run)) return *status;
  const int status = PlayScenesReporting(run);
  ShutDown(run);
  return status;
}

}  // namespace slimetoy
