// Page: the web page around the toy in the browser build (Emscripten). The
// page's own script (web/page/pre.js, linked in front of the program) does
// the browser's side of each item; these are the engine's calls into it.
//   - The canvas fills the page (CSS); its drawing buffer is the CSS size
//     times the device pixel ratio, capped for fill rate (FitCanvas).
//   - The CSS safe-area insets (notches, rounded corners, the home
//     indicator) become Screen's safe area, for the layout fitters.
//   - Typed text: while an input field wants text, a hidden text field of
//     the page has the focus (a phone shows its keyboard for it); what it
//     gets arrives as typed text and editing keys (InputRouter).
//   - The user folder is IndexedDB's (IDBFS, loaded before main runs); what
//     the toy writes or removes there is written back after the frame.
// Main thread only.
#pragma once

#include <optional>
#include <string>

namespace engine::page {

// The drawing buffer's pixels per CSS pixel at most. Beyond 2 a phone's
// screen looks no sharper to the eye at arm's length, while the lit, normal
// mapped slime costs per pixel: at 3 a 390 x 844 phone draws 1170 x 2532
// (2.25 times the pixels of ratio 2). The page may lower or raise it
// (?dpr=N in its address).
inline constexpr double kMaxPixelRatio = 2.0;
// And at most this many pixels in all (a tablet at ratio 2 would draw 5.6
// million): about a 1080p screen.
inline constexpr double kMaxPixels = 1920.0 * 1080.0;

// The pixel ratio for a canvas of `cssWidth` x `cssHeight` CSS pixels on a
// device of ratio `deviceRatio`, within `maxRatio` and kMaxPixels (never
// below 1, unless the device's own ratio is).
double CappedPixelRatio(double cssWidth, double cssHeight, double deviceRatio, double maxRatio = kMaxPixelRatio);

// Sizes the canvas's drawing buffer from its CSS size (see above); true when
// the size changed.
bool FitCanvas();
// The CSS safe-area insets in drawing-buffer pixels, set as Screen's safe area.
void ApplySafeArea();
// The page's text field follows `wanted` (focused, holding `fieldText`, or
// blurred and the canvas focused again).
void FollowTextInput(bool wanted, const std::optional<std::string>& fieldText);

// What a touch's end or a click at a page point (CSS pixels from the
// canvas's top left) would reach in the toy as things stand, for what the
// browser allows only within the user's own gesture (iOS Safari strictly):
// an editable input field (the page focuses its text field at once, so a
// phone raises its keyboard; `fieldText` its text) or a button that copies
// (the page writes `copies` to the clipboard at once). The toy's next frame
// handles the press itself as ever.
struct GestureTarget {
  std::optional<std::string> fieldText;
  std::optional<std::string> copies;
};
GestureTarget GestureTargetAt(double cssX, double cssY);
// The page's own controls over the canvas (the sound button) step aside
// while a control of the toy lies beneath one (an advert's close button in
// the corner), so that a press there reaches the toy. Once a frame.
void YieldOverlays();

// The user folder's files go back to IndexedDB after they change (files'
// change hook): WriteBack starts one write of the files this page changed or
// removed since the last, unless it changed none. Several tabs of one
// browser share the stored folder, so a write never puts back what this tab
// did not change (a slime another tab saved or deleted stays as it left it),
// and the preferences are merged in the write's own transaction: the stored
// prefs.json is read there and this tab's changes since it last read or
// wrote it are applied over it (MergePrefChanges, the rule two desktop
// instances follow), then put back. One write runs at a time; a change
// during it is written by the next.
void WatchUserFolder(const std::string& dir);
void WriteBack();
// The merge within the write: `stored` is prefs.json as the browser's
// storage holds it now (none: it holds none). This tab's saved preferences
// take the merged values (its own prefs.json is rewritten when they differ);
// the result is what to store, or none when the stored file is right as it
// is. The merged values count as seen once the write succeeds
// (SharedPrefsWritten).
std::optional<std::string> MergeSharedPrefs(const std::optional<std::string>& stored);
void SharedPrefsWritten(bool ok);

// What went wrong with the browser's storage (none, none yet): the page
// could not load the user folder, or a write-back failed.
std::optional<std::string> StorageProblem();

// The page's address without its fragment ("https://host/path/index.html").
std::string Address();
// The page's fragment without '#', percent escapes decoded; "" without one.
std::string Fragment();
// Takes the fragment off the address (the history entry is replaced).
void ClearFragment();
// The value of `name` in the address's query ("?name=value&..."), percent
// escapes decoded; none when the query has no such name.
std::optional<std::string> QueryValue(const std::string& name);

}  // namespace engine::page
