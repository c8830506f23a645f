// SlimeSimulation: the slime itself as a component. It owns the slime
// surface, a 41 x 41 grid of vertices joined by springs on its own node (the
// sheet lies in the node's local x/y plane, local z is depth, negative toward
// the viewer), and advances it once per frame: touches dent and drag it,
// bubbles rise, springs relax it, decorations ride on it, and the mesh gets
// the new positions with normals turned toward the viewer and, for clear
// slimes, refracted texture coordinates. It also tints the slime's texture.
//
// Everybody but the simulation itself and its tests sees it as a Slime
// (sim/Slime.h): parameters, decoration sets and named operations, never the
// arrays below. The main scene's GameManager (app/GameManager.h) is a
// component of its own beside it and answers the step's questions as its
// SlimeHost (sim/SlimeHost.h); without a host (headless runs, tests,
// benchmarks) the slime is always playable, has no onboarding finger and
// tells nobody when a finger lifts.
//
// Every physics constant is per step (one step per rendered frame). All
// arithmetic is in 32-bit floats. Positions and velocities stay finite for any
// parameter values: a NaN parameter acts as its start value, and every step
// ends with positions, velocities and texture coordinates within
// +-kMaxCoordinate (far beyond real motion; sim/SurfaceLimits.h).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FrameTask.h"
#include "engine/core/Math.h"
#include "engine/core/NodeRef.h"
#include "engine/input/Finger.h"
#include "sim/FingerData.h"
#include "sim/Slime.h"
#include "sim/SlimeHost.h"
#include "sim/SlimeParameters.h"
#include "sim/SpringSolver.h"
#include "sim/SurfaceLimits.h"
#include "sim/VectorData.h"

namespace engine {
class AudioSource;
class BoxCollider2D;
class Camera;
class Light;
class Mesh;
class SceneNode;
class Texture2D;
}  // namespace engine

namespace slimetoy {

struct MainData;

class SlimeSimulation : public engine::Component, public Slime {
 public:
  // Index of the synthetic finger of the onboarding drag demonstration.
  static constexpr int kDemoFingerIndex = 99;
  // Bound of every position and velocity component, local units (per step).
  static constexpr float kMaxCoordinate = slimetoy::kMaxCoordinate;

  // The single instance, or null.
  static SlimeSimulation* Instance() { return instance; }

  // --- Grid geometry (not changed after construction) -----------------------
  int xmax = 41;       // vertices per row
  int ymax = 41;       // rows
  float xSize = 10;    // sheet width, local units
  float ySize = 10;    // sheet height, local units
  int xmid = 0;        // xmax / 2, set by Init
  int ymid = 0;        // ymax / 2, set by Init

  // --- Surface, allocated by Init; vertex index x + y * xmax ----------------
  std::vector<engine::Vec3> origPos;   // rest shape
  std::vector<engine::Vec3> newPos1;   // the two position buffers
  std::vector<engine::Vec3> newPos2;
  std::span<engine::Vec3> newPos;      // current positions (one of the buffers)
  std::span<engine::Vec3> prevPos;     // the other buffer: positions before the latest swap
  std::vector<engine::Vec2> uvs;       // texture coordinates of the refraction pass
  std::vector<engine::Rgba> colors;    // vertex colours
  std::vector<VectorData> vecData;     // per-vertex state and springs
  std::vector<int> tris;               // triangle list
  std::shared_ptr<engine::Mesh> mesh;  // the mesh on the node's MeshFilter

  // --- Slime parameters ------------------------------------------------------
  // `parameters` (sim/Slime.h), a SlimeParameters value at its start values
  // until a slime description is applied.

  // --- Scene wiring ----------------------------------------------------------
  // What the simulation uses from the scene. Any entry may be null: the step
  // then skips what needs it (a missing camera disables touches and bubbles).
  struct SceneRefs {
    engine::Camera* mainCamera = nullptr;
    engine::Light* slimelight = nullptr;        // the slime's directional light
    engine::Light* childLight = nullptr;        // the decorations' light
    engine::SceneNode* slimeChildren = nullptr; // "Childrens": parent of the decorations
    engine::AudioSource* audioSlimeMove = nullptr;  // looping move sound ("FingerSound")
    engine::AudioSource* audioBubble = nullptr;     // "ChildAudio" sources, in order
    engine::AudioSource* audioBubblePop = nullptr;
    engine::AudioSource* audioDrip = nullptr;
    engine::AudioSource* audioPour = nullptr;       // on the slime's own node
  };
  // Takes the scene objects the simulation works with.
  void Wire(const SceneRefs& refs);
  // The same, found under the own node the way the main scene lays them out:
  // "Childrens", "ChildAudio" (bubble, pop, drip), "FingerSound", the source
  // on the own node; the camera is Camera::Main(). The rest stays as it is.
  void WireFromNode();

