#include "sim/SlimeSimulation.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "deco/ChildData.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/RenderSettings.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/input/FingerInput.h"
#include "engine/physics/BoxCollider2D.h"
#include "sim/TextureTint.h"
#include "util/CommonUtils.h"

namespace slimetoy {

using engine::Rgba;
using engine::Vec2;
using engine::Vec3;
namespace mathf = engine::mathf;

namespace {

// A parameter as the step reads it: a NaN float (a damaged slime file) is its start value.
inline float OrStart(float v, float start) { return std::isnan(v) ? start : v; }
template <class T>
T OrStart(T v, T /*start*/) {
  return v;
}

// Truncation toward zero that saturates instead of overflowing.
inline int TruncSaturated(float v) {
  if (!(v > static_cast<float>(INT_MIN))) return INT_MIN;  // also NaN
  if (v >= static_cast<float>(INT_MAX)) return INT_MAX;
  return static_cast<int>(v);
}

// The fold repair of one triangle (see SlimeSimulation::HandleTriangleFlip) on the
// proposed x, y in place; always inlined into the touch pass, which calls it
// six times per vertex under the finger, so that everything stays in registers.
[[gnu::always_inline]] inline void TriangleFlipXY(float x1, float y1, float& x2, float& y2, float x3, float y3, float x4,
                                                  float y4) {
  const float D = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
  if (D == 0) return;
  const float m = x1 * y2 - y1 * x2;
  const float o = x3 * y4 - y3 * x4;
  // The crossing point; each coordinate is only worked out when it is needed.
  float px, py;
  if (x2 != x1) {  // decided by x
    px = (m * (x3 - x4) - (x1 - x2) * o) / D;
    const bool crosses = x2 > x1 ? (x1 <= px && px < x2) : (x2 < px && px <= x1);
    if (!crosses) return;
    py = (m * (y3 - y4) - (y1 - y2) * o) / D;
  } else {  // x does not change: decided by y (y2 != y1, or D would be 0)
    py = (m * (y3 - y4) - (y1 - y2) * o) / D;
    const bool crosses = y2 > y1 ? (y1 <= py && py < y2) : (y2 < py && py <= y1);
    if (!crosses) return;
    px = (m * (x3 - x4) - (x1 - x2) * o) / D;
  }
  x2 = mathf::Lerp(x1, px, 0.9f);
  y2 = mathf::Lerp(y1, py, 0.9f);
}

inline Vec3 TriangleFlip(const Vec3& a1, const Vec3& a2, const Vec3& b1, const Vec3& b2) {
  Vec3 r = a2;
  TriangleFlipXY(a1.x, a1.y, r.x, r.y, b1.x, b1.y, b2.x, b2.y);
  return r;
}

// Refraction offsets are depth differences times the level; this bound keeps
// them finite for any depth the surface can reach.
constexpr float kMaxRefractionLevel = 1.0e30f;

}  // namespace

// --- Lifecycle -----------------------------------------------------------------

void SlimeSimulation::OnCreate() {
  if (instance) engine::log::Error("Muliple Slimer instances detected");
  instance = this;
  workingFingers_.reserve(engine::FingerInput::kMaxFingers + 1);
}

void SlimeSimulation::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void SlimeSimulation::Wire(const SceneRefs& refs) {
  MainCamera = refs.mainCamera;
  slimelight = refs.slimelight;
  childLight = refs.childLight;
  SlimeChildren = refs.slimeChildren;
  audioSlimeMove = refs.audioSlimeMove;
  audioBubble = refs.audioBubble;
  audioBubblePop = refs.audioBubblePop;
  audioDrip = refs.audioDrip;
  audioPour = refs.audioPour;
}

void SlimeSimulation::WireFromNode() {
  engine::SceneNode& own = Node();
  SceneRefs refs;
  refs.mainCamera = engine::Camera::Main();
  refs.slimelight = slimelight;
  refs.childLight = childLight;
  refs.slimeChildren = CommonUtils::FindDeepChild(own, "Childrens");
  if (engine::SceneNode* childAudio = CommonUtils::FindDeepChild(own, "ChildAudio")) {
    std::vector<engine::AudioSource*> sources = childAudio->GetComponents<engine::AudioSource>();
    if (sources.size() > 0) refs.audioBubble = sources[0];
    if (sources.size() > 1) refs.audioBubblePop = sources[1];
    if (sources.size() > 2) refs.audioDrip = sources[2];
  }
  if (engine::SceneNode* fingerSound = CommonUtils::FindDeepChild(own, "FingerSound"))
    refs.audioSlimeMove = fingerSound->GetComponent<engine::AudioSource>();
  refs.audioPour = own.GetComponent<engine::AudioSource>();
  Wire(refs);
}

const std::vector<Vec3>& SlimeSimulation::NewPosBuffer() const {
  return newPos.data() == newPos2.data() && !newPos2.empty() ? newPos2 : newPos1;
}

void SlimeSimulation::SwapBuffers() {
  const bool wasFirst = newPos.data() == newPos1.data();
  prevPos = newPos;
  newPos = wasFirst ? std::span<Vec3>(newPos2) : std::span<Vec3>(newPos1);
}

void SlimeSimulation::UpdateStepParams() {
  [[maybe_unused]] static constexpr SlimeParameters kStart{};
  ForEachParameter([this](std::string_view, auto member) {
    eff_.*member = OrStart(parameters.*member, kStart.*member);
  });
  eff_.refractionLevel = mathf::Clamp(eff_.refractionLevel, -kMaxRefractionLevel, kMaxRefractionLevel);
  eff_.currentPhysicsSpeed = OrStart(currentPhysicsSpeed, 1.0f);
}

// --- Surface -------------------------------------------------------------------

void SlimeSimulation::AddConstraint(int x1, int y1, int x2, int y2, float strength) {
  if (x2 < 0 || y2 < 0 || x2 >= xmax || y2 >= ymax) return;
  const int a = vi(x1, y1), b = vi(x2, y2);
  vecData[static_cast<size_t>(a)].AddConstraint(b, Vec3::Distance(origPos[static_cast<size_t>(a)],
                                                                   origPos[static_cast<size_t>(b)]),
                                                strength);
}

void SlimeSimulation::Init() {
  ++rebuilds_;
  UpdateStepParams();

  // A fresh mesh on the node's filter: nothing of the last slime's survives.
  engine::MeshFilter* filter = Node().GetComponent<engine::MeshFilter>();
  if (!filter) filter = &Node().AddComponent<engine::MeshFilter>();
  mesh = std::make_shared<engine::Mesh>("SlimeMesh");
  filter->mesh = mesh;

  // Every array anew, sized for the grid.
  const size_t n = static_cast<size_t>(xmax) * static_cast<size_t>(ymax);
  newPos1.assign(n, Vec3{});
  newPos2.assign(n, Vec3{});
  origPos.assign(n, Vec3{});
  vecData.assign(n, VectorData(false));
  colors.assign(n, Rgba{});
  uvs.assign(n, Vec2{});
  std::vector<Vec2> gridUvs(n);
  normals_.assign(n, Vec3{});
  rowSpanY_.assign(static_cast<size_t>(ymax), Vec2{});

  // Centre row and column (the spring order starts there), and room for two
  // triangles per cell.
  xmid = xmax / 2;
  ymid = ymax / 2;
  tris.assign(static_cast<size_t>((6 * ymax - 6) * (xmax - 1)), 0);

  // Rest shape: a shallow dome toward the viewer (negative depth).
  const float capRadius = static_cast<float>(xmax) * 0.6f;
  for (int i = 0; i < ymax; ++i) {
    for (int j = 0; j < xmax; ++j) {
      const size_t k = static_cast<size_t>(j + i * xmax);
      const float fj = static_cast<float>(j) / static_cast<float>(xmax - 1);
      const float fi = static_cast<float>(i) / static_cast<float>(ymax - 1);
      const float x = mathf::Lerp(0, xSize, fj) - xSize * 0.5f;
      const float y = mathf::Lerp(0, ySize, fi) - ySize * 0.5f;
      const float dj = static_cast<float>(j - xmid), di = static_cast<float>(i - ymid);
      const float b = std::sqrt(std::max(0.0f, capRadius * capRadius - dj * dj - di * di));
      const float z = 0.01f * xSize * (-b / static_cast<float>(xmax));
      origPos[k] = {x, y, z};
      gridUvs[k] = {mathf::Lerp(0, 1, fj), mathf::Lerp(0, 1, fi)};
      colors[k] = {0, 0, 1, 1};
    }
  }

  // Triangles: two per cell, the diagonal from base to base + xmax + 1.
  size_t t = 0;
  for (int r = 0; r < ymax - 1; ++r) {
    for (int c = 0; c < xmax - 1; ++c) {
      const int base = r * xmax + c;
      tris[t++] = base;
      tris[t++] = base + xmax;
      tris[t++] = base + xmax + 1;
      tris[t++] = base + xmax + 1;
      tris[t++] = base + 1;
      tris[t++] = base;
    }
  }

  // Vertex records, the border fixed, and springs to the right, up and
  // diagonally, one and two cells far (rest lengths from the dome, before
  // the ripple).
  for (int y = 0; y < ymax; ++y) {
    for (int x = 0; x < xmax; ++x) {
      const bool isFixed = y == 0 || x == 0 || x == xmax - 1 || y == ymax - 1;
      vecData[static_cast<size_t>(vi(x, y))] = VectorData(isFixed);
      AddConstraint(x, y, x + 1, y, 1);
      AddConstraint(x, y, x, y + 1, 1);
      AddConstraint(x, y, x + 1, y + 1, 1);
      AddConstraint(x, y, x + 2, y, 0.7f);
      AddConstraint(x, y, x, y + 2, 0.7f);
      AddConstraint(x, y, x + 2, y + 2, 0.7f);
    }
  }

  // Ripple: the springs start slightly out of rest, so a new slime settles
  // with a wobble.
  for (int i = 0; i < ymax; ++i) {
    for (int j = 0; j < xmax; ++j) {
      const size_t k = static_cast<size_t>(j + i * xmax);
      origPos[k].z += std::sin(static_cast<float>(i + j) / 10.0f) * 0.2f;
      newPos1[k] = origPos[k];
      newPos2[k] = origPos[k];
    }
  }

  // Spring visiting order, centre outward (fixed for the grid).
  springOrder_.clear();
  springOrder_.reserve(n);
  for (int r = 0; r < ymax; ++r) {
    const int row = ymid - r >= 0 ? ymid - r : r;
    for (int c = 0; c < xmax; ++c) {
      const int col = xmid - c >= 0 ? xmid - c : c;
      springOrder_.push_back(vi(col, row));
    }
  }
  springSolver_.Build(vecData, springOrder_);

  // The mesh starts at the rest shape; dynamic, since every step rewrites it.
  mesh->SetVertices(origPos);
  mesh->SetUVs(gridUvs);
  mesh->SetColors(colors);
  mesh->SetTriangles(tris);
  mesh->RecalculateNormals();
  mesh->RecalculateTangents();
  mesh->RecalculateBounds();
  mesh->MarkDynamic();

  // Positions start in the first buffer; a refracting slime gets its texture
  // coordinates for the rest shape.
  isRefractionChanged = false;
  newPos = std::span<Vec3>(newPos1);
  prevPos = {};
  CalculateRefractions();

  // Random start-up wobble: kicks of depth velocity around random centres.
  if (parameters.applyInitialForces) {
    for (int w = 0; w < 60; ++w) {
      const Vec3 f{0, 0, engine::Random::Range(-0.2f, 0.2f)};
      const int cx = engine::Random::Range(3, xmax - 3);
      const int cy = engine::Random::Range(3, ymax - 3);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          vecData[static_cast<size_t>(vi(cx + dx, cy + dy))].velocity +=
              f / (std::sqrt(static_cast<float>(dx * dx + dy * dy)) + 1);
    }
  }

  // The sheet faces the camera whatever turned it before.
  Node().SetLocalRotation(engine::Quat::Identity());

  // Grid spacing shared with the decorations (their stretch measures against it).
  ChildData::defXDist = origPos[1].x - origPos[0].x;
  ChildData::defYDist = origPos[static_cast<size_t>(xmax)].y - origPos[0].y;

  // The untinted texture captured, and the stored tint applied to it.
  CaptureTexture();

  // The decorations of every set, all at once.
  CreateAllChildObjects();
}

// --- Per-frame step ------------------------------------------------------------

void SlimeSimulation::OnUpdate() {
  if (vecData.empty()) return;  // no surface before the first Init
  UpdateStepParams();

  // The move sound heads for silence unless a finger moves the slime this step.
  targetSlimeMoveAudioVol = 0;

  // Frozen while the gallery is up: no sound, no touches, the menu fully shown.
  SlimeHost& host = host_ ? *host_ : noHost_;
  if (!host.isSlimePlayable()) {
    if (audioSlimeMove && audioSlimeMove->isPlaying()) {
      audioSlimeMove->volume = 0;
      audioSlimeMove->Stop();
    }
    isFingerTouching = false;
    host.OnSlimeTouched(std::nullopt);
    return;
  }

  // The slime's ambient light; the move sound plays all the time (its volume
  // does the work).
  if (engine::RenderSettings::ambientLight != parameters.ambientLightColor)
    engine::RenderSettings::ambientLight = parameters.ambientLightColor;
  if (audioSlimeMove && !audioSlimeMove->isPlaying()) audioSlimeMove->Play();

  // Per-vertex flags: last step's pins remembered, only permanent ones kept
  // (standing bubbles stay fixed).
  for (VectorData& v : vecData) {
    if (!v.isBubble) {
      v.isLastFixed = v.isCurrentlyFixed;
      v.isCurrentlyFixed = v.isPermanentlyFixed;
    }
    v.isFlipped = false;
  }

  // Touch pass: fingers dent and drag the surface; the sound follows the last one.
  isFingerTouching = false;
  isFingerActive = false;
  Vec2 soundTarget;
  if (audioSlimeMove) {
    const Vec3 p = Vec3::Lerp(audioSlimeMove->Node().Position(), Node().Position(), 0.1f);
    soundTarget = {p.x, p.y};
  } else {
    const Vec3 p = Node().Position();
    soundTarget = {p.x, p.y};
  }
  TouchPass(soundTarget);

  // The application hears of it (the menu fades while the slime is touched).
  host.OnSlimeTouched(lastFingerTouchTime);

  // The move sound follows the finger.
  if (audioSlimeMove) {
    engine::SceneNode& src = audioSlimeMove->Node();
    const Vec3 old = src.Position();
    src.SetPosition(Vec3::Lerp(old, {soundTarget.x, soundTarget.y, old.z}, 0.3f));
  }

  // Now and then a bubble rises.
  CreateBubbleEffect();

  // Physics on a copy of the current positions (the other buffer).
  SwapBuffers();
  std::copy(prevPos.begin(), prevPos.end(), newPos.begin());

  // A sudden drop of the physics speed damps hard for a step; spring strength
  // and depth pull follow the speed.
  const float cps = eff_.currentPhysicsSpeed;
  const float decay = cps > eff_.physicsSpeed * 1.1f ? 0.3f : eff_.velocityDecay;
  physicsStrength = std::pow(cps, 4.0f);
  const float pull = eff_.physicsSpeed * eff_.physicsSpeed * 0.02f;

  // Integrate: depth is pulled back to the rest shape, x/y only follow velocity.
  const size_t n = vecData.size();
  for (size_t j = 0; j < n; ++j) {
    VectorData& v = vecData[j];
    Vec3& p = newPos[j];
    if (v.isCurrentlyFixed) {
      v.velocity = Vec3{};
    } else {
      v.velocity = Bound(v.velocity * (1 - decay));
      float z = mathf::Lerp(p.z, origPos[j].z, pull);
      z = mathf::Clamp(z + v.velocity.z, -6.0f, 6.0f);
      p = {p.x + v.velocity.x, p.y + v.velocity.y, z};
    }
    p.x = Bound(p.x);
    p.y = Bound(p.y);
  }

  // Springs, centre outward.
  // The same as ApplyMaterialStretch(i) for every i of springOrder_, in that order.
  // It leaves the surface within its limits, however strong the springs.
  springSolver_.Relax(newPos, vecData, physicsStrength, eff_.stretchFactor, eff_.tightnessFactor);

  // The light turns (for that effect), the decorations follow the surface,
  // and the mesh gets the new positions, normals and texture coordinates.
  ApplySpecialEffects();
  UpdateChildSlimes();
  RecalcNormals();

  // Move sound volume: rises fast, falls at the slime's rate.
  if (audioSlimeMove) {
    const float current = audioSlimeMove->volume;
    const float rate = current < targetSlimeMoveAudioVol ? 0.8f : eff_.movementSoundDecayDuration;
    audioSlimeMove->volume = mathf::Lerp(targetSlimeMoveAudioVol, current, rate);
  }

  // The physics speed in force lags the parameter by one step.
  currentPhysicsSpeed = parameters.physicsSpeed;
}

void SlimeSimulation::ApplyMaterialStretch(int i) {
  VectorData& a = vecData[static_cast<size_t>(i)];
  const float ps = physicsStrength;
  const float sf = eff_.stretchFactor;
  const float tight = 2 - eff_.tightnessFactor;
  for (const Constraint& s : a.constraints) {
    if (!s.isActive) continue;
    Vec3& pa = newPos[static_cast<size_t>(i)];
    Vec3& pb = newPos[static_cast<size_t>(s.i)];
    Vec3 d = pb - pa;
    const float L = d.Magnitude();
    if (L > 0) d = Bound(d * s.strength * ps * sf * (1 - s.restDistance * tight / L));
    if (!a.isCurrentlyFixed) {
      a.velocity += d;
      pa += d;
    } else if (a.isBubble) {
      pa.x += d.x;
      pa.y += d.y;
    }
    VectorData& b = vecData[static_cast<size_t>(s.i)];
    if (!b.isCurrentlyFixed) {
      b.velocity -= d;
      pb -= d;
    } else if (b.isBubble) {
      pb.x -= d.x;
      pb.y -= d.y;
    }
  }
}

// --- Touch ---------------------------------------------------------------------

bool Slime::IsTouchingSlime(const engine::Finger& finger) {
  if (finger.startedOverInterface) return false;
  const SlimeSimulation* gm = SlimeSimulation::Instance();
  if (!gm || !gm->blocker) return true;
  const engine::Camera* cam = gm->MainCamera ? gm->MainCamera : engine::Camera::Main();
  if (!cam) return false;
  const Vec3 w = cam->ScreenToWorldPoint({finger.startScreenPosition.x, finger.startScreenPosition.y, 0});
  return gm->blocker->OverlapPoint({w.x, w.y});
}

Vec3 SlimeSimulation::VertexPosition(int vertex) const {
  if (vertex < 0 || static_cast<size_t>(vertex) >= newPos.size()) return Vec3{};
  return newPos[static_cast<size_t>(vertex)];
}

void SlimeSimulation::Kick(int vertex, Vec3 velocity) {
  if (vertex < 0 || static_cast<size_t>(vertex) >= vecData.size()) return;
  vecData[static_cast<size_t>(vertex)].velocity += velocity;
}

void SlimeSimulation::DisableFingers() {
  for (engine::Finger* f : engine::FingerInput::Fingers()) f->startedOverInterface = true;
}

void SlimeSimulation::TouchPass(Vec2& soundTarget) {
  // Working list: the fingers of this frame.
  workingFingers_.clear();
  for (engine::Finger* f : engine::FingerInput::Fingers()) workingFingers_.push_back(f);

  // The synthetic finger of the drag demonstration: down where the hint's
  // fingertip is, following it, lifting a frame after the hint stops.
  const std::optional<Vec3> demoPoint = host_ ? host_->DemoFingerPoint() : std::nullopt;
  if (demoPoint && MainCamera) {
    const Vec3 s = MainCamera->WorldToScreenPoint(*demoPoint);
    const Vec2 p{s.x, s.y};
    if (!demoFinger) {
      engine::Finger f;
      f.index = kDemoFingerIndex;
      f.startScreenPosition = f.lastScreenPosition = f.screenPosition = p;
      f.startedOverInterface = false;
      f.lastSet = false;
      f.set = true;
      f.totalMovement = 0;
      f.age = 0;
      demoFinger = f;
    } else {
      demoFinger->lastSet = true;
      demoFinger->age += engine::Time::UnscaledDelta();
      demoFinger->lastScreenPosition = demoFinger->screenPosition;
      demoFinger->screenPosition = p;
    }
    workingFingers_.push_back(&*demoFinger);
  } else if (demoFinger && demoFinger->set) {
    demoFinger->lastSet = true;
    demoFinger->set = false;
    workingFingers_.push_back(&*demoFinger);
  } else {
    demoFinger.reset();
  }

  if (!MainCamera) return;  // no conversion from the screen without a camera

  // Every finger that acts on the slime, its motion in the slime's plane.
  for (engine::Finger* finger : workingFingers_) {
    if (!IsTouchingSlime(*finger)) continue;
    FingerData& data = fingerDataDict[finger->index];

    const float d = Vec3::Distance(Node().Position(), MainCamera->Node().Position());
    const Vec3 last = Node().InverseTransformPoint(finger->GetLastWorldPosition(d, MainCamera));
    const Vec3 cur = Node().InverseTransformPoint(finger->GetWorldPosition(d, MainCamera));
    const Vec3 motion = cur - last;
    if (!motion.IsFinite()) continue;  // a node scaled to zero: the finger has no place on the sheet
    const float moved = motion.Magnitude();

    if (finger->Down()) {
      targetSlimeMoveAudioVol = 1;
      if (audioSlimeMove) audioSlimeMove->volume = 1;
      data.averageLocalDelta = Vec3{};
    }

    if (finger->index != kDemoFingerIndex) {
      isFingerTouching = true;
      lastFingerTouchTime = engine::Time::Now();
      if (moved > 0.05f) {
        isFingerActive = true;
        userPulled = true;
      }
      if (finger->Up() && host_) host_->OnRealFingerUp();
    }

    data.averageLocalDelta = Vec3::Lerp(data.averageLocalDelta, motion, 0.5f);
    targetSlimeMoveAudioVol = std::min(1.0f, std::max(targetSlimeMoveAudioVol, moved * 3));

    SwapBuffers();

    // Clamped as a float: a runaway motion must not overflow the conversion to int.
    const int steps = static_cast<int>(mathf::Clamp(std::ceil(moved / 0.4f), 1.0f, 5.0f));
    MeasureRows();
    for (int s = 0; s + 1 < steps; ++s)
      SweepSubStep<false>(*finger, Vec3::Lerp(last, cur, static_cast<float>(s) / static_cast<float>(steps)), motion);
    // A standing bubble's centre that pops in the last sub-step keeps the
    // position an earlier sub-step gave it: every earlier visit of a centre
    // that did not pop it was the out-of-reach copy of its prevPos.
    if (steps > 1)
      for (size_t k = 0; k < vecData.size(); ++k)
        if (vecData[k].childBubbles) newPos[k] = prevPos[k];
    SweepSubStep<true>(*finger, Vec3::Lerp(last, cur, static_cast<float>(steps - 1) / static_cast<float>(steps)),
                       motion);
    soundTarget = {cur.x, cur.y};
  }
}

void SlimeSimulation::MeasureRows() {
  // Lowest and highest y of each interior row in prevPos: a row wholly far
  // from a sub-step's point is only copied.
  for (int row = 1; row <= ymax - 2; ++row) {
    float lo = prevPos[static_cast<size_t>(vi(1, row))].y, hi = lo;
    for (int col = 2; col <= xmax - 2; ++col) {
      const float y = prevPos[static_cast<size_t>(vi(col, row))].y;
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    }
    rowSpanY_[static_cast<size_t>(row)] = {lo, hi};
  }
}

template <bool kLast>
void SlimeSimulation::SweepSubStep(const engine::Finger& finger, const Vec3& fp, const Vec3& motion) {
  const int rowFirst = 1, rowLast = ymax - 2, colFirst = 1, colLast = xmax - 2;
  const bool rowsDown = motion.y > 0, colsDown = motion.x > 0;
  // Beyond this distance in x or y a vertex is surely out of reach (r2 > 1
  // with room for rounding); 0 for a zero radius, infinite for a huge one.
  // The copies made for such vertices are those CalculateFingerTouch makes.
  const float farAway = std::sqrt(eff_.fingerRadius * eff_.fingerRadius * 1.4f * 1.4f) * 1.001f;
  for (int ri = 0; ri <= rowLast - rowFirst; ++ri) {
    const int row = rowsDown ? rowLast - ri : rowFirst + ri;
    const Vec2 span = rowSpanY_[static_cast<size_t>(row)];
    if (span.x - fp.y > farAway || fp.y - span.y > farAway) {
      if (!kLast) continue;
      const size_t first = static_cast<size_t>(vi(colFirst, row)), end = static_cast<size_t>(vi(colLast, row)) + 1;
      std::copy(prevPos.begin() + static_cast<std::ptrdiff_t>(first), prevPos.begin() + static_cast<std::ptrdiff_t>(end),
                newPos.begin() + static_cast<std::ptrdiff_t>(first));
      continue;
    }
    for (int ci = 0; ci <= colLast - colFirst; ++ci) {
      const int col = colsDown ? colLast - ci : colFirst + ci;
      const int i = col + row * xmax;
      const Vec3& pos = prevPos[static_cast<size_t>(i)];
      // Far outside the finger's reach: the copy CalculateFingerTouch would
      // make, without working out the exact reach.
      if (std::fabs(pos.x - fp.x) > farAway || std::fabs(pos.y - fp.y) > farAway) {
        if (kLast) newPos[static_cast<size_t>(i)] = pos;
        continue;
      }
      CalculateFingerTouch<kLast>(finger, i, prevPos[static_cast<size_t>(i)], fp, motion);
    }
  }
}

template <bool kLast>
void SlimeSimulation::CalculateFingerTouch(const engine::Finger& finger, int i, Vec3& pos, const Vec3& fingerPos,
                                           const Vec3& fingerDistance) {
  const size_t k = static_cast<size_t>(i);
  // Reach: 1.4 radii. Written so that a zero or NaN radius reaches nothing.
  const float dx = pos.x - fingerPos.x, dy = pos.y - fingerPos.y;
  const float r2 = (dx * dx + dy * dy) / (eff_.fingerRadius * eff_.fingerRadius * 1.4f * 1.4f);
  if (!(r2 <= 1)) {
    if (kLast) newPos[k] = prevPos[k];
    return;
  }

  // Weight: ~1 at the centre, falling off around one radius.
  float w = 1 / (1 + std::exp(-6 * ((eff_.fingerStrength + 1) * (1 - 1.4f * std::sqrt(r2)) - 0.5f)));
  if (std::isnan(w)) w = 0;  // an infinite strength exactly on the edge: no grip
  VectorData& v = vecData[k];

  // Lifting: kick the released vertices (stickiness throws them toward the
  // viewer, a poke upward).
  if (finger.Up()) {
    if (kLast) newPos[k] = prevPos[k];
    if (w > 0.25f) {
      float stick = eff_.materialStickiness;
      float poke = 0;
      const float z = prevPos[k].z;
      if (z > 0) {
        if (w > 0.7f && eff_.pokeEffect > 0.01f) {
          poke = eff_.pokeEffect * z * 0.05f;
          stick = stick - eff_.pokeEffect;
        }
        stick = stick + stick * z * 0.15f;
      }
      v.velocity = Bound(v.velocity + Bound(Vec3{0, poke, stick * eff_.currentPhysicsSpeed * (-2)}));
    }
    return;
  }

  // A standing bubble's centre pops.
  if (v.childBubbles) {
    for (int h : *v.childBubbles) vecData[static_cast<size_t>(h)].isBubble = false;
    v.isBubble = false;
    v.childBubbles.reset();
    pos.z = 0;  // pos is prevPos[i]: later visits see the flattened vertex
    if (audioBubblePop) {
      engine::SceneNode& src = audioBubblePop->Node();
      src.SetPosition({pos.x, pos.y, src.Position().z});
      audioBubblePop->Play();
    }
    return;
  }

  // Bubbles cannot be dragged.
  if (v.isBubble) {
    if (kLast) newPos[k] = prevPos[k];
    return;
  }

  // Pin what the finger holds: the physics leaves it to the finger this step.
  v.isCurrentlyFixed = v.isPermanentlyFixed || (w > 0.25f && parameters.isFixedDuringSwipe);
  if (!kLast) return;  // the last sub-step places the vertex

  // The six neighbours of the triangles around the vertex.
  const Vec3& R = prevPos[k + 1];
  const Vec3& L = prevPos[k - 1];
  const Vec3& N = prevPos[k + static_cast<size_t>(xmax)];
  const Vec3& P = prevPos[k - static_cast<size_t>(xmax)];
  const Vec3& NR = prevPos[k + static_cast<size_t>(xmax) + 1];
  const Vec3& PL = prevPos[k - static_cast<size_t>(xmax) - 1];

  // Drag with the finger, by its weight.
  Vec3 c{pos.x + w * fingerDistance.x, pos.y + w * fingerDistance.y, pos.z};

  // Neighbour-distance limit: a drag that would tear the sheet is not made.
  const float rx = eff_.relativeMovementConstraint * xSize, ry = eff_.relativeMovementConstraint * ySize;
  const float lx = rx * rx, ly = ry * ry;
  auto sq = [&c](const Vec3& o) { return (c.x - o.x) * (c.x - o.x) + (c.y - o.y) * (c.y - o.y); };
  if (sq(R) > lx || sq(L) > lx || sq(N) > ly || sq(P) > ly) c = pos;

  // Press, smoothed with the four direct neighbours.
  const float ps = eff_.fingerPressStrength;
  const float a = (0.5f * w + 0.5f) * (3.4f * ps);
  const float b = pos.z + w * ps;
  float t = ps > 0 ? std::min(a, b) : std::max(a, b);
  // Only runaway targets are cut (an infinite strength gives inf or NaN):
  // every real press, however strong, goes to its own depth limit.
  if (!(t >= -kMaxCoordinate && t <= kMaxCoordinate))
    t = std::isnan(t) ? pos.z : (t > 0 ? kMaxCoordinate : -kMaxCoordinate);
  const float z1 = mathf::Lerp(t, pos.z, 0.7f);
  c.z = (6 * z1 + R.z + L.z + N.z + P.z) / 10;

  // Fold protection: Low and Med repair a fold, Med and High refuse what stays folded.
  const int level = static_cast<int>(parameters.flipProtectionLevel);
  if (level >= 50 && level <= 75) {
    TriangleFlipXY(pos.x, pos.y, c.x, c.y, R.x, R.y, P.x, P.y);
    TriangleFlipXY(pos.x, pos.y, c.x, c.y, P.x, P.y, PL.x, PL.y);
    TriangleFlipXY(pos.x, pos.y, c.x, c.y, PL.x, PL.y, L.x, L.y);
    TriangleFlipXY(pos.x, pos.y, c.x, c.y, L.x, L.y, N.x, N.y);
    TriangleFlipXY(pos.x, pos.y, c.x, c.y, N.x, N.y, NR.x, NR.y);
    TriangleFlipXY(pos.x, pos.y, c.x, c.y, NR.x, NR.y, R.x, R.y);
  }
  if (level >= 75) {
    if (IsFlip(R - c, P - c) || IsFlip(P - c, PL - c) || IsFlip(PL - c, L - c) || IsFlip(L - c, N - c) ||
        IsFlip(N - c, NR - c) || IsFlip(NR - c, R - c))
      c = pos;
  }

  // The vertex's new place, within the surface's bound.
  newPos[k] = {Bound(c.x), Bound(c.y), Bound(c.z)};
}

template void SlimeSimulation::SweepSubStep<true>(const engine::Finger&, const Vec3&, const Vec3&);
template void SlimeSimulation::SweepSubStep<false>(const engine::Finger&, const Vec3&, const Vec3&);
template void SlimeSimulation::CalculateFingerTouch<true>(const engine::Finger&, int, Vec3&, const Vec3&, const Vec3&);
template void SlimeSimulation::CalculateFingerTouch<false>(const engine::Finger&, int, Vec3&, const Vec3&, const Vec3&);

// --- Fold protection -------------------------------------------------------------

Vec3 SlimeSimulation::HandleTriangleFlip(const Vec3& a1, const Vec3& a2, const Vec3& b1, const Vec3& b2) {
  return TriangleFlip(a1, a2, b1, b2);
}

bool SlimeSimulation::IsFlip(Vec3 first, Vec3 second) { return Vec3::Cross(first, second).z > 0; }

void SlimeSimulation::RecalcNormals() {
  mesh->SetVertices(NewPosBuffer());
  mesh->RecalculateNormals();
  const std::vector<Vec3>& computed = mesh->Normals();
  std::copy(computed.begin(), computed.end(), normals_.begin());
  for (Vec3& nrm : normals_)
    if (nrm.z > 0) nrm = Vec3{nrm.x, nrm.y, -nrm.z}.Normalized();
  mesh->SetNormals(normals_);
  CalculateRefractions();
}

// --- Bubbles and light -------------------------------------------------------------

void SlimeSimulation::CreateBubbleEffect() {
  // Chance (a NaN frequency, like 0, makes none).
  if (!(eff_.bubbleFrequency > 0)) return;
  const int m = TruncSaturated((1 - eff_.bubbleFrequency) * 250);
  if (engine::Random::Range(0, m) != 0) return;

  // Place: away from the border.
  const int cx = engine::Random::Range(3, xmax - 3);
  const int cy = engine::Random::Range(3, ymax - 3);
  const int c = cx + cy * xmax;

  // Not next to another bubble, on screen and clear of the interface, not pinned.
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx)
      if (vecData[static_cast<size_t>(vi(cx + dx, cy + dy))].isBubble) return;
  const Vec3 world = Node().TransformPoint(newPos[static_cast<size_t>(c)]);
  if (!CommonUtils::IsWorldVectorInScreen(world) || CommonUtils::IsWorldVectorOverGUI(world)) return;
  VectorData& centre = vecData[static_cast<size_t>(c)];
  if (centre.isCurrentlyFixed) return;

