// [UI][InputField] Selecting, replacing, the character limit with its counter
// and refused pastes, mouse and touch on a field, and the cost of a long text
// (a one-character edit of a long field lays out only from the edit on).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "tests/ui/WidgetScene.h"

namespace {

using engine::ui::InputField;
using engine::ui::Key;
using engine::ui::KeyMods;
using engine::ui::PasteRefusal;
using nlohmann::json;

// "textComponent" and "counter" are paths that start at the Field node. The text area stretches
// over the field less its negative size, 460 - 24 = 436 wide and 56 - 8 = 48 high. With
// counterFrom 3 the counter stays hidden until three characters are left.
json FieldNode(int limit) {
  return {{"name", "Field"},
          {"components",
           {{{"type", "RectTransform"}, {"anchor", "top"}, {"position", {0, -80}}, {"size", {460, 56}}},
            {{"type", "Image"}},
            {{"type", "InputField"}, {"textComponent", "TextArea/Text"}, {"counter", "Counter"},
             {"characterLimit", limit}, {"counterFrom", 3}}}},
          {"children",
           {{{"name", "TextArea"},
             {"components", {{{"type", "RectTransform"}, {"anchor", "stretch"}, {"size", {-24, -8}}}, {{"type", "RectMask"}}}},
             {"children",
              {{{"name", "Text"},
                {"components",
                 {{{"type", "RectTransform"}, {"anchor", "stretch"}},
                  {{"type", "Text"}, {"fontSize", 20}, {"alignment", "MiddleLeft"}, {"wrap", "Overflow"}}}}}}}},
            {{"name", "Counter"},
             {"components", {{{"type", "RectTransform"}, {"anchor", "bottom"}, {"position", {0, -24}}, {"size", {300, 24}}},
                             {{"type", "Text"}, {"fontSize", 14}}}}}}}};
}

// A scene with one selected field, built anew for each test or table row. Keys and text go to what
// the EventSystem has selected, so no test has to press the field before typing. Screen is shared
// by the whole process, so the destructor resets it for the next test.
struct Field : widgettest::WidgetScene {
  // A limit of 0 means no limit: the long-text test puts 200,000 characters into such a field.
  explicit Field(int limit = 0) : WidgetScene(json::array({FieldNode(limit)})) {
    engine::Screen::SetSize(540, 960);
    Frame();
    es = &Get<engine::ui::EventSystem>("EventSystem");
    field = &Get<InputField>("Field");
    es->SetSelected(&Node("Field"));
  }
  ~Field() { engine::Screen::Reset(); }
  // Hands the text over and processes it at once but runs no frame, so a test that needs a new
  // layout or passing time calls Frame() itself.
  void Type(const std::string& s) {
    es->TextInput(s);
    es->ProcessEvents();
  }
  void Press(Key k, KeyMods m = {}) {
    es->KeyDown(k, m);
    es->ProcessEvents();
  }
  // Screen point of a byte of the text (its caret place), mid-height.
  engine::Vec2 At(size_t byte) {
    // CaretAt gives a place in the unscrolled text, in canvas units. Taking off scrollX and
    // multiplying by the canvas scale gives pixels from the left edge of the text's rectangle. The
    // point fits the present layout and scroll, so ask again after either changes.
    auto& t = Get<engine::ui::Text>("Field/TextArea/Text");
    const engine::Rect r = engine::ui::ScreenRectOf(t.Node());
    const float scale = engine::ui::CanvasXfOf(t.Node()).scale.x;
    return {r.x + (t.CaretAt(byte).x - t.scrollX) * scale, r.Center().y};
  }
  engine::ui::EventSystem* es = nullptr;
  InputField* field = nullptr;
};

TEST(InputField, KeysMoveTheCaretAndExtendTheSelection) {
  // The first flag is Shift, the second makes a key work on whole words (Ctrl in the case names).
  const KeyMods shift{true, false}, word{false, true}, shiftWord{true, true};
  struct Case {
    const char* name;
    std::vector<std::pair<Key, KeyMods>> keys;
    const char* typed;  // then typed over the selection
    const char* result;
  };
  // Every row starts from "My First Slime" with the caret at byte 14. For "Left ends a selection
  // at its start", two Shift+Left select bytes 12 to 14 ("me"); plain Left then drops the
  // selection and stays at 12 instead of stepping to 11, so "!" lands between "Sli" and "me".
  const Case cases[] = {
      {"Shift+Left three times selects the last three", {{Key::Left, shift}, {Key::Left, shift}, {Key::Left, shift}},
       "", "My First Slime"},
      {"typing replaces the selection", {{Key::Left, shift}, {Key::Left, shift}}, "ed", "My First Slied"},
      {"Shift+Home then typing replaces everything before the caret", {{Key::Home, shift}}, "Goo", "Goo"},
      {"Home, Shift+End selects all", {{Key::Home, {}}, {Key::End, shift}}, "x", "x"},
      {"select all and type", {{Key::SelectAll, {}}}, "Fizz", "Fizz"},
      {"Left ends a selection at its start", {{Key::Left, shift}, {Key::Left, shift}, {Key::Left, {}}}, "!", "My First Sli!me"},
      {"Ctrl+Shift+Left selects the last word", {{Key::Left, shiftWord}}, "Goo", "My First Goo"},
      {"Ctrl+Backspace erases the last word", {{Key::Backspace, word}}, "", "My First "},
      {"Backspace erases the selection only", {{Key::Left, {}}, {Key::Left, shift}, {Key::Backspace, {}}}, "", "My First Slie"},
      {"Shift+Right past the end stays at the end", {{Key::Right, shift}}, "!", "My First Slime!"},
  };
  for (const Case& c : cases) {
    Field f;
    f.field->SetText("My First Slime");
    f.field->SetCaretPosition(f.field->text().size());
    for (const auto& [k, m] : c.keys) f.Press(k, m);
    // Finds the first row by its address, which works because c is a reference into the table;
    // with a copy the check would silently be skipped.
    if (&c == &cases[0]) {
      EXPECT_EQ(f.field->SelectedText(), "ime") << c.name;
    }
    if (*c.typed) f.Type(c.typed);
    EXPECT_EQ(f.field->text(), c.result) << c.name;
  }
}

// Typing and pasting meet the limit differently: typed text is cut to what fits, a paste that is
// too long is refused as a whole.
TEST(InputField, TheLimitStopsTypingShowsWhatIsLeftAndRefusesALongPasteWhole) {
  Field f(10);
  auto& counter = f.Get<engine::ui::Text>("Field/Counter");
  std::vector<PasteRefusal> refused;
  f.field->onPasteRefused.AddListener([&](PasteRefusal r) { refused.push_back(r); });
  f.Type("Slime");
  EXPECT_FALSE(counter.Enabled()) << "five left: far from the limit";
  f.Type("ys");
  EXPECT_TRUE(counter.Enabled());
  EXPECT_EQ(counter.text, "3 characters left");
  f.Type("\xF0\x9F\x8D\x93 and more");  // an emoji is one character
  EXPECT_EQ(f.field->text(), "Slimeys\xF0\x9F\x8D\x93 a");
  // The limit counts characters, not bytes: 7 letters, the emoji, a space and "a" make 10, though
  // the string is 7 + 4 + 2 = 13 bytes long.
  EXPECT_EQ(f.field->Length(), 10u);
  EXPECT_EQ(counter.text, "No characters left");

  // A paste that does not fit changes nothing and says how far off it was.
  f.Press(Key::Left, {true, false});  // "a" selected: room for one
  // Room counts the selection as already gone: 10 - (10 - 1) = 1, against the three characters
  // offered.
  EXPECT_FALSE(f.field->Paste("xyz"));
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].characters, 3u);
  EXPECT_EQ(refused[0].room, 1u);
  EXPECT_EQ(f.field->text(), "Slimeys\xF0\x9F\x8D\x93 a");
  // One that fits in place of the selection goes in.
  EXPECT_TRUE(f.field->Paste("!"));
  EXPECT_EQ(f.field->text(), "Slimeys\xF0\x9F\x8D\x93 !");
  EXPECT_EQ(refused.size(), 1u);
  // Control characters and line breaks of a paste are dropped, not counted.
  f.Press(Key::SelectAll);
  EXPECT_TRUE(f.field->Paste("ab\ncd\x01"));
  EXPECT_EQ(f.field->text(), "abcd");
}

