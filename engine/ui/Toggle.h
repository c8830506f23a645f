// Toggle: an on/off selectable. A click flips it; isOn changes fire
// onValueChanged (handlers bound by name first, then listeners) only when
// the state really changes. `graphic` shows while on and `offGraphic` while
// off, fading over fadeDuration. In a ToggleGroup at most one toggle is on;
// unless the group allows switching off, clicking the one that is on keeps it on.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Cloneable.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class ToggleGroup;

class Toggle : public Cloneable<Toggle, Selectable> {
 public:
  Toggle() = default;
  Toggle(const Toggle& o);
  ~Toggle() override { Leave(); }

  Ref<Graphic> graphic;
  Ref<Graphic> offGraphic;
  Event<bool> onValueChanged;
  std::vector<std::string> onValueChangedHandlers;

  bool isOn() const { return isOn_; }
  // Sets the state; listeners hear it when it changed. In a group, turning
  // on turns the others off; turning off the group's last one is refused
  // unless the group allows switching off.
  void SetIsOn(bool on);
  // Sets the state without notifying anyone (group rules still apply).
  void SetIsOnWithoutNotify(bool on);

  ToggleGroup* Group() const;
  // Joins `group` (null: none); takes effect at once when enabled.
  void SetGroup(ToggleGroup* group);
  void SetGroupPath(std::string path);

  unsigned PointerEvents() const override { return kDown | kHover | kClick; }
  void OnPointerClick(PointerEventData& e) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnUpdate() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void Join();
  void Leave();

  bool isOn_ = false;
  Ref<ToggleGroup> group_;
  ToggleGroup* joined_ = nullptr;
};

class ToggleGroup : public CloneableComponent<ToggleGroup> {
 public:
  ToggleGroup() = default;
  ToggleGroup(const ToggleGroup& o) : CloneableComponent<ToggleGroup>(o), allowSwitchOff(o.allowSwitchOff) {}
  ~ToggleGroup() override;

  bool allowSwitchOff = false;

  // Enabled member toggles, in the order they joined.
  const std::vector<Toggle*>& Toggles() const { return toggles_; }
  bool AnyTogglesOn() const;
  Toggle* FirstActiveToggle() const;
  void SetAllTogglesOff(bool notify = true);

 private:
  friend class Toggle;
  void Add(Toggle* t);
  void Remove(Toggle* t);
  void NotifyOn(Toggle* on, bool notify);
  std::vector<Toggle*> toggles_;
};

}  // namespace engine::ui
