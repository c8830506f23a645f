#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

std::vector<std::string>* gCalls;

struct Recorder : CloneableComponent<Recorder> {
  std::string id;
  explicit Recorder(std::string i = "r") : id(std::move(i)) {}
  void OnCreate() override { gCalls->push_back(id + ".create"); }
  void OnEnable() override { gCalls->push_back(id + ".enable"); }
  void OnStart() override { gCalls->push_back(id + ".start"); }
  void OnUpdate() override { gCalls->push_back(id + ".update"); }
  void OnLateUpdate() override { gCalls->push_back(id + ".late"); }
  void OnDisable() override { gCalls->push_back(id + ".disable"); }
  void OnDestroy() override { gCalls->push_back(id + ".destroy"); }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls = &calls;
    Time::Reset();
  }
  void Frame() {
    Time::BeginFrame(1.0f / 30);
    scene.Frame();
  }
  std::vector<std::string> calls;
  Scene scene;
};

TEST_F(SceneTest, LoadedSceneRunsCreationInCallOrderThenFrames) {
  scene.BeginLoad();
  SceneNode& a = scene.CreateNode("a");
  SceneNode& b = scene.CreateNode("b");
  b.AddComponent<Recorder>("late").SetOrder(10);
  a.AddComponent<Recorder>("early").SetOrder(-5);
  EXPECT_TRUE(calls.empty());
  scene.EndLoad();
  EXPECT_EQ(calls, (std::vector<std::string>{"early.create", "late.create", "early.enable", "late.enable"}));
  calls.clear();
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"early.start", "late.start", "early.update", "late.update",
                                             "early.late", "late.late"}));
}

TEST_F(SceneTest, InactiveNodeDefersCreationUntilActivated) {
  SceneNode& parent = scene.CreateNode("p");
  parent.SetActive(false);
  SceneNode& child = parent.CreateChild("c");
  child.AddComponent<Recorder>("c");
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(child.ActiveInHierarchy());
  Frame();
  EXPECT_TRUE(calls.empty());
  parent.SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"c.create", "c.enable"}));
  parent.SetActive(false);
  EXPECT_EQ(calls.back(), "c.disable");
}

TEST_F(SceneTest, DestructionTakesEffectAtEndOfFrame) {
  SceneNode& n = scene.CreateNode("n");
  n.CreateChild("kid").AddComponent<Recorder>("kid");
  calls.clear();
  scene.Destroy(&n);
  EXPECT_TRUE(SceneNode::IsAlive(&n));
  EXPECT_TRUE(n.IsDestroyPending());
  EXPECT_EQ(scene.FindNode("n"), nullptr);
  Frame();
  EXPECT_FALSE(SceneNode::IsAlive(&n));
  EXPECT_EQ(calls, (std::vector<std::string>{"kid.start", "kid.update", "kid.late", "kid.disable", "kid.destroy"}));
  EXPECT_TRUE(scene.Roots().empty());
}

TEST_F(SceneTest, WorldTransformThroughParents) {
  SceneNode& p = scene.CreateNode("p");
  p.SetLocalPosition({1, 2, 3});
  p.SetLocalScale({2, 2, 2});
  p.SetLocalEulerAngles({0, 0, 90});
  SceneNode& c = p.CreateChild("c");
  c.SetLocalPosition({1, 0, 0});
  EXPECT_EQ(c.Position(), Vec3(1, 4, 3));
  EXPECT_EQ(c.InverseTransformPoint(c.Position()), Vec3(0, 0, 0));
  c.SetPosition({0, 0, 0});
  EXPECT_EQ(c.Position(), Vec3(0, 0, 0));
  // Reparenting keeps the world position.
  c.SetParent(nullptr);
  EXPECT_EQ(c.Position(), Vec3(0, 0, 0));
  EXPECT_EQ(scene.Roots().size(), 2u);
}

TEST_F(SceneTest, InstantiateClonesSubtreeAndComponents) {
  SceneNode& tmpl = scene.CreateNode("Deco");
  tmpl.SetLocalScale({3, 3, 3});
  tmpl.CreateChild("Mesh").AddComponent<Recorder>("m");
  calls.clear();
  SceneNode& copy = scene.Instantiate(tmpl);
  EXPECT_EQ(copy.Name(), "Deco (Clone)");
  EXPECT_EQ(copy.LocalScale(), Vec3(3, 3, 3));
  ASSERT_EQ(copy.ChildCount(), 1u);
  EXPECT_EQ(copy.Child(0)->Name(), "Mesh");
  EXPECT_NE(copy.Child(0)->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"m.create", "m.enable"}));
}

TEST_F(SceneTest, SiblingOrderAndPathFind) {
  SceneNode& root = scene.CreateNode("root");
  SceneNode& a = root.CreateChild("a");
  SceneNode& b = root.CreateChild("b");
  b.CreateChild("x");
  b.SetAsFirstSibling();
  EXPECT_EQ(root.Child(0), &b);
  EXPECT_EQ(a.SiblingIndex(), 1);
  EXPECT_EQ(root.Find("b/x"), b.Child(0));
  EXPECT_EQ(root.Find("a/x"), nullptr);
  EXPECT_THROW(root.SetParent(&b), InvalidOperationError);
}

}  // namespace
