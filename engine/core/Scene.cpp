/*
 * Keeps components in a flat registry beside the tree that owns them, so a frame walks one sorted
 * list instead of the tree. Register adds a component and either activates it or, while loading,
 * parks it for EndLoad. Frame walks a snapshot of the registry while Destroy only queues, which
 * keeps the snapshot's raw pointers valid until FreeMarked runs after the loops. Freeing runs the
 * handlers first, then drops registry entries, then releases memory, and that order must hold.
 * Handlers can call back into the scene, so flags are set before a call and state is checked again
 * after it.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
  // Components see OnDisable/OnDestroy as on any destruction.
  for (auto& root : roots_) Destroy(root.get());
  FreeMarked();
}

SceneNode& Scene::CreateNode(std::string name, SceneNode* parent) {
  std::unique_ptr<SceneNode> node(new SceneNode(*this, std::move(name)));
  SceneNode& ref = *node;
  if (parent) {
    node->parent_ = parent;
    parent->children_.push_back(std::move(node));
  } else {
    roots_.push_back(std::move(node));
  }
  return ref;
}

// Copies the nodes and their settings but no components. The parent pointer is set here, yet the
// copy is not added to the parent's child list; the caller must do that, or the returned pointer
// frees the copy.
std::unique_ptr<SceneNode> Scene::CloneNode(const SceneNode& src, SceneNode* parent) {
  std::unique_ptr<SceneNode> node(new SceneNode(*this, src.name_));
  node->tag_ = src.tag_;
  node->layer_ = src.layer_;
  node->activeSelf_ = src.activeSelf_;
  node->localPosition_ = src.localPosition_;
  node->localRotation_ = src.localRotation_;
  node->localScale_ = src.localScale_;
  node->parent_ = parent;
  for (const auto& child : src.children_) {
    if (child->destroyPending_) continue;
    node->children_.push_back(CloneNode(*child, node.get()));
  }
  return node;
}

SceneNode& Scene::Instantiate(const SceneNode& original, SceneNode* parent) {
  std::unique_ptr<SceneNode> copy = CloneNode(original, parent);
  copy->name_ = original.name_ + " (Clone)";
  SceneNode& ref = *copy;
  if (parent) {
    parent->children_.push_back(std::move(copy));
  } else {
    roots_.push_back(std::move(copy));
  }
  // Components after the whole tree exists, so their OnCreate sees it.
  struct Pair {
    const SceneNode* src;
    SceneNode* dst;
  };
  // An explicit stack gives parents before children. Kids are pushed in reverse so that the first
  // sibling is popped first: a root with A (child A1) and B is visited as root, A, A1, B.
  std::vector<Pair> stack{{&original, &ref}};
  std::vector<Pair> order;
  while (!stack.empty()) {
    Pair p = stack.back();
    stack.pop_back();
    order.push_back(p);
    // Counts only the children that were copied, so source and copy stay paired. It relies on
    // skipping the same children as CloneNode: with children X (pending) and Y, Y is matched with
    // copy child 0.
    size_t di = 0;
    std::vector<Pair> kids;
    for (const auto& child : p.src->children_) {
      // A copy placed under its own original is not part of what it copies.
      if (child->destroyPending_ || child.get() == &ref) continue;
      kids.push_back({child.get(), p.dst->children_[di++].get()});
    }
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  // Inside an outer load the new components just join its queue, and the outer EndLoad runs them.
  // Otherwise a short load is opened here, so that no OnCreate runs before all components are
  // attached.
  bool wasLoading = loading_;
  if (!wasLoading) BeginLoad();
  for (const Pair& p : order)
    for (const auto& c : p.src->components_)
      if (!c->destroyPending_)
        if (std::unique_ptr<Component> cc = c->Clone()) p.dst->Attach(std::move(cc));
  if (!wasLoading) EndLoad();
  return ref;
}

void Scene::Register(Component* c) {
  // Sequences only grow and are not reused within a scene, so they break ties between equal orders
  // and also tell whether a component was made during the current frame.
  c->sequence_ = nextSequence_++;
  registry_.push_back(c);
  sorted_ = false;
  if (loading_) {
    pendingCreate_.push_back(c);
  } else if (c->node_->ActiveInHierarchy()) {
    Activate(c);
  }
}

void Scene::Activate(Component* c) {
  if (c->destroyPending_) return;
  if (loading_ && std::find(pendingCreate_.begin(), pendingCreate_.end(), c) != pendingCreate_.end())
    return;  // EndLoad runs it in call order
  if (!c->created_) {
    // Set before the call, so an OnCreate that leads back into Activate does not run a second
    // time. A disabled component gets OnCreate too, but not OnEnable.
    c->created_ = true;
    c->OnCreate();
  }
  // Checked after OnCreate because that handler may have disabled the component, switched its node
  // off or destroyed it.
  if (c->enabled_ && !c->live_ && c->node_->ActiveInHierarchy() && !c->destroyPending_) {
    c->live_ = true;
    c->OnEnable();
  }
}

void Scene::Deactivate(Component* c) {
  if (c->live_) {
    c->live_ = false;
    c->OnDisable();
  }
}

void Scene::BeginLoad() { loading_ = true; }

void Scene::EndLoad() {
  // Cleared before any handler runs: components that an OnCreate adds are then activated at once
  // by Register instead of joining a queue that has already been taken.
  loading_ = false;
  std::vector<Component*> pending = std::move(pendingCreate_);
  pendingCreate_.clear();
  std::stable_sort(pending.begin(), pending.end(), [](const Component* a, const Component* b) {
    return a->order_ != b->order_ ? a->order_ < b->order_ : a->sequence_ < b->sequence_;
  });
  // OnCreate for all first, then OnEnable, so every component is set up
  // before any is enabled.
  for (Component* c : pending) {
    if (c->destroyPending_ || !c->node_->ActiveInHierarchy() || c->created_) continue;
    c->created_ = true;
    c->OnCreate();
  }
  // The conditions are tested again since an OnCreate above may have changed them. A component on
  // an inactive node is skipped in both loops and stays uncreated until a later Activate.
  for (Component* c : pending) {
    if (c->destroyPending_ || !c->node_->ActiveInHierarchy()) continue;
    if (c->enabled_ && !c->live_) {
      c->live_ = true;
      c->OnEnable();
    }
  }
}

void Scene::SortIfNeeded() {
  if (sorted_) return;
  // Order decides first, then sequence. Components given as order/sequence 0/5, -1/9 and 0/2 end
  // up as -1/9, 0/2, 0/5.
  std::stable_sort(registry_.begin(), registry_.end(), [](const Component* a, const Component* b) {
    return a->order_ != b->order_ ? a->order_ < b->order_ : a->sequence_ < b->sequence_;
  });
  sorted_ = true;
}

// Returns the registry itself, not a copy: creating or freeing components while iterating over it
// invalidates the iteration.
const std::vector<Component*>& Scene::CallOrder() {
  SortIfNeeded();
  return registry_;
}

namespace {

// Every node of the subtree, parents before children, siblings in order.
void Preorder(SceneNode* node, std::vector<SceneNode*>& out) {
  out.push_back(node);
  for (size_t i = 0; i < node->ChildCount(); ++i) Preorder(node->Child(i), out);
}

}  // namespace

std::vector<std::unique_ptr<SceneNode>> Scene::TakeKeptRoots() {
  if (inFrame_) throw InvalidOperationError("Scene::TakeKeptRoots called from inside a frame");
  // What is marked for destruction goes first, so nothing pending refers to a leaving node.
  FlushDestroyed();
  std::vector<std::unique_ptr<SceneNode>> kept;
  for (auto it = roots_.begin(); it != roots_.end();) {
    if (!(*it)->keepAcrossLoads_) {
      ++it;
      continue;
    }
    std::vector<SceneNode*> subtree;
    Preorder(it->get(), subtree);
    std::vector<const Component*> leaving;
    for (SceneNode* n : subtree)
      for (const auto& c : n->components_) leaving.push_back(c.get());
    auto isLeaving = [&](const Component* c) { return std::find(leaving.begin(), leaving.end(), c) != leaving.end(); };
    // The scene must drop its raw pointers to these components, or later frames would go on
    // running nodes that another scene owns by then.
    std::erase_if(registry_, isLeaving);
    std::erase_if(pendingCreate_, isLeaving);
    kept.push_back(std::move(*it));
    it = roots_.erase(it);
  }
  return kept;
}

void Scene::AdoptRoots(std::vector<std::unique_ptr<SceneNode>> roots) {
  std::vector<SceneNode*> nodes;
  for (const auto& r : roots) Preorder(r.get(), nodes);
  for (SceneNode* n : nodes) {
    n->scene_ = this;
    for (const auto& c : n->components_) {
      // Sequences are numbered per scene, so the old ones could clash with those here. With
      // nextSequence_ at 8, two adopted components get 8 and 9 in tree order, after everything
      // already registered.
      c->sequence_ = nextSequence_++;
      registry_.push_back(c.get());
    }
  }
  sorted_ = false;
  roots_.insert(roots_.begin(), std::make_move_iterator(roots.begin()), std::make_move_iterator(roots.end()));
}

std::vector<SceneNode*> Scene::Roots() const {
  std::vector<SceneNode*> out;
  for (const auto& r : roots_) out.push_back(r.get());
  return out;
}

namespace {

SceneNode* FindIn(SceneNode* node, std::string_view name, bool includeInactive) {
  // Testing the node's own flag is enough, as the search comes down from a root and stops at the
  // first inactive node. That hides the whole subtree below it, even children that are active
  // themselves.
  if (!includeInactive && !node->ActiveSelf()) return nullptr;
  if (node->Name() == name && !node->IsDestroyPending()) return node;
  for (size_t i = 0; i < node->ChildCount(); ++i)
    if (SceneNode* found = FindIn(node->Child(i), name, includeInactive)) return found;
  return nullptr;
}

}  // namespace

SceneNode* Scene::FindNode(std::string_view name, bool includeInactive) const {
  for (const auto& r : roots_)
    if (SceneNode* found = FindIn(r.get(), name, includeInactive)) return found;
  return nullptr;
}

void Scene::Destroy(SceneNode* node) {
  if (!node || node->destroyPending_) return;
  std::vector<SceneNode*> all;
  // The whole subtree is flagged at once, so that a later Destroy of a descendant returns early,
  // but only the top node is queued. Destroying a child and then its parent queues both;
  // FreeMarkedOnce sorts that out.
  CollectForDestroy(node, all);
  pendingDestroyNodes_.push_back(node);
}

void Scene::CollectForDestroy(SceneNode* node, std::vector<SceneNode*>& out) {
  node->destroyPending_ = true;
  out.push_back(node);
  for (const auto& c : node->children_) CollectForDestroy(c.get(), out);
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  pendingDestroyComponents_.push_back(component);
}

void Scene::FlushDestroyed() {
  if (inFrame_)
    throw InvalidOperationError(
        "Scene::FlushDestroyed called during a frame of scene \"" + name_ +
        "\": destruction happens at the end of the frame; mark nodes with Scene::Destroy and let the frame finish");
  FreeMarked();
}

void Scene::DiscardNew(SceneNode* root) {
  if (!root) return;
  if (inFrame_) {
    // The whole subtree is checked before anything is touched, so a refusal leaves the scene as it
    // was. If the frame began at sequence 12, a component with 11 is in the frame's snapshot and
    // is refused, while 12 is accepted.
    std::vector<const SceneNode*> stack{root};
    while (!stack.empty()) {
      const SceneNode* n = stack.back();
      stack.pop_back();
      for (const auto& c : n->components_)
        if (c->sequence_ < frameFirstSequence_)
          throw InvalidOperationError("Scene::DiscardNew: \"" + n->name_ +
                                      "\" has components older than this frame; use Scene::Destroy");
      for (const auto& child : n->children_) stack.push_back(child.get());
    }
  }
  // Sets the waiting marks aside so that the single pass below frees only this root. Marks added
  // by its handlers are then appended behind the older ones and wait their turn.
  std::vector<SceneNode*> waitingNodes = std::move(pendingDestroyNodes_);
  std::vector<Component*> waitingComponents = std::move(pendingDestroyComponents_);
  pendingDestroyNodes_.clear();
  pendingDestroyComponents_.clear();
  pendingDestroyNodes_.push_back(root);
  FreeMarkedOnce();
  waitingNodes.insert(waitingNodes.end(), pendingDestroyNodes_.begin(), pendingDestroyNodes_.end());
  waitingComponents.insert(waitingComponents.end(), pendingDestroyComponents_.begin(), pendingDestroyComponents_.end());
  pendingDestroyNodes_ = std::move(waitingNodes);
  pendingDestroyComponents_ = std::move(waitingComponents);
}

void Scene::FreeMarked() {
  // Destruction may mark more (OnDestroy destroying other nodes): loop.
  while (!pendingDestroyNodes_.empty() || !pendingDestroyComponents_.empty()) FreeMarkedOnce();
}

void Scene::FreeMarkedOnce() {
  std::vector<Component*> comps = std::move(pendingDestroyComponents_);
  pendingDestroyComponents_.clear();
  std::vector<SceneNode*> nodes = std::move(pendingDestroyNodes_);
  pendingDestroyNodes_.clear();

  auto retire = [&](Component* c) {
    // Makes retiring idempotent: a component can be reached both on its own and through its node,
    // yet its handlers run once. OnDestroy is paired with OnCreate, so a component that was never
    // created does not get it.
    if (c->destroyed_) return;
    Deactivate(c);
    c->StopAllTasks();
    c->destroyPending_ = true;
    c->destroyed_ = true;
    if (c->created_) c->OnDestroy();
  };
  std::vector<Component*> gone;
  for (Component* c : comps) {
    retire(c);
    gone.push_back(c);
  }
  // Whole subtrees: components of every node, parents first. The serials
  // tell a node freed with an ancestor from a later node at its address.
  std::vector<SceneNode*> freeNodes;
  std::vector<uint64_t> freeSerials;
  for (SceneNode* n : nodes) {
    std::vector<SceneNode*> sub;
    // Collected afresh, because children may have been added under the node after it was marked.
    CollectForDestroy(n, sub);
    for (SceneNode* s : sub)
      for (const auto& c : s->components_) {
        retire(c.get());
        gone.push_back(c.get());
      }
    freeNodes.push_back(n);
    freeSerials.push_back(n->serial_);
  }
  // Must come after all handlers and before any memory is released, since the test reads
  // destroyed_ from the component itself.
  registry_.erase(std::remove_if(registry_.begin(), registry_.end(),
                                 [&](Component* c) { return c->destroyed_; }),
                  registry_.end());
  pendingCreate_.erase(std::remove_if(pendingCreate_.begin(), pendingCreate_.end(),
                                      [&](Component* c) { return c->destroyed_; }),
                       pendingCreate_.end());
  // Free lone components.
  for (Component* c : comps) {
    SceneNode* owner = c->node_;
    // A component whose node is itself going is left in place and is released along with that
    // node.
    if (SceneNode::LiveSerial(owner) == 0 || owner->destroyPending_) continue;
    auto& list = owner->components_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; }),
               list.end());
  }
  // Free nodes (a node whose ancestor is also freed goes with it).
  for (size_t i = 0; i < freeNodes.size(); ++i) {
    SceneNode* n = freeNodes[i];
    // If a parent was queued and then a child newly added to it, the list is parent, child: the
    // parent takes the child with it, and this test skips the dangling pointer. In the order
    // child, parent, the ancestor search below skips the child instead.
    if (!SceneNode::IsAlive(n, freeSerials[i])) continue;
    bool ancestorGoing = false;
    for (SceneNode* p = n->parent_; p; p = p->parent_)
      if (std::find(freeNodes.begin(), freeNodes.end(), p) != freeNodes.end()) ancestorGoing = true;
    if (ancestorGoing) continue;
    if (n->parent_) {
      n->parent_->DetachChild(n);  // unique_ptr released here frees the subtree
    } else {
      auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& p) { return p.get() == n; });
      if (it != roots_.end()) roots_.erase(it);
    }
  }
}

void Scene::Frame() {
  if (inFrame_) throw InvalidOperationError("Scene::Frame called from inside a frame of the same scene");
  inFrame_ = true;
  frameFirstSequence_ = nextSequence_;
  SortIfNeeded();
  int64_t frame = Time::FrameCount();
  float now = Time::Now();
  // Loops over a snapshot: components created during the frame wait for the
  // next one. The snapshot's storage is kept, so a steady frame allocates nothing.
  frameOrder_.assign(registry_.begin(), registry_.end());
  const std::vector<Component*>& order = frameOrder_;
  // created_ keeps out components still waiting for EndLoad. One that becomes active after its
  // turn has passed gets OnStart in the next frame.
  for (Component* c : order)
    if (!c->destroyPending_ && !c->started_ && c->IsActiveAndEnabled() && c->created_) {
      c->started_ = true;
      c->OnStart();
    }
  // Requiring started_ guarantees that OnUpdate never precedes OnStart, even for a component
  // enabled by another one's OnStart in this frame.
  for (Component* c : order)
    if (c->started_ && c->IsActiveAndEnabled()) c->OnUpdate();
  // Tasks need only an active node, so they go on while their component is disabled. All of them
  // see the same frame number and time, read once above.
  for (Component* c : order)
    if (!c->destroyPending_ && !c->tasks_.empty() && c->node_->ActiveInHierarchy()) c->TickTasks(frame, now);
  for (Component* c : order)
    if (c->started_ && c->IsActiveAndEnabled()) c->OnLateUpdate();
  inFrame_ = false;
  // Comes after the last loop because the snapshot holds raw pointers that the loops still read.
  FreeMarked();
}

}  // namespace engine
