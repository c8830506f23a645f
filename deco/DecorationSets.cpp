// The decoration sets of the slime (Slime's and SlimeSimulation's members,
// declared in sim/Slime.h and sim/SlimeSimulation.h): scattering a set's decorations over the visible part
// of the surface, moving them with it and removing them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/NodeTemplate.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/gfx/MeshRenderer.h"
#include "sim/SlimeSimulation.h"
#include "util/CommonUtils.h"

namespace slimetoy {

using engine::Vec3;
namespace mathf = engine::mathf;

namespace {

// Columns and rows of the grid that may carry anchors, and the centre.
struct AnchorRange {
  int colMin, colMax, rowMin, rowMax;
};

// nearest(offset + (edge - a) * (count - 1) / (b - a)) clamped to [lo, hi];
// `fallback` when the projection is degenerate (a == b, or not finite).
int EdgeIndex(float edge, float a, float b, int count, float offset, int lo, int hi, int fallback) {
  float v = (edge - a) * static_cast<float>(count - 1) / (b - a) + offset;
  if (!std::isfinite(v)) return fallback;
  // Clamping before rounding gives the same result for integer bounds and
  // keeps far-off values from overflowing the conversion.
  return mathf::Clamp(mathf::RoundToInt(mathf::Clamp(v, static_cast<float>(lo), static_cast<float>(hi))), lo, hi);
}

// Render queue 3000 - 2 i - set - 8 t with t = 20 - 10 height truncated; a
// height that is not finite counts as 0, and t is bounded so it stays an int.
int DecorationRenderQueue(int materialIndex, int setIndex, float height) {
  float tf = 20.0f - 10.0f * height;
  if (!std::isfinite(tf)) tf = 20.0f;
  tf = mathf::Clamp(tf, -1.0e6f, 1.0e6f);
  int t = mathf::TruncToInt(tf);
  return 3000 - 2 * materialIndex - setIndex - 8 * t;
}

}  // namespace

ChildElement* Slime::CurDeco() {
  if (!childData || childData->empty() || currentDecoIndex < 0 ||
      currentDecoIndex >= static_cast<int>(childData->size()))
    return nullptr;
  return &(*childData)[static_cast<size_t>(currentDecoIndex)];
}

std::vector<ChildData>& Slime::CurChildren() {
  if (!children || currentDecoIndex < 0 || currentDecoIndex >= static_cast<int>(children->size()))
    throw engine::OutOfRangeError("No decoration list for set " + std::to_string(currentDecoIndex));
  return (*children)[static_cast<size_t>(currentDecoIndex)];
}

std::vector<ChildData>* Slime::CurChildrenIfAny() {
  if (!children || currentDecoIndex < 0 || currentDecoIndex >= static_cast<int>(children->size())) return nullptr;
  return &(*children)[static_cast<size_t>(currentDecoIndex)];
}

void Slime::SetCurChildren(std::vector<ChildData> list) { CurChildren() = std::move(list); }

int Slime::ChildObjectCount() {
  ChildElement* deco = CurDeco();
  return deco ? deco->childCount : 0;
}

void SlimeSimulation::CreateAllChildObjects() {
  ClearChildren();
  if (!childData) return;
  for (size_t i = 0; i < childData->size(); ++i) {
    currentDecoIndex = static_cast<int>(i);
    engine::FrameTask task = CreateChildObjects(0);
    while (task.Resume()) {
    }
  }
  currentDecoIndex = 0;
}

void SlimeSimulation::ClearChildren() {
  if (!children) return;
  for (auto& list : *children)
    for (ChildData& cd : list) cd.Destroy();
  children->clear();
  ++childrenGeneration;
}

void SlimeSimulation::UpdateChildSlimes() {
  if (!children || newPos.empty()) return;
  for (auto& list : *children)
    for (ChildData& cd : list) cd.Update(newPos);
}

engine::FrameTask SlimeSimulation::CreateChildObjects(int frameCount) {
  // One creation at a time.
  if (isChildCreationRunning) {
    engine::log::Warning("Can't run multiple child creations");
    co_return;
  }
  isChildCreationRunning = true;

  // Building set 0 starts a fresh collection.
  if (currentDecoIndex == 0) ClearChildren();

  // Nothing to build without a template or materials.
  ChildElement* cur = CurDeco();
  if (!cur || !cur->childObject) {
    isChildCreationRunning = false;
    co_return;
  }
  if (cur->childMaterials.empty()) {
    engine::log::Warning("Missing child material");
    isChildCreationRunning = false;
    co_return;
  }

  // A fresh instance of every material, drawn in order of height and index.
  for (size_t i = 0; i < cur->childMaterials.size(); ++i) {
    std::shared_ptr<engine::Material>& entry = cur->childMaterials[i];
    if (!entry) {
      engine::log::Warning("null material is not allowed in child object");
      isChildCreationRunning = false;
      co_return;
    }
    entry->name = CommonUtils::CleanObjName(entry->name);
    entry = std::make_shared<engine::Material>(*entry);
    entry->SetRenderQueue(DecorationRenderQueue(static_cast<int>(i), currentDecoIndex, cur->childHeight));
  }
  // The set as it is now: the task keeps building it even if the slot is
  // replaced while it waits between frames.
  const ChildElement deco = *cur;

  // Count and pace.
  int n = deco.childCount;
  if (n > kMaxChildCount) {
    engine::log::Warning("Too many decorations in one set: " + std::to_string(n) + ", creating " +
                         std::to_string(kMaxChildCount));
    n = kMaxChildCount;
  }
  n = std::max(n, 0);
  const float p = frameCount > 0 ? std::max(0.01f, static_cast<float>(n) / static_cast<float>(frameCount))
                                 : static_cast<float>(n);
  float next = p;

  // The new set's list.
  if (!children) children.emplace();
  children->emplace_back().reserve(static_cast<size_t>(n));
  if (static_cast<int>(children->size()) - 1 != currentDecoIndex)
    engine::log::Error("Not so nice:  (children.Count-1) != currentDecoIndex ");
  // The decorations go to CurChildren. When earlier sets made no list (no
  // template or materials) that list does not exist yet: empty lists keep
  // children[i] for set i, and the new list becomes this set's.
  if (currentDecoIndex >= static_cast<int>(children->size()))
    children->insert(children->end() - 1, static_cast<size_t>(currentDecoIndex) + 1 - children->size(),
                     std::vector<ChildData>());
  const size_t listIndex = static_cast<size_t>(currentDecoIndex);
  const uint64_t generation = childrenGeneration;

  const bool surfaceBuilt = static_cast<int>(origPos.size()) == xmax * ymax && xmax >= 3 && ymax >= 3 &&
                            newPos.size() == origPos.size();
  if (n == 0 || !surfaceBuilt) {
    isChildCreationRunning = false;
    engine::Resources::UnloadUnusedAssets();
    co_return;
  }

  // The columns and rows on screen, plus a margin, never the border.
  AnchorRange range{1, xmax - 2, 1, ymax - 2};
  engine::Camera* cam = MainCamera ? MainCamera : engine::Camera::Main();
  if (cam) {
    Vec3 a = cam->WorldToViewportPoint(Node().TransformPoint(origPos.front()));
    Vec3 b = cam->WorldToViewportPoint(Node().TransformPoint(origPos.back()));
    range.colMin = EdgeIndex(0.0f, a.x, b.x, xmax, -2.0f, 1, xmax - 2, 1);
    range.colMax = EdgeIndex(1.0f, a.x, b.x, xmax, 2.0f, 1, xmax - 2, xmax - 2);
    range.rowMin = EdgeIndex(0.0f, a.y, b.y, ymax, -1.0f, 1, ymax - 2, 1);
    range.rowMax = EdgeIndex(1.0f, a.y, b.y, ymax, 1.0f, 1, ymax - 2, ymax - 2);
    // A mirrored view gives the edges the other way round.
    if (range.colMin > range.colMax) std::swap(range.colMin, range.colMax);
    if (range.rowMin > range.rowMax) std::swap(range.rowMin, range.rowMax);
  }
  const int colMin = range.colMin, colMax = range.colMax, rowMin = range.rowMin, rowMax = range.rowMax;
  const int cx = (colMin + colMax) / 2, cy = (rowMin + rowMax) / 2;

  // An even grid of about n cells over the visible area. When not even
  // one full column fits (few decorations on a tall view), one column of n
  // cells over the whole width.
  const int spanX = colMax - colMin - 1, spanY = rowMax - rowMin - 1;
  const float side = std::sqrt(static_cast<float>(spanY * spanX) / static_cast<float>(n));
  int cols = 0;
  if (side > 0.0f && std::isfinite(side)) cols = static_cast<int>(std::floor(static_cast<float>(spanX) / side));
  cols = std::max(cols, 1);
  const int rows = static_cast<int>(std::ceil(static_cast<float>(n) / static_cast<float>(cols)));
  float w = static_cast<float>(spanX + 1) / static_cast<float>(cols);
  const float h = static_cast<float>(spanY + 1) / static_cast<float>(rows);

  // One anchor per cell at a random spot; the centre cell's kept near the centre.
  std::vector<int> anchors(static_cast<size_t>(n));
  float x = static_cast<float>(colMin), y = static_cast<float>(rowMin);
  for (int j = 0; j < n; ++j) {
    const float f = x + w;
    float xs = x, ys = y, ws = w, hs = h;
    if (x < static_cast<float>(cx) && static_cast<float>(cx) <= f && y < static_cast<float>(cy) &&
        static_cast<float>(cy) <= y + h) {
      xs = std::max(x, static_cast<float>(cx - 3));
      ys = std::max(y, static_cast<float>(cy - 3));
      ws = std::min(w, 6.0f);
      hs = std::min(h, 6.0f);
    }
    const float rx = ws > 1.0f ? engine::Random::Range(0.0f, ws - 1.0f) : 0.0f;
    const int column = std::clamp(mathf::RoundToInt(xs + rx), colMin, colMax);
    const float ry = hs > 1.0f ? engine::Random::Range(0.0f, hs - 1.0f) : 0.0f;
    const int row = std::clamp(mathf::RoundToInt(ys + ry), rowMin, rowMax);
    anchors[static_cast<size_t>(j)] = column + row * xmax;
    if (f > static_cast<float>(colMax) + 0.01f - w) {
      const int remaining = n - 1 - j;
      if (0 < remaining && remaining < cols) w = static_cast<float>(spanX + 1) / static_cast<float>(remaining);
      y += h;
      x = static_cast<float>(colMin);
    } else {
      x = f;
    }
  }

  // Random order, so decorations spread over frames appear all over.
  CommonUtils::Shuffle(anchors);

  // Clone, anchor and place, pacing p decorations per frame.
  engine::Scene& scene = Node().GetScene();
  std::shared_ptr<engine::Mesh> setMesh;
  const int materialCount = static_cast<int>(deco.childMaterials.size());
  for (int k = 0; k < n; ++k) {
    engine::SceneNode* parent = SlimeChildren.Get() ? SlimeChildren.Get() : &Node();
    engine::SceneNode& clone = deco.childObject->Instantiate(scene, parent);
    if (auto* filter = clone.GetComponent<engine::MeshFilter>()) {
      if (!setMesh)
        setMesh = filter->MeshInstance();
      else
        filter->mesh = setMesh;
    }
    const auto& material = deco.childMaterials[static_cast<size_t>(engine::Random::Range(0, materialCount))];
    if (auto* renderer = clone.GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterial(material);
    ChildData cd(&clone, anchors[static_cast<size_t>(k)], xmax, deco.childScale, deco.childHeight,
                 deco.allowChild3dRotation, deco.allowChildStretch);
    cd.Update(newPos);
    (*children)[listIndex].push_back(cd);
    if (next <= static_cast<float>(k)) {
      do {
        co_await engine::NextFrame{};
        next += p;
      } while (next <= static_cast<float>(k));
      // The sets were cleared meanwhile: this set's decorations are gone.
      if (!children || childrenGeneration != generation || listIndex >= children->size()) {
        isChildCreationRunning = false;
        co_return;
      }
    }
  }

  // Done: the next creation may start, and what the old sets used may go.
  isChildCreationRunning = false;
  engine::Resources::UnloadUnusedAssets();
}

}  // namespace slimetoy