  // Raise the centre, sink the ring; a sticky bubble holds until popped.
  Vec3& pc = newPos[static_cast<size_t>(c)];
  pc.z = parameters.isStickyBubble ? -3.0f : -2.5f;
  const std::array<int, 8> ring{c + 1,        c - 1,        c + xmax,     c - xmax,
                                c + xmax + 1, c + xmax - 1, c - xmax + 1, c - xmax - 1};
  if (parameters.isStickyBubble) {
    centre.isBubble = true;
    centre.isCurrentlyFixed = true;
    centre.childBubbles = ring;
  }
  for (size_t r = 0; r < ring.size(); ++r) {
    const int h = ring[r];
    VectorData& vh = vecData[static_cast<size_t>(h)];
    if (vh.isBubble || vh.isCurrentlyFixed) continue;
    Vec3& ph = newPos[static_cast<size_t>(h)];
    if (r >= 4) {  // diagonal neighbour
      ph = {ph.x + (pc.x - ph.x) * 0.12f, ph.y + (pc.y - ph.y) * 0.12f, 0.3f};
    } else {
      ph.z = 0.5f;
    }
    if (parameters.isStickyBubble) {
      vh.isBubble = true;
      vh.isCurrentlyFixed = true;
    }
  }

  // Sound, unless one already plays.
  if (audioBubble && !audioBubble->isPlaying()) {
    engine::SceneNode& src = audioBubble->Node();
    src.SetPosition({pc.x, pc.y, src.Position().z});
    audioBubble->pitch = engine::Random::Range(0.5f, 0.7f);
    audioBubble->Play();
  }
}

