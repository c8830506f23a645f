// The real main scene with the workshop, driven by scripts that click its
// real buttons and stir the slime with scripted drags.
#pragma once

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameManager.h"
#include "create/DataCreator.h"
#include "engine/core/Files.h"
#include "engine/core/SceneNode.h"
#include "tests/app/GameSceneRun.h"
#include "util/CommonUtils.h"

namespace createtest {

using nlohmann::json;
using State = slimetoy::DataCreator::State;

// The tool sits in the build folder, beside the built asset tree.
inline std::string Cli() {
  std::string assets = testsupport::AssetDir();
  while (assets.size() > 1 && assets.back() == '/') assets.pop_back();
  const size_t slash = assets.rfind('/');
  return engine::files::Join(slash == std::string::npos ? "." : assets.substr(0, slash), "slimetoy-cli");
}

// `slimetoy-cli dump FILE` as JSON.
inline json Dump(const std::string& file, const testsupport::TempDir& dir) {
  const std::string out = dir.File("dump.json"), err = dir.File("dump.err");
  const std::string cmd = "'" + Cli() + "' dump '" + file + "' >'" + out + "' 2>'" + err + "'";
  const int rc = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << engine::files::ReadText(err);
  return json::parse(engine::files::ReadText(out));
}

// Builds a script step by step.
struct Steps {
  json list = json::array();

  Steps& Add(json step) {
    list.push_back(std::move(step));
    return *this;
  }
  Steps& Wait(int frames) { return Add({{"wait", frames}}); }
  Steps& Click(const std::string& node) { return Add({{"click", node}}); }
  Steps& Expect(json check, int frames = -1) {
    json step{{"expect", std::move(check)}};
    if (frames >= 0) step["frames"] = frames;
    return Add(std::move(step));
  }
  // A finger circling on the slime for about `frames` frames, then lifted.
  Steps& Stir(int frames) {
    constexpr float kRadius = 2.0f;
    constexpr int kPer = 6;
    Add({{"down", 0}, {"slime", {kRadius, 0}}});
    for (int i = 1; i <= frames / kPer; ++i) {
      const float a = static_cast<float>(i) * 2 * 3.14159265f / 8;
      Add({{"move", 0}, {"slime", {kRadius * std::cos(a), kRadius * std::sin(a)}}, {"frames", kPer}});
    }
    return Add({{"up", 0}});
  }
  // A first launch: the drag that the hint asks for, then the main menu.
  Steps& FirstDrag() {
    Wait(2);
    Add({{"down", 0}, {"slime", {-1, 0}}});
    Add({{"move", 0}, {"slime", {1.5, 0.5}}, {"frames", 10}});
    Add({{"up", 0}});
    return Wait(30);
  }
  // The workshop opened from the create button, at the base row.
  Steps& Enter() {
    Click("CreateButton");
    Expect({{"active", "CreateProtoPanel"}});
    return Expect({{"inactive", "BusyPanel"}}, 3);
  }
  // A base chosen, poured and stirred in: the colour row is up.
  Steps& Base(const std::string& label) {
    Click("CreateProtoButton-" + label);
    Wait(66);
    Expect({{"active", "TextProto"}});
    Stir(340);
    Expect({{"active", "CreateColorPanel"}}, 60);
    return Wait(3);
  }
  // A colour chosen and stirred in: the decoration row is up.
  Steps& Color(const std::string& name) {
    Click("CreateProtoColorButton-" + name);
    Wait(35);
    Expect({{"active", "TextColor"}});
    Stir(330);
    Expect({{"active", "CreateChildrenPanel"}}, 60);
    return Wait(3);
  }
  std::string Json() const { return json{{"steps", list}}.dump(); }
};

class WorkshopRun : public apptest::GameSceneRun {
 protected:
  slimetoy::DataCreator& Creator() { return *slimetoy::DataCreator::Instance(); }
  engine::SceneNode* Node(const std::string& name) { return slimetoy::CommonUtils::FindInCanvas(name); }
  engine::SceneNode* WorkshopNode(const std::string& name) {
    return slimetoy::CommonUtils::FindDeepChild(Creator().MainPanel, name);
  }
  bool Shown(const std::string& name) {
    engine::SceneNode* n = WorkshopNode(name);
    return n && n->ActiveInHierarchy();
  }
  void Play(const Steps& steps) { GameSceneRun::Play(steps.Json()); }
};

}  // namespace createtest
