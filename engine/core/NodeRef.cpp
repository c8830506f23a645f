/*
 * Follows references to nodes, held either as an address with its serial number or as a path
 * relative to the owner. Get(owner) returns the cached node while it lives; otherwise it walks the
 * path and, if that leads nowhere, tries the fallback left by CopyFor. RelativePath writes the
 * paths that Resolve reads, so the two must agree on the syntax, including the extra "../" that
 * climbs above a root.
 */
#include "engine/core/NodeRef.h"

#include <vector>

#include "engine/core/Scene.h"

namespace engine {

void NodeRef::Set(SceneNode* target) {
  target_ = target;
  serial_ = SceneNode::LiveSerial(target);
  fallback_ = nullptr;
  fallbackSerial_ = 0;
  path_.clear();
  hasPath_ = false;
}

void NodeRef::SetPath(std::string path) {
  target_ = nullptr;
  serial_ = 0;
  fallback_ = nullptr;
  fallbackSerial_ = 0;
  path_ = std::move(path);
  hasPath_ = true;
}

void NodeRef::Clear() { Set(nullptr); }

// A dead pointer is forgotten on reading, so a reference without a path reads as unset in IsSet
// from then on.
SceneNode* NodeRef::Get() const {
  if (target_ && SceneNode::IsAlive(target_, serial_)) return target_;
  target_ = nullptr;
  serial_ = 0;
  return nullptr;
}

// While the cached node lives the path is not walked again, even if nodes were moved or renamed
// since.
SceneNode* NodeRef::Get(const SceneNode& owner) const {
  if (SceneNode* live = Get()) return live;
  if (!hasPath_) return nullptr;
  target_ = Resolve(owner, path_);
  if (!target_ && SceneNode::IsAlive(fallback_, fallbackSerial_)) target_ = fallback_;
  serial_ = target_ ? target_->Serial() : 0;
  return target_;
}

NodeRef NodeRef::CopyFor(const SceneNode& originalOwner) const {
  SceneNode* t = Get(originalOwner);
  if (!t) return *this;
  bool ok = false;
  std::string p = RelativePath(originalOwner, *t, ok);
  NodeRef r;
  if (!ok) {
    r.Set(t);
    return r;
  }
  // A panel's reference to its child becomes "Label", which the copy resolves to its own Label;
  // the original target serves only where the path finds nothing.
  r.SetPath(std::move(p));
  r.fallback_ = t;
  r.fallbackSerial_ = t->Serial();
  return r;
}

// From Root/A/B to Root/C/D, `down` collects D and C and stops at Root; two steps climb from B,
// giving "../../C/D".
std::string NodeRef::RelativePath(const SceneNode& from, const SceneNode& to, bool& ok) {
  ok = &from.GetScene() == &to.GetScene();
  if (!ok) return {};
  std::vector<const SceneNode*> up;  // from `from` to its root
  for (const SceneNode* n = &from; n; n = n->Parent()) up.push_back(n);
  std::vector<const SceneNode*> down;  // from `to` up to the common ancestor (excluded)
  const SceneNode* common = nullptr;
  for (const SceneNode* n = &to; n; n = n->Parent()) {
    for (const SceneNode* u : up)
      if (u == n) common = n;
    if (common) break;
    down.push_back(n);
  }
  std::string path;
  if (!common) {
    // Different roots: climb to the top, then name the root of `to`.
    for (size_t i = 0; i < up.size(); ++i) path += "../";
  } else {
    for (const SceneNode* u : up) {
      if (u == common) break;
      path += "../";
    }
  }
  for (auto it = down.rbegin(); it != down.rend(); ++it) {
    path += (*it)->Name();
    path += '/';
  }
  if (!path.empty()) path.pop_back();
  return path;
}

SceneNode* NodeRef::Resolve(const SceneNode& from, std::string_view path) {
  const SceneNode* n = &from;
  bool aboveRoots = false;  // climbed past a root: the next part names a root
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // Without the npos test, npos + 1 would wrap to 0 and hand back the whole path, so the last
    // part would never be used up.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (aboveRoots) return nullptr;
      if (n->Parent()) {
        n = n->Parent();
      } else {
        aboveRoots = true;
      }
      continue;
    }
    const SceneNode* next = nullptr;
    if (aboveRoots) {
      for (SceneNode* r : from.GetScene().Roots())
        if (r->Name() == part && !r->IsDestroyPending()) {
          next = r;
          break;
        }
      aboveRoots = false;
    } else {
      for (size_t i = 0; i < n->ChildCount(); ++i)
        if (n->Child(i)->Name() == part && !n->Child(i)->IsDestroyPending()) {
          next = n->Child(i);
          break;
        }
    }
    if (!next) return nullptr;
    n = next;
  }
  // A path that ends above the roots, such as ".." from a root, names no node.
  if (aboveRoots) return nullptr;
  return const_cast<SceneNode*>(n);
}

}  // namespace engine
