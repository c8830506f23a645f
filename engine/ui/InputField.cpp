/*
 * Edits a UTF-8 string held in text_ and mirrors it into a separate text component. The caret and
 * anchor are byte offsets, while limits and length_ count code points, so edits have to keep both
 * in step. Typing, erasing, cutting and accepted pastes meet in ReplaceSelection, which updates
 * the string, the mirror and the caret before it announces the change. Selection by the event
 * system opens an edit and deselection closes it. OnUpdate then passes caret, selection and scroll
 * position to the text component.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneNode.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextClipboard.h"

namespace engine::ui {
namespace {

constexpr float kMultiPressSeconds = 0.4f;  // presses closer than this make a double or triple press
constexpr float kMultiPressPixels = 8;      // ... when this near each other (at 96 dpi)

// Character classes for words: blanks, word characters, punctuation.
int ClassOf(char32_t c) {
  if (c == ' ' || c == '\t') return 0;
  // Everything from 0x80 up counts as a word character, so accented letters and other scripts do
  // not split a word.
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80) return 1;
  return 2;
}

}  // namespace

// Copies settings and text, but not the edit in progress: focus, caret, presses and drags start
// fresh. The Event members are left out as well, so listeners added in code stay with the source,
// while handlers bound by name are carried over.
InputField::InputField(const InputField& o)
    : Cloneable<InputField, Selectable>(o),
      textComponent(o.textComponent.CopyFor(o.Node())),
      placeholder(o.placeholder.CopyFor(o.Node())),
      counter(o.counter.CopyFor(o.Node())),
      characterLimit(o.characterLimit),
      counterFrom(o.counterFrom),
      readOnly(o.readOnly),
      caretColor(o.caretColor),
      selectionColor(o.selectionColor),
      caretBlinkRate(o.caretBlinkRate),
      limitColor(o.limitColor),
      onValueChangedHandlers(o.onValueChangedHandlers),
      onEndEditHandlers(o.onEndEditHandlers),
      onPasteRefusedHandlers(o.onPasteRefusedHandlers),
      text_(o.text_),
      length_(o.length_) {}

size_t InputField::CountCodePoints(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += DecodeAt(s, i, nullptr)) ++n;
  return n;
}

// Dropped characters use up no room: with room 2, "a\nbc" gives "ab" and a count of 2. The count
// stops at `room`, so a caller that needs the full length passes SIZE_MAX.
std::string InputField::Clean(std::string_view s, size_t room, size_t* count) {
  std::string out;
  size_t taken = 0;
  char32_t cp = 0;
  for (size_t i = 0; i < s.size() && taken < room;) {
    const size_t len = DecodeAt(s, i, &cp);
    if (!(cp < 0x20 || cp == 0x7F || cp == 0xFFFD)) {  // controls, breaks, broken bytes
      out.append(s.substr(i, len));
      ++taken;
    }
    i += len;
  }
  if (count) *count = taken;
  return out;
}

size_t InputField::Room() const {
  if (characterLimit <= 0) return SIZE_MAX;
  // Selected characters are about to be replaced, so they count as free. With limit 10, length 10
  // and 3 selected, 7 are kept and 3 fit.
  const size_t selected = CountCodePoints(std::string_view(text_).substr(SelectionBegin(), SelectionEnd() - SelectionBegin()));
  const size_t kept = length_ - selected;
  const size_t limit = static_cast<size_t>(characterLimit);
  // The comparison comes first because the limit may have been lowered below the present length,
  // and the unsigned subtraction would wrap.
  return kept >= limit ? 0 : limit - kept;
}

Text* InputField::Shown() const { return textComponent.IsSet() ? textComponent.Get(Node()) : nullptr; }

void InputField::Resync(Text& t) {
  t.editsNotified = true;
  t.text = text_;
  // The whole string was swapped, so the change is marked from byte 0.
  t.MarkTextChanged(0);
}

void InputField::SetTextWithoutNotify(std::string value) {
  text_ = Clean(value, characterLimit > 0 ? static_cast<size_t>(characterLimit) : SIZE_MAX, &length_);
  caret_ = std::min(caret_, text_.size());
  // Outside an edit the caret rests at the end; during one it keeps its offset, cut to the new
  // size.
  if (!focused_) caret_ = text_.size();
  anchor_ = caret_;
  if (Text* t = Shown()) Resync(*t);
  Refresh();
}

void InputField::SetText(std::string value) {
  const std::string before = text_;
  SetTextWithoutNotify(std::move(value));
  // Compared after cleaning, so a value that differs only in dropped characters fires nothing.
  if (text_ != before) Changed();
}

// A position inside a multi-byte character steps back to its first byte: in "aé", byte 2 becomes
// 1. Restarting the blink makes the caret visible right after it moves.
void InputField::SetCaretPosition(size_t byte) {
  byte = std::min(byte, text_.size());
  while (byte > 0 && byte < text_.size() && (static_cast<unsigned char>(text_[byte]) & 0xC0) == 0x80) --byte;
  caret_ = anchor_ = byte;
  blinkStart_ = Time::UnscaledNow();
  Refresh();
}

void InputField::Select(size_t anchor, size_t caret) {
  SetCaretPosition(anchor);
  // SetCaretPosition moves both ends, so the adjusted anchor is saved here and put back after the
  // caret is placed.
  const size_t a = caret_;
  SetCaretPosition(caret);
  anchor_ = a;
}

// The limit is not checked here: callers pass cleaned text that fits, with its code point count.
// An empty insert over an empty selection changes nothing and fires nothing.
void InputField::ReplaceSelection(std::string_view insert, size_t count) {
  const size_t from = SelectionBegin(), to = SelectionEnd();
  if (from == to && insert.empty()) return;
  // Must run before the replace, while the removed characters can still be counted. Length 5 with
  // 2 selected and 3 inserted gives 6.
  length_ = length_ - CountCodePoints(std::string_view(text_).substr(from, to - from)) + count;
  text_.replace(from, to - from, insert);
  if (Text* t = Shown()) {
    // The partial edit is valid only if the component still holds the old text, which the sizes
    // check. Replacing 2 of 10 bytes by 3 leaves text_ at 11, and 10 + 3 equals 11 + 2. Otherwise
    // the whole text is sent again.
    if (t->editsNotified && t->text.size() + insert.size() == text_.size() + (to - from)) t->ReplaceText(from, to - from, insert);
    else Resync(*t);
  }
  caret_ = anchor_ = from + insert.size();
  blinkStart_ = Time::UnscaledNow();
  Refresh();
  // Comes last because handlers may read or set the text, and by now all state agrees.
  Changed();
}

bool InputField::Paste(std::string_view pasted) {
  if (readOnly || !IsInteractable()) return false;
  size_t count = 0;
  // Cleaned without a limit, so a refusal can report the full size: 5 characters into room for 2
  // gives {5, 2}.
  const std::string add = Clean(pasted, SIZE_MAX, &count);
  const size_t room = Room();
  if (count > room) {
    const PasteRefusal refusal{count, room};
    if (!onPasteRefusedHandlers.empty()) {
      HandlerCall call;
      call.sender = this;
      call.value = static_cast<float>(room);
      InvokeHandlers(onPasteRefusedHandlers, call, "onPasteRefused of \"" + Node().Name() + "\"");
    }
    onPasteRefused.Invoke(refusal);
    return false;
  }
  // A paste with nothing usable in it succeeds without an event; over a selection it goes on and
  // erases the selection.
  if (add.empty() && SelectionBegin() == SelectionEnd()) return true;
  ReplaceSelection(add, count);
  return true;
}

void InputField::Changed() {
  ShowCounter();
  if (!onValueChangedHandlers.empty()) {
    HandlerCall call;
    call.sender = this;
    call.text = text_;
    InvokeHandlers(onValueChangedHandlers, call, "onValueChanged of \"" + Node().Name() + "\"");
  }
  // Reads text_ after the named handlers ran, so it passes on a text that one of them has set.
  onValueChanged.Invoke(text_);
}

void InputField::EndEdit() {
  if (!focused_) return;
  // Cleared before the handlers run, so a handler that deactivates the field again does not end
  // the edit twice.
  focused_ = false;
  anchor_ = caret_;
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
    // If the event system did not start the edit, or the node was already selected, OnSelect is
    // called directly below.
    if (focused_) return;
  }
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
  // Selecting a field already being edited must not move the caret or overwrite the text that
  // Escape restores.
  if (!IsInteractable() || focused_) return;
  focused_ = true;
  original_ = text_;
  caret_ = anchor_ = text_.size();
  blinkStart_ = Time::UnscaledNow();
  Refresh();
}

void InputField::OnDeselect() {
  Selectable::OnDeselect();
  EndEdit();
}

// Takes the class of the character before `byte` and walks back while it stays the same. In "foo
// bar", 7 gives 4, and 4 gives 3 because the blank is a run of its own.
size_t InputField::WordStart(size_t byte) const {
  byte = std::min(byte, text_.size());
  if (byte == 0) return 0;
  char32_t cp = 0;
  size_t at = PrevCodePoint(text_, byte);
  DecodeAt(text_, at, &cp);
  const int cls = ClassOf(cp);
  while (at > 0) {
    const size_t prev = PrevCodePoint(text_, at);
    DecodeAt(text_, prev, &cp);
    if (ClassOf(cp) != cls) break;
    at = prev;
  }
  return at;
}

// The forward counterpart looks at the character at `byte`: in "foo bar", 0 gives 3 and 3 gives 4.
size_t InputField::WordEnd(size_t byte) const {
  char32_t cp = 0;
  if (byte >= text_.size()) return text_.size();
  DecodeAt(text_, byte, &cp);
  const int cls = ClassOf(cp);
  while (byte < text_.size()) {
    const size_t len = DecodeAt(text_, byte, &cp);
    if (ClassOf(cp) != cls) break;
    byte += len;
  }
  return byte;
}

void InputField::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  // The press already selected the field (focus, caret at the end); a press
  // on the text puts the caret there, a second and a third one close by
  // select the word and everything.
  const float now = Time::UnscaledNow();
  // Scales with the screen: 8 pixels at 96 dpi, 16 at 192.
  const float near = kMultiPressPixels * Screen::Dpi() / 96.0f;
  // Time and distance are measured from the previous press, not from the first of the series.
  presses_ = now - lastPress_ < kMultiPressSeconds && (e.position - lastPressAt_).SqrMagnitude() < near * near
                 ? presses_ + 1
                 : 1;
  lastPress_ = now;
  lastPressAt_ = e.position;
  Text* t = Shown();
  if (!t || !focused_ || text_.empty()) return;
  const size_t at = t->ByteIndexAt(e.position);
  if (presses_ == 2) {
    // The word under the press (the character after the caret place, or before it at the end).
    const size_t on = at < text_.size() ? at : PrevCodePoint(text_, at);
    // WordStart looks at the character before its argument, so it gets the place after the pressed
    // one. A press at byte 4 of "foo bar" calls WordStart(5) and WordEnd(4), which selects 4 to 7,
    // "bar".
    Select(WordStart(NextCodePoint(text_, on)), WordEnd(on));
  } else if (presses_ >= 3) {
    SelectAll();
  } else {
    SetCaretPosition(at);
  }
}

// Finds the nearest ancestor whose scroll view is active and enabled, searching anew on each call.
ScrollView* InputField::ScrollViewAbove() const {
  for (SceneNode* n = Node().Parent(); n; n = n->Parent())
    if (auto* sv = n->GetComponent<ScrollView>(); sv && sv->IsActiveAndEnabled()) return sv;
  return nullptr;
}

void InputField::OnInitializePotentialDrag(PointerEventData& e) {
  // Touches scroll the view the field lies in; the mouse selects.
  if (e.pointerId != 0)
    if (ScrollView* sv = ScrollViewAbove()) sv->OnInitializePotentialDrag(e);
}

void InputField::OnBeginDrag(PointerEventData& e) {
  selectingDrag_ = forwardingDrag_ = false;
  if (e.pointerId != 0) {
    if (ScrollView* sv = ScrollViewAbove()) {
      forwardingDrag_ = true;
      sv->OnBeginDrag(e);
    }
    // A touch drag never selects, even when there is no scroll view to take it.
    return;
  }
  // After a double or triple press the drag is ignored, so small movements do not spoil the word
  // or full selection.
  selectingDrag_ = focused_ && Shown() && presses_ < 2;
  // The selection starts where the press began, not where the pointer is by now.
  if (selectingDrag_) anchor_ = Shown()->ByteIndexAt(e.pressPosition);
}

void InputField::OnDrag(PointerEventData& e) {
  if (forwardingDrag_) {
    if (ScrollView* sv = ScrollViewAbove()) sv->OnDrag(e);
    return;
  }
  if (!selectingDrag_ || !focused_) return;
  if (Text* t = Shown()) {
    // SetCaretPosition would collapse the selection, so the fixed end is saved and restored.
    const size_t a = anchor_;
    SetCaretPosition(t->ByteIndexAt(e.position));
    anchor_ = a;
  }
}

void InputField::OnEndDrag(PointerEventData& e) {
  if (forwardingDrag_)
    if (ScrollView* sv = ScrollViewAbove()) sv->OnEndDrag(e);
  selectingDrag_ = forwardingDrag_ = false;
}

void InputField::OnTextInput(std::string_view utf8) {
  if (!focused_ || !IsInteractable() || readOnly) return;
  size_t count = 0, typed = 0;
  const std::string add = Clean(utf8, Room(), &count);  // typing stops at the limit
  // Counts what would have gone in without a limit. With room for 2, typing "abc" inserts "ab" and
  // signals, since 3 exceeds 2. Without a limit the counts are equal, so SignalLimit runs only
  // when there is one.
  Clean(utf8, SIZE_MAX, &typed);
  if (typed > count) SignalLimit();
  // Input that leaves nothing to insert does not erase the selection.
  if (add.empty()) {
    ShowCounter();
    return;
  }
  ReplaceSelection(add, count);
}

void InputField::SignalLimit() {
  Text* c = counter.IsSet() ? counter.Get(Node()) : nullptr;
  // Saved only when no flash is running; otherwise the flash colour would be taken for the
  // counter's own.
  if (c && !limitSignalling_) counterColor_ = c->color;
  limitSignalling_ = true;
  limitSignalStart_ = Time::UnscaledNow();
  if (c) c->color = limitColor;
  ShowCounter();
  onLimitReached.Invoke(static_cast<size_t>(characterLimit));
}

void InputField::MoveCaret(size_t byte, bool extend) {
  const size_t a = anchor_;
  SetCaretPosition(byte);
  if (extend) anchor_ = a;
}

void InputField::OnKeyDown(Key key, KeyMods mods) {
  if (!focused_) return;
  blinkStart_ = Time::UnscaledNow();
  const bool selected = SelectionBegin() != SelectionEnd();
  switch (key) {
    case Key::Backspace:
      if (readOnly) break;
      // With nothing selected, the anchor moves to span the character or word to erase, and
      // ReplaceSelection removes it like any selection. At byte 0 the span stays empty and nothing
      // fires.
      if (!selected && caret_ > 0) anchor_ = mods.word ? WordStart(caret_) : PrevCodePoint(text_, caret_);
      ReplaceSelection({}, 0);
      break;
    case Key::Delete:
      if (readOnly) break;
      if (!selected && caret_ < text_.size()) anchor_ = mods.word ? WordEnd(caret_) : NextCodePoint(text_, caret_);
      ReplaceSelection({}, 0);
      break;
    case Key::Left:
      // Without Shift, an arrow key first collapses the selection to its edge on that side instead
      // of moving on.
      if (selected && !mods.shift) MoveCaret(SelectionBegin(), false);
      else MoveCaret(mods.word ? WordStart(caret_) : PrevCodePoint(text_, caret_), mods.shift);
      break;
    case Key::Right:
      if (selected && !mods.shift) MoveCaret(SelectionEnd(), false);
      else MoveCaret(mods.word ? WordEnd(caret_) : NextCodePoint(text_, caret_), mods.shift);
      break;
    case Key::Home:
    case Key::Up: MoveCaret(0, mods.shift); break;
    case Key::End:
    case Key::Down: MoveCaret(text_.size(), mods.shift); break;
    case Key::SelectAll: SelectAll(); break;
    case Key::Copy: ClipboardSetText(selected ? SelectedText() : text_); break;
    case Key::Cut:
      if (!selected || readOnly) break;
      // The text is erased only once the clipboard has accepted it, so a failed cut loses nothing.
      if (ClipboardSetText(SelectedText())) ReplaceSelection({}, 0);
      break;
    case Key::Paste:
      if (readOnly) break;
      if (auto clip = ClipboardGetText(); clip && !clip->empty()) Paste(*clip);
      break;
    case Key::Escape:
      // The old text is restored and announced before editing ends, so onValueChanged precedes
      // onEndEdit and both report the restored text.
      if (text_ != original_) {
        text_ = original_;
        length_ = CountCodePoints(text_);
        caret_ = anchor_ = text_.size();
        if (Text* t = Shown()) Resync(*t);
        Refresh();
        Changed();
      }
      DeactivateInputField();
      break;
    case Key::Enter:
    case Key::Tab: DeactivateInputField(); break;
  }
}

void InputField::ShowCounter() {
  Text* c = counter.IsSet() ? counter.Get(Node()) : nullptr;
  if (!c) return;
  const size_t limit = characterLimit > 0 ? static_cast<size_t>(characterLimit) : 0;
  // Stays 0 when the text is longer than the limit. With limit 100 and counterFrom 10, length 92
  // shows 8 left and length 85 shows nothing.
  const size_t left = limit > length_ ? limit - length_ : 0;
  const bool show = limit > 0 && counterFrom >= 0 && left <= static_cast<size_t>(counterFrom) && !readOnly;
  c->text = show ? (left == 0 ? std::string("No characters left") : left == 1 ? std::string("1 character left")
                                                                                : std::to_string(left) + " characters left")
                 : std::string();
  c->SetEnabled(show);
}

void InputField::Refresh() {
  if (Text* t = Shown()) t->caretColor = caretColor;
  if (Graphic* p = placeholder.Get(Node())) p->SetEnabled(text_.empty());
  ShowCounter();
}

void InputField::OnUpdate() {
  Selectable::OnUpdate();
  if (limitSignalling_) {
    // The counter's flash at the limit fades back to its own colour.
    const float t = (Time::UnscaledNow() - limitSignalStart_) / kLimitSignalSeconds;
    Text* c = counter.IsSet() ? counter.Get(Node()) : nullptr;
    if (t >= 1 || !c) {
      if (c) c->color = counterColor_;
      limitSignalling_ = false;
    } else {
      // Squaring keeps the flash strong at first: halfway through, the colour is only a quarter of
      // the way back.
      c->color = Rgba::Lerp(limitColor, counterColor_, t * t);
    }
  }
  Text* t = Shown();
  if (!t) return;
  // Only this field changes its text component; a size that differs means someone did anyway.
  if (!t->editsNotified || t->text.size() != text_.size()) Resync(*t);
  bool show = focused_;
  if (show && caretBlinkRate > 0) {
    // The caret shows for the first half of each cycle: at 0.85 blinks per second, about 0.59 s on
    // and 0.59 s off.
    const float phase = std::fmod((Time::UnscaledNow() - blinkStart_) * caretBlinkRate, 1.0f);
    show = phase < 0.5f;
  }
  t->caretIndex = show ? static_cast<int>(caret_) : -1;
  t->caretColor = caretColor;
  t->selectionColor = selectionColor;
  t->selectionBegin = focused_ ? SelectionBegin() : 0;
  t->selectionEnd = focused_ ? SelectionEnd() : 0;
  // Keep the caret inside the visible width (one-line fields).
  const Rect r = CanvasRectOf(t->Node());
  if (focused_ && r.width > 0 && t->horizontalOverflow == HorizontalWrapMode::Overflow) {
    const float x = t->CaretAt(caret_).x;
    // Scrolls just far enough for the whole caret to fit: width 200, caret width 2 and x 250 give
    // scrollX 52, which puts the caret at 198.
    if (x - t->scrollX > r.width - t->caretWidth) t->scrollX = x - r.width + t->caretWidth;
    if (x - t->scrollX < 0) t->scrollX = x;
    if (t->scrollX < 0) t->scrollX = 0;
  } else {
    // A field that is not being edited, or whose text wraps, shows its text from the start.
    t->scrollX = 0;
  }
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  // Going away ends the edit without events: the scene may be shutting down
  // and the handlers gone. (Pressing anything else ends it with onEndEdit.)
  focused_ = false;
  anchor_ = caret_;
  Refresh();
  if (Text* t = Shown()) {
    // OnUpdate normally writes these, so they are cleared here without waiting for another update.
    t->caretIndex = -1;
    t->selectionBegin = t->selectionEnd = 0;
  }
}

}  // namespace engine::ui