TEST(InputField, TypingThatTheLimitStopsFlashesTheCounterAndFadesBack) {
  Field f(4);
  auto& counter = f.Get<engine::ui::Text>("Field/Counter");
  // A copy, taken before any typing, since counter.color itself changes during the flash.
  const engine::Rgba own = counter.color;
  int signs = 0;
  f.field->onLimitReached.AddListener([&](size_t) { ++signs; });
  f.Type("Goo");
  f.Type("p");  // fits exactly: no sign
  EXPECT_EQ(signs, 0);
  EXPECT_EQ(counter.color, own);
  f.Type("s");  // stopped
  EXPECT_EQ(signs, 1);
  EXPECT_EQ(f.field->text(), "Goop");
  EXPECT_EQ(counter.text, "No characters left");
  // No frame has run since the stopped key, so the flash is still at full strength.
  EXPECT_EQ(counter.color, f.field->limitColor);
  // The two waits make 38 frames, about 0.63 s, just past the end of the fade.
  f.Frame(18);  // 0.3 s: on its way back
  EXPECT_NE(counter.color, f.field->limitColor);
  EXPECT_NE(counter.color, own);
  f.Frame(20);
  EXPECT_EQ(counter.color, own) << "back to its own colour after 0.6 s";
  // A selection typed over is not stopped by the limit.
  f.Press(Key::SelectAll);
  // Four characters replace four, so the full field has room for all of them.
  f.Type("Ooze");
  EXPECT_EQ(signs, 1);
  EXPECT_EQ(f.field->text(), "Ooze");
}

