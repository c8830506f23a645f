/*
 * Edits one line of UTF-8 text in text_, with caret_ as a byte index into it. Typing, erasing and
 * Escape change both first, then call Refresh to update the text component and placeholder, then
 * Changed to notify, so handlers see the finished state. Selection drives focus: OnSelect starts
 * an edit and OnDeselect ends it through EndEdit, while OnUpdate blinks the caret and scrolls it
 * into view.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Handlers.h"

namespace engine::ui {

// Focus, caret and the Escape text are not copied, so a copy starts unfocused. Listeners on the
// two events stay behind too, while the named handler lists come along.
InputField::InputField(const InputField& o)
    : Cloneable<InputField, Selectable>(o),
      textComponent(o.textComponent.CopyFor(o.Node())),
      placeholder(o.placeholder.CopyFor(o.Node())),
      characterLimit(o.characterLimit),
      readOnly(o.readOnly),
      caretColor(o.caretColor),
      caretBlinkRate(o.caretBlinkRate),
      onValueChangedHandlers(o.onValueChangedHandlers),
      onEndEditHandlers(o.onEndEditHandlers),
      text_(o.text_) {}

size_t InputField::CodePointCount(const std::string& s) const { return DecodeUtf8(s).size(); }

// room counts code points, not bytes, and dropped characters use none of it: with room 2, "a", a
// line break, "bc" gives "ab".
std::string InputField::Clean(std::string_view s, size_t room) const {
  std::string out;
  size_t taken = 0;
  const std::string in(s);
  for (const CodePoint& c : DecodeUtf8(in)) {
    if (taken >= room) break;
    if (c.cp < 0x20 || c.cp == 0x7F || c.cp == 0xFFFD) continue;  // controls, breaks, broken bytes
    const size_t next = NextCodePoint(in, c.byte);
    out.append(in, c.byte, next - c.byte);
    ++taken;
  }
  return out;
}

void InputField::SetTextWithoutNotify(std::string value) {
  text_ = Clean(value, characterLimit > 0 ? static_cast<size_t>(characterLimit) : SIZE_MAX);
  caret_ = std::min(caret_, text_.size());
  // Outside an edit the caret rests at the end; during one it stays put unless the new text is
  // shorter.
  if (!focused_) caret_ = text_.size();
  Refresh();
}

void InputField::SetText(std::string value) {
  // Compared after cleaning, so input that differs just by dropped characters fires nothing.
  const std::string before = text_;
  SetTextWithoutNotify(std::move(value));
  if (text_ != before) Changed();
}

// Clamps to the text, then steps back over UTF-8 continuation bytes (10xxxxxx): byte 1 of a
// leading two-byte character becomes 0.
void InputField::SetCaretPosition(size_t byte) {
  byte = std::min(byte, text_.size());
  while (byte > 0 && byte < text_.size() && (static_cast<unsigned char>(text_[byte]) & 0xC0) == 0x80) --byte;
  caret_ = byte;
  blinkStart_ = Time::UnscaledNow();
  Refresh();
}

void InputField::Changed() {
  if (!onValueChangedHandlers.empty()) {
    HandlerCall call;
    call.sender = this;
    call.text = text_;
    InvokeHandlers(onValueChangedHandlers, call, "onValueChanged of \"" + Node().Name() + "\"");
  }
  onValueChanged.Invoke(text_);
}

void InputField::EndEdit() {
  if (!focused_) return;
  // Cleared before the handlers run, so a handler that ends the edit again returns at the check
  // above and onEndEdit is not repeated.
  focused_ = false;
  Refresh();
  if (!onEndEditHandlers.empty()) {
    HandlerCall call;
    call.sender = this;
    call.text = text_;
    InvokeHandlers(onEndEditHandlers, call, "onEndEdit of \"" + Node().Name() + "\"");
  }
  onEndEdit.Invoke(text_);
}

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  if (EventSystem* es = EventSystem::current(); es && es->Selected() != &Node()) {
    es->SetSelected(&Node());  // calls OnSelect
    if (focused_) return;
  }
  // Covers having no event system, and a node that is selected but not focused.
  OnSelect();
}

void InputField::DeactivateInputField() {
  if (EventSystem* es = EventSystem::current(); es && es->Selected() == &Node()) {
    es->SetSelected(nullptr);  // calls OnDeselect
    return;
  }
  OnDeselect();
}

void InputField::OnSelect() {
  Selectable::OnSelect();
  // Selecting again during an edit must not overwrite original_, or Escape would restore
  // half-edited text.
  if (!IsInteractable() || focused_) return;
  focused_ = true;
  original_ = text_;
  caret_ = text_.size();
  blinkStart_ = Time::UnscaledNow();
  Refresh();
}

void InputField::OnDeselect() {
  Selectable::OnDeselect();
  EndEdit();
}

void InputField::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  // The press already selected the field (focus, caret at the end); a press
  // on the text puts the caret there.
  if (Text* t = textComponent.Get(Node()); t && focused_ && !text_.empty()) SetCaretPosition(t->ByteIndexAt(e.position));
}

void InputField::OnTextInput(std::string_view utf8) {
  if (!focused_ || !IsInteractable() || readOnly) return;
  const size_t have = CodePointCount(text_);
  // With limit 5 and "abc" present, room is 2, so typing "xyz" adds "xy". The >= test keeps the
  // unsigned subtraction from wrapping when the text is already over the limit.
  const size_t room = characterLimit > 0 ? (have >= static_cast<size_t>(characterLimit) ? 0 : characterLimit - have)
                                         : SIZE_MAX;
  const std::string add = Clean(utf8, room);
  if (add.empty()) return;
  text_.insert(caret_, add);
  caret_ += add.size();
  blinkStart_ = Time::UnscaledNow();
  Refresh();
  Changed();
}

void InputField::OnKeyDown(Key key) {
  if (!focused_) return;
  blinkStart_ = Time::UnscaledNow();
  switch (key) {
    case Key::Backspace:
      if (caret_ > 0 && !readOnly) {
        const size_t from = PrevCodePoint(text_, caret_);
        text_.erase(from, caret_ - from);
        caret_ = from;
        Refresh();
        Changed();
      }
      break;
    case Key::Delete:
      if (caret_ < text_.size() && !readOnly) {
        text_.erase(caret_, NextCodePoint(text_, caret_) - caret_);
        Refresh();
        Changed();
      }
      break;
    case Key::Left: SetCaretPosition(PrevCodePoint(text_, caret_)); break;
    case Key::Right: SetCaretPosition(NextCodePoint(text_, caret_)); break;
    case Key::Home:
    case Key::Up: SetCaretPosition(0); break;
    case Key::End:
    case Key::Down: SetCaretPosition(text_.size()); break;
    case Key::Escape:
      // The text is restored before deactivating, so onValueChanged for the undo comes ahead of
      // onEndEdit.
      if (text_ != original_) {
        text_ = original_;
        caret_ = text_.size();
        Refresh();
        Changed();
      }
      DeactivateInputField();
      break;
    case Key::Enter:
    case Key::Tab: DeactivateInputField(); break;
  }
}

void InputField::Refresh() {
  Text* t = textComponent.IsSet() ? textComponent.Get(Node()) : nullptr;
  if (t) {
    t->text = text_;
    t->caretColor = caretColor;
  }
  if (Graphic* p = placeholder.Get(Node())) p->SetEnabled(text_.empty());
}

void InputField::OnUpdate() {
  Selectable::OnUpdate();
  Text* t = textComponent.Get(Node());
  if (!t) return;
  if (t->text != text_) t->text = text_;
  bool show = focused_;
  if (show && caretBlinkRate > 0) {
    // At 0.85 blinks per second a cycle lasts about 1.18 s and the caret shows for its first half.
    // Typing and key presses reset blinkStart_, so it is visible right after them.
    const float phase = std::fmod((Time::UnscaledNow() - blinkStart_) * caretBlinkRate, 1.0f);
    show = phase < 0.5f;
  }
  t->caretIndex = show ? static_cast<int>(caret_) : -1;
  t->caretColor = caretColor;
  // Keep the caret inside the visible width.
  const Rect r = CanvasRectOf(t->Node());
  if (focused_ && r.width > 0) {
    const float x = t->CaretAt(caret_).x;
    // Scrolls just far enough: with width 100, caret width 2 and x = 150, scrollX becomes 52 and
    // the caret sits at 98, the last place it fits.
    if (x - t->scrollX > r.width - t->caretWidth) t->scrollX = x - r.width + t->caretWidth;
    if (x - t->scrollX < 0) t->scrollX = x;
    if (t->scrollX < 0) t->scrollX = 0;
  } else {
    t->scrollX = 0;
  }
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  // Going away ends the edit without events: the scene may be shutting down
  // and the handlers gone. (Pressing anything else ends it with onEndEdit.)
  focused_ = false;
  Refresh();
  if (Text* t = textComponent.Get(Node())) t->caretIndex = -1;
}

}  // namespace engine::ui
