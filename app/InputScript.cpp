/*
 * Turns a JSON script of input steps and checks into an InputScript, and gives up on the whole
 * script at the first mistake, so a caller gets a complete result or an exception. Load reads a
 * file and hands its text to Parse, which walks the "steps" list in order, finds each step's
 * action, checks the keys beside it and fills a Step, leaving an "expect" object to ParseCheck.
 * Small helpers read single values and report bad ones through Fail with the step's number. Parse
 * also remembers which fingers are down, so whether a step is valid depends on the steps before
 * it. Nothing is played here.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/ScriptState.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/JsonValues.h"
#include "engine/input/FingerInput.h"
#include "engine/platform/SdlInput.h"

namespace slimetoy {
namespace {

using Json = nlohmann::json;

// Longest single wait or move, frames: days of play at 30 per second.
constexpr int64_t kMaxStepFrames = 100'000'000;

// Being [[noreturn]], it lets helpers such as StateName end on a call to it without a return
// value. The step number counts from 1, as Parse hands it out.
[[noreturn]] void Fail(const std::string& what, int step, const std::string& problem) {
  throw engine::FormatError(what + ": step " + std::to_string(step) + ": " + problem);
}

int64_t FrameNumber(const Json& j, const char* key, int64_t min, const std::string& what, int step) {
  if (!j.is_number_integer()) Fail(what, step, std::string("\"") + key + "\" needs a whole number of frames");
  // A number too large for int64_t wraps to a negative one here: 18446744073709551615 becomes -1.
  // The lower bound, which callers set to 0 or 1, then refuses it, though the message shows the
  // wrapped value.
  int64_t n = j.get<int64_t>();
  if (n < min || n > kMaxStepFrames)
    Fail(what, step, std::string("\"") + key + "\" must be from " + std::to_string(min) + " to " +
                         std::to_string(kMaxStepFrames) + " frames, not " + std::to_string(n));
  return n;
}

int FingerNumber(const Json& j, const char* key, const std::string& what, int step) {
  if (!j.is_number_integer()) Fail(what, step, std::string("\"") + key + "\" needs a finger number");
  int64_t f = j.get<int64_t>();
  // Checked while still 64 bits wide, before the cast to int, because Parse uses the result as an
  // index into its table of fingers.
  if (f < 0 || f >= engine::FingerInput::kMaxFingers)
    Fail(what, step, "finger " + std::to_string(f) + " is not one of 0 to " +
                         std::to_string(engine::FingerInput::kMaxFingers - 1));
  return static_cast<int>(f);
}

engine::Vec2 Point(const Json& j, const char* key, const std::string& what, int step) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
    Fail(what, step, std::string("\"") + key + "\" needs [x, y]");
  float x = j[0].get<float>(), y = j[1].get<float>();
  // JSON numbers are held as doubles, so a value such as 1e39 is fine there but turns infinite as
  // a float; this catches it.
  if (!std::isfinite(x) || !std::isfinite(y)) Fail(what, step, std::string("\"") + key + "\" must be finite");
  return {x, y};
}

std::string NodeName(const Json& j, const char* key, const std::string& what, int step) {
  // The type test must come first: get_ref throws nlohmann's own exception on a value that is not
  // a string, and that would carry no step number.
  if (!j.is_string() || j.get_ref<const std::string&>().empty())
    Fail(what, step, std::string("\"") + key + "\" needs a node name");
  return j.get<std::string>();
}

// Lets an empty string through, since an empty "is" or "fault" has a meaning; callers that need
// some text test for it themselves.
std::string Text(const Json& j, const char* key, const std::string& what, int step) {
  if (!j.is_string()) Fail(what, step, std::string("\"") + key + "\" needs a text");
  return j.get<std::string>();
}

// "Ctrl+Shift+Left": the modifiers named before the key (any order, any
// case) into `mods`, the key's own name returned ("+" itself as "Ctrl++").
std::string KeyWithModifiers(std::string_view written, engine::KeyModifiers& mods) {
  // The prefixes must be lower case, because only the written text is lowered before comparing.
  // Two spellings may share one flag.
  static constexpr std::array<std::pair<std::string_view, bool engine::KeyModifiers::*>, 6> kMods{
      {{"ctrl+", &engine::KeyModifiers::ctrl},
       {"control+", &engine::KeyModifiers::ctrl},
       {"shift+", &engine::KeyModifiers::shift},
       {"alt+", &engine::KeyModifiers::alt},
       {"gui+", &engine::KeyModifiers::gui},
       {"super+", &engine::KeyModifiers::gui}}};
  // Each pass strips one modifier and starts over at the top of the table, which is what allows
  // any order. "Ctrl+Shift+Left" becomes "Shift+Left", then "Left"; the third pass finds nothing
  // and ends the loop. A modifier named twice just sets its flag again.
  for (bool found = true; found && written.size() > 1;) {
    found = false;
    for (const auto& [prefix, flag] : kMods) {
      // A prefix must leave at least one character behind. "Ctrl++" therefore yields "+", while
      // "Ctrl+" alone stays whole and is judged as a key name by the caller.
      if (written.size() <= prefix.size()) continue;
      bool same = true;
      for (size_t i = 0; i < prefix.size() && same; ++i)
        same = std::tolower(static_cast<unsigned char>(written[i])) == prefix[i];
      if (!same) continue;
      mods.*flag = true;
      written.remove_prefix(prefix.size());
      found = true;
      break;
    }
  }
  return std::string(written);
}

// A path inside the user data folder: relative, no "." or ".." parts.
std::string DataPath(const Json& j, const char* key, const std::string& what, int step) {
  std::string path = Text(j, key, what, step);
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos)
    Fail(what, step, std::string("\"") + key + "\" needs a path relative to the user data folder");
  size_t start = 0;
  // Runs up to and including path.size(), so the part after the last slash is checked too. For
  // "saves/../x" the parts start at 0 and 6, and the second one, "..", is refused. Without a
  // further slash, find gives npos, min turns that into the path's size, and the next start lies
  // past the end.
  while (start <= path.size()) {
    size_t end = std::min(path.find('/', start), path.size());
    std::string_view part = std::string_view(path).substr(start, end - start);
    if (part == ".." || part == ".")
      Fail(what, step, std::string("\"") + key + "\" must stay inside the user data folder (no \".\" or \"..\")");
    start = end + 1;
  }
  return path;
}

template <size_t N>
std::string StateName(const Json& j, const char* key, const std::array<std::string_view, N>& names,
                      const std::string& what, int step) {
  std::string name = Text(j, key, what, step);
  // The match is exact, case included. The list of names is put together only for the error
  // message.
  if (std::find(names.begin(), names.end(), name) != names.end()) return name;
  std::string list;
  for (std::string_view n : names) list += (list.empty() ? "" : ", ") + std::string(n);
  Fail(what, step, std::string("\"") + key + "\" is one of " + list + ", not \"" + name + "\"");
}

}  // namespace

// Works in three stages: find the one key that names the subject, read its value and any companion
// value, then refuse whatever keys are left. `number` is the number of the step that holds the
// check.
InputScript::Check InputScript::ParseCheck(const Json& j, const std::string& what, int number) {
  if (!j.is_object()) Fail(what, number, "\"expect\" needs an object such as {\"active\": \"MainMenu\"}");
  static constexpr std::array<std::pair<const char*, Subject>, 13> kSubjects{{
      {"active", Subject::Active}, {"inactive", Subject::Inactive}, {"text", Subject::Text},
      {"pref", Subject::Pref}, {"noPref", Subject::NoPref}, {"file", Subject::File}, {"noFile", Subject::NoFile},
      {"appState", Subject::AppState}, {"onboardState", Subject::OnboardState}, {"scene", Subject::Scene},
      {"log", Subject::Log}, {"noLog", Subject::NoLog}, {"toast", Subject::Toast}}};
  Check c;
  const char* subjectKey = nullptr;
  // Walks the table rather than the object, so the order of keys in the script does not matter and
  // a second subject is noticed wherever it stands.
  for (const auto& [key, subject] : kSubjects)
    if (j.contains(key)) {
      if (subjectKey) Fail(what, number, std::string("both \"") + subjectKey + "\" and \"" + key + "\" in one check");
      subjectKey = key;
      c.subject = subject;
    }
  if (!subjectKey)
    Fail(what, number, "\"expect\" needs one of \"active\", \"inactive\", \"text\", \"pref\", \"noPref\", "
                       "\"file\", \"noFile\", \"appState\", \"onboardState\", \"scene\", \"log\", \"noLog\", "
                       "\"toast\"");
  // The const operator[] requires the key to exist; the test just above guarantees it.
  const Json& value = j[subjectKey];
  const char* valueKey = nullptr;  // the second key some subjects take
  switch (c.subject) {
    case Subject::Active:
    case Subject::Inactive:
      c.name = NodeName(value, subjectKey, what, number);
      break;
    case Subject::Text:
      c.name = NodeName(value, subjectKey, what, number);
      valueKey = "is";
      if (!j.contains("is")) Fail(what, number, "\"text\" needs \"is\": the text expected");
      c.text = Text(j["is"], "is", what, number);
      break;
    case Subject::Pref: {
      c.name = Text(value, subjectKey, what, number);
      // Counts the typed values present. Each one is read before the count is judged, so a
      // malformed "int" is reported ahead of the complaint about several types.
      int types = 0;
      if (j.contains("int")) {
        ++types;
        valueKey = "int";
        c.prefType = PrefType::Int;
        try {
          c.intValue = engine::json::ToInt(j["int"], "int");
        } catch (const engine::FormatError&) {
          // ToInt's own error does not know the step, so it is replaced by one that names it.
          Fail(what, number, "\"int\" needs a 32-bit whole number");
        }
      }
      if (j.contains("float")) {
        ++types;
        valueKey = "float";
        c.prefType = PrefType::Float;
        try {
          c.floatValue = engine::json::ToFloat(j["float"], "float");
        } catch (const engine::FormatError&) {
          Fail(what, number, "\"float\" needs a finite number");
        }
      }
      if (j.contains("string")) {
        ++types;
        valueKey = "string";
        c.prefType = PrefType::String;
        c.text = Text(j["string"], "string", what, number);
      }
      if (types == 0) c.prefType = PrefType::Any;  // only that it exists
      if (types > 1) Fail(what, number, "\"pref\" takes one of \"int\", \"float\", \"string\", not several");
      break;
    }
    case Subject::NoPref:
      c.name = Text(value, subjectKey, what, number);
      break;
    case Subject::File:
    case Subject::NoFile:
      c.name = DataPath(value, subjectKey, what, number);
      break;
    case Subject::AppState:
      c.name = StateName(value, subjectKey, scriptstate::kAppStates, what, number);
      break;
    case Subject::OnboardState:
      c.name = StateName(value, subjectKey, scriptstate::kOnboardStates, what, number);
      break;
    case Subject::Scene:
      c.name = NodeName(value, subjectKey, what, number);
      break;
    case Subject::Log:
    case Subject::NoLog:
      c.name = Text(value, subjectKey, what, number);
      if (c.name.empty()) Fail(what, number, std::string("\"") + subjectKey + "\" needs the text of a log line");
      break;
    case Subject::Toast:
      c.name = Text(value, subjectKey, what, number);
      if (c.name.empty()) Fail(what, number, "\"toast\" needs some of the toast's text");
      break;
  }
  // Catches misspelt keys and companions of another subject: "is" beside "active" fails, because
  // valueKey is still null there.
  for (const auto& [key, v] : j.items())
    if (key != subjectKey && !(valueKey && key == valueKey))
      Fail(what, number, "unknown key \"" + key + "\" in the check of \"" + subjectKey + "\"");
  return c;
}

// `what` names the source in error messages. Each step passes the same stages: action, position,
// leftover keys, values, finger state. The later stages rely on the earlier ones, for example on
// the action key being present when its value is read.
InputScript InputScript::Parse(std::string_view text, const std::string& what) {
  Json doc = engine::json::Parse(text, what);
  if (!doc.is_object()) throw engine::FormatError(what + ": expected an object with \"steps\"");
  for (const auto& [key, value] : doc.items())
    if (key != "steps") throw engine::FormatError(what + ": unknown key \"" + key + "\" (a script has \"steps\")");
  auto list = doc.find("steps");
  if (list == doc.end() || !list->is_array()) throw engine::FormatError(what + ": \"steps\" must be a list");

  InputScript script;
  script.what_ = what;
  // Which fingers are down after the steps read so far; all start up.
  std::array<bool, engine::FingerInput::kMaxFingers> down{};
  int number = 0;
  for (const Json& j : *list) {
    ++number;
    if (!j.is_object()) Fail(what, number, "expected an object such as {\"wait\": 10}");
    Step s;
    s.number = number;

    static constexpr std::array<std::pair<const char*, Action>, 10> kActions{
        {{"wait", Action::Wait}, {"down", Action::Down}, {"move", Action::Move}, {"up", Action::Up},
         {"click", Action::Click}, {"key", Action::Key}, {"type", Action::Type}, {"expect", Action::Expect},
         {"fault", Action::Fault}, {"scroll", Action::Scroll}}};
    const char* actionKey = nullptr;
    for (const auto& [key, action] : kActions)
      if (j.contains(key)) {
        if (actionKey) Fail(what, number, std::string("both \"") + actionKey + "\" and \"" + key + "\" in one step");
        actionKey = key;
        s.action = action;
      }
    if (!actionKey)
      Fail(what, number,
           "needs one of \"wait\", \"down\", \"move\", \"up\", \"click\", \"key\", \"type\", \"expect\", \"fault\", \"scroll\"");

    const char* positionKey = nullptr;
    for (const char* key : {"screen", "slime", "node"})
      if (j.contains(key)) {
        if (positionKey) Fail(what, number, std::string("both \"") + positionKey + "\" and \"" + key + "\"");
        positionKey = key;
      }
    // A position is required for these three actions and refused for the others, so a stray "node"
    // on a "wait" is an error rather than ignored.
    const bool takesPosition = s.action == Action::Down || s.action == Action::Move || s.action == Action::Scroll;
    if (takesPosition && !positionKey)
      Fail(what, number, std::string("\"") + actionKey + "\" needs \"screen\", \"slime\" or \"node\"");
    if (!takesPosition && positionKey)
      Fail(what, number, std::string("\"") + actionKey + "\" takes no \"" + positionKey + "\"");
    const bool takesFrames = s.action == Action::Move || s.action == Action::Expect;
    // Optional keys are tied to their action: "frames" to move and expect, "finger" to click,
    // "then" to fault. {"wait": 5, "frames": 2} is refused.
    for (const auto& [key, value] : j.items()) {
      bool known = key == actionKey || (positionKey && key == positionKey) || (key == "frames" && takesFrames) ||
                   (key == "finger" && s.action == Action::Click) || (key == "then" && s.action == Action::Fault);
      if (!known) Fail(what, number, "unknown key \"" + key + "\" for \"" + actionKey + "\"");
    }
    if (positionKey) {
      std::string k = positionKey;
      if (k == "screen") {
        s.space = Space::Screen;
        s.point = Point(j[k], positionKey, what, number);
      } else if (k == "slime") {
        s.space = Space::Slime;
        s.point = Point(j[k], positionKey, what, number);
      } else {
        s.space = Space::Node;
        s.node = NodeName(j[k], positionKey, what, number);
      }
    }

    switch (s.action) {
      case Action::Wait:
        s.frames = FrameNumber(j["wait"], "wait", 0, what, number);
        break;
      case Action::Down:
      case Action::Move:
      case Action::Up:
        s.finger = FingerNumber(j[actionKey], actionKey, what, number);
        // A move needs at least 1 frame, whereas "wait" and "expect" accept 0. Without "frames"
        // the Step's default stands.
        if (s.action == Action::Move && j.contains("frames")) s.frames = FrameNumber(j["frames"], "frames", 1, what, number);
        break;
      case Action::Click:
        s.node = NodeName(j["click"], "click", what, number);
        if (j.contains("finger")) s.finger = FingerNumber(j["finger"], "finger", what, number);
        // A click counts as two frames in the script's total.
        s.frames = 2;
        break;
      case Action::Key: {
        const std::string written = Text(j["key"], "key", what, number);
        s.text = KeyWithModifiers(written, s.mods);
        // Checked after the modifiers are stripped, and while parsing, so a wrong key name stops
        // the script before any step is played.
        if (!engine::SdlInput::IsKeyName(s.text))
          Fail(what, number, "\"" + s.text + "\" is not a key name (names as SDL gives them: \"Escape\", \"Return\", \"A\"; "
                             "modifiers before them: \"Ctrl+A\", \"Shift+Left\")");
        break;
      }
      case Action::Scroll:
        s.steps = Point(j["scroll"], "scroll", what, number);
        break;
      case Action::Type:
        s.text = Text(j["type"], "type", what, number);
        if (s.text.empty()) Fail(what, number, "\"type\" needs some text");
        break;
      case Action::Expect:
        s.check = ParseCheck(j["expect"], what, number);
        s.frames = j.contains("frames") ? FrameNumber(j["frames"], "frames", 0, what, number) : 0;
        break;
      case Action::Fault: {
        s.text = Text(j["fault"], "fault", what, number);
        s.frames = 0;
        // An empty name ends a fault, so there is no kind to choose; the break leaves the switch
        // with s.fault untouched.
        if (s.text.empty()) {
          if (j.contains("then")) Fail(what, number, "{\"fault\": \"\"} ends the fault and takes no \"then\"");
          break;
        }
        // A missing "then" becomes an empty string, which matches neither kind and so reaches the
        // same error as a wrong one.
        const std::string then = j.contains("then") ? Text(j["then"], "then", what, number) : std::string();
        if (then == "fail") s.fault = FaultKind::Fail;
        else if (then == "kill") s.fault = FaultKind::Kill;
        else Fail(what, number, "\"fault\" needs \"then\": \"fail\" or \"kill\"");
        break;
      }
    }
    if (s.action == Action::Down || s.action == Action::Move || s.action == Action::Up || s.action == Action::Click) {
      // A reference, so the assignments below carry over to later steps. After {"down": 0}, a
      // click with finger 0 or another down of 0 fails until {"up": 0}. A click needs its finger
      // up and leaves it marked up. A finger still down when the list ends is accepted.
      bool& isDown = down[static_cast<size_t>(s.finger)];
      const std::string finger = "finger " + std::to_string(s.finger);
      if ((s.action == Action::Down || s.action == Action::Click) && isDown) Fail(what, number, finger + " is already down");
      if ((s.action == Action::Move || s.action == Action::Up) && !isDown) Fail(what, number, finger + " is not down");
      if (s.action == Action::Down) isDown = true;
      if (s.action == Action::Up) isDown = false;
    }

    script.frameCount_ += s.frames;
    // Drops steps that do nothing, such as {"wait": 0}; checks and faults are kept even with 0
    // frames. Dropped steps still use up a number, so s.number is the place in the script's list,
    // not the index in steps_. The total is added first because the push moves s away.
    if (s.frames > 0 || s.action == Action::Expect || s.action == Action::Fault) script.steps_.push_back(std::move(s));
  }
  return script;
}

// The path doubles as `what`, so format errors begin with the file's name. A missing file gets its
// own exception type, apart from a malformed one.
InputScript InputScript::Load(const std::string& path) {
  if (!engine::files::Exists(path)) throw engine::FileNotFoundError("No script file " + path);
  return Parse(engine::files::ReadText(path), path);
}

}  // namespace slimetoy
