// Scene: owns the root nodes and runs the component lifecycle. One frame:
//   1. OnStart for components active and enabled for the first time
//   2. OnUpdate for every active, enabled component, in call order
//   3. one step of every task whose wait is over
//   4. OnLateUpdate in call order
//   5. destruction of everything Destroy() marked during the frame
// Call order: Component::Order(), then creation order. The caller advances
// engine::Time before each Frame().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneNode.h"

namespace engine {

class Scene {
 public:
  explicit Scene(std::string name = "Scene", int buildIndex = -1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  int BuildIndex() const { return buildIndex_; }

  // A new active node at the origin, under `parent` or at the root.
  SceneNode& CreateNode(std::string name, SceneNode* parent = nullptr);
  // Deep copy of `original` (nodes, settings, cloneable components), named
  // "<name> (Clone)", under `parent`; local transform copied as it is.
  SceneNode& Instantiate(const SceneNode& original, SceneNode* parent = nullptr);
  // Marks for destruction at the end of the current (or next) frame; the
  // node stays in the tree until then. Children go with their parent.
  void Destroy(SceneNode* node);
  void Destroy(Component* component);
  // Frees everything marked so far (OnDisable/OnDestroy run first). Only
  // between frames: a frame frees what was marked at its end, and freeing
  // earlier would pull components out from under the running frame, so inside
  // a frame this raises InvalidOperationError (use Destroy and let the frame end).
  void FlushDestroyed();
  // Frees the subtree of `root` at once, also inside a frame: the clean-up of
  // a build that failed half way. Inside a frame only for nodes whose
  // components were all made during this frame (no frame loop holds them);
  // InvalidOperationError otherwise. What their removal marks waits for the
  // end of the frame with everything else.
  void DiscardNew(SceneNode* root);

  std::vector<SceneNode*> Roots() const;
  // First node with this name, depth-first over the roots in order; inactive
  // nodes only with includeInactive.
  SceneNode* FindNode(std::string_view name, bool includeInactive = false) const;

  // While loading, OnCreate/OnEnable of new components wait for EndLoad,
  // which runs them in call order once the whole scene exists.
  void BeginLoad();
  void EndLoad();
  bool IsLoading() const { return loading_; }

  // Runs one frame (see the file comment).
  void Frame();
  bool InFrame() const { return inFrame_; }

  // Every live component, in call order.
  const std::vector<Component*>& CallOrder();

  // Scene changes (SceneManager): the roots marked to keep across loads
  // (SceneNode::SetKeepAcrossLoads) taken out of this scene whole, their
  // components' lifecycle state and tasks untouched; not between a frame's steps.
  std::vector<std::unique_ptr<SceneNode>> TakeKeptRoots();
  // Puts such roots into this scene, before its own roots and in their order;
  // within each Order() their components come after those that exist already.
  void AdoptRoots(std::vector<std::unique_ptr<SceneNode>> roots);

 private:
  friend class SceneNode;
  friend class Component;
  void Register(Component* c);
  void Activate(Component* c);     // OnCreate if needed, then OnEnable
  void Deactivate(Component* c);   // OnDisable if live
  void SortIfNeeded();
  std::unique_ptr<SceneNode> CloneNode(const SceneNode& src, SceneNode* parent);
  void CollectForDestroy(SceneNode* node, std::vector<SceneNode*>& out);
  void FreeMarked();      // frees what is marked, until nothing more is
  void FreeMarkedOnce();  // frees what is marked now (may mark more)

  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<SceneNode>> roots_;
  std::vector<Component*> registry_;
  std::vector<Component*> frameOrder_;  // snapshot of registry_ for one Frame()
  std::vector<Component*> pendingCreate_;
  std::vector<SceneNode*> pendingDestroyNodes_;
  std::vector<Component*> pendingDestroyComponents_;
  uint64_t nextSequence_ = 1;
  uint64_t frameFirstSequence_ = 0;  // components from this sequence on were made during the frame
  bool sorted_ = true;
  bool loading_ = false;
  bool inFrame_ = false;
};

}  // namespace engine
