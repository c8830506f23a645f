/*
 * Turns key presses from the main loop into program-wide actions: full screen, a screenshot file
 * and sound on or off. The constructor restores the saved mute state and installs the handler, and
 * each press goes to the back key's handling before the shortcuts here. The mute state lives in
 * the loop's mixer, not in a copy here. Results are reported to the user through toasts.
 */
#include "app/AppKeys.h"

#include "app/BackKey.h"
#include "app/Desktop.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/DateTime.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/UserDirs.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/Window.h"
#include "engine/ui/Toast.h"

namespace slimetoy {
namespace {

// "~/Pictures/x.png" for a path in the home folder: shorter in a toast.
std::string ShortPath(const std::string& path) {
  const std::string home = engine::userdirs::Home();
  // The slash test keeps a sibling folder from matching: with home "/home/ann",
  // "/home/ann/Pictures" becomes "~/Pictures" but "/home/anna/x" stays whole. A home of "/" or the
  // home folder itself is also left as it is.
  if (home.size() > 1 && path.compare(0, home.size(), home) == 0 && path.size() > home.size() && path[home.size()] == '/')
    return std::string("~").append(path, home.size());
  return path;
}

}  // namespace

AppKeys::AppKeys(engine::MainLoop& loop) : loop_(loop) {
  // Set directly, since SetMuted would save the value again and show a toast at start-up.
  loop_.Mixer().muted = desktop::LoadMuted();
  loop_.SetKeyHandler([this](const engine::KeyPress& key) { return Handle(key); });
}

// The handler captures this object, so it must be removed here, while the loop still exists.
AppKeys::~AppKeys() { loop_.SetKeyHandler({}); }

bool AppKeys::Handle(const engine::KeyPress& key) {
  if (BackKey::Handle(key)) return true;
  const bool enter = key.Is("Return") || key.Is("Keypad Enter");
  if ((key.Is("F11") && !key.AnyModifier()) || (enter && key.alt && !key.ctrl && !key.gui)) {
    ToggleFullscreen();
    return true;
  }
  if (key.Is("F12") && !key.AnyModifier()) {
    SaveScreenshot();
    return true;
  }
  // Typed into a field, an "m" is a letter of its text.
  if (key.Is("M") && !key.AnyModifier() && !key.textFocus) {
    SetMuted(!Muted());
    return true;
  }
  return false;
}

void AppKeys::ToggleFullscreen() {
  engine::Window* window = loop_.GetWindow();
  // A headless loop has no window; Handle still counts the key as used.
  if (!window) return;
  const bool on = !window->IsFullscreen();
  window->SetFullscreen(on);
  if (on) engine::ui::Toast::Show("Full screen: F11 or Alt+Enter to leave it", 2.5f);
  else if (engine::ui::Toast* toast = engine::ui::Toast::Find(engine::SceneManager::ActiveScene())) toast->Hide();
}

std::string AppKeys::SaveScreenshot() {
  engine::Scene& scene = engine::SceneManager::ActiveScene();
  // The picture is of the toy, not of the last message over it.
  if (engine::ui::Toast* toast = engine::ui::Toast::Find(scene)) toast->Hide();
  const std::string dir = engine::userdirs::PicturesDir();
  try {
    std::shared_ptr<engine::Texture2D> picture = loop_.CaptureFrame(true);
    const std::string stem = desktop::ScreenshotStem(engine::DateTime::Now());
    const std::string path = engine::files::WriteUnique(dir, stem, ".png", engine::ImageCodec::EncodePng(*picture));
    engine::log::Info("Screenshot saved to " + path);
    engine::ui::Toast::Show(scene, "Screenshot saved in " + ShortPath(dir) + "\n" + engine::files::FileName(path));
    return path;
  } catch (const engine::Error& e) {
    // An engine error ends here as a warning, a toast and an empty path; other exceptions pass
    // through.
    engine::log::Warning(std::string("Cannot save the screenshot: ") + e.what());
    engine::ui::Toast::Show(scene, "Cannot save the screenshot in " + ShortPath(dir));
    return "";
  }
}

void AppKeys::SetMuted(bool muted) {
  loop_.Mixer().muted = muted;
  desktop::SaveMuted(muted);
  engine::ui::Toast::Show(muted ? "Sound off (M turns it on)" : "Sound on", 2.0f);
}

bool AppKeys::Muted() const { return loop_.Mixer().muted; }

}  // namespace slimetoy