TEST(InputField, PressesPlaceTheCaretDoublePressSelectsAWordAndTheMouseDragSelects) {
  Field f;
  f.field->SetText("soft squishy slime");
  // Press, release and one frame. Calls in a row therefore count as a double or triple press, and
  // the 30-frame waits between groups start the count again.
  auto press = [&](engine::Vec2 p, int id = 0) {
    f.es->PointerDown(id, p);
    f.es->PointerUp(id, p);
    f.Frame();
  };
  // Byte 7 lies inside "squishy", which covers bytes 5 to 12, so the double press has a whole word
  // to find.
  press(f.At(7));
  EXPECT_EQ(f.field->CaretPosition(), 7u);
  EXPECT_EQ(f.field->SelectedText(), "");
  f.Frame(30);  // long enough apart
  press(f.At(7));
  press(f.At(7));
  EXPECT_EQ(f.field->SelectedText(), "squishy");
  press(f.At(7));
  EXPECT_EQ(f.field->SelectedText(), "soft squishy slime") << "a third press selects everything";
  f.Frame(30);

  // The mouse drags a selection; a touch drag does not (it would scroll a view).
  f.es->PointerDown(0, f.At(0));
  // The comma keeps both calls in the loop body, so each move gets a frame of its own.
  for (size_t b : {2u, 4u}) f.es->PointerMove(0, f.At(b)), f.Frame();
  f.es->PointerUp(0, f.At(4));
  f.Frame();
  EXPECT_EQ(f.field->SelectedText(), "soft");
  f.Frame(30);
  // Pointer 1 is a touch. Dragged like the mouse from 13 to 18 it would have selected "slime";
  // instead the caret stays where the finger went down.
  f.es->PointerDown(1, f.At(13));
  for (size_t b : {15u, 18u}) f.es->PointerMove(1, f.At(b)), f.Frame();
  f.es->PointerUp(1, f.At(18));
  f.Frame();
  EXPECT_EQ(f.field->SelectedText(), "");
  EXPECT_EQ(f.field->CaretPosition(), 13u);
}

TEST(InputField, AReadOnlyFieldSelectsButTakesNoEdits) {
  Field f;
  f.field->readOnly = true;
  // readOnly holds back the user's edits, not the code's: SetText still works after it is set.
  f.field->SetText("share-string");
  f.Press(Key::SelectAll);
  EXPECT_EQ(f.field->SelectedText(), "share-string");
  f.Type("x");
  f.Press(Key::Backspace);
  f.Press(Key::Cut);
  EXPECT_FALSE(f.field->Paste("y"));
  EXPECT_EQ(f.field->text(), "share-string");
}

TEST(InputField, AnEditOfALongTextIsLaidOutFromTheEditOn) {
  Field f;
  auto& t = f.Get<engine::ui::Text>("Field/TextArea/Text");
  // Size 20 matches the fontSize in FieldNode. The return type is spelled out because a plain
  // lambda would return a copy of the whole layout.
  auto drawn = [&]() -> const engine::ui::Text::Layout& {  // the layout drawing uses
    const engine::Rect r = engine::ui::ScreenRectOf(t.Node());
    return t.LayoutFor(r.width, r.height, 20);
  };
  const std::string long_(200000, 'a');
  f.field->SetText(long_);
  f.Frame();
  const size_t glyphs = drawn().glyphs.size();
  // Read after the first layout, so the full pass that SetText needs is not counted against the
  // edits.
  const uint64_t full = t.FullLayouts();
  for (int i = 0; i < 50; ++i) {
    f.Type("b");
    f.Frame();
  }
  EXPECT_EQ(t.FullLayouts(), full) << "typing at the end never lays the whole text out again";
  EXPECT_EQ(f.field->text().size(), long_.size() + 50);
  EXPECT_EQ(t.text, f.field->text());
  // An edit in the middle keeps what lies before it.
  f.field->SetCaretPosition(100000);
  f.Type("c");
  f.Frame();
  EXPECT_EQ(t.FullLayouts(), full);
  const auto& after = drawn();
  EXPECT_EQ(after.glyphs.size(), glyphs + 51);
  // The text is all ASCII, so glyph index and byte offset agree: "c" takes place 100000 and the
  // "a" that stood there moves to 100001, with its pen position to the right of the new glyph.
  EXPECT_EQ(after.glyphs[100000].cp, U'c');
  EXPECT_EQ(after.glyphs[100001].byte, 100001u);
  EXPECT_GT(after.glyphs[100001].pen, after.glyphs[100000].pen);
}

}  // namespace
