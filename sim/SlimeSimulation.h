// SlimeSimulation: the slime itself as a component. It owns the slime
// surface, a 41 x 41 grid of vertices joined by springs on its own node (the
// sheet lies in the node's local x/y plane, local z is depth, negative toward
// the viewer), and advances it once per frame: touches dent and drag it,
// bubbles rise, springs relax it, decorations ride on it, and the mesh gets
// the new positions with normals turned toward the viewer and, for clear
// slimes, refracted texture coordinates. It also tints the slime's texture.
//
// The main scene's GameManager (app/GameManager.h) is a SlimeSimulation with
// the application around it. What the step must know of the application
// comes in through three virtual hooks (see "Hooks" below); a plain
// SlimeSimulation (headless runs, tests, benchmarks) has none of it: always
// playable, no onboarding finger, nothing to tell when a finger lifts.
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

#include "data/ChildElement.h"
#include "deco/ChildData.h"
#include "engine/core/Component.h"
#include "engine/core/FrameTask.h"
#include "engine/core/Math.h"
#include "engine/core/NodeRef.h"
#include "engine/input/Finger.h"
#include "sim/FingerData.h"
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
namespace ui {
class CanvasGroup;
}
}  // namespace engine

namespace slimetoy {

struct MainData;

class SlimeSimulation : public engine::Component {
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

  // --- Slime parameters (set from a slime description before Init) ----------
  // The public fields of the parameter table (sim/SlimeParameters.h), at
  // their start values: velocityDecay, stretchFactor, physicsSpeed, ...
#define SLIMETOY_PUBLIC_PARAMETER(type, name, start, access) SLIMETOY_PARAMETER_IF(Public, access, type name = start;)
  SLIMETOY_SLIME_PARAMETERS(SLIMETOY_PUBLIC_PARAMETER)
#undef SLIMETOY_PUBLIC_PARAMETER
  bool ApplyInitialForces() const { return applyInitialForces; }
  void SetApplyInitialForces(bool on) { applyInitialForces = on; }

  // f(name, field, start) for every parameter of the table, in its order:
  // `field` is the member pointer (private fields too), `start` the start value.
  template <class F>
  static void ForEachParameter(F&& f) {
#define SLIMETOY_VISIT_PARAMETER(type, name, start, access) f(#name, &SlimeSimulation::name, static_cast<type>(start));
    SLIMETOY_SLIME_PARAMETERS(SLIMETOY_VISIT_PARAMETER)
#undef SLIMETOY_VISIT_PARAMETER
  }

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
    engine::ui::CanvasGroup* mainMenuCanvas = nullptr;  // the main menu's group, faded while touched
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
  engine::ui::CanvasGroup* mainMenuCanvas = nullptr;
  // Touch area: none in full-screen view, the bowl's area in creation view.
  engine::BoxCollider2D* blocker = nullptr;

  // --- Touch state -------------------------------------------------------------
  std::optional<engine::Finger> demoFinger;  // the synthetic onboarding finger
  std::map<int, FingerData> fingerDataDict;  // per finger index seen on the slime
  bool userPulled = false;                   // a real finger has dragged the slime

  // --- Surface ---------------------------------------------------------------------
  // Rebuilds grid, springs, mesh and texture state for the current parameters,
  // then creates the decorations. Each call replaces everything of the last.
  void Init();
  int vi(int x, int y) const { return x + y * xmax; }

