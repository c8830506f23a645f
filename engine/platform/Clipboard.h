// Clipboard: the desktop's text clipboard, through SDL. It is there only
// while a window's video driver runs (X11, Wayland); headless runs and SDL's
// off-screen drivers have none, and every call then says so instead of
// pretending. In the browser build it is the browser's clipboard
// (navigator.clipboard), which hands its text over only when asked and
// later (RequestText); GetText there gives what the toy last copied or the
// page last saw pasted. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine::clipboard {

// Whether the system clipboard can be reached now; when not, `why` (if
// given) gets a short reason ("no window: the toy runs headless").
bool Available(std::string* why = nullptr);
// Puts UTF-8 text on the clipboard. False (and the reason in `error`) when it cannot.
bool SetText(std::string_view text, std::string* error = nullptr);
// The clipboard's text ("" when it holds none); nullopt (and the reason) when
// there is no clipboard to read.
std::optional<std::string> GetText(std::string* error = nullptr);

// The clipboard's text, handed to `done` (nullopt and the reason when there
// is none to read): at once on the desktop, in a later frame in the browser
// (which may ask the user first). Drops a request still waiting.
using TextHandler = std::function<void(std::optional<std::string> text, const std::string& why)>;
void RequestText(TextHandler done);

}  // namespace engine::clipboard
