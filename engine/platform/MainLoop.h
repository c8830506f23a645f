// MainLoop: the engine's frame loop, in a window (SDL2, OpenGL, sound) or
// headless (EGL off-screen, no window, no sound device); in the browser build
// the window is the page's canvas (WebGL 2) and the page calls the frames
// (RunInBrowser). One frame:
//   1. the window's events: mouse, touch and keys through InputRouter
//      (headless: none), then the frame-start hook (input scripts feed here)
//   2. Time::BeginFrame(dt): the real frame time in a window (at most 1/3 s),
//      the fixed headlessFrameTime headless, so headless runs repeat exactly;
//      headless, the ad network's clock advances by the same step (its
//      answers then come at the same frame every run)
//   3. FingerInput::Update()
//   4. the active scene's Frame(), then SceneManager::Tick()
//   5. the audio mixer's Update() (the sources' state advances headless too)
//   6. rendering with the loop's Renderer (the interface canvases last), then the swap
//   7. in a window, a wait for the next frame at Time::TargetFrameRate()
//      (unset: the display's rate, with vertical sync 5 % above it; none
//      while a scene change is finishing); vertical sync follows
//      Time::VSyncCount()
// A window closes on its close button, Escape, SIGINT or SIGTERM; headless
// runs stop on the signals or after the frames asked for.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/FramePacer.h"
#include "engine/platform/SdlInput.h"

namespace engine {

class AudioDevice;
class AudioMixer;
class GlContext;
class GlRenderer;
class Texture2D;
class Window;
namespace ui {
class CanvasRenderer;
}

struct MainLoopSettings {
  bool headless = false;
  int width = 540;   // window or off-screen frame, pixels
  int height = 960;
  std::optional<int> windowX, windowY;  // window position on the desktop; unset: centred
  bool maximized = false;               // the window opens maximized
  std::string title = "slimetoy";
  float headlessFrameTime = 1.0f / 30;  // seconds per headless frame
  bool audioDevice = true;              // open the sound output (windowed runs only)
};

class MainLoop {
 public:
  // Opens the window (WindowError when it cannot) or the headless context,
  // the renderer (it becomes Renderer::Current()) and the audio mixer; sets
  // the Screen size. Installs the SIGINT/SIGTERM handlers.
  explicit MainLoop(const MainLoopSettings& settings);
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  bool Headless() const { return settings_.headless; }
  GlContext& Context();
  GlRenderer& Renderer() { return *renderer_; }
  // The interface's renderer (its LastStats count the interface's draws).
  ui::CanvasRenderer& Canvas() { return *canvas_; }
  AudioMixer& Mixer() { return *mixer_; }
  // Null headless, or when no sound device could be opened.
  AudioDevice* Device() { return device_.get(); }
  // Null headless.
  Window* GetWindow() { return window_.get(); }

  // Called at the start of every frame with the frame's index (0 first),
  // after the window's events and before the input is applied.
  void SetFrameStart(std::function<void(int64_t frame)> hook) { frameStart_ = std::move(hook); }

  // Runs frames until a quit request or, when given, `maxFrames` frames in
  // all (counting those run before). Returns the frames this call ran.
  int64_t Run(std::optional<int64_t> maxFrames = std::nullopt);
  // Runs frames while `keepGoing()` says so before each, until a quit request.
  // Returns the frames this call ran.
  int64_t RunWhile(const std::function<bool()>& keepGoing);
  // Runs one frame (steps 1 to 6 of the file comment; no pacing wait).
  void Frame();
#ifdef __EMSCRIPTEN__
  // The browser: frames come from the page's animation frames at
  // Time::TargetFrameRate() (an animation frame before the next one is due
  // passes), each followed by `afterFrame`, until the page closes. Returns at
  // once; the MainLoop must live on (engine/platform/web/MainLoopWeb.cpp).
  void RunInBrowser(std::function<void()> afterFrame);
#endif
  // The program's keys, offered every key press before the engine's own
  // handling (SdlInput::SetKeyHandler); the window's keys and PressKey alike.
  void SetKeyHandler(KeyHandler handler) { input_.SetKeyHandler(std::move(handler)); }

  // Input as if from the window (input scripts): a key press by SDL key
  // name ("Escape", with modifiers held: Ctrl+A), and typed text. A key that
  // closes the toy requests the quit.
  void PressKey(std::string_view sdlKeyName, KeyModifiers mods = {});
  void TypeText(std::string_view utf8);
  void RequestQuit() { quit_ = true; }
  bool QuitRequested() const;
  int64_t FramesRun() const { return frames_; }

  // What the last frame showed, drawn again without advancing anything.
  // Headless the last frame's picture is read as it is, unless `redraw`
  // (the scene changed since, a toast was hidden for the picture).
  std::shared_ptr<Texture2D> CaptureFrame(bool redraw = false);
  // CaptureFrame() written as a PNG file (whole, through a temporary file).
  void WriteScreenshot(const std::string& path);

  // Seconds of work (without the pacing wait) of each frame run so far, the
  // first frame's included; the first 100000 frames only.
  const std::vector<float>& FrameWorkSeconds() const { return workSeconds_; }

 private:
  void PollEvents();
  void ApplySize();

  MainLoopSettings settings_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<GlContext> headlessContext_;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<ui::CanvasRenderer> canvas_;
  std::unique_ptr<AudioMixer> mixer_;
  std::unique_ptr<AudioDevice> device_;
  std::function<void(int64_t)> frameStart_;
  SdlInput input_;
  FramePacer pacer_;
  std::chrono::steady_clock::time_point lastFrameStart_{};
  int appliedSwapInterval_ = -2;  // nothing applied yet
  bool textInputOn_ = false;
  int64_t frames_ = 0;
  bool quit_ = false;
  std::vector<float> workSeconds_;
#ifdef __EMSCRIPTEN__
  std::function<void()> afterFrame_;
  FramePacer::Clock::time_point nextFrame_{};
  bool browserStarted_ = false;
  static void BrowserFrame(void* loop);
#endif
};

}  // namespace engine
