/*
 * Writes a row's text data into its Text widget and keeps a copy that is updated even when no
 * widget is found.
 */
#include "ui/TextScrollItem.h"

#include "engine/core/SceneNode.h"
#include "engine/ui/Text.h"

namespace slimetoy {

TextScrollItem::TextScrollItem(const TextScrollItem& o)
    : engine::CloneableComponent<TextScrollItem>(o), IScrollItem(), text(o.text.CopyFor(o.Node())) {}

void TextScrollItem::SetData(const ScrollDataRef& data) {
  // Null data also gives an empty string, replacing the row's earlier text.
  const auto* value = data ? data->As<ScrollValue<std::string>>() : nullptr;
  shown_ = value ? value->value : std::string();
  engine::ui::Text* target = text.IsSet() ? text.Get(Node()) : Node().GetComponent<engine::ui::Text>();
  if (target) target->text = shown_;
}

}  // namespace slimetoy
