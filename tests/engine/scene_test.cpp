/*
 * Drives a Scene frame by frame and checks the order of component callbacks, the moment nodes are
 * freed, and how transforms, clones and sibling order behave. Recorders append "id.step" strings
 * through gCalls to the fixture's vector, so a single list holds the calls of different nodes in
 * sequence. Tests build nodes, often clear that list to drop the creation calls, then run the
 * fixture's Frame and compare the whole list. Destroyer and Builder act from inside OnUpdate to
 * find what a running frame permits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/NodeRef.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "tests/support/FreedAddress.h"

using namespace engine;

namespace {

// Must be set before a Recorder gets its first callback; SetUp points it at the current test's own
// vector.
std::vector<std::string>* gCalls;

// The id is copied with the component, so a clone logs under its original's name.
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
    // Time is static and outlives a test, so each test starts it afresh.
    Time::Reset();
  }
  void Frame() {
    // The clock steps first, by 1/30 s, so that components run with this frame's time.
    Time::BeginFrame(1.0f / 30);
    scene.Frame();
  }
  // Declared before scene and so destroyed after it: callbacks that run while the scene goes down
  // still have a vector to write to.
  std::vector<std::string> calls;
  Scene scene;
};

TEST_F(SceneTest, LoadedSceneRunsCreationInCallOrderThenFrames) {
  scene.BeginLoad();
  SceneNode& a = scene.CreateNode("a");
  SceneNode& b = scene.CreateNode("b");
  // Added before "early" on purpose: a log in order of AddComponent calls would begin with "late".
  b.AddComponent<Recorder>("late").SetOrder(10);
  a.AddComponent<Recorder>("early").SetOrder(-5);
  EXPECT_TRUE(calls.empty());
  scene.EndLoad();
  // EndLoad runs a whole phase over both components before the next one: no enable comes before
  // the last create.
  EXPECT_EQ(calls, (std::vector<std::string>{"early.create", "late.create", "early.enable", "late.enable"}));
  calls.clear();
  Frame();
  // OnStart waits for the first frame, and again each phase finishes for both before the next
  // begins.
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
  // A frame alone does not create components under an inactive parent.
  Frame();
  EXPECT_TRUE(calls.empty());
  parent.SetActive(true);
  // Activation creates and enables at once, without waiting for a frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"c.create", "c.enable"}));
  parent.SetActive(false);
  EXPECT_EQ(calls.back(), "c.disable");
}

TEST_F(SceneTest, DestructionTakesEffectAtEndOfFrame) {
  SceneNode& n = scene.CreateNode("n");
  n.CreateChild("kid").AddComponent<Recorder>("kid");
  // Outside a load the component was created and enabled when it was added; those two calls are
  // dropped here.
  calls.clear();
  // Read while the node lives: afterwards only its address and this number may be used.
  const uint64_t serial = n.Serial();
  scene.Destroy(&n);
  EXPECT_TRUE(SceneNode::IsAlive(&n, serial));
  EXPECT_TRUE(n.IsDestroyPending());
  // A node awaiting destruction is already hidden from lookup by name, though its memory is still
  // valid.
  EXPECT_EQ(scene.FindNode("n"), nullptr);
  Frame();
  EXPECT_FALSE(SceneNode::IsAlive(&n, serial));
  // The doomed child still gets its full first frame, start included, before disable and destroy.
  EXPECT_EQ(calls, (std::vector<std::string>{"kid.start", "kid.update", "kid.late", "kid.disable", "kid.destroy"}));
  EXPECT_TRUE(scene.Roots().empty());
}

// Destroys `victim` from its update and tries to free it at once.
struct Destroyer : CloneableComponent<Destroyer> {
  SceneNode* victim = nullptr;
  // Stays empty if the flush is not refused, which would fail the test's search for the message.
  std::string refusal;
  void OnUpdate() override {
    GetScene().Destroy(victim);
    // Caught here so that the exception does not leave OnUpdate and the frame can run on to the
    // victim.
    try {
      GetScene().FlushDestroyed();
    } catch (const InvalidOperationError& e) {
      refusal = e.what();
    }
  }
};

TEST_F(SceneTest, FlushingInsideAFrameIsRefusedAndTheVictimLivesToTheFrameEnd) {
  // The victim's component runs after the destroyer in the same frame: a
  // flush from inside the update would free it under the running frame.
  auto& destroyer = scene.CreateNode("destroyer").AddComponent<Destroyer>();
  SceneNode& victim = scene.CreateNode("victim");
  victim.AddComponent<Recorder>("victim").SetOrder(10);
  destroyer.victim = &victim;
  const uint64_t serial = victim.Serial();
  calls.clear();
  Frame();
  EXPECT_NE(destroyer.refusal.find("destruction happens at the end of the frame"), std::string::npos)
      << destroyer.refusal;
  EXPECT_EQ(calls, (std::vector<std::string>{"victim.start", "victim.update", "victim.late", "victim.disable",
                                             "victim.destroy"}));
  // Only the address is passed; the reference must not be used to reach the node any more.
  EXPECT_FALSE(SceneNode::IsAlive(&victim, serial));
  EXPECT_NO_THROW(scene.FlushDestroyed());  // between frames it is allowed
}

// Builds a node with a component in its update, then discards it; also tries
// to discard a node that was there before the frame.
struct Builder : CloneableComponent<Builder> {
  SceneNode* old = nullptr;
  bool discardedNew = false;
  std::string refusal;
  void OnUpdate() override {
    SceneNode& fresh = GetScene().CreateNode("fresh");
    fresh.AddComponent<Recorder>("fresh");
    // Unlike Destroy this frees at once, so `fresh` dangles from here on and the check goes by
    // name.
    GetScene().DiscardNew(&fresh);
    discardedNew = GetScene().FindNode("fresh") == nullptr;
    try {
      GetScene().DiscardNew(old);
    } catch (const InvalidOperationError& e) {
      refusal = e.what();
    }
  }
};

TEST_F(SceneTest, DiscardNewFreesOnlyWhatTheFrameMade) {
  SceneNode& old = scene.CreateNode("old");
  old.AddComponent<Recorder>("old");
  auto& builder = scene.CreateNode("builder").AddComponent<Builder>();
  builder.old = &old;
  calls.clear();
  Frame();
  EXPECT_TRUE(builder.discardedNew);
  EXPECT_NE(builder.refusal.find("use Scene::Destroy"), std::string::npos) << builder.refusal;
  EXPECT_EQ(scene.FindNode("old"), &old);
  // The fresh node was made and freed inside the update, never started.
  EXPECT_EQ(calls, (std::vector<std::string>{"old.start", "old.update", "fresh.create", "fresh.enable",
                                             "fresh.disable", "fresh.destroy", "old.late"}));
}

TEST_F(SceneTest, AFreedNodeStaysGoneWhenANewNodeTakesItsAddress) {
  SceneNode* first = &scene.CreateNode("first");
  const uint64_t firstSerial = first->Serial();
  const NodeRef ref(first);
  scene.Destroy(first);
  // Between frames the flush frees the node right away, so its address can be handed out again.
  scene.FlushDestroyed();
  SceneNode* again = testsupport::NodeAtFreedAddress(scene, first, "second");
  if (!again) GTEST_SKIP() << "the allocator never reused the freed address";
  // The address is the same, so the serial is what tells the two nodes apart.
  EXPECT_NE(again->Serial(), firstSerial);
  EXPECT_FALSE(SceneNode::IsAlive(first, firstSerial));
  EXPECT_TRUE(SceneNode::IsAlive(again, again->Serial()));
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(ref.Get(*again), nullptr);
  EXPECT_TRUE(NodeRef(again).Get() == again);
}

TEST_F(SceneTest, WorldTransformThroughParents) {
  SceneNode& p = scene.CreateNode("p");
  p.SetLocalPosition({1, 2, 3});
  p.SetLocalScale({2, 2, 2});
  p.SetLocalEulerAngles({0, 0, 90});
  SceneNode& c = p.CreateChild("c");
  c.SetLocalPosition({1, 0, 0});
  // Scale, then rotate, then move: (1,0,0) becomes (2,0,0), a quarter turn about z gives (0,2,0),
  // and adding (1,2,3) gives (1,4,3).
  EXPECT_EQ(c.Position(), Vec3(1, 4, 3));
  EXPECT_EQ(c.InverseTransformPoint(c.Position()), Vec3(0, 0, 0));
  c.SetPosition({0, 0, 0});
  EXPECT_EQ(c.Position(), Vec3(0, 0, 0));
  // Reparenting keeps the world position.
  c.SetParent(nullptr);
  EXPECT_EQ(c.Position(), Vec3(0, 0, 0));
  // The former child is now a root beside p.
  EXPECT_EQ(scene.Roots().size(), 2u);
}

TEST_F(SceneTest, InstantiateClonesSubtreeAndComponents) {
  SceneNode& tmpl = scene.CreateNode("Deco");
  tmpl.SetLocalScale({3, 3, 3});
  tmpl.CreateChild("Mesh").AddComponent<Recorder>("m");
  calls.clear();
  SceneNode& copy = scene.Instantiate(tmpl);
  // The suffix goes on the top node only; "Mesh" below keeps its name.
  EXPECT_EQ(copy.Name(), "Deco (Clone)");
  EXPECT_EQ(copy.LocalScale(), Vec3(3, 3, 3));
  ASSERT_EQ(copy.ChildCount(), 1u);
  EXPECT_EQ(copy.Child(0)->Name(), "Mesh");
  EXPECT_NE(copy.Child(0)->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"m.create", "m.enable"}));
}

// A copy placed as a child of its own original holds what the original had, not itself.
TEST_F(SceneTest, InstantiateUnderTheOriginalCopiesItOnce) {
  SceneNode& layer = scene.CreateNode("Layer");
  layer.CreateChild("C0").AddComponent<Recorder>("c0");
  calls.clear();
  SceneNode& copy = scene.Instantiate(layer, &layer);
  EXPECT_EQ(copy.Parent(), &layer);
  // The original child C0 and the copy.
  ASSERT_EQ(layer.ChildCount(), 2u);
  // Walking the original's children after attaching the copy would have found the copy too, and
  // given 2 here.
  ASSERT_EQ(copy.ChildCount(), 1u);
  EXPECT_EQ(copy.Child(0)->Name(), "C0");
  EXPECT_EQ(calls, (std::vector<std::string>{"c0.create", "c0.enable"}));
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
  // b is a child of root, so this would close a loop in the tree.
  EXPECT_THROW(root.SetParent(&b), InvalidOperationError);
}

}  // namespace
