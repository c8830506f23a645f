// The desktop program's habits around the toy: its window title and icon,
// what it remembers between runs (in the preferences) and the names of the
// files it leaves for the user. The preference keys:
//   "desktop.window.x", "desktop.window.y"           position (desktop pixels)
//   "desktop.window.width", "desktop.window.height"  size (window pixels)
//   "desktop.window.maximized"                       1 when it was maximized
//   "desktop.muted"                                  1 while all sound is off
#pragma once

#include <optional>
#include <string>

#include "engine/core/DateTime.h"
#include "engine/platform/WindowGeometry.h"

namespace engine {
struct MainLoopSettings;
class Window;
}  // namespace engine

namespace slimetoy::desktop {

inline constexpr const char* kWindowTitle = "Slime Toy";
// The window's icon from the asset folder, the first there is. 64 pixels
// first: X11 takes no 256-pixel icon in one request (it silently has none).
inline constexpr const char* kIconPaths[] = {"UIImages/UI/AppIcon64", "UIImages/UI/AppIcon256"};

inline constexpr const char* kWindowX = "desktop.window.x";
inline constexpr const char* kWindowY = "desktop.window.y";
inline constexpr const char* kWindowWidth = "desktop.window.width";
inline constexpr const char* kWindowHeight = "desktop.window.height";
inline constexpr const char* kWindowMaximized = "desktop.window.maximized";
inline constexpr const char* kMuted = "desktop.muted";

// The window placement of the last run; nullopt when none was kept or the
// kept size is not one a window can have (each side 16..16384 pixels; a
// position is used only when both coordinates were kept).
std::optional<engine::WindowPlacement> LoadWindowPlacement();
// Keeps `placement` for the next run (not written to disk until Prefs::Save).
void SaveWindowPlacement(const engine::WindowPlacement& placement);

// The title, and the remembered window placement unless `sizeGiven` (the
// command line's --size wins).
void PrepareWindow(engine::MainLoopSettings& settings, bool sizeGiven);
// Gives the open window the app icon; without one in the asset folder the
// window keeps the desktop's default icon (quietly).
void SetAppIcon(engine::Window& window);

bool LoadMuted();
// Keeps the mute state and writes the preferences at once.
void SaveMuted(bool muted);

// Name of a screenshot taken at local time `when`, without extension:
// "slimetoy-2025-03-01_14-05-09".
std::string ScreenshotStem(const engine::DateTime& when);

}  // namespace slimetoy::desktop
