// Cloneable<Derived, Base>: gives a widget derived from another widget type
// the Clone() that Scene::Instantiate uses (through Derived's copy constructor).
#pragma once

#include <memory>

#include "engine/core/Component.h"

namespace engine::ui {

template <class Derived, class Base>
class Cloneable : public Base {
 public:
  Cloneable() = default;
  Cloneable(const Cloneable&) = default;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace engine::ui
