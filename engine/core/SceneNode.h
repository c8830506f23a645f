// SceneNode: a named object of the scene graph with an active flag, a tag, a
// layer, a transform (local position/rotation/scale under its parent), ordered
// children and owned components. Nodes are created and destroyed through their
// Scene; destruction takes effect at the end of the frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Scene;

class SceneNode {
 public:
  ~SceneNode();
  SceneNode(const SceneNode&) = delete;
  SceneNode& operator=(const SceneNode&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  // Own flag, and whether this node and every ancestor are active.
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool on);

  Scene& GetScene() const { return *scene_; }
  // Marks the node to outlive its scene: when SceneManager replaces the
  // active scene, every root node with the mark moves, with its subtree and
  // its running components (no new lifecycle calls), into the next scene
  // instead of being destroyed. The mark counts on root nodes only; below a
  // root it waits until the node becomes one.
  void SetKeepAcrossLoads(bool keep) { keepAcrossLoads_ = keep; }
  bool KeepsAcrossLoads() const { return keepAcrossLoads_; }
  // True from Scene::Destroy until the node is freed at the end of the frame.
  bool IsDestroyPending() const { return destroyPending_; }
  // Every node gets a serial number when it is made; serials are never
  // reused, so a freed node's serial never comes back even when a new node
  // takes its address. Keep (address, serial) to tell the two apart.
  uint64_t Serial() const { return serial_; }
  // Whether `node` with this serial still exists (not yet freed): false for a
  // node whose address a newer node now occupies.
  static bool IsAlive(const SceneNode* node, uint64_t serial);
  // Serial of the node now living at `node`'s address, 0 when none (never
  // dereferences `node`). Only as good as the pointer: see NodeRef.
  static uint64_t LiveSerial(const SceneNode* node);

  // Hierarchy. Children are owned by their parent, roots by the scene.
  SceneNode* Parent() const { return parent_; }
  // Moves this node under `parent` (null: to the scene root) as its last child.
  // With worldPositionStays the world position, rotation and scale are kept.
  void SetParent(SceneNode* parent, bool worldPositionStays = true);
  size_t ChildCount() const { return children_.size(); }
  SceneNode* Child(size_t index) const { return children_[index].get(); }
  std::vector<SceneNode*> Children() const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const SceneNode* ancestor) const;  // true for the node itself too
  // Direct path lookup through child names: "Panel/Button" (no deep search).
  SceneNode* Find(std::string_view path) const;
  // Creates a new active child node at the local origin.
  SceneNode& CreateChild(std::string name);

  // Local transform.
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) { localRotation_ = q.Normalized(); }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }

  // World transform (computed through the parent chain).
  Vec3 Position() const;
  void SetPosition(Vec3 world);
  Quat Rotation() const;
  void SetRotation(Quat world);
  Vec3 LossyScale() const;
  Mat4 LocalToWorld() const;
  Mat4 WorldToLocal() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const;      // rotation only
  Vec3 InverseTransformDirection(Vec3 world) const;
  Vec3 TransformVector(Vec3 local) const;         // rotation and scale
  Vec3 InverseTransformVector(Vec3 world) const;
  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }

  // Components. AddComponent runs OnCreate/OnEnable at once when the node is
  // active (unless the scene is loading, which defers them to its end).
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Attach(std::move(owned));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
    return out;
  }
  // Depth-first, this node first; inactive nodes only with includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class Scene;
  friend class Component;
  SceneNode(Scene& scene, std::string name);
  void Attach(std::unique_ptr<Component> component);
  // Lifecycle propagation when active-in-hierarchy changes.
  void PropagateActivation(bool nowActive);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
    for (const auto& child : children_) child->CollectInChildren<T>(out, includeInactive);
  }
  std::unique_ptr<SceneNode> DetachChild(SceneNode* child);

  Scene* scene_;
  uint64_t serial_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroyPending_ = false;
  bool keepAcrossLoads_ = false;
  SceneNode* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneNode>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
};

}  // namespace engine
