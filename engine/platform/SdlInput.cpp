/*
 * Translates SDL events into InputRouter calls, with Handle as the one way in: window events, the
 * key events PressKey builds and the text pieces TypeText cuts all pass through its switch.
 * Pointer positions are converted with the sizes last given to SetSizes, so those must be current
 * before an event is handled. The touch table ties SDL's finger ids to small indexes from finger
 * down until finger up or loss of focus. A first key press is offered to the key handler before it
 * can edit text or close the toy.
 */
#include "engine/platform/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/input/KeyState.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/InputRouter.h"

namespace engine {

// Sizes of zero or less become 1, so MouseToScreen cannot divide by zero. The window comes first
// because an unusable drawable size falls back to it, which gives a scale of 1.
void SdlInput::SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  windowWidth_ = windowWidth > 0 ? windowWidth : 1;
  windowHeight_ = windowHeight > 0 ? windowHeight : 1;
  drawableWidth_ = drawableWidth > 0 ? drawableWidth : windowWidth_;
  drawableHeight_ = drawableHeight > 0 ? drawableHeight : windowHeight_;
}

Vec2 SdlInput::MouseToScreen(int x, int y) const {
  // Pixel centres: the window's top row y = 0 is screen row height - 1.
  float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
  float sy = static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
  // With a 400x300 window on an 800x600 drawable both scales are 2, so the mouse at (0, 0) lands
  // on (1, 599).
  return {(static_cast<float>(x) + 0.5f) * sx, static_cast<float>(drawableHeight_) - (static_cast<float>(y) + 0.5f) * sy};
}

Vec2 SdlInput::TouchToScreen(float x, float y) const {
  return {x * static_cast<float>(drawableWidth_), (1.0f - y) * static_cast<float>(drawableHeight_)};
}

int SdlInput::FingerIndexOf(int64_t touchFinger) const {
  // The used flag is tested along with the id because a free slot holds id 0 and would otherwise
  // match a finger with that id.
  for (size_t i = 1; i < touches_.size(); ++i)
    if (touches_[i].used && touches_[i].id == touchFinger) return static_cast<int>(i);
  return -1;
}

// Call only after FingerIndexOf found nothing, or one finger would hold two slots. Indexes 1 to 19
// can be given out; a further finger gets -1 and Handle ignores it.
int SdlInput::TakeFingerIndex(int64_t touchFinger) {
  for (size_t i = 1; i < touches_.size(); ++i)
    if (!touches_[i].used) {
      touches_[i] = {true, touchFinger};
      return static_cast<int>(i);
    }
  return -1;
}

// The router and the table are cleared together. A finger still on the glass has no slot
// afterwards, so its motion and lift are ignored until it touches anew.
void SdlInput::LiftAll() {
  InputRouter::ReleaseAll();
  touches_.fill(TouchSlot{});
}

bool SdlInput::IsKeyName(std::string_view name) {
  return !name.empty() && SDL_GetKeyFromName(std::string(name).c_str()) != SDLK_UNKNOWN;
}

namespace {

// Shift and the lock keys do not matter here, so Ctrl+Shift+A passes while Ctrl+Alt+A does not.
bool IsCtrlOnly(const SDL_Event& e) {
  const uint16_t mod = e.key.keysym.mod;
  return (mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_GUI)) == 0;
}

}  // namespace

bool SdlInput::OfferKey(const SDL_Event& e) const {
  // Repeats skip the handler, so holding a key does not fire a program action again and again, yet
  // they go on to the engine: a held Backspace keeps deleting.
  if (!keyHandler_ || e.key.repeat) return false;
  KeyPress press;
  press.name = SDL_GetKeyName(e.key.keysym.sym);
  const uint16_t mod = e.key.keysym.mod;
  press.alt = (mod & KMOD_ALT) != 0;
  press.ctrl = (mod & KMOD_CTRL) != 0;
  press.shift = (mod & KMOD_SHIFT) != 0;
  press.gui = (mod & KMOD_GUI) != 0;
  press.textFocus = InputRouter::WantsText();
  return keyHandler_(press);
}

