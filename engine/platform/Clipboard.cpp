#include "engine/platform/Clipboard.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/core/Log.h"
#include "engine/ui/Toast.h"
#endif

namespace engine::clipboard {
namespace {

void Say(std::string* out, std::string text) {
  if (out) *out = std::move(text);
}

}  // namespace

#ifdef __EMSCRIPTEN__

namespace {

// The page script's side (web/page/pre.js).
EM_JS(int, JsCopy, (const char* text), { return Module.slimetoy.copy(UTF8ToString(text)) ? 1 : 0; });
EM_JS(char*, JsLastText, (), {
  const t = Module.slimetoy.clipboardText();
  return t === null ? 0 : allocateUTF8(t);
});
EM_JS(void, JsRead, (), { Module.slimetoy.readClipboard(); });

TextHandler& Waiting() {
  static TextHandler handler;
  return handler;
}

}  // namespace

bool Available(std::string*) { return true; }

bool SetText(std::string_view text, std::string* error) {
  if (JsCopy(std::string(text).c_str())) return true;
  Say(error, "the browser gives this page no clipboard");
  return false;
}

std::optional<std::string> GetText(std::string* error) {
  char* text = JsLastText();
  if (!text) {
    Say(error, "the browser hands its clipboard over only when asked");
    return std::nullopt;
  }
  std::string result(text);
  std::free(text);
  return result;
}

void RequestText(TextHandler done) {
  Waiting() = std::move(done);
  JsRead();
}

}  // namespace engine::clipboard

extern "C" {

// The page's answers: the text read for RequestText (error null), or why a
// read failed; with `copy` set, why a copy failed (said in a toast).
EMSCRIPTEN_KEEPALIVE void slimetoy_clipboard_text(const char* text, const char* error, int copy) {
  using namespace engine::clipboard;
  if (copy) {
    engine::log::Warning(std::string("Cannot copy to the clipboard: ") + (error ? error : "refused"));
    engine::ui::Toast::Show(std::string("Cannot copy: ") + (error ? error : "the browser refused"));
    return;
  }
  TextHandler done = std::move(Waiting());
  Waiting() = nullptr;
  if (!done) return;
  if (text) done(std::string(text), "");
  else done(std::nullopt, error ? error : "the browser refused");
}

}  // extern "C"

#else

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
  if (SDL_SetClipboardText(std::string(text).c_str()) != 0) {
    Say(error, SDL_GetError());
    return false;
  }
  return true;
}

std::optional<std::string> GetText(std::string* error) {
  if (!Available(error)) return std::nullopt;
  char* text = SDL_GetClipboardText();  // "" (never null) when empty or on failure
  if (!text) {
    Say(error, SDL_GetError());
    return std::nullopt;
  }
  std::string result(text);
  SDL_free(text);
  return result;
}

void RequestText(TextHandler done) {
  std::string why;
  std::optional<std::string> text = GetText(&why);
  if (done) done(std::move(text), why);
}

}  // namespace engine::clipboard

#endif