void SlimeSimulation::ApplySpecialEffects() {
  if (parameters.specialEffect != SpecialEffect::LightRotate) return;
  const float a = std::fmod(engine::Time::Now(), 4.0f) * 0.25f * engine::kPi * 2;
  if (slimelight) slimelight->Node().SetLocalRotation(engine::Quat::LookRotation({std::cos(a), std::sin(a), -0.05f}));
  if (childLight) childLight->Node().SetLocalRotation(engine::Quat::LookRotation({std::cos(a), std::sin(a), 0.25f}));
}

// --- Refraction --------------------------------------------------------------------

void SlimeSimulation::CalculateRefractions() {
  const float L = eff_.refractionLevel;
  const bool on = std::fabs(L) > 0.01f;
  if (!on && !isRefractionChanged) return;
  for (int i = 0; i < ymax; ++i) {
    for (int j = 0; j < xmax; ++j) {
      const size_t a = static_cast<size_t>(j + i * xmax);
      const size_t w = static_cast<size_t>(xmax);
      const float z = newPos[a].z;
      const float bl = j > 0 ? (z - newPos[a - 1].z) * L : 0.0f;
      const float br = j < xmax - 1 ? (newPos[a + 1].z - z) * L : 0.0f;
      const float bd = i > 0 ? (z - newPos[a - w].z) * L : 0.0f;
      const float bu = i < ymax - 1 ? (newPos[a + w].z - z) * L : 0.0f;
      // Held within the surface's bound: a huge level (1e30) must not leave the
      // texture coordinates beyond any texture's reach.
      uvs[a] = {Bound(-0.5f * bl - 0.5f * br + (newPos[a].x + xSize * 0.5f) / xSize),
                Bound(-0.5f * bd - 0.5f * bu + (newPos[a].y + ySize * 0.5f) / ySize)};
    }
  }
  mesh->SetUVs(uvs);
  isRefractionChanged = on;
}

