/*
 * Turns raw pointer and key input into calls on the current event system and the touch layer. A
 * fixed table records which fingers are down and where: a press claims a slot, moves and the lift
 * look it up, and the lift frees it. Where a tracked press, move or lift goes to both sides, the
 * interface hears of it first. Hovering, scrolling, typed text and keys bypass the table's slots
 * and reach the interface alone.
 */
#include "engine/platform/InputRouter.h"

#include <array>

#include "engine/input/FingerInput.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

namespace engine {
namespace {

struct Pointer {
  int finger = -1;  // -1: slot free
  Vec2 position;
};

// Fixed table: input arrives every frame and must not allocate.
std::array<Pointer, FingerInput::kMaxFingers> gPointers;

// Also finds room for a new finger: Find(-1) gives the first free slot, or null when the table is
// full.
Pointer* Find(int finger) {
  for (Pointer& p : gPointers)
    if (p.finger == finger) return &p;
  return nullptr;
}

// The interface's side of each pointer event (none without an event system).
void InterfaceDown(int finger, Vec2 screen) {
  if (ui::EventSystem* es = ui::EventSystem::current()) es->PointerDown(finger, screen);
}
void InterfaceMove(int finger, Vec2 screen) {
  if (ui::EventSystem* es = ui::EventSystem::current()) es->PointerMove(finger, screen);
}
void InterfaceUp(int finger, Vec2 screen) {
  if (ui::EventSystem* es = ui::EventSystem::current()) es->PointerUp(finger, screen);
}

}  // namespace

void InputRouter::PointerDown(int finger, Vec2 screen) {
  // -1 marks a free slot, so a negative index would match one below and pass for a finger already
  // down.
  if (finger < 0) return;
  if (Find(finger)) {
    PointerMove(finger, screen);
    return;
  }
  Pointer* slot = Find(-1);
  // More fingers than the touch layer takes: it logs the overflow once.
  if (!slot) {
    // The finger gets no slot, so its later moves and lift are dropped here and the interface
    // never hears of it.
    FingerInput::FingerDown(finger, screen);
    return;
  }
  slot->finger = finger;
  slot->position = screen;
  InterfaceDown(finger, screen);
  FingerInput::FingerDown(finger, screen);
}

void InputRouter::PointerMove(int finger, Vec2 screen) {
  Pointer* p = Find(finger);
  if (!p) return;
  // A repeated position is not passed on.
  if (p->position.x == screen.x && p->position.y == screen.y) return;
  p->position = screen;
  InterfaceMove(finger, screen);
  FingerInput::FingerMove(finger, screen);
}

void InputRouter::PointerUp(int finger) {
  Pointer* p = Find(finger);
  if (!p) return;
  // The position is copied and the slot freed before the calls below, so code they run already
  // sees this finger as up.
  Vec2 at = p->position;
  p->finger = -1;
  InterfaceUp(finger, at);
  FingerInput::FingerUp(finger);
}

void InputRouter::ReleaseAll() {
  for (Pointer& p : gPointers)
    if (p.finger >= 0) PointerUp(p.finger);
}

bool InputRouter::IsDown(int finger) { return finger >= 0 && Find(finger) != nullptr; }

Vec2 InputRouter::Position(int finger) {
  const Pointer* p = finger >= 0 ? Find(finger) : nullptr;
  return p ? p->position : Vec2{};
}

void InputRouter::Hover(int finger, Vec2 screen) {
  if (!IsDown(finger)) InterfaceMove(finger, screen);
}

void InputRouter::HoverEnd(int finger) {
  if (IsDown(finger)) return;
  if (ui::EventSystem* es = ui::EventSystem::current()) es->PointerCancel(finger);
}

void InputRouter::Scroll(Vec2 screen, Vec2 steps) {
  if (ui::EventSystem* es = ui::EventSystem::current()) es->Scroll(screen, steps);
}

void InputRouter::Text(std::string_view utf8) {
  if (ui::EventSystem* es = ui::EventSystem::current()) es->TextInput(std::string(utf8));
}

void InputRouter::KeyDown(ui::Key key, ui::KeyMods mods) {
  if (ui::EventSystem* es = ui::EventSystem::current()) es->KeyDown(key, mods);
}

bool InputRouter::WantsText() {
  ui::EventSystem* es = ui::EventSystem::current();
  return es && es->WantsTextInput();
}

std::optional<std::string> InputRouter::SelectedFieldText() {
  ui::EventSystem* es = ui::EventSystem::current();
  SceneNode* selected = es ? es->Selected() : nullptr;
  ui::InputField* field = selected ? selected->GetComponent<ui::InputField>() : nullptr;
  // A selected field counts only while it is focused and editable.
  if (!field || !field->isFocused() || field->readOnly) return std::nullopt;
  return field->text();
}

void InputRouter::Reset() { gPointers.fill(Pointer{}); }

}  // namespace engine
