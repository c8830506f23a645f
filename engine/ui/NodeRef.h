// NodeRef / Ref<T>: a widget's reference to another node (its target
// graphic, a scroll view's content, ...). Set from code with a pointer or
// from a scene file with a path relative to the owner's node: "" is the owner
// itself, "Label" a child, "Viewport/Content" deeper, "../Group" goes up one
// level first. A copied widget (Scene::Instantiate, templates) keeps the
// relation, not the pointer: a reference into the copied subtree points into
// the copy, one outside it keeps pointing at the same place.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/SceneNode.h"

namespace engine::ui {

class NodeRef {
 public:
  NodeRef() = default;
  // Copies turn the pointer into a path; see CopyFor.
  NodeRef(const NodeRef&) = default;
  NodeRef& operator=(const NodeRef&) = default;

  void Set(SceneNode* target);
  void SetPath(std::string path);
  void Clear();
  bool IsSet() const { return target_ || hasPath_; }
  const std::string& Path() const { return path_; }

  // The node, resolved from `owner`; null when unset or gone.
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
  mutable SceneNode* target_ = nullptr;  // cache, checked with SceneNode::IsAlive
  SceneNode* fallback_ = nullptr;         // the original's target, used when the path fails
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

}  // namespace engine::ui
