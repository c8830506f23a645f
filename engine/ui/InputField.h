// InputField: one line of text the user types into. Pressing on the field
// selects it (the event system then sends it typed text and keys) with a
// blinking caret; Left/Right/Home/End move the caret, Backspace/Delete erase,
// Enter ends editing and Escape ends it with the text the edit started from.
// Every change of the text fires onValueChanged; leaving the field (Enter,
// Escape, pressing elsewhere) fires onEndEdit; a field that is disabled or
// hidden while edited stops editing silently. Control characters and line
// breaks are not accepted; characterLimit (code points, 0 = none) is kept.
// The text component shows the text (scrolled so the caret stays in view;
// give its parent a RectMask to clip it) and the placeholder shows while the
// text is empty. A readOnly field still takes the focus and moves its caret
// (so its text can be read through and copied whole) but takes no typing,
// erasing or pasting; SetText still changes it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Cloneable.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {

class InputField : public Cloneable<InputField, Selectable> {
 public:
  InputField() = default;
  InputField(const InputField& o);

  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  int characterLimit = 0;
  bool readOnly = false;
  Rgba caretColor{0.3f, 0.3f, 0.4f, 1};
  float caretBlinkRate = 0.85f;  // blinks per second; 0: steady
  Event<std::string> onValueChanged;
  Event<std::string> onEndEdit;
  std::vector<std::string> onValueChangedHandlers;
  std::vector<std::string> onEndEditHandlers;

  const std::string& text() const { return text_; }
  // Sets the text (cut to the limit, invalid characters dropped); fires onValueChanged when it changed.
  void SetText(std::string value);
  void SetTextWithoutNotify(std::string value);
  bool isFocused() const { return focused_; }
  size_t CaretPosition() const { return caret_; }  // byte index
  void SetCaretPosition(size_t byte);

  // Starts / ends editing as if the field was pressed / left.
  void ActivateInputField();
  void DeactivateInputField();

  unsigned PointerEvents() const override { return kDown | kHover | kSelect; }
  void OnPointerDown(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnTextInput(std::string_view utf8) override;
  void OnKeyDown(Key key) override;
  bool WantsTextInput() const override { return focused_; }
  void OnUpdate() override;
  void OnDisable() override;

 private:
  std::string Clean(std::string_view s, size_t room) const;
  size_t CodePointCount(const std::string& s) const;
  void Changed();
  void EndEdit();
  void Refresh();

  std::string text_;
  std::string original_;  // the text when editing began (Escape restores it)
  size_t caret_ = 0;
  bool focused_ = false;
  float blinkStart_ = 0;
};

}  // namespace engine::ui
