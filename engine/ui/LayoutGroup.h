// Layout groups stack the active children of their node in a row
// (HorizontalLayoutGroup, left to right) or a column (VerticalLayoutGroup,
// top to bottom) inside the padding, `spacing` apart. On an axis whose child
// size the group controls, each child gets its preferred size plus a share of
// the room left (all children alike with childForceExpand, else by their
// flexible sizes); on other axes children keep their own sizes. What does not
// fill the room is placed by childAlignment. Children are re-anchored to the
// group's top-left corner. LayoutElement tells a group what a child asks for;
// ContentSizeFitter sizes a node to what its content asks for.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"

namespace engine::ui {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component, public LayoutDriver {
 public:
  Padding padding;
  float spacing = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;

  // What the group asks for: padding, children and spacing.
  LayoutSizes Sizes() const;
  void LayoutChildren() override;
  virtual bool IsVertical() const = 0;

 protected:
  void CopyGroupSettings(const LayoutGroup& o);
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  HorizontalLayoutGroup() = default;
  HorizontalLayoutGroup(const HorizontalLayoutGroup& o) : LayoutGroup() { CopyGroupSettings(o); }
  bool IsVertical() const override { return false; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<HorizontalLayoutGroup>(*this); }
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  VerticalLayoutGroup() = default;
  VerticalLayoutGroup(const VerticalLayoutGroup& o) : LayoutGroup() { CopyGroupSettings(o); }
  bool IsVertical() const override { return true; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<VerticalLayoutGroup>(*this); }
};

// Overrides what a node asks for in a layout group; negative values are unset.
class LayoutElement : public CloneableComponent<LayoutElement> {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };

// Sizes its own rectangle to what the node's content (layout group or text) asks for.
class ContentSizeFitter : public CloneableComponent<ContentSizeFitter>, public LayoutDriver {
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  void LayoutSize() override;
};

}  // namespace engine::ui
