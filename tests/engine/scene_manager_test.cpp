#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

std::vector<std::string>* gEvents;

// Records its lifecycle and what it can see of its scene on creation.
struct Probe : Component {
  std::string id;
  explicit Probe(std::string i) : id(std::move(i)) {}
  void OnCreate() override {
    gEvents->push_back(id + ".create in " + SceneManager::ActiveScene().Name() + " sees sibling=" +
                       (GetScene().FindNode("sibling") ? "yes" : "no"));
  }
  void OnDestroy() override { gEvents->push_back(id + ".destroy"); }
};

// Counts its lifecycle calls and the steps of a task that never ends.
struct Keeper : Component {
  int creates = 0, starts = 0, updates = 0, taskSteps = 0, destroys = 0;
  void OnCreate() override {
    ++creates;
    StartTask(Count());
  }
  void OnStart() override { ++starts; }
  void OnUpdate() override { ++updates; }
  void OnDestroy() override {
    ++destroys;
    if (gEvents) gEvents->push_back("keeper.destroy");
  }
  FrameTask Count() {
    for (;;) {
      ++taskSteps;
      co_await NextFrame{};
    }
  }
};

// Says on creation whether its scene holds a node named "kept".
struct KeptLooker : Component {
  void OnCreate() override { gEvents->push_back(GetScene().FindNode("kept") ? "sees kept" : "no kept"); }
};

// Asks for a scene change from inside a frame.
struct Switcher : Component {
  int target = -1;
  void OnUpdate() override {
    if (target >= 0) SceneManager::LoadScene(target);
    target = -1;
  }
};

class SceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gEvents = &events;
    SceneManager::Reset();
    Time::Reset();
    SceneManager::RegisterScene("Loading", [](Scene& s) { s.CreateNode("switch").AddComponent<Switcher>(); });
    SceneManager::RegisterScene("GameScene", [](Scene& s) {
      // The probe comes before the node it looks for.
      s.CreateNode("probe").AddComponent<Probe>("game");
      s.CreateNode("sibling");
    });
  }
  void TearDown() override { SceneManager::Reset(); }
  void Frame() {
    Time::BeginFrame(1.0f / 30);
    SceneManager::ActiveScene().Frame();
    SceneManager::Tick();
  }
  std::vector<std::string> events;
};

TEST_F(SceneManagerTest, SceneListIsOrderedByRegistration) {
  EXPECT_EQ(SceneManager::SceneCount(), 2);
  EXPECT_EQ(SceneManager::BuildIndexOf("GameScene"), 1);
  EXPECT_EQ(SceneManager::BuildIndexOf("gamescene"), -1);
  EXPECT_EQ(SceneManager::SceneNameAt(0), "Loading");
  EXPECT_EQ(SceneManager::SceneNameAt(2), "");
  // Registering again keeps the index.
  EXPECT_EQ(SceneManager::RegisterScene("Loading"), 0);
  EXPECT_EQ(SceneManager::SceneCount(), 2);
  EXPECT_EQ(SceneManager::ActiveScene().BuildIndex(), -1);
}

TEST_F(SceneManagerTest, LoadSceneTakesEffectAfterTheFrame) {
  SceneManager::LoadScene("Loading");
  SceneManager::Tick();
  Scene* loading = &SceneManager::ActiveScene();
  EXPECT_EQ(loading->Name(), "Loading");
  EXPECT_EQ(loading->BuildIndex(), 0);

  loading->FindNode("switch")->GetComponent<Switcher>()->target = 1;
  Time::BeginFrame(1.0f / 30);
  loading->Frame();
  EXPECT_EQ(&SceneManager::ActiveScene(), loading);  // still the old scene inside the frame
  EXPECT_TRUE(events.empty());
  SceneManager::Tick();
  EXPECT_EQ(SceneManager::ActiveScene().Name(), "GameScene");
  EXPECT_EQ(SceneManager::ActiveScene().BuildIndex(), 1);
  // Created once the whole scene existed, with the new scene already active.
  EXPECT_EQ(events, (std::vector<std::string>{"game.create in GameScene sees sibling=yes"}));

  events.clear();
  SceneManager::LoadScene(0);
  Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"game.destroy"}));
  EXPECT_EQ(SceneManager::ActiveScene().Name(), "Loading");
}

TEST_F(SceneManagerTest, UnknownScenesAreReported) {
  LogCapture log;
  SceneManager::LoadScene(5);
  SceneManager::LoadScene("Nowhere");
  SceneManager::Tick();
  EXPECT_EQ(log.Count(LogLevel::Error, "couldn't be loaded"), 2);
  EXPECT_EQ(SceneManager::ActiveScene().BuildIndex(), -1);
  EXPECT_THROW(SceneManager::LoadSceneAsync("Nowhere"), ArgumentError);
}