SdlInput::Result SdlInput::PressKey(std::string_view name, KeyModifiers mods) {
  const SDL_Keycode key = SDL_GetKeyFromName(std::string(name).c_str());
  if (key == SDLK_UNKNOWN) return Result::None;
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  // The modifiers travel only inside the event. KeyState's left shift follows presses of that key
  // itself, so mods.shift leaves it alone.
  e.key.keysym.mod = static_cast<uint16_t>((mods.alt ? KMOD_LALT : 0) | (mods.ctrl ? KMOD_LCTRL : 0) |
                                           (mods.shift ? KMOD_LSHIFT : 0) | (mods.gui ? KMOD_LGUI : 0));
  Result down = Handle(e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  Result up = Handle(e);
  // The press decides where it has a result: Escape with no text field gives Quit on the way down
  // and None on the way up, so Quit is returned.
  return down != Result::None ? down : up;
}

void SdlInput::TypeText(std::string_view utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // One byte stays free for the terminating zero. SDL2's buffer holds 32 bytes, leaving 31: a
  // three-byte character starting at byte 30 makes n step back from 31 to 30 and opens the next
  // piece.
  constexpr size_t kRoom = sizeof(e.text.text) - 1;
  while (!utf8.empty()) {
    // Whole code points only: cut before a continuation byte.
    size_t n = std::min(utf8.size(), kRoom);
    while (n < utf8.size() && n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    // Only malformed text, a long run of continuation bytes, brings n down to 0. Taking a full
    // piece anyway keeps the loop moving; with n at 0 it would never end.
    if (n == 0) n = std::min(utf8.size(), kRoom);
    std::memcpy(e.text.text, utf8.data(), n);
    e.text.text[n] = '\0';
    Handle(e);
    utf8.remove_prefix(n);
  }
}

SdlInput::Result SdlInput::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      return Result::Quit;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          return Result::Quit;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          return Result::Resized;
        case SDL_WINDOWEVENT_LEAVE:
          InputRouter::HoverEnd(InputRouter::kMouseFinger);
          return Result::None;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Releases that happen while another window has the focus never
          // arrive: lift now rather than leave a finger pressed in the slime.
          LiftAll();
          KeyState::SetLeftShift(false);
          return Result::None;
        default:
          return Result::None;
      }
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return Result::None;
      InputRouter::PointerDown(InputRouter::kMouseFinger, MouseToScreen(e.button.x, e.button.y));
      return Result::None;
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return Result::None;
      Vec2 p = MouseToScreen(e.motion.x, e.motion.y);
      if (InputRouter::IsDown(InputRouter::kMouseFinger)) InputRouter::PointerMove(InputRouter::kMouseFinger, p);
      else InputRouter::Hover(InputRouter::kMouseFinger, p);
      return Result::None;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return Result::None;
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      // SDL negates the amounts when the system reports flipped scrolling; multiplying by -1
      // restores the usual sign.
      float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      InputRouter::Scroll(MouseToScreen(x, y), {e.wheel.preciseX * flip, e.wheel.preciseY * flip});
      return Result::None;
    }
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return Result::None;
      // PointerUp takes no position, so the finger is first moved to where the button was
      // released.
      InputRouter::PointerMove(InputRouter::kMouseFinger, MouseToScreen(e.button.x, e.button.y));
      InputRouter::PointerUp(InputRouter::kMouseFinger);
      return Result::None;
    case SDL_FINGERDOWN: {
      int index = FingerIndexOf(e.tfinger.fingerId);
      // A finger id that still has a slot keeps it, so a repeated down does not use up a second
      // one.
      if (index < 0) index = TakeFingerIndex(e.tfinger.fingerId);
      if (index >= 0) InputRouter::PointerDown(index, TouchToScreen(e.tfinger.x, e.tfinger.y));
      return Result::None;
    }
    case SDL_FINGERMOTION: {
      int index = FingerIndexOf(e.tfinger.fingerId);
      if (index >= 0) InputRouter::PointerMove(index, TouchToScreen(e.tfinger.x, e.tfinger.y));
      return Result::None;
    }
    case SDL_FINGERUP: {
      int index = FingerIndexOf(e.tfinger.fingerId);
      if (index < 0) return Result::None;
      InputRouter::PointerMove(index, TouchToScreen(e.tfinger.x, e.tfinger.y));
      InputRouter::PointerUp(index);
      // The freed index goes to the next touch: with fingers 1 and 2 down, lifting 1 lets a new
      // finger become 1 while the other stays 2.
      touches_[static_cast<size_t>(index)] = TouchSlot{};
      return Result::None;
    }
    case SDL_KEYUP:
      if (e.key.keysym.sym == SDLK_LSHIFT) KeyState::SetLeftShift(false);
      return Result::None;
    case SDL_KEYDOWN:
      // Noted before the handler is asked, so the shift state stays right even when the handler
      // takes the key.
      if (e.key.keysym.sym == SDLK_LSHIFT) KeyState::SetLeftShift(true);
      // A key the handler takes ends here with None, so a handler that takes Escape also keeps it
      // from closing the toy.
      if (OfferKey(e)) return Result::None;
      {
        const uint16_t mod = e.key.keysym.mod;
        const ui::KeyMods mods{(mod & KMOD_SHIFT) != 0, IsCtrlOnly(e)};
        // The editing shortcuts reach a field only while one has the keyboard.
        auto shortcut = [&](ui::Key k) {
          if (IsCtrlOnly(e) && InputRouter::WantsText()) InputRouter::KeyDown(k, mods);
        };
        switch (e.key.keysym.sym) {
          // Escape edits the text when a field is selected, else it closes the toy.
          case SDLK_ESCAPE:
            if (!InputRouter::WantsText()) return Result::Quit;
            InputRouter::KeyDown(ui::Key::Escape, mods);
            break;
          case SDLK_BACKSPACE: InputRouter::KeyDown(ui::Key::Backspace, mods); break;
          case SDLK_DELETE: InputRouter::KeyDown(ui::Key::Delete, mods); break;
          case SDLK_RETURN:
          case SDLK_KP_ENTER: InputRouter::KeyDown(ui::Key::Enter, mods); break;
          case SDLK_TAB: InputRouter::KeyDown(ui::Key::Tab, mods); break;
          case SDLK_LEFT: InputRouter::KeyDown(ui::Key::Left, mods); break;
          case SDLK_RIGHT: InputRouter::KeyDown(ui::Key::Right, mods); break;
          case SDLK_UP: InputRouter::KeyDown(ui::Key::Up, mods); break;
          case SDLK_DOWN: InputRouter::KeyDown(ui::Key::Down, mods); break;
          case SDLK_HOME: InputRouter::KeyDown(ui::Key::Home, mods); break;
          case SDLK_END: InputRouter::KeyDown(ui::Key::End, mods); break;
          // Without Ctrl these letters do nothing here; typed characters arrive as SDL_TEXTINPUT.
          case SDLK_a: shortcut(ui::Key::SelectAll); break;
          case SDLK_c: shortcut(ui::Key::Copy); break;
          case SDLK_x: shortcut(ui::Key::Cut); break;
          case SDLK_v: shortcut(ui::Key::Paste); break;
          default: break;
        }
      }
      return Result::None;
    case SDL_TEXTINPUT:
      InputRouter::Text(e.text.text);
      return Result::None;
    default:
      return Result::None;
  }
}

}  // namespace engine
