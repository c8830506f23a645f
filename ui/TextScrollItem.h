// TextScrollItem: a ready-made display object for FastScroller dynamic rows
// whose data is text (ScrollValue<std::string>): it writes the text into a
// Text widget of the row. Data of another type leaves the text empty.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/NodeRef.h"
#include "ui/IScrollItem.h"

namespace engine::ui {
class Text;
}

namespace slimetoy {

class TextScrollItem : public engine::CloneableComponent<TextScrollItem>, public IScrollItem {
 public:
  // The Text to write to (a path from the row's root; unset: the root's own Text).
  engine::Ref<engine::ui::Text> text;

  TextScrollItem() = default;
  TextScrollItem(const TextScrollItem& o);

  void SetData(const ScrollDataRef& data) override;
  // The text last written.
  const std::string& Shown() const { return shown_; }

 private:
  std::string shown_;
};

}  // namespace slimetoy
