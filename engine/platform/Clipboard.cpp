/*
 * Wraps SDL's clipboard calls, with Available as the gate that both SetText and GetText pass
 * first. Failure reasons go through Say, which lets callers pass null when they don't want one.
 */
#include "engine/platform/Clipboard.h"

#include <SDL.h>

#include <cstring>

namespace engine::clipboard {
namespace {

void Say(std::string* out, std::string text) {
  if (out) *out = std::move(text);
}

}  // namespace

bool Available(std::string* why) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    Say(why, "no window: the toy runs headless");
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
    Say(why, std::string("the video driver \"") + (driver ? driver : "none") + "\" has no clipboard");
    return false;
  }
  return true;
}

bool SetText(std::string_view text, std::string* error) {
  if (!Available(error)) return false;
  // The view need not end in a NUL, so it is copied into a string first; text after an embedded
  // NUL is dropped.
  if (SDL_SetClipboardText(std::string(text).c_str()) != 0) {
    Say(error, SDL_GetError());
    return false;
  }
  return true;
}

std::optional<std::string> GetText(std::string* error) {
  if (!Available(error)) return std::nullopt;
  // A failed read therefore looks like an empty clipboard and leaves `error` unset.
  char* text = SDL_GetClipboardText();  // "" (never null) when empty or on failure
  if (!text) {
    Say(error, SDL_GetError());
    return std::nullopt;
  }
  std::string result(text);
  // SDL allocated the buffer, so it is released with SDL_free, after the copy.
  SDL_free(text);
  return result;
}

}  // namespace engine::clipboard
