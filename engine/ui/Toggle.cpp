/*
 * Keeps on/off switches and lets a group turn its other members off when one goes on. Changes of
 * state go through Toggle::Set, which checks the group's rule, stores the state, has the group
 * switch the others off and then tells handlers and listeners. The link is held on both sides,
 * joined_ in the toggle and toggles_ in the group, while group_ only remembers which group to join
 * on enabling.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/ui/Handlers.h"

namespace engine::ui {

// The copy starts with joined_ null and without the onValueChanged listeners; it enters a group's
// list when its own Join runs.
Toggle::Toggle(const Toggle& o)
    : Cloneable<Toggle, Selectable>(o),
      graphic(o.graphic.CopyFor(o.Node())),
      offGraphic(o.offGraphic.CopyFor(o.Node())),
      onValueChangedHandlers(o.onValueChangedHandlers),
      isOn_(o.isOn_),
      group_(o.group_.CopyFor(o.Node())) {}

ToggleGroup* Toggle::Group() const { return group_.Get(Node()); }

void Toggle::SetGroup(ToggleGroup* group) {
  Leave();
  group_.Set(group);
  if (IsActiveAndEnabled()) Join();
}

void Toggle::SetGroupPath(std::string path) {
  Leave();
  group_.SetPath(std::move(path));
  if (IsActiveAndEnabled()) Join();
}

// joined_ is set before the yield below, so Set finds the other member that is on and lets this
// one go off.
void Toggle::Join() {
  ToggleGroup* g = group_.IsSet() ? group_.Get(Node()) : nullptr;
  if (g == joined_) return;
  Leave();
  if (!g) return;
  joined_ = g;
  g->Add(this);
  // A group keeps at most one toggle on: a newcomer that is on yields.
  if (isOn_)
    for (Toggle* t : g->toggles_)
      if (t != this && t->isOn_) {
        Set(false, true);
        break;
      }
}

void Toggle::Leave() {
  if (joined_) joined_->Remove(this);
  joined_ = nullptr;
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

// With A on and B clicked, B is stored as on first, then A goes off and reports, and B reports
// last.
void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  if (!on && joined_ && !joined_->allowSwitchOff) {
    // The group's last toggle stays on.
    bool other = false;
    for (Toggle* t : joined_->toggles_)
      if (t != this && t->isOn_) other = true;
    if (!other) return;
  }
  isOn_ = on;
  if (on && joined_) joined_->NotifyOn(this, notify);
  if (!notify) return;
  HandlerCall call;
  call.sender = this;
  call.on = on;
  if (!onValueChangedHandlers.empty())
    InvokeHandlers(onValueChangedHandlers, call, "onValueChanged of \"" + Node().Name() + "\"");
  onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!IsInteractable()) return;
  SetIsOn(!isOn_);
}

// Joining comes before the fades because it may turn this toggle off; the graphics then start at
// their end values.
void Toggle::OnEnable() {
  Selectable::OnEnable();
  Join();
  if (Graphic* g = graphic.Get(Node())) g->fade = isOn_ ? 1.0f : 0.0f;
  if (Graphic* g = offGraphic.Get(Node())) g->fade = isOn_ ? 0.0f : 1.0f;
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  Leave();
}

void Toggle::OnDestroy() { Leave(); }

void Toggle::OnUpdate() {
  Selectable::OnUpdate();
  // With fadeDuration 0.1 and a frame of 0.015 s the step is 0.015 / 0.15 = 0.1, so a full fade
  // takes about ten frames; zero or less finishes in one update.
  const float step = colors.fadeDuration > 0 ? Time::UnscaledDelta() / (colors.fadeDuration * 1.5f) : 1.0f;
  auto fadeTo = [&](Graphic* g, float target) {
    if (!g) return;
    g->fade = g->fade < target ? std::min(target, g->fade + step) : std::max(target, g->fade - step);
  };
  fadeTo(graphic.Get(Node()), isOn_ ? 1.0f : 0.0f);
  fadeTo(offGraphic.Get(Node()), isOn_ ? 0.0f : 1.0f);
}

// --- ToggleGroup -----------------------------------------------------------

ToggleGroup::~ToggleGroup() {
  // A member may outlive the group; clearing joined_ keeps its later Leave from calling into a
  // destroyed object.
  for (Toggle* t : toggles_) t->joined_ = nullptr;
}

void ToggleGroup::Add(Toggle* t) {
  if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::Remove(Toggle* t) { toggles_.erase(std::remove(toggles_.begin(), toggles_.end(), t), toggles_.end()); }

void ToggleGroup::NotifyOn(Toggle* on, bool notify) {
  const std::vector<Toggle*> members = toggles_;  // listeners may change membership
  for (Toggle* t : members)
    if (t != on && t->isOn_ && t->joined_ == this) {
      t->joined_ = nullptr;  // outside the group for a moment, so the rule does not refuse it
      t->Set(false, notify);
      if (std::find(toggles_.begin(), toggles_.end(), t) != toggles_.end() && !t->joined_) t->joined_ = this;
    }
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Toggle* t) { return t->isOn_; });
}

Toggle* ToggleGroup::FirstActiveToggle() const {
  for (Toggle* t : toggles_)
    if (t->isOn_) return t;
  return nullptr;
}

// Lifts the rule during the loop so that even the last member goes off, then puts the group's own
// setting back.
void ToggleGroup::SetAllTogglesOff(bool notify) {
  const bool keep = allowSwitchOff;
  allowSwitchOff = true;
  const std::vector<Toggle*> members = toggles_;
  for (Toggle* t : members) t->Set(false, notify);
  allowSwitchOff = keep;
}

}  // namespace engine::ui
