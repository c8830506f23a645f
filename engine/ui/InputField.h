// InputField: a line of text the user types into (or a wrapped text to read
// through). Pressing on the field selects it (the event system then sends it
// typed text and keys) with a blinking caret.
//
//   keys      Left/Right (with word: by words), Home/End; with Shift they
//             extend the selection. Backspace/Delete erase (the selection, if
//             any); Enter ends editing, Escape ends it with the text the edit
//             started from. SelectAll, Copy, Cut, Paste (the platform's
//             Ctrl+A/C/X/V) go through the clipboard the platform installed
//             (TextClipboard.h); Copy with nothing selected copies the whole text.
//   pointer   a press puts the caret there, a drag with the mouse selects, a
//             double press selects a word, a triple press everything. A touch
//             drag on a field inside a scroll view scrolls the view instead.
//
// Typed or pasted text replaces the selection. Control characters and line
// breaks are not accepted. characterLimit (code points, 0 = none) is kept:
// typing stops at it, and a paste that does not fit is refused whole at once
// (onPasteRefused tells how long it was and how much room there was, so the
// owner can say so). The optional counter text shows how many characters are
// left once counterFrom or fewer remain; typing that the limit stops gives a
// sign: the counter flashes in limitColor and fades back (0.6 s), and
// onLimitReached fires.
//
// Every change of the text fires onValueChanged; leaving the field (Enter,
// Escape, pressing elsewhere) fires onEndEdit; a field that is disabled or
// hidden while edited stops editing silently. The text component shows the
// text (scrolled so the caret stays in view; give its parent a RectMask to
// clip it) and the placeholder shows while the text is empty. A readOnly field
// still takes the focus, moves its caret and selects (so its text can be read
// through and copied) but takes no typing, erasing, cutting or pasting;
// SetText still changes it.
//
// Cost: an edit costs what it changes (the text after the caret moves once in
// memory; the layout is made again only from the edit on), not the length of
// the whole text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Cloneable.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {

// A paste refused for not fitting under the character limit.
struct PasteRefusal {
  size_t characters = 0;  // code points the paste would have added
  size_t room = 0;        // code points there was room for
};

class InputField : public Cloneable<InputField, Selectable> {
 public:
  InputField() = default;
  InputField(const InputField& o);

  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  Ref<Text> counter;             // shows the characters left near the limit (optional)
  int characterLimit = 0;
  int counterFrom = 10;          // the counter shows once this many or fewer are left
  bool readOnly = false;
  Rgba caretColor{0.3f, 0.3f, 0.4f, 1};
  Rgba selectionColor{0.66f, 0.8f, 1.0f, 0.75f};
  float caretBlinkRate = 0.85f;  // blinks per second; 0: steady
  Rgba limitColor{0.93f, 0.3f, 0.45f, 1};  // the counter's flash when typing meets the limit
  static constexpr float kLimitSignalSeconds = 0.6f;
  Event<std::string> onValueChanged;
  Event<std::string> onEndEdit;
  Event<PasteRefusal> onPasteRefused;
  Event<size_t> onLimitReached;  // typed characters refused at the limit (the limit)
  std::vector<std::string> onValueChangedHandlers;
  std::vector<std::string> onEndEditHandlers;
  std::vector<std::string> onPasteRefusedHandlers;  // HandlerCall.value: the room there was

  const std::string& text() const { return text_; }
  // Code points of the text.
  size_t Length() const { return length_; }
  // Sets the text (cut to the limit, invalid characters dropped); fires onValueChanged when it changed.
  void SetText(std::string value);
  void SetTextWithoutNotify(std::string value);
  bool isFocused() const { return focused_; }
  size_t CaretPosition() const { return caret_; }  // byte index
  void SetCaretPosition(size_t byte);              // also empties the selection
  // The selection as bytes [begin, end); empty when begin == end.
  size_t SelectionBegin() const { return std::min(anchor_, caret_); }
  size_t SelectionEnd() const { return std::max(anchor_, caret_); }
  std::string SelectedText() const { return text_.substr(SelectionBegin(), SelectionEnd() - SelectionBegin()); }
  // Selects bytes [anchor, caret) (either order; the caret end moves with Shift+arrows).
  void Select(size_t anchor, size_t caret);
  void SelectAll() { Select(0, text_.size()); }
  // Replaces the selection by `text` as a paste does: refused whole (false,
  // onPasteRefused) when it does not fit under the limit; false for a read-only field.
  bool Paste(std::string_view text);

  // Starts / ends editing as if the field was pressed / left.
  void ActivateInputField();
  void DeactivateInputField();

  unsigned PointerEvents() const override { return kDown | kHover | kSelect | kDrag; }
  void OnPointerDown(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnTextInput(std::string_view utf8) override;
  void OnKeyDown(Key key, KeyMods mods) override;
  bool WantsTextInput() const override { return focused_; }
  void OnUpdate() override;
  void OnDisable() override;

 private:
  // `s` without control characters, at most `room` code points (counted into `count`).
  static std::string Clean(std::string_view s, size_t room, size_t* count = nullptr);
  static size_t CountCodePoints(std::string_view s);
  size_t Room() const;  // code points that still fit (SIZE_MAX without a limit)
  // Replaces the selection by already cleaned text of `count` code points.
  void ReplaceSelection(std::string_view insert, size_t count);
  void MoveCaret(size_t byte, bool extend);
  size_t WordStart(size_t byte) const;
  size_t WordEnd(size_t byte) const;
  Text* Shown() const;
  class ScrollView* ScrollViewAbove() const;
  void Resync(Text& t);
  void Changed();
  void EndEdit();
  void Refresh();
  void ShowCounter();
  void SignalLimit();

  std::string text_;
  size_t length_ = 0;     // code points of text_
  std::string original_;  // the text when editing began (Escape restores it)
  size_t caret_ = 0;
  size_t anchor_ = 0;     // the selection's other end (== caret_: none)
  bool focused_ = false;
  float blinkStart_ = 0;
  float lastPress_ = -10;  // for double and triple presses
  Vec2 lastPressAt_{};
  int presses_ = 0;
  bool selectingDrag_ = false;
  bool forwardingDrag_ = false;
  bool limitSignalling_ = false;
  float limitSignalStart_ = 0;
  Rgba counterColor_{};  // the counter's own colour while it flashes
};

}  // namespace engine::ui
