#include "app/InputScript.h"

#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "app/GameManager.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/JsonValues.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/gfx/Camera.h"
#include "engine/input/FingerInput.h"
#include "engine/platform/InputRouter.h"
#include "engine/ui/RectTransform.h"

namespace slimetoy {
namespace {

using Json = nlohmann::json;

// Longest single wait or move, frames: days of play at 30 per second.
constexpr int64_t kMaxStepFrames = 100'000'000;

[[noreturn]] void Fail(const std::string& what, int step, const std::string& problem) {
  throw engine::FormatError(what + ": step " + std::to_string(step) + ": " + problem);
}

int64_t FrameNumber(const Json& j, const char* key, int64_t min, const std::string& what, int step) {
  if (!j.is_number_integer()) Fail(what, step, std::string("\"") + key + "\" needs a whole number of frames");
  int64_t n = j.get<int64_t>();
  if (n < min || n > kMaxStepFrames)
    Fail(what, step, std::string("\"") + key + "\" must be from " + std::to_string(min) + " to " +
                         std::to_string(kMaxStepFrames) + " frames, not " + std::to_string(n));
  return n;
}

int FingerNumber(const Json& j, const char* key, const std::string& what, int step) {
  if (!j.is_number_integer()) Fail(what, step, std::string("\"") + key + "\" needs a finger number");
  int64_t f = j.get<int64_t>();
  if (f < 0 || f >= engine::FingerInput::kMaxFingers)
    Fail(what, step, "finger " + std::to_string(f) + " is not one of 0 to " +
                         std::to_string(engine::FingerInput::kMaxFingers - 1));
  return static_cast<int>(f);
}

engine::Vec2 Point(const Json& j, const char* key, const std::string& what, int step) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
    Fail(what, step, std::string("\"") + key + "\" needs [x, y]");
  float x = j[0].get<float>(), y = j[1].get<float>();
  if (!std::isfinite(x) || !std::isfinite(y)) Fail(what, step, std::string("\"") + key + "\" must be finite");
  return {x, y};
}

std::string NodeName(const Json& j, const char* key, const std::string& what, int step) {
  if (!j.is_string() || j.get_ref<const std::string&>().empty())
    Fail(what, step, std::string("\"") + key + "\" needs a node name");
  return j.get<std::string>();
}

}  // namespace

InputScript InputScript::Parse(std::string_view text, const std::string& what) {
  Json doc = engine::json::Parse(text, what);
  if (!doc.is_object()) throw engine::FormatError(what + ": expected an object with \"steps\"");
  for (const auto& [key, value] : doc.items())
    if (key != "steps") throw engine::FormatError(what + ": unknown key \"" + key + "\" (a script has \"steps\")");
  auto list = doc.find("steps");
  if (list == doc.end() || !list->is_array()) throw engine::FormatError(what + ": \"steps\" must be a list");

  InputScript script;
  script.what_ = what;
  std::array<bool, engine::FingerInput::kMaxFingers> down{};
  int number = 0;
  for (const Json& j : *list) {
    ++number;
    if (!j.is_object()) Fail(what, number, "expected an object such as {\"wait\": 10}");
    Step s;
    s.number = number;
    s.firstFrame = script.frameCount_;

    static constexpr std::array<std::pair<const char*, Action>, 5> kActions{
        {{"wait", Action::Wait}, {"down", Action::Down}, {"move", Action::Move}, {"up", Action::Up},
         {"click", Action::Click}}};
    const char* actionKey = nullptr;
    for (const auto& [key, action] : kActions)
      if (j.contains(key)) {
        if (actionKey) Fail(what, number, std::string("both \"") + actionKey + "\" and \"" + key + "\" in one step");
        actionKey = key;
        s.action = action;
      }
    if (!actionKey) Fail(what, number, "needs one of \"wait\", \"down\", \"move\", \"up\", \"click\"");

    const char* positionKey = nullptr;
    for (const char* key : {"screen", "slime", "node"})
      if (j.contains(key)) {
        if (positionKey) Fail(what, number, std::string("both \"") + positionKey + "\" and \"" + key + "\"");
        positionKey = key;
      }
    const bool takesPosition = s.action == Action::Down || s.action == Action::Move;
    if (takesPosition && !positionKey)
      Fail(what, number, std::string("\"") + actionKey + "\" needs \"screen\", \"slime\" or \"node\"");
    if (!takesPosition && positionKey)
      Fail(what, number, std::string("\"") + actionKey + "\" takes no \"" + positionKey + "\"");
    for (const auto& [key, value] : j.items()) {
      bool known = key == actionKey || (positionKey && key == positionKey) ||
                   (key == "frames" && s.action == Action::Move) || (key == "finger" && s.action == Action::Click);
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
        if (s.action == Action::Move && j.contains("frames")) s.frames = FrameNumber(j["frames"], "frames", 1, what, number);
        break;
      case Action::Click:
        s.node = NodeName(j["click"], "click", what, number);
        if (j.contains("finger")) s.finger = FingerNumber(j["finger"], "finger", what, number);
        s.frames = 2;
        break;
    }
    bool& isDown = down[static_cast<size_t>(s.finger)];
    const std::string finger = "finger " + std::to_string(s.finger);
    if ((s.action == Action::Down || s.action == Action::Click) && isDown) Fail(what, number, finger + " is already down");
    if ((s.action == Action::Move || s.action == Action::Up) && !isDown) Fail(what, number, finger + " is not down");
    if (s.action == Action::Down) isDown = true;
    if (s.action == Action::Up) isDown = false;

    script.frameCount_ += s.frames;
    if (s.frames > 0) script.steps_.push_back(std::move(s));
  }
  return script;
}

