/*
 * Keeps one process-wide pair of clipboard callbacks and forwards copying and pasting to them;
 * each callback is tested separately, so a clipboard with only one of them filled still serves
 * that half.
 */
#include "engine/ui/TextClipboard.h"

namespace engine::ui {
namespace {

TextClipboard& Installed() {
  static TextClipboard c;
  return c;
}

}  // namespace

void SetTextClipboard(TextClipboard clipboard) { Installed() = std::move(clipboard); }

bool ClipboardSetText(std::string_view text, std::string* error) {
  if (!Installed().set) {
    if (error) *error = "no clipboard";
    return false;
  }
  return Installed().set(text, error);
}

std::optional<std::string> ClipboardGetText(std::string* error) {
  if (!Installed().get) {
    if (error) *error = "no clipboard";
    return std::nullopt;
  }
  return Installed().get(error);
}

}  // namespace engine::ui
