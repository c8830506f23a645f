// AppKeys: the desktop program's own keys, whatever scene runs. The main
// loop offers it every key press first (MainLoop::SetKeyHandler); what it
// leaves goes on to the engine (an input field's editing keys; Escape, which
// closes the window when no field has the keyboard). A key that should mean
// something in every scene is added to Handle.
//   F11, Alt+Enter  full screen on and off (the desktop's full screen; the
//                   interface lays itself out again)
//   F12             a screenshot PNG into the pictures folder, and a toast
//                   saying where
//   M               all sound off and on, remembered ("desktop.muted"); not
//                   while an input field has the keyboard
//   Escape          a step back through the toy's screens (BackKey); on
//                   the play screen it is left to the engine, which closes
//                   the window
#pragma once

#include <string>

#include "engine/platform/KeyPress.h"

namespace engine {
class MainLoop;
}

namespace slimetoy {

class AppKeys {
 public:
  // Takes the loop's keys and applies the remembered mute.
  explicit AppKeys(engine::MainLoop& loop);
  ~AppKeys();
  AppKeys(const AppKeys&) = delete;
  AppKeys& operator=(const AppKeys&) = delete;

  // True when the key was one of the program's (then done).
  bool Handle(const engine::KeyPress& key);

  // Headless there is no window: nothing happens.
  void ToggleFullscreen();
  // Writes what the window shows (without the toast) to a new file in the
  // pictures folder (engine::userdirs::PicturesDir, created when missing),
  // named by the local date and time, never over another file; the toast and
  // the log say where, or why it failed. Returns the path, "" on failure.
  std::string SaveScreenshot();
  void SetMuted(bool muted);
  bool Muted() const;

 private:
  engine::MainLoop& loop_;
};

}  // namespace slimetoy
