// NodeRef / Ref<T>: a reference to a scene node that knows when the node is
// gone. It keeps the node's address and serial number, so a freed node reads
// as gone even after a new node has taken its address.
//
// Set from code with a pointer or from a scene file with a path relative to
// the owner's node: "" is the owner itself, "Label" a child,
// "Viewport/Content" deeper, "../Group" goes up one level first. A copied
// widget (Scene::Instantiate, templates) keeps the relation, not the pointer:
// a reference into the copied subtree points into the copy, one outside it
// keeps pointing at the same place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/SceneNode.h"

namespace engine {

class NodeRef {
 public:
  NodeRef() = default;
  // A reference to `target`, which must be a live node (or null).
  NodeRef(SceneNode* target) { Set(target); }  // implicit: a live pointer reads as a reference to it
  // Copies turn the pointer into a path; see CopyFor.
  NodeRef(const NodeRef&) = default;
  NodeRef& operator=(const NodeRef&) = default;

  void Set(SceneNode* target);
  void SetPath(std::string path);
  void Clear();
  bool IsSet() const { return target_ || hasPath_; }
  const std::string& Path() const { return path_; }

  // The node set by pointer (or last resolved from the path) while it still
  // exists; null when unset or gone.
  SceneNode* Get() const;
  // The same, for reading a reference like the pointer it stands for.
  operator SceneNode*() const { return Get(); }
  SceneNode* operator->() const { return Get(); }
  // The node, resolved from `owner` when the reference is a path; null when
  // unset or gone.
  SceneNode* Get(const SceneNode& owner) const;

  // This reference as seen from `originalOwner`, in path form, for a copy of
  // the owning component that will live on another node.
  NodeRef CopyFor(const SceneNode& originalOwner) const;

  // The path from `from` to `to` ("" for the same node); "" with ok = false
  // when they belong to different scenes.
  static std::string RelativePath(const SceneNode& from, const SceneNode& to, bool& ok);
  // The node `path` leads to from `from`, or null.
  static SceneNode* Resolve(const SceneNode& from, std::string_view path);

 private:
  mutable SceneNode* target_ = nullptr;  // cache, valid while (target_, serial_) is alive
  mutable uint64_t serial_ = 0;
  SceneNode* fallback_ = nullptr;  // the original's target, used when the path fails
  uint64_t fallbackSerial_ = 0;
  std::string path_;
  bool hasPath_ = false;
};

// A reference to the component of type T on the referenced node.
template <class T>
class Ref {
 public:
  void Set(T* component) { node_.Set(component ? &component->Node() : nullptr); }
  void SetNode(SceneNode* node) { node_.Set(node); }
  void SetPath(std::string path) { node_.SetPath(std::move(path)); }
  void Clear() { node_.Clear(); }
  bool IsSet() const { return node_.IsSet(); }
  T* Get(const SceneNode& owner) const {
    SceneNode* n = node_.Get(owner);
    return n ? n->GetComponent<T>() : nullptr;
  }
  SceneNode* GetNode(const SceneNode& owner) const { return node_.Get(owner); }
  Ref CopyFor(const SceneNode& originalOwner) const {
    Ref r;
    r.node_ = node_.CopyFor(originalOwner);
    return r;
  }

 private:
  NodeRef node_;
};

}  // namespace engine
