/*
 * Queues pointer, scroll, text and key input and, once per update, turns it into calls on
 * PointerHandler components. ProcessEvents takes the queue, lays out the canvases if a position
 * has to be hit tested, and passes each event to its Handle method. Those ray cast for the topmost
 * graphic and climb from it to the nearest component that wants the event. Targets are remembered
 * between events as Handles, which are resolved again before each use because a handler may
 * destroy or disable widgets.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Screen.h"
#include "engine/input/FingerInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine::ui {
namespace {

// Enabled systems in the order they were enabled; the last active one is current().
std::vector<EventSystem*>& Registry() {
  static std::vector<EventSystem*> systems;
  return systems;
}

// Visits the hittable graphics of a canvas in drawing order (bottom first)
// with their screen rectangles; `hit` returns true to stop.
template <class Hit>
bool VisitHittable(const Canvas& canvas, Hit& hit) {
  bool stop = false;
  WalkCanvas(canvas, [&](WalkState& s) {
    // Returning false only skips a node's children, so `stop` also has to turn away the siblings
    // that the walk still visits.
    if (stop || !s.blocksRaycasts) return false;
    for (const auto& c : s.node->Components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (!g || !g->Enabled() || !g->raycastTarget) continue;
      if (hit(g, s)) {
        stop = true;
        return false;
      }
    }
    return true;
  });
  return stop;
}

bool Inside(const WalkState& s, Vec2 p) { return !s.clipped || s.clip.Contains(p); }

}  // namespace

enum class FedKind { Down, Move, Up, Cancel, Scroll, Text, Key };

// One queued event; `kind` decides which of the other fields carry meaning.
struct EventSystem::Fed {
  FedKind kind;
  int id = 0;
  Vec2 pos;
  Vec2 steps;
  std::string text;
  Key key = Key::Enter;
  KeyMods mods{};
};

// State of one pointer id, kept between events so that deltas, hover and the targets of a press
// carry over.
struct EventSystem::Pointer {
  int id = 0;
  bool down = false;
  PointerEventData data;
  Handle press;   // receives up (and click)
  Handle drag;    // may take a drag
  Handle hover;
  bool dragging = false;
};

// The serial is checked before the node is touched, and the component is looked up by address
// before it is dereferenced, since either may have been destroyed since the handle was made. A
// disabled component also gives null.
PointerHandler* EventSystem::Handle::Get() const {
  if (!component || !SceneNode::IsAlive(node, serial)) return nullptr;
  for (const auto& c : node->Components())
    if (c.get() == component) return component->IsActiveAndEnabled() ? dynamic_cast<PointerHandler*>(component) : nullptr;
  return nullptr;
}

EventSystem::EventSystem() { SetOrder(-1000); }  // input first, before the frame's other steps
// Only the drag threshold is copied; queued input, pointers and selection stay with the original.
EventSystem::EventSystem(const EventSystem& o) : CloneableComponent<EventSystem>(o), pixelDragThreshold(o.pixelDragThreshold) {}
EventSystem::~EventSystem() { OnDisable(); }

EventSystem* EventSystem::current() {
  auto& e = Registry();
  for (auto it = e.rbegin(); it != e.rend(); ++it)
    if ((*it)->IsActiveAndEnabled()) return *it;
  return nullptr;
}

void EventSystem::OnEnable() {
  auto& e = Registry();
  // Removing first avoids a duplicate entry and makes the system enabled last the current one.
  e.erase(std::remove(e.begin(), e.end(), this), e.end());
  e.push_back(this);
  // A touch that begins over the interface is the interface's, not the scene's.
  FingerInput::SetInterfaceHitTest([](Vec2 screen) {
    // Looks up the current system at each call instead of capturing this one, so the installed
    // test outlives any single system; with none active it reports no hit.
    EventSystem* es = current();
    return es && es->RaycastAny(screen);
  });
}

void EventSystem::OnDisable() {
  auto& e = Registry();
  e.erase(std::remove(e.begin(), e.end(), this), e.end());
}

void EventSystem::OnUpdate() { ProcessEvents(); }

// --- feeding ---------------------------------------------------------------

void EventSystem::PointerDown(int id, Vec2 p) { fed_.push_back({FedKind::Down, id, p, {}, {}, Key::Enter}); }
void EventSystem::PointerMove(int id, Vec2 p) { fed_.push_back({FedKind::Move, id, p, {}, {}, Key::Enter}); }
void EventSystem::PointerUp(int id, Vec2 p) { fed_.push_back({FedKind::Up, id, p, {}, {}, Key::Enter}); }
// Carries no position: HandleUp ignores the point when cancelled.
void EventSystem::PointerCancel(int id) { fed_.push_back({FedKind::Cancel, id, {}, {}, {}, Key::Enter}); }
void EventSystem::Scroll(Vec2 p, Vec2 steps) { fed_.push_back({FedKind::Scroll, 0, p, steps, {}, Key::Enter}); }
void EventSystem::TextInput(std::string utf8) {
  fed_.push_back({FedKind::Text, 0, {}, {}, std::move(utf8), Key::Enter});
}
void EventSystem::KeyDown(Key key, KeyMods mods) { fed_.push_back({FedKind::Key, 0, {}, {}, {}, key, mods}); }

void EventSystem::ProcessEvents() {
  if (fed_.empty()) return;
  std::vector<Fed> events;
  events.swap(fed_);  // handlers may feed more; those wait for the next call
  bool laidOut = false;
  for (const Fed& e : events) {
    if (!laidOut && (e.kind == FedKind::Down || e.kind == FedKind::Move || e.kind == FedKind::Up ||
                     e.kind == FedKind::Scroll)) {
      LayOutCanvases();  // hit tests need current rectangles
      laidOut = true;
    }
    switch (e.kind) {
      case FedKind::Down: HandleDown(e.id, e.pos); break;
      case FedKind::Move: HandleMove(e.id, e.pos); break;
      case FedKind::Up: HandleUp(e.id, e.pos, false); break;
      case FedKind::Cancel: HandleUp(e.id, {}, true); break;
      case FedKind::Scroll: HandleScroll(e.pos, e.steps); break;
      // Goes to whatever is selected by now, so a press earlier in the same batch decides who
      // receives the text.
      case FedKind::Text:
        if (PointerHandler* h = selected_.Get()) h->OnTextInput(e.text);
        break;
      case FedKind::Key:
        if (PointerHandler* h = selected_.Get()) h->OnKeyDown(e.key, e.mods);
        break;
    }
  }
}

void EventSystem::LayOutCanvases() {
  for (const Canvas* c : CanvasesBottomFirst(Node().GetScene())) LayoutRebuilder::RebuildCanvas(*c);
}

// --- routing ---------------------------------------------------------------

EventSystem::Pointer& EventSystem::PointerFor(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return p;
  // The entry stays after the pointer goes up, so its hover and last position are still known at
  // the next event.
  pointers_.push_back({});
  pointers_.back().id = id;
  pointers_.back().data.pointerId = id;
  return pointers_.back();
}

// `kind` is a mask and one shared bit is enough. The nearest node wins, then the first matching
// component on it; the climb includes the canvas node and ends there.
EventSystem::Handle EventSystem::HandlerAbove(SceneNode* node, unsigned kind) {
  for (SceneNode* n = node; n; n = n->Parent()) {
    for (const auto& c : n->Components()) {
      auto* h = dynamic_cast<PointerHandler*>(c.get());
      if (h && c->IsActiveAndEnabled() && (h->PointerEvents() & kind)) return {n, n->Serial(), c.get()};
    }
    if (n->GetComponent<Canvas>()) break;
  }
  return {};
}

EventSystem::Handle EventSystem::HandlerAt(Vec2 p, unsigned kind) const {
  std::vector<Graphic*> hits = RaycastAll(p);
  if (hits.empty()) return {};
  // Only the topmost graphic counts: if nothing above it in the tree wants the event, widgets
  // drawn behind it do not get it either.
  return HandlerAbove(&hits.front()->Node(), kind);
}

Component* EventSystem::PressTargetAt(Vec2 screenPoint) const {
  return HandlerAt(screenPoint, PointerHandler::kDown | PointerHandler::kClick | PointerHandler::kSelect).component;
}

// The old widget hears its exit before the new one hears its enter; one that has been destroyed or
// disabled meanwhile gets no exit.
void EventSystem::UpdateHover(Pointer& ptr, const Handle& now) {
  if (now == ptr.hover) return;
  if (PointerHandler* old = ptr.hover.Get()) old->OnPointerExit(ptr.data);
  ptr.hover = now;
  if (PointerHandler* h = ptr.hover.Get()) h->OnPointerEnter(ptr.data);
}

void EventSystem::HandleDown(int id, Vec2 p) {
  Pointer& ptr = PointerFor(id);
  if (ptr.down) HandleUp(id, ptr.data.position, true);  // a second down without an up
  // Fetched again because the handlers called by HandleUp may have changed the pointers.
  Pointer& pt = PointerFor(id);
  pt.down = true;
  pt.dragging = false;
  pt.data.delta = {0, 0};
  pt.data.position = pt.data.pressPosition = p;
  pt.data.dragging = false;
  pt.data.eligibleForClick = true;

  std::vector<Graphic*> hits = RaycastAll(p);
  SceneNode* top = hits.empty() ? nullptr : &hits.front()->Node();
  UpdateHover(pt, HandlerAbove(top, PointerHandler::kHover));

  // Selection moves to what was pressed, or away from everything.
  Handle sel = HandlerAbove(top, PointerHandler::kSelect);
  // Pressing empty space gives an empty handle, which clears the selection.
  if (!(sel == selected_)) SetSelected(sel.node);

  // A widget that takes only clicks is remembered here too, but the kDown test below keeps
  // OnPointerDown from it.
  pt.press = HandlerAbove(top, PointerHandler::kDown | PointerHandler::kClick);
  // Looked up separately from the press, so a button inside a draggable view can hold the press
  // while the view waits for a drag.
  pt.drag = HandlerAbove(top, PointerHandler::kDrag);
  if (PointerHandler* d = pt.drag.Get()) d->OnInitializePotentialDrag(pt.data);
  if (PointerHandler* h = pt.press.Get(); h && (h->PointerEvents() & PointerHandler::kDown)) h->OnPointerDown(pt.data);
}

void EventSystem::HandleMove(int id, Vec2 p) {
  Pointer& ptr = PointerFor(id);
  ptr.data.delta = p - ptr.data.position;
  ptr.data.position = p;
  // Hover changes only while the pointer is up; during a press it stays put until HandleUp looks
  // again.
  if (!ptr.down) {
    UpdateHover(ptr, HandlerAt(p, PointerHandler::kHover));
    return;
  }
  if (!ptr.dragging) {
    // The threshold grows with screen density: a setting of 10 at 192 dpi needs 20 pixels from the
    // press point, compared as 400 squared. Without a drag target no drag starts, so the press
    // stays eligible for a click however far it moves.
    const float threshold = pixelDragThreshold * Screen::Dpi() / 96.0f;
    PointerHandler* d = ptr.drag.Get();
    if (!d || (p - ptr.data.pressPosition).SqrMagnitude() < threshold * threshold) return;
    // The drag wins over the press when they are different widgets.
    if (!(ptr.drag == ptr.press)) {
      // Releases the pressed widget now; clearing the handle keeps HandleUp from sending it a
      // second up or a click.
      if (PointerHandler* h = ptr.press.Get(); h && (h->PointerEvents() & PointerHandler::kDown))
        h->OnPointerUp(ptr.data);
      ptr.press = {};
    }
    ptr.data.eligibleForClick = false;
    ptr.dragging = ptr.data.dragging = true;
    d->OnBeginDrag(ptr.data);
  }
  // Also runs for the move that began the drag, so OnBeginDrag is followed at once by OnDrag; the
  // handle is resolved again in case the first call removed the widget.
  if (PointerHandler* d = ptr.drag.Get()) d->OnDrag(ptr.data);
}

void EventSystem::HandleUp(int id, Vec2 p, bool cancelled) {
  Pointer& ptr = PointerFor(id);
  // An up without a down does nothing, while a cancel still ends the hover.
  if (!ptr.down) {
    if (cancelled) UpdateHover(ptr, {});
    return;
  }
  if (!cancelled) {
    ptr.data.delta = p - ptr.data.position;
    ptr.data.position = p;
  }
  ptr.down = false;
  // Targets and data are copied and the pointer is reset before any handler runs, so the calls
  // below do not depend on `ptr` staying valid.
  Handle press = ptr.press;
  Handle drag = ptr.drag;
  const bool dragging = ptr.dragging;
  const bool clickable = ptr.data.eligibleForClick && !cancelled;
  ptr.press = ptr.drag = {};
  ptr.dragging = false;
  PointerEventData data = ptr.data;
  data.dragging = false;

  if (PointerHandler* h = press.Get(); h && (h->PointerEvents() & PointerHandler::kDown)) h->OnPointerUp(data);
  if (clickable) {
    // A click needs the release to find the same handler as the press: pressed on A and released
    // over B, A gets its up but neither gets a click.
    const Handle over = HandlerAt(p, PointerHandler::kDown | PointerHandler::kClick);
    if (PointerHandler* h = press.Get(); h && over == press && (h->PointerEvents() & PointerHandler::kClick))
      h->OnPointerClick(data);
  }
  if (dragging)
    if (PointerHandler* d = drag.Get()) d->OnEndDrag(data);
  Pointer& after = PointerFor(id);  // handlers may have fed or changed pointers
  // Cast again, because the handlers above may have changed what lies under the pointer.
  UpdateHover(after, cancelled ? Handle{} : HandlerAt(p, PointerHandler::kHover));
}

void EventSystem::HandleScroll(Vec2 p, Vec2 steps) {
  Handle h = HandlerAt(p, PointerHandler::kScroll);
  if (PointerHandler* s = h.Get()) {
    PointerEventData data;
    data.position = p;
    data.scrollDelta = steps;
    s->OnScroll(data);
  }
}

// --- selection -------------------------------------------------------------

SceneNode* EventSystem::Selected() const { return selected_.Get() ? selected_.node : nullptr; }

void EventSystem::SetSelected(SceneNode* node) {
  Handle next = node ? HandlerAbove(node, PointerHandler::kSelect) : Handle{};
  // HandlerAbove may have climbed to a parent; that result is refused, so a node without a
  // selectable handler of its own clears the selection.
  if (next.node != node) next = {};  // only the node's own handler
  if (next == selected_) return;
  Handle old = selected_;
  // Stored before either call, so OnDeselect already sees the new selection.
  selected_ = next;
  if (PointerHandler* h = old.Get()) h->OnDeselect();
  if (PointerHandler* h = selected_.Get()) h->OnSelect();
}

bool EventSystem::WantsTextInput() const {
  PointerHandler* h = selected_.Get();
  return h && h->WantsTextInput();
}

// --- ray casts -------------------------------------------------------------

std::vector<Graphic*> EventSystem::RaycastAll(Vec2 screenPoint) const {
  std::vector<Graphic*> hits;
  std::vector<Graphic*> canvasHits;
  std::vector<const Canvas*> canvases = CanvasesBottomFirst(Node().GetScene());
  // Canvases are taken top first and each one's hits are reversed from drawing order, so the front
  // is what is drawn last. If the upper canvas draws b1 then b2 over a lower a1, the result is b2,
  // b1, a1.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    canvasHits.clear();
    auto collect = [&](Graphic* g, const WalkState& s) {
      if (Inside(s, screenPoint) && g->RaycastRect(screenPoint, s.screen)) canvasHits.push_back(g);
      return false;
    };
    VisitHittable(**it, collect);
    hits.insert(hits.end(), canvasHits.rbegin(), canvasHits.rend());
  }
  return hits;
}

bool EventSystem::RaycastAny(Vec2 screenPoint) const {
  auto probe = [&](Graphic* g, const WalkState& s) {
    return Inside(s, screenPoint) && g->RaycastRect(screenPoint, s.screen);
  };
  // Order is irrelevant to a yes or no, so the first hit ends the search; a raycast target counts
  // even when no handler would take the event.
  for (const Canvas* c : CanvasesBottomFirst(Node().GetScene()))
    if (VisitHittable(*c, probe)) return true;
  return false;
}

}  // namespace engine::ui
