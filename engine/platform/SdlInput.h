// SdlInput: turns SDL's window events into the engine's input. The left
// mouse button is finger 0; each finger on a touch screen gets the lowest
// free index from 1 up for as long as it touches. Mouse positions (window
// coordinates, y down) and touch positions (0..1 of the window) become
// screen pixels from the bottom-left corner of the drawable.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/platform/KeyPress.h"

union SDL_Event;

namespace engine {

class SdlInput {
 public:
  // What an event means for the loop besides the input it fed.
  enum class Result { None, Quit, Resized };

  // Sizes used to convert positions: the window in SDL's coordinates and its
  // drawable in pixels (they differ on high-density screens).
  void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

  // Feeds one event to InputRouter. A pressed key goes to the key handler
  // first (SetKeyHandler). Quit for a window close, SDL_QUIT and Escape;
  // Resized when the window's size changed (call SetSizes again).
  Result Handle(const SDL_Event& event);

  // The program's keys (full screen, screenshots, ...): offered every key
  // press before the engine's own handling; none by default.
  void SetKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }

  // A key pressed and released as the keyboard reports it: the key SDL names
  // `name` ("Escape", "Return", "A"), through Handle. Quit when the key closes
  // the toy. Nothing happens for a name SDL does not know. `mods` are held
  // with it (Ctrl+A, Shift+Left).
  Result PressKey(std::string_view name, KeyModifiers mods = {});
  // Text typed as the window's text input reports it (UTF-8; split into the
  // pieces an SDL text event holds), through Handle.
  void TypeText(std::string_view utf8);
  // Whether SDL knows a key by this name.
  static bool IsKeyName(std::string_view name);

  // Screen pixels of a mouse position in window coordinates.
  Vec2 MouseToScreen(int x, int y) const;
  // Screen pixels of a touch position in 0..1 of the window.
  Vec2 TouchToScreen(float x, float y) const;

 private:
  int FingerIndexOf(int64_t touchFinger) const;  // -1 when not down
  int TakeFingerIndex(int64_t touchFinger);      // -1 when all are taken
  void LiftAll();
  bool OfferKey(const SDL_Event& event) const;  // true: the key handler took it

  int windowWidth_ = 1, windowHeight_ = 1;
  int drawableWidth_ = 1, drawableHeight_ = 1;
  // Touch screen fingers by index; slot 0 is the mouse's and stays unused.
  struct TouchSlot {
    bool used = false;
    int64_t id = 0;
  };
  std::array<TouchSlot, 20> touches_{};
  KeyHandler keyHandler_;
};

}  // namespace engine
