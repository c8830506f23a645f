#include "engine/platform/MainLoop.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>

#include "engine/ads/TestAdNetwork.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Gl.h"
#include "engine/gfx/GlRenderer.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"
#include "engine/input/FingerInput.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/InputRouter.h"
#include "engine/platform/QuitSignal.h"
#include "engine/platform/Window.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/TextClipboard.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/web/Page.h"
#else
#include "engine/platform/gl/EglContext.h"
#endif

namespace engine {
namespace {

// A window frame never reports more than this, so a stall (window dragged,
// machine suspended) does not throw the simulation a huge step.
constexpr float kMaxFrameSeconds = 1.0f / 3;
constexpr size_t kMaxWorkSamples = 100000;
#ifdef __EMSCRIPTEN__
constexpr bool kBrowser = true;
#else
constexpr bool kBrowser = false;
#endif

}  // namespace

MainLoop::MainLoop(const MainLoopSettings& settings) : settings_(settings) {
  QuitSignal::Install();
  if (settings_.headless) {
#ifdef __EMSCRIPTEN__
    throw Error("The browser build has no headless mode: it draws into the page's canvas");
#else
    headlessContext_ = std::make_unique<EglContext>();
#endif
    Screen::SetSize(settings_.width, settings_.height);
    ads::TestAdNetwork::Instance().SetSteppedClock(true);
  } else {
    WindowPlacement placement{settings_.width, settings_.height, settings_.windowX, settings_.windowY,
                              settings_.maximized};
    window_ = std::make_unique<Window>(settings_.title, placement);
    SDL_StopTextInput();  // on only while an input field wants typed text
#ifdef __EMSCRIPTEN__
    page::FitCanvas();
    // The page's clock is its animation frames: the ad network's runs with
    // them, on this thread (engine/core/Threads.h).
    ads::TestAdNetwork::Instance().SetSteppedClock(true);
#endif
    ApplySize();
  }
  // Input fields copy and paste through the system's clipboard (none headless: they say so).
  ui::SetTextClipboard({[](std::string_view t, std::string* error) { return clipboard::SetText(t, error); },
                        [](std::string* error) { return clipboard::GetText(error); }});
  renderer_ = std::make_unique<GlRenderer>(Context());
  canvas_ = std::make_unique<ui::CanvasRenderer>();
  canvas_->AttachTo(*renderer_);
  mixer_ = std::make_unique<AudioMixer>();
  if (!settings_.headless && settings_.audioDevice) {
    device_ = std::make_unique<AudioDevice>(*mixer_);
    if (!device_->IsOpen()) device_.reset();
  }
  workSeconds_.reserve(4096);
}

MainLoop::~MainLoop() {
#ifdef __EMSCRIPTEN__
  if (browserStarted_) emscripten_cancel_main_loop();
#endif
  // The device pulls from the mixer on its own thread: it goes first.
  device_.reset();
  mixer_.reset();
  canvas_->Detach();
  canvas_.reset();
  renderer_.reset();
  headlessContext_.reset();
  window_.reset();
  if (settings_.headless || kBrowser) ads::TestAdNetwork::Instance().SetSteppedClock(false);
}

GlContext& MainLoop::Context() {
  if (window_) return window_->Context();
  return *headlessContext_;
}

bool MainLoop::QuitRequested() const { return quit_ || QuitSignal::Requested(); }

void MainLoop::ApplySize() {
  GlContext& ctx = window_->Context();
  int dw = ctx.DrawableWidth(), dh = ctx.DrawableHeight();
  input_.SetSizes(window_->Width(), window_->Height(), dw, dh);
  if (dw >= 1 && dh >= 1) Screen::SetSize(dw, dh);
}

void MainLoop::PollEvents() {
  if (!window_) return;
#ifdef __EMSCRIPTEN__
  // The page may have been resized or turned since the last frame.
  if (page::FitCanvas()) ApplySize();
  page::ApplySafeArea();
#endif
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_WINDOWEVENT) window_->NotePlacement();
    switch (input_.Handle(e)) {
      case SdlInput::Result::Quit: quit_ = true; break;
      case SdlInput::Result::Resized: ApplySize(); break;
      case SdlInput::Result::None: break;
    }
  }
}