InputScript InputScript::Load(const std::string& path) {
  if (!engine::files::Exists(path)) throw engine::FileNotFoundError("No script file " + path);
  return Parse(engine::files::ReadText(path), path);
}

engine::Vec2 InputScript::NodeCentre(const Step& step, const std::string& name) const {
  engine::SceneNode* node = engine::SceneManager::ActiveScene().FindNode(name);
  if (!node)
    throw engine::ArgumentError(what_ + ": step " + std::to_string(step.number) + ": no active node named \"" + name +
                                "\" in the scene");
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
      GameManager* slime = GameManager::Instance();
      engine::Camera* camera = engine::Camera::Main();
      if (!slime || !camera)
        throw engine::ArgumentError(what_ + ": step " + std::to_string(step.number) +
                                    ": slime positions need the slime and a main camera in the scene");
      engine::Vec3 world = slime->Node().TransformPoint({step.point.x, step.point.y, 0});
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

void InputScript::Feed(int64_t frame) {
  if (frame < 0 || frame >= frameCount_) return;
  // Frames arrive in order, so the step only ever moves forward.
  if (cursor_ >= steps_.size() || frame < steps_[cursor_].firstFrame) cursor_ = 0;
  while (cursor_ + 1 < steps_.size() && steps_[cursor_ + 1].firstFrame <= frame) {
    ++cursor_;
    moveFrom_.reset();
  }
  const Step& s = steps_[cursor_];
  const int64_t k = frame - s.firstFrame;
  using engine::InputRouter;
  switch (s.action) {
    case Action::Wait:
      break;
    case Action::Down:
      InputRouter::PointerDown(s.finger, Resolve(s));
      break;
    case Action::Move: {
      if (k == 0 || !moveFrom_) moveFrom_ = InputRouter::Position(s.finger);
      engine::Vec2 to = Resolve(s);
      float t = static_cast<float>(static_cast<double>(k + 1) / static_cast<double>(s.frames));
      engine::Vec2 from = *moveFrom_;
      InputRouter::PointerMove(s.finger, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
      break;
    }
    case Action::Up:
      InputRouter::PointerUp(s.finger);
      break;
    case Action::Click:
      if (k == 0) {
        InputRouter::PointerDown(s.finger, NodeCentre(s, s.node));
      } else {
        InputRouter::PointerUp(s.finger);
      }
      break;
  }
}

}  // namespace slimetoy
