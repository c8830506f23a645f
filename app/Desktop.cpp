/*
 * Carries window placement and mute between runs through Prefs, and supplies the window's title
 * and icon and the screenshot names. PrepareWindow copies a loaded placement into the main loop's
 * settings, so it has to run before the window is made from them. Loading and saving apply the
 * same size limits, and a placement without a usable size is ignored as a whole.
 */
#include "app/Desktop.h"

#include <cstdio>

#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/gfx/Texture2D.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/Window.h"

namespace slimetoy::desktop {
namespace {

constexpr int kMinSide = 16;
constexpr int kMaxSide = 16384;

bool UsableSide(int v) { return v >= kMinSide && v <= kMaxSide; }

}  // namespace

std::optional<engine::WindowPlacement> LoadWindowPlacement() {
  using engine::Prefs;
  if (!Prefs::HasKey(kWindowWidth) || !Prefs::HasKey(kWindowHeight)) return std::nullopt;
  engine::WindowPlacement p;
  p.width = Prefs::GetInt(kWindowWidth, 0);
  p.height = Prefs::GetInt(kWindowHeight, 0);
  if (!UsableSide(p.width) || !UsableSide(p.height)) return std::nullopt;
  if (Prefs::HasKey(kWindowX) && Prefs::HasKey(kWindowY)) {
    p.x = Prefs::GetInt(kWindowX, 0);
    p.y = Prefs::GetInt(kWindowY, 0);
  }
  p.maximized = Prefs::GetInt(kWindowMaximized, 0) != 0;
  return p;
}

void SaveWindowPlacement(const engine::WindowPlacement& p) {
  using engine::Prefs;
  // An unusable size, such as 0 by 0, leaves the previously kept placement untouched.
  if (!UsableSide(p.width) || !UsableSide(p.height)) return;
  Prefs::SetInt(kWindowWidth, p.width);
  Prefs::SetInt(kWindowHeight, p.height);
  if (p.x && p.y) {
    Prefs::SetInt(kWindowX, *p.x);
    Prefs::SetInt(kWindowY, *p.y);
  } else {
    // Removes an older position, which LoadWindowPlacement would otherwise pair with the new size.
    Prefs::DeleteKey(kWindowX);
    Prefs::DeleteKey(kWindowY);
  }
  Prefs::SetInt(kWindowMaximized, p.maximized ? 1 : 0);
}

void PrepareWindow(engine::MainLoopSettings& settings, bool sizeGiven) {
  settings.title = kWindowTitle;
  // The title is already set by now; a given size also skips the remembered position and maximized
  // state.
  if (sizeGiven) return;
  std::optional<engine::WindowPlacement> p = LoadWindowPlacement();
  if (!p) return;
  settings.width = p->width;
  settings.height = p->height;
  settings.windowX = p->x;
  settings.windowY = p->y;
  settings.maximized = p->maximized;
}

void SetAppIcon(engine::Window& window) {
  for (const char* path : kIconPaths) {
    if (std::shared_ptr<engine::Texture2D> icon = engine::Resources::Load<engine::Texture2D>(path)) {
      window.SetIcon(icon.get());
      return;
    }
  }
}

bool LoadMuted() { return engine::Prefs::GetInt(kMuted, 0) != 0; }

void SaveMuted(bool muted) {
  engine::Prefs::SetInt(kMuted, muted ? 1 : 0);
  engine::Prefs::Save();
}

std::string ScreenshotStem(const engine::DateTime& when) {
  char buf[64];
  // Zero-padded fields from year down to second make names sort by time. With a four-digit year
  // the stem has 28 characters, well within the buffer.
  std::snprintf(buf, sizeof buf, "slimetoy-%04d-%02d-%02d_%02d-%02d-%02d", when.Year(), when.Month(), when.Day(),
                when.Hour(), when.Minute(), when.Second());
  return buf;
}

}  // namespace slimetoy::desktop