void MainLoop::Frame() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  float dt = settings_.headlessFrameTime;
  if (!settings_.headless) {
    if (frames_ > 0) {
      dt = std::chrono::duration<float>(start - lastFrameStart_).count();
      dt = std::clamp(dt, 0.0f, kMaxFrameSeconds);
    } else {
      int fps = Time::TargetFrameRate();
      dt = 1.0f / static_cast<float>(fps > 0 ? fps : 30);
    }
  }
  lastFrameStart_ = start;

  PollEvents();
  if (frameStart_) frameStart_(frames_);
  Time::BeginFrame(dt);
  if (settings_.headless || kBrowser) ads::TestAdNetwork::Instance().AdvanceClock(dt);
  FingerInput::Update();
  SceneManager::ActiveScene().Frame();
  SceneManager::Tick();
  // Sounds pan around the main camera (the listener at x = 0 without one).
  const Camera* listener = Camera::Main();
  mixer_->Update(listener ? listener->Node().Position().x : 0.0f);

  if (window_) {
    // Typed text only while an input field wants it (keeps IME pop-ups away otherwise).
    bool wantText = InputRouter::WantsText();
#ifdef __EMSCRIPTEN__
    // The page's own text field takes the typing (a phone's keyboard shows
    // for it), for a field that can be typed into.
    const std::optional<std::string> fieldText = InputRouter::SelectedFieldText();
    page::FollowTextInput(wantText && fieldText, fieldText);
#endif
    if (wantText != textInputOn_) {
      if (wantText) SDL_StartTextInput();
      else SDL_StopTextInput();
      textInputOn_ = wantText;
    }
    int interval = Time::VSyncCount();
    if (interval != appliedSwapInterval_) {
      window_->Context().SetSwapInterval(interval);
      appliedSwapInterval_ = interval;
    }
  }
  renderer_->RenderFrame(SceneManager::ActiveScene());
  Context().SwapBuffers();
  // Headless there is no swap to wait for: finish the frame so that it is
  // complete when it ends (its time measures the whole work).
  if (!window_) glFinish();
  ++frames_;

  if (workSeconds_.size() < kMaxWorkSamples) workSeconds_.push_back(std::chrono::duration<float>(Clock::now() - start).count());
}

int64_t MainLoop::Run(std::optional<int64_t> maxFrames) {
  return RunWhile([&] { return !maxFrames || frames_ < *maxFrames; });
}

int64_t MainLoop::RunWhile(const std::function<bool()>& keepGoing) {
  const int64_t first = frames_;
  pacer_.Reset();
  while (!QuitRequested() && keepGoing()) {
    Frame();
    if (settings_.headless) continue;
    // A scene change in progress takes its steps back to back; otherwise the
    // next frame waits for its time (the display's rate unless a rate is set;
    // with vertical sync a little above it, so that the swaps govern where they
    // wait for the display, and a display that does not make them wait still
    // gets its rate), and a background load that finishes meanwhile wakes it early.
    if (SceneManager::LoadNeedsFrames()) {
      pacer_.Reset();
      continue;
    }
    int fps = Time::TargetFrameRate();
    if (fps <= 0) fps = Time::VSyncCount() > 0 ? window_->RefreshRate() * 21 / 20 : window_->RefreshRate();
    const auto until = pacer_.NextFrameStart(std::chrono::steady_clock::now(), fps);
    if (until > std::chrono::steady_clock::now()) SceneManager::SleepUntil(until);
  }
  return frames_ - first;
}

void MainLoop::PressKey(std::string_view sdlKeyName, KeyModifiers mods) {
  if (input_.PressKey(sdlKeyName, mods) == SdlInput::Result::Quit) quit_ = true;
}

void MainLoop::TypeText(std::string_view utf8) { input_.TypeText(utf8); }

std::shared_ptr<Texture2D> MainLoop::CaptureFrame(bool redraw) {
  // A window's back buffer is undefined after the swap, and before the first
  // frame nothing was drawn: draw the same state (again).
  if (redraw || window_ || frames_ == 0) renderer_->RenderFrame(SceneManager::ActiveScene());
  return renderer_->CaptureScreen();
}

void MainLoop::WriteScreenshot(const std::string& path) {
  std::shared_ptr<Texture2D> picture = CaptureFrame();
  files::WriteAtomic(path, ImageCodec::EncodePng(*picture));
}

}  // namespace engine