// --- Texture tint ------------------------------------------------------------------

namespace {

std::shared_ptr<engine::Material> FirstMaterial(const engine::SceneNode& node) {
  const engine::MeshRenderer* r = node.GetComponent<engine::MeshRenderer>();
  return r ? r->sharedMaterial() : nullptr;
}

// A tint colour read as the shifts it makes: the target hue, the saturation
// and value shifts in [-1, 1]. A NaN channel (a damaged slime file) reads as 0.
struct TintShifts {
  float hue, saturation, value;
};
TintShifts ShiftsOf(Rgba color) {
  auto channel = [](float c) { return std::isnan(c) ? 0.0f : c; };
  float H, S, V;
  engine::RgbToHsv({channel(color.r), channel(color.g), channel(color.b), 1}, H, S, V);
  return {H, 2 * S - 1, 2 * V - 1};
}

// The hue turn that brings the texture's mean hue to `hue`, in [0, 1].
float HueTurn(float hue, float textureHue) {
  float d = hue - textureHue;
  if (d > 1) d -= 1;
  else if (d < 0) d += 1;
  return d;
}

}  // namespace

void SlimeSimulation::CaptureTexture() {
  std::shared_ptr<engine::Material> mat = FirstMaterial(Node());
  std::shared_ptr<engine::Texture2D> tex = mat ? mat->MainTexture() : nullptr;
  if (!tex) return;
  // One readable copy (made from the pixels the engine holds) serves as the
  // working pixels and as the texture the material shows from now on. The
  // source stays referenced until the next capture, so that the resource
  // store keeps it while this slime is shown: applying it again finds it
  // there instead of decoding its file anew.
  // The same source as the last capture (its pixels unchanged) has the same
  // HSV values and average hue: they are kept, not worked out again.
  std::shared_ptr<engine::Texture2D> readable = CommonUtils::TextureToReadable(*tex);
  reusablePixels = readable->GetPixels();
  const bool same = tex == capturedSource_ && tex->Version() == capturedVersion_ &&
                    defaultHSVs.size() == reusablePixels.size();
  if (!same) {
    defaultHSVs = GetPixelHSVs(reusablePixels);
    capturedHue_ = GetAverageHue(reusablePixels);
  }
  mat->SetMainTexture(readable);
  capturedVersion_ = tex->Version();
  capturedSource_ = std::move(tex);
  defaultTextureHue = currentTextureHue = capturedHue_;
  if (parameters.overrideTextureHue) ChangeTextureHueSaturation(parameters.textureOverrideColor);
}

