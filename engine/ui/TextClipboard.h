// TextClipboard: how interface widgets reach the system's text clipboard.
// The platform layer, which owns the clipboard, installs it when its loop
// starts; until then (and headless) there is none, and copying or pasting
// says so through the error text. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine::ui {

struct TextClipboard {
  // Puts UTF-8 text on the clipboard; false (and why in `error`) when it cannot.
  std::function<bool(std::string_view text, std::string* error)> set;
  // The clipboard's text; nullopt (and why) when there is no clipboard to read.
  std::function<std::optional<std::string>(std::string* error)> get;
};

// Installs the clipboard (an empty one removes it).
void SetTextClipboard(TextClipboard clipboard);
// Uses it: false / nullopt with "no clipboard" when none is installed.
bool ClipboardSetText(std::string_view text, std::string* error = nullptr);
std::optional<std::string> ClipboardGetText(std::string* error = nullptr);

}  // namespace engine::ui