TEST_F(SceneManagerTest, AsyncLoadWaitsForActivation) {
  SceneManager::LoadScene("Loading");
  SceneManager::Tick();
  Scene* loading = &SceneManager::ActiveScene();

  std::shared_ptr<SceneLoad> load = SceneManager::LoadSceneAsync("GameScene");
  load->allowSceneActivation = false;
  EXPECT_EQ(load->progress(), 0.0f);
  for (int i = 0; i < 4; ++i) {
    Frame();
    EXPECT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(&SceneManager::ActiveScene(), loading);
  }
  EXPECT_TRUE(events.empty());  // built but not created
  load->allowSceneActivation = true;
  Frame();
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(load->progress(), 1.0f);
  EXPECT_EQ(SceneManager::ActiveScene().Name(), "GameScene");
  EXPECT_EQ(events, (std::vector<std::string>{"game.create in GameScene sees sibling=yes"}));
}

TEST_F(SceneManagerTest, SceneWithoutLoaderStartsEmptyAndFailingLoaderSurfaces) {
  LogCapture log;
  SceneManager::RegisterScene("Bare");
  SceneManager::LoadScene("Bare");
  SceneManager::Tick();
  EXPECT_EQ(SceneManager::ActiveScene().Name(), "Bare");
  EXPECT_TRUE(SceneManager::ActiveScene().Roots().empty());
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Scene 'Bare' has no loader"));

  SceneManager::RegisterScene("Broken", [](Scene& s) {
    s.CreateNode("half");
    throw std::runtime_error("bad scene file");
  });
  SceneManager::LoadScene("Broken");
  EXPECT_THROW(SceneManager::Tick(), std::runtime_error);
  EXPECT_FALSE(SceneManager::ActiveScene().IsLoading());
  SceneManager::LoadScene("Loading");  // still usable afterwards
  SceneManager::Tick();
  EXPECT_EQ(SceneManager::ActiveScene().Name(), "Loading");
}

// A kept root goes on running in the next scene: no second creation, its
// task and per-frame step carry on, its subtree comes along, and the new
// scene's components already see it; the rest of the old scene is gone.
TEST_F(SceneManagerTest, NodesMarkedToKeepMoveIntoTheNextSceneStillRunning) {
  SceneManager::LoadScene("Loading");
  SceneManager::Tick();
  Scene& first = SceneManager::ActiveScene();
  SceneManager::RegisterScene("Next", [](Scene& s) { s.CreateNode("looker").AddComponent<KeptLooker>(); });
  SceneNode& kept = first.CreateNode("kept");
  Keeper& keeper = kept.AddComponent<Keeper>();
  SceneNode& child = kept.CreateChild("child");
  Keeper& childKeeper = child.AddComponent<Keeper>();
  SceneNode& doomed = kept.CreateChild("doomed");
  first.Destroy(&doomed);  // marked, not yet freed: it must not travel
  kept.SetKeepAcrossLoads(true);
  SceneNode& below = first.CreateNode("parent").CreateChild("markedChild");
  below.SetKeepAcrossLoads(true);  // not a root: goes with its scene
  Frame();
  ASSERT_EQ(keeper.updates, 1);
  const int stepsBefore = keeper.taskSteps;

  SceneManager::LoadScene("Next");
  Frame();  // the load happens at the end of this frame
  Scene& second = SceneManager::ActiveScene();
  ASSERT_NE(&second, &first);
  EXPECT_EQ(events, (std::vector<std::string>{"sees kept"}));
  ASSERT_EQ(second.Roots().front(), &kept);
  EXPECT_EQ(&kept.GetScene(), &second);
  EXPECT_EQ(&child.GetScene(), &second);
  EXPECT_EQ(kept.ChildCount(), 1u);
  EXPECT_EQ(second.FindNode("markedChild", true), nullptr);
  EXPECT_EQ(second.FindNode("switch", true), nullptr);

  Frame();
  for (Keeper* k : {&keeper, &childKeeper}) {
    EXPECT_EQ(k->creates, 1);
    EXPECT_EQ(k->starts, 1);
    EXPECT_EQ(k->destroys, 0);
  }
  EXPECT_EQ(keeper.updates, 3);
  EXPECT_EQ(keeper.taskSteps, stepsBefore + 2);
  const auto& order = second.CallOrder();
  EXPECT_NE(std::find(order.begin(), order.end(), &keeper), order.end());

  // Destroying it in its new scene works as for any node; a reset ends it too.
  second.Destroy(&child);
  Frame();
  EXPECT_EQ(kept.ChildCount(), 0u);
  SceneManager::Reset();
  EXPECT_EQ(events.back(), "keeper.destroy");
}

TEST_F(SceneManagerTest, AKeptNodeAlsoSurvivesABackgroundLoad) {
  SceneManager::LoadScene("Loading");
  SceneManager::Tick();
  SceneManager::RegisterScene("Next", [](Scene& s) { s.CreateNode("looker").AddComponent<KeptLooker>(); });
  SceneNode& kept = SceneManager::ActiveScene().CreateNode("kept");
  Keeper& keeper = kept.AddComponent<Keeper>();
  kept.SetKeepAcrossLoads(true);
  std::shared_ptr<SceneLoad> load = SceneManager::LoadSceneAsync("Next");
  while (!load->isDone()) Frame();
  EXPECT_EQ(SceneManager::ActiveScene().Roots().front(), &kept);
  EXPECT_EQ(events, (std::vector<std::string>{"sees kept"}));
  const int updates = keeper.updates;
  Frame();
  EXPECT_EQ(keeper.updates, updates + 1);
  EXPECT_EQ(keeper.creates, 1);
}

}  // namespace