std::vector<std::array<float, 3>> SlimeSimulation::GetPixelHSVs(const std::vector<Rgba>& pixels) {
  std::vector<std::array<float, 3>> out(pixels.size());
  tint::PixelsToHsv(pixels.data(), out.data(), pixels.size());
  return out;
}

float SlimeSimulation::GetAverageHue(const std::vector<Rgba>& pixels) {
  if (pixels.empty()) return 0;  // no pixels, no colour: hue 0 rather than 0 / 0
  float r = 0, g = 0, b = 0;
  for (const Rgba& p : pixels) {
    r += p.r;
    g += p.g;
    b += p.b;
  }
  const float count = static_cast<float>(pixels.size());
  float h, s, v;
  engine::RgbToHsv({r / count, g / count, b / count, 1}, h, s, v);
  return h;
}

void SlimeSimulation::ChangeSlimeColor(Rgba col) {
  parameters.textureOverrideColor = col;
  parameters.overrideTextureHue = true;
  ChangeTextureHueSaturation(col);
}

void SlimeSimulation::ChangeTextureHueSaturation(Rgba color) {
  const TintShifts shifts = ShiftsOf(color);
  const float H = shifts.hue, s = shifts.saturation, v = shifts.value;
  lastOverrideTextureHue = parameters.overrideTextureHue;
  lastTextureOverrideColor = parameters.textureOverrideColor;
  std::shared_ptr<engine::Material> mat = FirstMaterial(Node());
  std::shared_ptr<engine::Texture2D> tex = mat ? mat->MainTexture() : nullptr;
  if (!tex) return;
  ChangeArrayHueSaturation(reusablePixels, H, s, v);
  tex->SetPixels(reusablePixels);
  tex->Apply();
  currentTextureHue = H;
}