  engine::Camera* MainCamera = nullptr;
  engine::Light* slimelight = nullptr;
  engine::Light* childLight = nullptr;
  engine::NodeRef SlimeChildren;  // parent of the decorations; null once gone
  engine::AudioSource* audioSlimeMove = nullptr;
  engine::AudioSource* audioBubble = nullptr;
  engine::AudioSource* audioBubblePop = nullptr;
  engine::AudioSource* audioDrip = nullptr;
  engine::AudioSource* audioPour = nullptr;
  // Touch area: none in full-screen view, the bowl's area in creation view.
  engine::BoxCollider2D* blocker = nullptr;

  // The application around the slime (none: always playable, no
  // onboarding finger, nobody told of lifted fingers). The host must outlive
  // the simulation or be unset first.
  void SetHost(SlimeHost* host) { host_ = host; }
  SlimeHost* Host() const { return host_; }

  // --- Touch state -------------------------------------------------------------
  std::optional<engine::Finger> demoFinger;  // the synthetic onboarding finger
  std::map<int, FingerData> fingerDataDict;  // per finger index seen on the slime
  bool userPulled = false;                   // a real finger has dragged the slime

  // --- Surface ---------------------------------------------------------------------
  // Rebuilds grid, springs, mesh and texture state for the current parameters,
  // then creates the decorations. Each call replaces everything of the last.
  void Init() override;
  int vi(int x, int y) const { return x + y * xmax; }
  int VertexCount() const override { return static_cast<int>(vecData.size()); }
  int CentreVertex() const override { return xmid + ymid * xmax; }
  engine::Vec3 VertexPosition(int vertex) const override;
  void Kick(int vertex, engine::Vec3 velocity) override;
  engine::Vec2 SheetSize() const override { return {xSize, ySize}; }
  engine::SceneNode& SlimeNode() const override { return Node(); }

  // --- Touch -------------------------------------------------------------------
  // IsTouchingSlime (sim/Slime.h): with the single instance's touch area.
  void DisableFingers() override;
  bool IsFingerTouching() const override { return isFingerTouching; }
  bool IsFingerActive() const override { return isFingerActive; }
  bool UserPulled() const override { return userPulled; }

  // --- Fold protection (plain geometry, in x/y) ------------------------------------
  // The move a1 -> a2 cut back to 90 % of the way to the line through b1, b2
  // when it crosses that line; z of the result is a2.z.
  static engine::Vec3 HandleTriangleFlip(const engine::Vec3& a1, const engine::Vec3& a2, const engine::Vec3& b1,
                                         const engine::Vec3& b2);
  // Whether the turn from `first` to `second` (vectors from a vertex to two
  // consecutive neighbours) is the wrong way round: cross product z > 0.
  static bool IsFlip(engine::Vec3 first, engine::Vec3 second);

  // --- Texture tint --------------------------------------------------------------
  // Tints the texture with `col` and keeps it as the slime's tint.
  void ChangeSlimeColor(engine::Rgba col) override;
  // Rewrites `pixels` from the captured untinted pixels: hue rotated so that the
  // texture's average hue becomes `hue` (-1: unchanged), saturation and value
  // shifted (0: unchanged), alpha 1. ArgumentError when the count differs from
  // the captured one or is not a square.
  void ChangeArrayHueSaturation(std::vector<engine::Rgba>& pixels, float hue, float saturation, float value);
  // The tint colour for hue h and saturation/value shifts s, v in [-1, 1].
  static engine::Rgba ConvertSlimeTextureHSVToColor(float h, float s, float v);
  engine::Rgba TintedTextureMean(engine::Rgba tint) const override;
  std::vector<engine::Rgba> reusablePixels;       // working copy, rewritten by each tint
  std::vector<std::array<float, 3>> defaultHSVs;  // captured untinted pixels as (h, s, v)
  float defaultTextureHue = 0;                    // hue of the untinted texture's mean colour
  float currentTextureHue = 0;                    // hue of the last tint
  bool lastOverrideTextureHue = false;
  engine::Rgba lastTextureOverrideColor;

