// The browser's side of MainLoop: the page calls the frames (a blocking loop
// would never let it draw), and its text field's typing comes in here.
#include <emscripten.h>

#include <chrono>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/MainLoop.h"

namespace engine {
namespace {

MainLoop* gLoop = nullptr;  // the loop the page calls

// An animation frame this close before the next frame is due runs it: the
// display's frames (16.7 ms at 60 Hz) rarely land exactly on the 30 fps grid.
constexpr auto kEarly = std::chrono::milliseconds(4);

}  // namespace

void MainLoop::RunInBrowser(std::function<void()> afterFrame) {
  afterFrame_ = std::move(afterFrame);
  gLoop = this;
  pacer_.Reset();
  nextFrame_ = FramePacer::Clock::time_point{};
  browserStarted_ = true;
  // 0 frames per second: every animation frame; no simulated infinite loop,
  // so the caller's objects live on after this returns.
  emscripten_set_main_loop_arg(&MainLoop::BrowserFrame, this, 0, 0);
}

void MainLoop::BrowserFrame(void* self) {
  auto& loop = *static_cast<MainLoop*>(self);
  const auto now = FramePacer::Clock::now();
  if (now + kEarly < loop.nextFrame_) return;
  loop.Frame();
  // A page is not closed by the toy: a quit request (Escape on the play screen) is dropped.
  loop.quit_ = false;
  if (loop.afterFrame_) loop.afterFrame_();
  // A scene change in progress takes every animation frame, as the desktop
  // takes its steps back to back; otherwise the toy's rate holds.
  if (SceneManager::LoadNeedsFrames()) {
    loop.pacer_.Reset();
    loop.nextFrame_ = FramePacer::Clock::time_point{};
    return;
  }
  loop.nextFrame_ = loop.pacer_.NextFrameStart(FramePacer::Clock::now(), Time::TargetFrameRate());
}

}  // namespace engine

// Called by the page script (web/page/pre.js) for its text field.
extern "C" {

EMSCRIPTEN_KEEPALIVE void slimetoy_page_text(const char* utf8) {
  if (engine::gLoop && utf8) engine::gLoop->TypeText(utf8);
}

// An SDL key name: "Backspace", "Return", "Escape", "Left", ...
EMSCRIPTEN_KEEPALIVE void slimetoy_page_key(const char* name) {
  if (engine::gLoop && name) engine::gLoop->PressKey(name);
}

}  // extern "C"