void SlimeSimulation::ChangeArrayHueSaturation(std::vector<Rgba>& pixels, float hue, float saturation, float value) {
  if (pixels.size() != defaultHSVs.size())
    throw engine::ArgumentError("pixels array size differs from defaultHSVs (" + std::to_string(pixels.size()) +
                                " != " + std::to_string(defaultHSVs.size()) + ")");
  // Shifts that are not numbers change nothing (an infinite hue has no angle).
  if (!std::isfinite(hue)) hue = -1;
  if (std::isnan(saturation)) saturation = 0;
  if (std::isnan(value)) value = 0;
  const float d = HueTurn(hue, defaultTextureHue);
  const size_t count = pixels.size();
  const size_t side = static_cast<size_t>(std::sqrt(static_cast<float>(count)));
  if (side * side != count) throw engine::ArgumentError("Invalid texture size: " + std::to_string(count));
  tint::TintPixels(defaultHSVs.data(), pixels.data(), count, d, hue, saturation, value);
}

Rgba SlimeSimulation::TintedTextureMean(Rgba tint) const {
  if (defaultHSVs.empty()) return {tint.r, tint.g, tint.b, 1};
  const TintShifts shifts = ShiftsOf(tint);
  const float d = HueTurn(shifts.hue, defaultTextureHue);
  // About 4096 pixels, an odd stride so the sample does not line up with the texture's columns.
  const size_t count = defaultHSVs.size();
  const size_t stride = std::max<size_t>(1, count / 4096) | 1;
  double r = 0, g = 0, b = 0;
  size_t n = 0;
  for (size_t c = 0; c < count; c += stride, ++n) {
    const Rgba p = tint::TintOne(defaultHSVs[c], d, shifts.hue, shifts.saturation, shifts.value);
    r += p.r;
    g += p.g;
    b += p.b;
  }
  return {static_cast<float>(r / static_cast<double>(n)), static_cast<float>(g / static_cast<double>(n)),
          static_cast<float>(b / static_cast<double>(n)), 1};
}

Rgba SlimeSimulation::ConvertSlimeTextureHSVToColor(float h, float s, float v) {
  return engine::HsvToRgb(h, (s + 1) * 0.5f, (v + 1) * 0.5f);
}

}  // namespace slimetoy
