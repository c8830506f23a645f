#include "engine/input/FingerInput.h"

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

enum class EventKind { Down, Move, Up };

struct FedEvent {
  EventKind kind;
  int index;
  Vec2 screen;
};

struct Slot {
  Finger finger;
  bool used = false;
  bool isNew = false;      // went down in the current Update
  bool liftNext = false;   // an up arrived in its down frame: lift in the next Update
};

// Fixed pool so that listed pointers stay put and a frame allocates nothing.
struct State {
  std::array<Slot, FingerInput::kMaxFingers> slots;
  std::vector<Finger*> listed;
  std::vector<FedEvent> pending;
  std::vector<FedEvent> carried;  // events that must wait for the next Update
  bool warnedFull = false;
  State() {
    listed.reserve(FingerInput::kMaxFingers);
    pending.reserve(64);
    carried.reserve(16);
  }
};

State& S() {
  static State s;
  return s;
}

Slot* SlotOf(Finger* f) {
  for (Slot& s : S().slots)
    if (&s.finger == f) return &s;
  return nullptr;
}

Slot* FindSlot(int index) {
  for (Slot& s : S().slots)
    if (s.used && s.finger.index == index) return &s;
  return nullptr;
}

FingerInput::InterfaceHitTest& HitTest() {
  static FingerInput::InterfaceHitTest test = nullptr;
  return test;
}

bool StartsOverInterface(Vec2 screen) { return HitTest() && HitTest()(screen); }

void Release(Slot& s) {
  auto& l = S().listed;
  l.erase(std::remove(l.begin(), l.end(), &s.finger), l.end());
  s = Slot{};
}

}  // namespace

void FingerInput::FingerDown(int index, Vec2 screen) { S().pending.push_back({EventKind::Down, index, screen}); }
void FingerInput::FingerMove(int index, Vec2 screen) { S().pending.push_back({EventKind::Move, index, screen}); }
void FingerInput::FingerUp(int index) { S().pending.push_back({EventKind::Up, index, {}}); }

void FingerInput::Update() {
  State& st = S();
  const float dt = Time::UnscaledDelta();

  // Fingers that read as up in the last frame leave the list.
  for (Slot& s : st.slots)
    if (s.used && !s.finger.set) Release(s);

  for (Finger* f : st.listed) {
    Slot* s = SlotOf(f);
    s->isNew = false;
    f->lastSet = f->set;
    f->lastScreenPosition = f->screenPosition;
    if (s->liftNext) {
      s->liftNext = false;
      f->set = false;
    }
  }

  // Events carried over from the last Update come first, in their order.
  st.carried.swap(st.pending);
  st.pending.insert(st.pending.end(), st.carried.begin(), st.carried.end());
  st.carried.clear();
  // (pending now holds: carried events, then this frame's events.)

  for (const FedEvent& e : st.pending) {
    Slot* s = FindSlot(e.index);
    switch (e.kind) {
      case EventKind::Down:
        if (s && s->finger.set && !s->liftNext) {
          s->finger.screenPosition = e.screen;  // repeated down: a move
        } else if (s) {
          st.carried.push_back(e);  // same index still reading up: press again next frame
        } else {
          Slot* freeSlot = nullptr;
          for (Slot& c : st.slots)
            if (!c.used) { freeSlot = &c; break; }
          if (!freeSlot) {
            if (!st.warnedFull) log::Warning("FingerInput: too many fingers at once; extra touches ignored");
            st.warnedFull = true;
            break;
          }
          freeSlot->used = true;
          freeSlot->isNew = true;
          Finger& f = freeSlot->finger;
          f = Finger{};
          f.index = e.index;
          f.set = true;
          f.lastSet = false;
          f.startScreenPosition = f.lastScreenPosition = f.screenPosition = e.screen;
          f.startedOverInterface = StartsOverInterface(e.screen);
          st.listed.push_back(&f);
        }
        break;
      case EventKind::Move:
        if (s && s->finger.set && !s->liftNext) s->finger.screenPosition = e.screen;
        break;
      case EventKind::Up:
        if (!s || !s->finger.set || s->liftNext) break;
        if (s->isNew) s->liftNext = true;  // it must read as down once first
        else s->finger.set = false;
        break;
    }
  }
  st.pending.clear();

  for (Finger* f : st.listed) {
    Slot* s = SlotOf(f);
    if (s->isNew) continue;
    f->age += dt;
    f->totalMovement += Vec2::Distance(f->screenPosition, f->lastScreenPosition);
  }
}

const std::vector<Finger*>& FingerInput::Fingers() { return S().listed; }

Finger* FingerInput::Find(int index) {
  Slot* s = FindSlot(index);
  return s ? &s->finger : nullptr;
}

void FingerInput::ListFirst(std::span<const int> indices) {
  auto& l = S().listed;
  auto front = l.begin();
  for (int index : indices) {
    auto it = std::find_if(front, l.end(), [index](const Finger* f) { return f->index == index; });
    if (it == l.end()) continue;
    std::rotate(front, it, it + 1);  // keeps the others' order
    ++front;
  }
}

void FingerInput::SetInterfaceHitTest(InterfaceHitTest test) { HitTest() = test; }

Vec3 FingerInput::ScreenToWorld(Vec2 screen, float distance) {
  Finger probe;
  probe.screenPosition = screen;
  return probe.GetWorldPosition(distance);
}

void FingerInput::Reset() {
  State& st = S();
  for (Slot& s : st.slots) s = Slot{};
  st.listed.clear();
  st.pending.clear();
  st.carried.clear();
  st.warnedFull = false;
}

}  // namespace engine