  // --- Touch -------------------------------------------------------------------
  // Whether the finger acts on the slime: not begun on the interface, and,
  // when a touch area is set, begun inside it.
  static bool IsTouchingSlime(const engine::Finger& finger);
  // Every listed finger is treated as begun on the interface until it lifts.
  void DisableFingers();
  bool IsFingerTouching() const { return isFingerTouching; }  // a real finger touched this step
  bool IsFingerActive() const { return isFingerActive; }      // ... and moved more than 0.05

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
  void ChangeSlimeColor(engine::Rgba col);
  // Rewrites `pixels` from the captured untinted pixels: hue rotated so that the
  // texture's average hue becomes `hue` (-1: unchanged), saturation and value
  // shifted (0: unchanged), alpha 1. ArgumentError when the count differs from
  // the captured one or is not a square.
  void ChangeArrayHueSaturation(std::vector<engine::Rgba>& pixels, float hue, float saturation, float value);
  // The tint colour for hue h and saturation/value shifts s, v in [-1, 1].
  static engine::Rgba ConvertSlimeTextureHSVToColor(float h, float s, float v);
  std::vector<engine::Rgba> reusablePixels;       // working copy, rewritten by each tint
  std::vector<std::array<float, 3>> defaultHSVs;  // captured untinted pixels as (h, s, v)
  float defaultTextureHue = 0;                    // hue of the untinted texture's mean colour
  float currentTextureHue = 0;                    // hue of the last tint
  bool lastOverrideTextureHue = false;
  engine::Rgba lastTextureOverrideColor;

  // --- Decorations (implemented with the decorations) -----------------------------
  void CreateAllChildObjects();
  void UpdateChildSlimes();

  // --- Decoration sets and lights of the slime records (deco/DecorationSets.cpp) ---
  // The slime's decoration sets (filled by MainData before Init); absent until then.
  std::optional<std::vector<ChildElement>> childData;
  // The live decorations, one list per created set in childData order; created on first use.
  std::optional<std::vector<std::vector<ChildData>>> children;
  int currentDecoIndex = 0;              // the set being created or edited
  bool isChildCreationRunning = false;   // a CreateChildObjects task is in progress
  // Lights the slime records apply to ("PointLight", "DirectionalLight"; slimelight
  // is the directional one, childLight the decorations').
  engine::Light* PointLight = nullptr;
  engine::Light* DirectionalLight = nullptr;
  // childData[currentDecoIndex], or null when there is no such set.
  ChildElement* CurDeco();
  // children[currentDecoIndex]; OutOfRangeError when that list does not exist.
  std::vector<ChildData>& CurChildren();
  void SetCurChildren(std::vector<ChildData> list);
  // CurDeco()->childCount, 0 without a current set.
  int ChildObjectCount();
  // Builds the set CurDeco() into a new list of children, spread over about
  // frameCount frames (0: all at once). Run it with StartTask, or Resume() it by hand.
  engine::FrameTask CreateChildObjects(int frameCount);
  // Destroys every decoration of every set and empties children.
  void ClearChildren();
  // Most decorations one set creates; larger counts are cut to this (warning).
  static constexpr int kMaxChildCount = 10000;
  // Moves on at every ClearChildren, so a paced creation sees its list is gone.
  uint64_t childrenGeneration = 0;
  // --- end of decoration sets ---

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

 protected:
  // --- Hooks: what the step asks of the application around the slime --------------
  // Whether the slime can be played with: false while the gallery is showing,
  // which freezes the step (the move sound stops, the menu stays visible).
  virtual bool isSlimePlayable() const { return true; }
  // The world point of the onboarding hint's fingertip while the hint plays
  // its drag demonstration; none otherwise. The step presses the synthetic
  // finger (kDemoFingerIndex) there.
  virtual std::optional<engine::Vec3> DemoFingerPoint() const { return std::nullopt; }
  // A real finger that acted on the slime lifted this step (called from the
  // touch pass, after userPulled is up to date).
  virtual void OnRealFingerUp() {}

 private:
  friend struct MainData;                  // captures and applies applyInitialForces
  friend struct SlimeSimulationTestAccess; // tests drive single steps of the pass

  // Parameters as the step uses them: a NaN float read as its start value.
  struct StepParams {
#define SLIMETOY_STEP_PARAMETER(type, name, start, access) type name;
    SLIMETOY_SLIME_PARAMETERS(SLIMETOY_STEP_PARAMETER)
#undef SLIMETOY_STEP_PARAMETER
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

  // The private fields of the parameter table (applyInitialForces).
#define SLIMETOY_PRIVATE_PARAMETER(type, name, start, access) SLIMETOY_PARAMETER_IF(Private, access, type name = start;)
  SLIMETOY_SLIME_PARAMETERS(SLIMETOY_PRIVATE_PARAMETER)
#undef SLIMETOY_PRIVATE_PARAMETER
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