  // --- Decorations (deco/DecorationSets.cpp; the sets are Slime's) -----------------
  void CreateAllChildObjects() override;
  void UpdateChildSlimes();
  engine::FrameTask CreateChildObjects(int frameCount) override;
  void ClearChildren() override;
  // Most decorations one set creates; larger counts are cut to this (warning).
  static constexpr int kMaxChildCount = 10000;
  // Lights the slime records apply to ("PointLight", "DirectionalLight"; slimelight
  // is the directional one, childLight the decorations').
  engine::Light* PointLight = nullptr;
  engine::Light* DirectionalLight = nullptr;

  // --- Step state, read-only ------------------------------------------------------
  float CurrentPhysicsSpeed() const { return currentPhysicsSpeed; }
  float PhysicsStrength() const { return physicsStrength; }
  float TargetSlimeMoveAudioVol() const { return targetSlimeMoveAudioVol; }
  float LastFingerTouchTime() const { return lastFingerTouchTime; }
  bool IsRefractionChanged() const { return isRefractionChanged; }
  // The buffer behind newPos (what the mesh gets).
  const std::vector<engine::Vec3>& NewPosBuffer() const;

  // --- Lifecycle ------------------------------------------------------------------
  void OnCreate() override;
  void OnDestroy() override;
  // The per-frame step.
  void OnUpdate() override;

 private:
  friend struct SlimeSimulationTestAccess; // tests drive single steps of the pass

  // Parameters as the step uses them: a NaN float read as its start value.
  struct StepParams : SlimeParameters {
    float currentPhysicsSpeed;
  };
  void UpdateStepParams();

  void SwapBuffers();
  void AddConstraint(int x1, int y1, int x2, int y2, float strength);
  void TouchPass(engine::Vec2& soundTarget);
  // One sub-step of a finger at fp: CalculateFingerTouch over the interior
  // vertices in the order the motion asks for, vertices far out of reach only
  // copied (rows measured by MeasureRows after the finger's swap).
  // kLast false, for the sub-steps before a finger's last: the last one
  // rewrites every interior position from prevPos, so these only do what
  // outlasts them (pins, lift kicks, bubble pops) and write no positions.
  void MeasureRows();
  template <bool kLast = true>
  void SweepSubStep(const engine::Finger& finger, const engine::Vec3& fp, const engine::Vec3& motion);
  template <bool kLast = true>
  void CalculateFingerTouch(const engine::Finger& finger, int i, engine::Vec3& pos, const engine::Vec3& fingerPos,
                            const engine::Vec3& fingerDistance);
  void ApplyMaterialStretch(int i);  // the spring pass as written; the step runs springSolver_

  void CreateBubbleEffect();
  void ApplySpecialEffects();
  void RecalcNormals();
  void CalculateRefractions();
  void CaptureTexture();
  void ChangeTextureHueSaturation(engine::Rgba color);
  static std::vector<std::array<float, 3>> GetPixelHSVs(const std::vector<engine::Rgba>& pixels);
  static float GetAverageHue(const std::vector<engine::Rgba>& pixels);

  static inline SlimeSimulation* instance = nullptr;

  static inline SlimeHost noHost_;
  SlimeHost* host_ = nullptr;
  float currentPhysicsSpeed = 1;    // physics speed in force during this step
  float physicsStrength = 1;        // currentPhysicsSpeed^4
  float targetSlimeMoveAudioVol = 0;
  float lastFingerTouchTime = -9999;
  bool isFingerTouching = false;
  bool isFingerActive = false;
  bool isRefractionChanged = false;

  StepParams eff_{};
  std::vector<int> springOrder_;               // vertices from the centre outward

  SpringSolver springSolver_;                 // the spring pass, scheduled
  std::shared_ptr<engine::Texture2D> capturedSource_;  // the texture the last capture read
  uint64_t capturedVersion_ = 0;                       // ... at this version of its pixels
  float capturedHue_ = 0;                              // ... with this average hue
  std::vector<engine::Vec3> normals_;          // scratch for the corrected normals
  std::vector<engine::Finger*> workingFingers_;
  std::vector<engine::Vec2> rowSpanY_;         // touch pass scratch: lowest and highest y per row
};

}  // namespace slimetoy
