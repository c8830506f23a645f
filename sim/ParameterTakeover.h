// ParameterTakeover: some of the slime's parameters taken over for a while
// (a workshop stage stirs with its own values), put back when the takeover
// ends: when it goes out of scope (the stage finished, was cut short by a
// cancel, failed, or its task was destroyed), or at Restore().
//
// The values come back only onto the slime they were taken from: when the
// slime was rebuilt meanwhile (Init: another slime was loaded, say the saved
// one after a cancel) its values are its own and stay, and when the slime
// is gone nothing happens.
#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <utility>

#include "sim/Slime.h"
#include "sim/SlimeParameters.h"

namespace slimetoy {

class [[nodiscard]] ParameterTakeover {
 public:
  ParameterTakeover() = default;
  // Remembers the slime's current values of `taken`.
  ParameterTakeover(Slime& slime, std::initializer_list<SlimeParameter> taken)
      : slime_(slime.Lifetime()), rebuilds_(slime.Rebuilds()), saved_(slime.parameters) {
    for (SlimeParameter id : taken) taken_[static_cast<size_t>(id)] = true;
  }
  ParameterTakeover(const ParameterTakeover&) = delete;
  ParameterTakeover& operator=(const ParameterTakeover&) = delete;
  ParameterTakeover(ParameterTakeover&& o) noexcept
      : slime_(std::exchange(o.slime_, {})), rebuilds_(o.rebuilds_), saved_(o.saved_), taken_(o.taken_) {}
  ParameterTakeover& operator=(ParameterTakeover&& o) noexcept {
    if (this != &o) {
      Restore();
      slime_ = std::exchange(o.slime_, {});
      rebuilds_ = o.rebuilds_;
      saved_ = o.saved_;
      taken_ = o.taken_;
    }
    return *this;
  }
  ~ParameterTakeover() { Restore(); }

  // Puts the taken parameters back (once; later calls do nothing).
  void Restore() noexcept {
    std::shared_ptr<Slime* const> alive = slime_.lock();
    slime_.reset();
    if (!alive) return;
    Slime& slime = **alive;
    if (slime.Rebuilds() != rebuilds_) return;
    for (size_t i = 0; i < taken_.size(); ++i)
      if (taken_[i]) CopyParameter(static_cast<SlimeParameter>(i), saved_, slime.parameters);
  }
  // Whether the values are still to be put back.
  bool Active() const { return !slime_.expired(); }
  // The slime's values when the takeover began.
  const SlimeParameters& Saved() const { return saved_; }

 private:
  std::weak_ptr<Slime* const> slime_;
  uint64_t rebuilds_ = 0;
  SlimeParameters saved_;
  std::array<bool, kSlimeParameterCount> taken_{};
};

}  // namespace slimetoy
