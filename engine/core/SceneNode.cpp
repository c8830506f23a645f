/*
 * Keeps a tree in which each parent owns its children and the scene owns the roots. A node stores
 * only its local transform; world values are worked out on request by following parent_, so moving
 * a parent needs no update below it. Turning a node on or off, or moving it to another parent,
 * notifies the Scene about components only when the node's state in the hierarchy flips. A
 * process-wide map from address to serial tells whether a remembered pointer still means the same
 * node.
 */
#include "engine/core/SceneNode.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Errors.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

// Address -> serial of every node that exists; the serial tells a node from
// a later one at the same address.
std::unordered_map<const SceneNode*, uint64_t>& LiveNodes() {
  static std::unordered_map<const SceneNode*, uint64_t> live;
  return live;
}

uint64_t nextSerial = 1;  // 64 bits: never wraps in practice, 0 means "none"

}  // namespace

SceneNode::SceneNode(Scene& scene, std::string name) : scene_(&scene), serial_(nextSerial++), name_(std::move(name)) {
  LiveNodes()[this] = serial_;
}

SceneNode::~SceneNode() {
  // Children first, then own components (their destructors may look upward).
  children_.clear();
  components_.clear();
  // Erased last, so the node still counts as alive while its children and components are being
  // destroyed.
  LiveNodes().erase(this);
}

// Serial 0 is refused first because LiveSerial also answers 0 for a freed node, and the two would
// otherwise compare equal.
bool SceneNode::IsAlive(const SceneNode* node, uint64_t serial) { return serial != 0 && LiveSerial(node) == serial; }

uint64_t SceneNode::LiveSerial(const SceneNode* node) {
  if (!node) return 0;
  const auto it = LiveNodes().find(node);
  return it == LiveNodes().end() ? 0 : it->second;
}

bool SceneNode::ActiveInHierarchy() const {
  for (const SceneNode* n = this; n; n = n->parent_)
    if (!n->activeSelf_) return false;
  return true;
}

void SceneNode::SetActive(bool on) {
  if (activeSelf_ == on) return;
  // Under an inactive ancestor only the flag changes: the node was inactive in the hierarchy
  // before and stays so. Its components are notified later, when that ancestor is turned on.
  bool parentActive = !parent_ || parent_->ActiveInHierarchy();
  activeSelf_ = on;
  if (parentActive) PropagateActivation(on);
}

void SceneNode::PropagateActivation(bool nowActive) {
  // Parent before children on activation; the same order for deactivation.
  for (const auto& c : components_) {
    if (c->destroyPending_) continue;
    if (nowActive) {
      scene_->Activate(c.get());
    } else {
      scene_->Deactivate(c.get());
      // Tasks are stopped on deactivation, and the activation branch does not restart them.
      c->StopAllTasks();
    }
  }
  // A child whose own flag is off was inactive before and remains so, so its whole subtree is
  // skipped.
  for (const auto& child : children_)
    if (child->activeSelf_) child->PropagateActivation(nowActive);
}

void SceneNode::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  // The back pointer and the list entry must be in place before Register, which may run OnCreate
  // and OnEnable at once.
  c->node_ = this;
  components_.push_back(std::move(component));
  scene_->Register(c);
}

std::vector<SceneNode*> SceneNode::Children() const {
  std::vector<SceneNode*> out;
  out.reserve(children_.size());
  for (const auto& c : children_) out.push_back(c.get());
  return out;
}

// Hands ownership to the caller, or null when `child` is not a direct child. The caller must store
// the result, since dropping it destroys the subtree.
std::unique_ptr<SceneNode> SceneNode::DetachChild(SceneNode* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const auto& p) { return p.get() == child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<SceneNode> owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  return owned;
}

