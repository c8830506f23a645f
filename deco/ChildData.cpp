#include "deco/ChildData.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"

namespace slimetoy {

using engine::Quat;
using engine::Random;
using engine::Vec3;
namespace mathf = engine::mathf;

namespace {

// Current spacing over rest spacing, clamped to [0.8, 1.2]. A zero rest
// spacing (surface not built) counts as unstretched instead of dividing by zero.
float SpacingRatio(float spacing, float rest) {
  if (rest == 0.0f || std::isnan(rest)) return 1.0f;
  float ratio = spacing / rest;
  if (std::isnan(ratio)) return 1.0f;
  return mathf::Clamp(ratio, 0.8f, 1.2f);
}

}  // namespace

ChildData::ChildData(engine::SceneNode* node, int vertex, int xmax, float /*scale*/, float height,
                     bool allow3dRotation_, bool allowStretch_) {
  zdelta = -Random::Range(0.0f, 0.05f) - height;
  baseZRotation = allowStretch_ ? Random::Range(-20.0f, 20.0f) : Random::Range(0.0f, 360.0f);
  v = vertex;

  go = node;
  goSerial = node->Serial();
  Vec3 s = go->LocalScale() * 0.4f;
  s = s * Random::Range(0.8f, 1.0f);
  go->SetLocalScale(s);

  // A uniform point of the triangle.
  float a = Random::Range(0.0f, 1.0f);
  float b = Random::Range(0.0f, 1.0f);
  float sq = std::sqrt(a);
  rPart1 = 1.0f - sq;
  rPart2 = (1.0f - b) * sq;
  rPart3 = b * sq;

  int k = Random::Range(0, 2);
  p2IndexDelta = k == 1 ? 1 : xmax;
  p3IndexDelta = xmax + 1;

  stretchX = stretchY = 1.0f;
  pright = vertex + 1;
  pbelow = vertex + xmax;
  allow3dRotation = allow3dRotation_;
  allowStretch = allowStretch_;

  defLocalScale = go->LocalScale();
  go->SetLocalRotation(Quat::Euler(0.0f, 0.0f, baseZRotation));
  zRotation = baseZRotation;
}

void ChildData::Update(std::span<const Vec3> verts) {
  if (!go) return;
  const Vec3 p1 = verts[static_cast<size_t>(v)];
  const Vec3 p2 = verts[static_cast<size_t>(v + p2IndexDelta)];
  const Vec3 p3 = verts[static_cast<size_t>(v + p3IndexDelta)];
  const Vec3 pr = verts[static_cast<size_t>(pright)];
  const Vec3 pb = verts[static_cast<size_t>(pbelow)];

  // Surface local coordinates serve as world coordinates (the slime sits at
  // the origin); the decoration floats in front of the surface.
  go->SetPosition({rPart1 * p1.x + rPart2 * p2.x + rPart3 * p3.x, rPart1 * p1.y + rPart2 * p2.y + rPart3 * p3.y,
                   zdelta + (rPart1 * p1.z + rPart2 * p2.z + rPart3 * p3.z) - 0.2f});

  float ax = 0.0f, ay = 0.0f;
  if (allow3dRotation) {
    ax = mathf::Clamp((p2.z - p1.z) * 200.0f, -20.0f, 20.0f);
    ay = mathf::Clamp((p3.z - p1.z) * 200.0f, -20.0f, 20.0f);
  }

  // A right neighbour straight above or below the anchor has no shear slope:
  // keep the spin for this step.
  if (pr.x != p1.x) {
    float shear = mathf::Clamp(20.0f * (pr.y - p1.y) / (pr.x - p1.x), -20.0f, 20.0f);
    zRotation = 0.9f * zRotation + 0.1f * (baseZRotation + shear);
  }
  go->SetLocalRotation(Quat::Euler(ax, ay, zRotation));

  if (allowStretch) {
    float sx = SpacingRatio(pr.x - p1.x, defXDist);
    float sy = SpacingRatio(pb.y - p1.y, defYDist);
    stretchX = 0.95f * stretchX + 0.05f * sx * (1.0f + 0.4f * (1.0f - sy));
    stretchY = 0.95f * stretchY + 0.05f * sy * (1.0f + 0.4f * (1.0f - sx));
    go->SetLocalScale({stretchX * defLocalScale.x, stretchY * defLocalScale.y, defLocalScale.z});
  }
}

void ChildData::Destroy() {
  if (engine::SceneNode::IsAlive(go, goSerial)) go->GetScene().Destroy(go);
  go = nullptr;
  goSerial = 0;
}

}  // namespace slimetoy
