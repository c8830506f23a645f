// Playing an input script: fingers, keys and text into the running app, and
// the checks that look at it between frames.
#include <signal.h>

#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/InputScript.h"
#include "app/ScriptState.h"
#include "engine/core/Errors.h"
#include "engine/core/FaultPoint.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/gfx/Camera.h"
#include "engine/platform/InputRouter.h"
#include "engine/platform/MainLoop.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toast.h"

namespace slimetoy {
namespace {

// A value as a script would write it (quoted, escaped; bad UTF-8 replaced).
std::string Quoted(const std::string& text) {
  // The default error handler throws on bad UTF-8, which would replace the failure being reported
  // with a JSON error.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Goes through JSON, which holds numbers as double, so 0.1f prints as 0.10000000149011612; NaN and
// infinities print as null.
std::string FloatText(float f) {
  nlohmann::json j = f;
  return j.dump();
}

// Floats read back from the preferences file compare equal to a few units in the last place.
bool NearlyEqual(float a, float b) {
  // Equal infinities need this line: their difference is NaN, which fails the comparison below.
  if (a == b) return true;
  // The tolerance is absolute up to a magnitude of 1 and grows with b beyond it: 0.000001 for b =
  // 0.5, 0.0002 for b = 200. NaN equals nothing here.
  return std::fabs(a - b) <= 1e-6f * std::max(1.0f, std::fabs(b));
}

// Both ends are included: 4 and 4 give "frame 4", 4 and 9 give "frames 4-9".
std::string Frames(int64_t from, int64_t to) {
  return from == to ? "frame " + std::to_string(from) : "frames " + std::to_string(from) + "-" + std::to_string(to);
}

}  // namespace

void InputScript::CaptureLog() {
  // A second call keeps the capture in place with its lines, also one taken over through
  // ShareLogOf.
  if (!log_) log_ = std::make_shared<engine::LogCapture>(false);
}

engine::Vec2 InputScript::NodeCentre(const Step& step, const std::string& name) const {
  // Only active nodes will do here, since a finger has to land on them; Evaluate passes true as
  // well to reach inactive ones.
  engine::SceneNode* node = engine::SceneManager::ActiveScene().FindNode(name);
  if (!node)
    throw engine::ArgumentError(what_ + ": step " + std::to_string(step.number) + ": no active node named \"" + name +
                                "\" in the scene");
  // Tried before the camera is looked up, so interface nodes can be used in a scene without a main
  // camera.
  if (auto* rect = node->GetComponent<engine::ui::RectTransform>()) return rect->ScreenRect().Center();
  engine::Camera* camera = engine::Camera::Main();
  if (!camera)
    throw engine::ArgumentError(what_ + ": step " + std::to_string(step.number) + ": node \"" + name +
                                "\" is no interface node and there is no main camera to see it");
  engine::Vec3 p = camera->WorldToScreenPoint(node->Position());
  return {p.x, p.y};
}

engine::Vec2 InputScript::Resolve(const Step& step) const {
  switch (step.space) {
    case Space::Screen:
      return step.point;
    case Space::Slime: {
      engine::SceneNode* slime = scriptstate::SlimeNode();
      engine::Camera* camera = engine::Camera::Main();
      if (!slime || !camera)
        throw engine::ArgumentError(what_ + ": step " + std::to_string(step.number) +
                                    ": slime positions need the slime and a main camera in the scene");
      // The point lies at z = 0 in the slime's local space and goes through its node's transform,
      // so a moved or turned slime still gets the finger on the same spot of the sheet.
      engine::Vec3 world = slime->TransformPoint({step.point.x, step.point.y, 0});
      engine::Vec3 p = camera->WorldToScreenPoint(world);
      return {p.x, p.y};
    }
    case Space::Node:
      return NodeCentre(step, step.node);
    case Space::None:
      break;
  }
  return {};
}

// Plays one frame of a step; k counts the frames of that step already fed, from 0. Feed owns the
// cursor and the count, and this only acts on them.
void InputScript::FeedInput(const Step& s, int64_t k) {
  using engine::InputRouter;
  switch (s.action) {
    case Action::Wait:
    case Action::Expect:
    case Action::Fault:
      break;
    case Action::Down:
      InputRouter::PointerDown(s.finger, Resolve(s));
      break;
    case Action::Move: {
      // The start is kept from the first frame on, because each PointerMove below changes the
      // finger's position; reading it again would apply t to the remaining way instead of the
      // whole. Feed clears it when the step ends.
      if (k == 0 || !moveFrom_) moveFrom_ = InputRouter::Position(s.finger);
      // Resolved again on every frame, so the move heads for where a moving node or slime is now.
      engine::Vec2 to = Resolve(s);
      // k + 1 makes the first frame already move and the last one arrive: with 20 frames from x =
      // 0 to x = 100, k = 0 gives t = 0.05 and x = 5, k = 19 gives t = 1 and x = 100.
      float t = static_cast<float>(static_cast<double>(k + 1) / static_cast<double>(s.frames));
      engine::Vec2 from = *moveFrom_;
      InputRouter::PointerMove(s.finger, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
      break;
    }
    case Action::Up:
      InputRouter::PointerUp(s.finger);
      break;
    case Action::Click:
      // The node is looked up for the press only, so the release still works when the press has
      // hidden or removed it.
      if (k == 0) InputRouter::PointerDown(s.finger, NodeCentre(s, s.node));
      else InputRouter::PointerUp(s.finger);
      break;
    case Action::Scroll:
      InputRouter::Scroll(Resolve(s), s.steps);
      break;
    case Action::Key:
    case Action::Type:
      // Text input is on only while a field takes it, as in a window.
      if (s.action == Action::Type && !InputRouter::WantsText())
        throw ScriptCheckFailed(what_ + ": step " + std::to_string(s.number) + ": no input field is focused to type " +
                                Quoted(s.text) + " into");
      if (!loop_)
        throw engine::ArgumentError(what_ + ": step " + std::to_string(s.number) +
                                    ": keys and typed text need the main loop (InputScript::Attach)");
      if (s.action == Action::Key) loop_->PressKey(s.text, s.mods);
      else loop_->TypeText(s.text);
      break;
  }
}

// Checks settle before the input goes in, so they see the app as the previous frame left it, and a
// step behind a passed check is fed in this same call. At most one frame of one input step is fed
// per call.
void InputScript::Feed(int64_t frame) {
  Settle(frame);
  if (Done()) return;
  const Step& s = steps_[cursor_];
  if (s.action == Action::Expect) return;  // still waiting for it: no new input this frame
  FeedInput(s, stepFrame_);
  // The cursor stays on a step until its frames are used up: a wait of 30 holds it for 30 calls
  // and moves on in the last of them.
  if (++stepFrame_ >= s.frames) {
    ++cursor_;
    stepFrame_ = 0;
    moveFrom_.reset();
  }
}

void InputScript::SetFault(const Step& step) {
  if (step.text.empty()) {
    engine::faults::SetHook({});
    return;
  }
  // Point and kind are copied into the hook, which stays installed after this step and so must not
  // refer back to the script's steps.
  engine::faults::SetHook([point = step.text, kind = step.fault](std::string_view reached) {
    // Other points return normally, and the write goes on past them.
    if (reached != point) return;
    // SIGKILL cannot be caught, so no destructor or buffer flush runs and the files stay as the
    // write had left them. Only the Fail kind gets to the throw.
    if (kind == FaultKind::Kill) ::raise(SIGKILL);
    throw engine::IoError("No space left on device");
  });
}

void InputScript::Settle(int64_t frame) {
  // Checks and faults take no frame, so a row of them is worked through in one call, up to the
  // first input step or the first check that has to wait.
  while (!Done() && (steps_[cursor_].action == Action::Expect || steps_[cursor_].action == Action::Fault)) {
    const Step& s = steps_[cursor_];
    if (s.action == Action::Fault) {
      SetFault(s);
      ++cursor_;
      continue;
    }
    // -1 means the check at the cursor has not been looked at yet; its waiting time counts from
    // this first look, not from the start of the script.
    if (checkSince_ < 0) {
      checkSince_ = frame;
      seen_.clear();
    }
    std::string state;
    const bool ok = Evaluate(s.check, state);
    // Equal states in a row become one entry: "no node" at frames 4 to 6 and "inactive" at 7 to 9
    // leave two entries, not six.
    if (!seen_.empty() && seen_.back().state == state) seen_.back().to = frame;
    else seen_.push_back({state, frame, frame});
    // Clearing the start and the states gives the next check its own full waiting time, beginning
    // in this same frame.
    if (ok) {
      ++cursor_;
      checkSince_ = -1;
      seen_.clear();
      continue;
    }
    // Tested after Evaluate, so the last allowed frame still counts: with 30 frames and a first
    // look at frame 10, a pass at frame 40 is in time. With 0 frames the first look decides.
    if (frame - checkSince_ >= s.frames) FailCheck(s, "");
    return;
  }
}

void InputScript::Finish(int64_t frame) {
  Settle(frame);
  // Only checks left over fail the run; input steps that were not played are passed over.
  for (size_t i = cursor_; i < steps_.size(); ++i) {
    const Step& s = steps_[i];
    if (s.action != Action::Expect) continue;
    // Settle has already looked at a check at the cursor, so there are states to report. Later
    // checks were never looked at, and their message gives just the expectation.
    if (i == cursor_ && checkSince_ >= 0)
      FailCheck(s, " (the run ended after " + std::to_string(frame) + " frames, before it could pass)");
    throw ScriptCheckFailed(what_ + ": step " + std::to_string(s.number) + ": the run ended after " +
                            std::to_string(frame) + " frames, before this check (expected " + Expectation(s) + ")");
  }
}

// Each subject fills `state` whether or not the check holds: Settle compares it between frames,
// and FailCheck puts it into the message.
bool InputScript::Evaluate(const Check& c, std::string& state) const {
  using engine::Prefs;
  engine::Scene& scene = engine::SceneManager::ActiveScene();
  switch (c.subject) {
    case Subject::Active:
    case Subject::Inactive: {
      // With true, inactive nodes are found too; otherwise "inactive" could not be told from a
      // missing node, which fails both checks.
      engine::SceneNode* node = scene.FindNode(c.name, true);
      if (!node) {
        state = "no node " + Quoted(c.name);
        return false;
      }
      const bool active = node->ActiveInHierarchy();
      state = active ? "active" : "inactive";
      return active == (c.subject == Subject::Active);
    }
    case Subject::Text: {
      engine::SceneNode* node = scene.FindNode(c.name, true);
      if (!node) {
        state = "no node " + Quoted(c.name);
        return false;
      }
      const std::string* text = nullptr;
      // On a node with both components the Text one is read.
      if (auto* t = node->GetComponent<engine::ui::Text>()) text = &t->text;
      else if (auto* field = node->GetComponent<engine::ui::InputField>()) text = &field->text();
      if (!text) {
        state = "no text on " + Quoted(c.name);
        return false;
      }
      state = Quoted(*text);
      return *text == c.text;
    }
    case Subject::Pref:
    case Subject::NoPref: {
      // A key holds one type, and a read of another type gives the default:
      // a key reads the same with two different defaults only in its own type.
      const std::string& key = c.name;
      // An int key holding 7 reads 7 with both defaults, while as a float it reads 0 and then 1,
      // so only isInt comes out true.
      const bool isInt = Prefs::GetInt(key, 0) == Prefs::GetInt(key, 1);
      const float f = Prefs::GetFloat(key, 0);
      // A stored NaN differs even from itself, so the comparison alone would miss it.
      const bool isFloat = f == Prefs::GetFloat(key, 1) || std::isnan(f);
      const bool isString = Prefs::GetString(key, "a") == Prefs::GetString(key, "b");
      if (isInt) state = "the int " + std::to_string(Prefs::GetInt(key));
      else if (isFloat) state = "the float " + FloatText(f);
      else if (isString) state = "the string " + Quoted(Prefs::GetString(key));
      else state = "no such preference";
      if (c.subject == Subject::NoPref) return !isInt && !isFloat && !isString;
      switch (c.prefType) {
        case PrefType::Any: return isInt || isFloat || isString;
        case PrefType::Int: return isInt && Prefs::GetInt(key) == c.intValue;
        case PrefType::Float: return isFloat && NearlyEqual(f, c.floatValue);
        case PrefType::String: return isString && Prefs::GetString(key) == c.text;
      }
      return false;
    }
    case Subject::File:
    case Subject::NoFile: {
      std::error_code ec;
      const std::string path = engine::files::Join(engine::Paths::UserDataDir(), c.name);
      // symlink_status does not follow links, so a link whose target is gone still counts as
      // existing, and so does a folder. The error code keeps a missing path from throwing.
      const bool exists = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
      state = exists ? "it exists" : "no such file";
      return exists == (c.subject == Subject::File);
    }
    case Subject::AppState:
    case Subject::OnboardState: {
      std::optional<std::string> now =
          c.subject == Subject::AppState ? scriptstate::AppStateName() : scriptstate::OnboardStateName();
      state = now ? *now : "no controller in the scene";
      // Without a controller there is no state name, and the check fails whatever it asks for.
      return now && *now == c.name;
    }
    case Subject::Scene:
      state = "the scene " + Quoted(scene.Name());
      return scene.Name() == c.name;
    case Subject::Log:
    case Subject::NoLog: {
      const bool found = log_ && log_->Contains(c.name);
      state = !log_ ? "no log kept (InputScript::CaptureLog)" : found ? "such a line" : "no such line";
      // Without a capture both kinds fail, so a "no such line" check cannot pass merely because
      // nothing was recorded.
      return log_ && found == (c.subject == Subject::Log);
    }
    case Subject::Toast: {
      const engine::ui::Toast* toast = engine::ui::Toast::Find(scene);
      // A toast that is present but not showing counts as none.
      if (!toast || !toast->Showing()) {
        state = "no toast";
        return false;
      }
      state = "the toast " + Quoted(toast->Message());
      // Part of the message is enough, with upper and lower case told apart; Text and Scene checks
      // want the whole string.
      return toast->Message().find(c.name) != std::string::npos;
    }
  }
  return false;
}

// Worded to follow "expected " in the messages of FailCheck and Finish.
std::string InputScript::Expectation(const Step& step) const {
  const Check& c = step.check;
  std::string e;
  switch (c.subject) {
    case Subject::Active: e = "node " + Quoted(c.name) + " active"; break;
    case Subject::Inactive: e = "node " + Quoted(c.name) + " inactive"; break;
    case Subject::Text: e = "the text of " + Quoted(c.name) + " to read " + Quoted(c.text); break;
    case Subject::Pref:
      e = "the preference " + Quoted(c.name) + (c.prefType == PrefType::Any ? "" : " to hold ");
      switch (c.prefType) {
        case PrefType::Any: break;
        case PrefType::Int: e += "the int " + std::to_string(c.intValue); break;
        case PrefType::Float: e += "the float " + FloatText(c.floatValue); break;
        case PrefType::String: e += "the string " + Quoted(c.text); break;
      }
      break;
    case Subject::NoPref: e = "no preference " + Quoted(c.name); break;
    case Subject::File: e = "the file " + Quoted(c.name) + " in the user data folder"; break;
    case Subject::NoFile: e = "no file " + Quoted(c.name) + " in the user data folder"; break;
    case Subject::AppState: e = "the app state " + c.name; break;
    case Subject::OnboardState: e = "the onboarding state " + c.name; break;
    case Subject::Scene: e = "the scene " + Quoted(c.name); break;
    case Subject::Log: e = "a log line with " + Quoted(c.name); break;
    case Subject::NoLog: e = "no log line with " + Quoted(c.name); break;
    case Subject::Toast: e = "a toast with " + Quoted(c.name); break;
  }
  // A check that may not wait gets no time limit in its text.
  if (step.frames > 0) e += " within " + std::to_string(step.frames) + (step.frames == 1 ? " frame" : " frames");
  return e;
}

// Settle records a state before it can get here, so "saw" has at least one entry, such as: no node
// "Menu" (frames 4-6), then inactive (frames 7-9). `ending` is empty when the time ran out, and
// tells of the run's end when Finish calls.
void InputScript::FailCheck(const Step& step, const std::string& ending) const {
  std::string saw;
  for (const Seen& s : seen_) saw += (saw.empty() ? "" : ", then ") + s.state + " (" + Frames(s.from, s.to) + ")";
  throw ScriptCheckFailed(what_ + ": step " + std::to_string(step.number) + ": expected " + Expectation(step) +
                          "; saw " + saw + ending);
}

}  // namespace slimetoy