void SceneNode::SetParent(SceneNode* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // IsChildOf counts the node itself, so this also stops a node from becoming its own parent.
  // Either case would form an ownership cycle cut off from the scene.
  if (parent && parent->IsChildOf(this))
    throw InvalidOperationError("Cannot parent node '" + name_ + "' under its own descendant");
  bool wasActive = ActiveInHierarchy();
  // World values are read while the old parent chain is intact; after the move the same calls
  // would answer for the new one.
  Vec3 worldPos = Position();
  Quat worldRot = Rotation();
  Vec3 worldScale = LossyScale();

  std::unique_ptr<SceneNode> owned;
  if (parent_) {
    owned = parent_->DetachChild(this);
  } else {
    auto& roots = scene_->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& p) { return p.get() == this; });
    owned = std::move(*it);
    roots.erase(it);
  }
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(std::move(owned));
  } else {
    scene_->roots_.push_back(std::move(owned));
  }
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vec3 ps = parent ? parent->LossyScale() : Vec3::One();
    // Divides out the new parent's scale per axis: world scale 2 under a parent of scale 4 becomes
    // local 0.5. On an axis where the parent's scale is 0 no quotient exists, so the world value
    // is stored as it is.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
  }
  // Compared only after the transform is settled, so components being activated or deactivated
  // already see the final place in the tree.
  bool nowActive = ActiveInHierarchy();
  if (wasActive != nowActive) PropagateActivation(nowActive);
}

int SceneNode::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

void SceneNode::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  int from = SiblingIndex();
  if (from < 0) return;
  // `index` is the final position, counted with the node already taken out. Moving A to 2 in [A,
  // B, C, D] leaves [B, C, D], then gives [B, C, A, D].
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  std::unique_ptr<SceneNode> owned = std::move(list[from]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + index, std::move(owned));
}

void SceneNode::SetAsLastSibling() {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  SetSiblingIndex(static_cast<int>(list.size()) - 1);
}

bool SceneNode::IsChildOf(const SceneNode* ancestor) const {
  for (const SceneNode* n = this; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

// Takes one path part per round and follows the first child of that name, without backtracking: if
// two children are called "Panel" and only the second has "Button", "Panel/Button" yields null.
// Inactive nodes are found too.
SceneNode* SceneNode::Find(std::string_view path) const {
  const SceneNode* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const SceneNode* next = nullptr;
    for (const auto& c : cur->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  // `cur` is still this node only when the path was empty, which counts as not found.
  return const_cast<SceneNode*>(cur == this ? nullptr : cur);
}

SceneNode& SceneNode::CreateChild(std::string name) { return scene_->CreateNode(std::move(name), this); }

Mat4 SceneNode::LocalToWorld() const {
  Mat4 m = Mat4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->LocalToWorld() * m : m;
}

Mat4 SceneNode::WorldToLocal() const { return LocalToWorld().Inverse(); }

Vec3 SceneNode::Position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void SceneNode::SetPosition(Vec3 world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quat SceneNode::Rotation() const {
  return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void SceneNode::SetRotation(Quat world) {
  // Solves parent * local = world for the local rotation; normalizing keeps rounding errors from
  // building up.
  localRotation_ = (parent_ ? Quat::Inverse(parent_->Rotation()) * world : world).Normalized();
}

// Multiplies scales per axis and ignores rotations, so it is inexact when a rotated node sits
// under a non-uniformly scaled one.
Vec3 SceneNode::LossyScale() const {
  Vec3 s = localScale_;
  for (const SceneNode* n = parent_; n; n = n->parent_) s = Vec3::Scale(s, n->localScale_);
  return s;
}

Vec3 SceneNode::TransformPoint(Vec3 local) const {
  Vec3 p = localRotation_ * Vec3::Scale(local, localScale_) + localPosition_;
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse, outermost ancestor first. With position 1 and scale 2 on an
// axis and no rotation, local 3 maps to 7, and (7 - 1) / 2 gives 3 again. A zero scale yields 0
// instead of infinity.
Vec3 SceneNode::InverseTransformPoint(Vec3 world) const {
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  p = Quat::Inverse(localRotation_) * (p - localPosition_);
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {div(p.x, localScale_.x), div(p.y, localScale_.y), div(p.z, localScale_.z)};
}

Vec3 SceneNode::TransformDirection(Vec3 local) const { return Rotation() * local; }

Vec3 SceneNode::InverseTransformDirection(Vec3 world) const {
  return Quat::Inverse(Rotation()) * world;
}

Vec3 SceneNode::TransformVector(Vec3 local) const {
  Vec3 v = localRotation_ * Vec3::Scale(local, localScale_);
  return parent_ ? parent_->TransformVector(v) : v;
}

Vec3 SceneNode::InverseTransformVector(Vec3 world) const {
  Vec3 v = parent_ ? parent_->InverseTransformVector(world) : world;
  v = Quat::Inverse(localRotation_) * v;
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {div(v.x, localScale_.x), div(v.y, localScale_.y), div(v.z, localScale_.z)};
}

}  // namespace engine
