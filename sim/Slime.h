// Slime: the slime as the activities around it see it (the shell, the
// workshop, the gallery, the tools): its parameters as one value, its
// decoration sets, and named operations on the surface: rebuild it, kick a
// vertex, read a vertex's position, tint the texture, ask about fingers.
// SlimeSimulation (sim/SlimeSimulation.h) is the one implementation; this
// header keeps its surface arrays and their types out of everybody else's
// sight, so nothing outside the simulation writes the arrays.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "data/ChildElement.h"
#include "deco/ChildData.h"
#include "engine/core/FrameTask.h"
#include "engine/core/Math.h"
#include "sim/SlimeParameters.h"

namespace engine {
struct Finger;
class SceneNode;
}  // namespace engine

namespace slimetoy {

class Slime {
 public:
  Slime() = default;
  Slime(const Slime&) = delete;
  Slime& operator=(const Slime&) = delete;
  virtual ~Slime() = default;

  // --- Parameters --------------------------------------------------------------
  // Read by every step (a NaN float acts as its start value); a slime
  // description sets them before Init. Changed for a while by the workshop's
  // stages through a ParameterTakeover (sim/ParameterTakeover.h).
  SlimeParameters parameters;
  const SlimeParameters& Parameters() const { return parameters; }
  void SetParameters(const SlimeParameters& p) { parameters = p; }

  // --- Surface -----------------------------------------------------------------
  // Rebuilds grid, springs, mesh and texture state for the current
  // parameters, then creates the decorations.
  virtual void Init() = 0;
  // How many times Init ran: a new count means another slime (or the same
  // one afresh) stands now.
  uint64_t Rebuilds() const { return rebuilds_; }
  // Vertices of the grid (0 before the first Init); index x + y * columns.
  virtual int VertexCount() const = 0;
  // The vertex in the middle of the sheet.
  virtual int CentreVertex() const = 0;
  // Current position of a vertex in the slime node's space; zero for an index outside the grid.
  virtual engine::Vec3 VertexPosition(int vertex) const = 0;
  // Adds `velocity` (local units per step) to a vertex; an index outside the grid is ignored.
  virtual void Kick(int vertex, engine::Vec3 velocity) = 0;
  // Width and height of the sheet, local units.
  virtual engine::Vec2 SheetSize() const = 0;
  // The slime's own node.
  virtual engine::SceneNode& SlimeNode() const = 0;

  // --- Touch -------------------------------------------------------------------
  // Whether the finger acts on the slime: not begun on the interface, and,
  // when the simulation has a touch area, begun inside it.
  static bool IsTouchingSlime(const engine::Finger& finger);
  virtual bool IsFingerTouching() const = 0;  // a real finger touched the slime this step
  virtual bool IsFingerActive() const = 0;    // ... and moved more than 0.05
  virtual bool UserPulled() const = 0;        // a real finger has dragged the slime once
  // Every listed finger is treated as begun on the interface until it lifts.
  virtual void DisableFingers() = 0;

  // --- Texture tint --------------------------------------------------------------
  // Tints the texture with `col` and keeps it as the slime's tint
  // (textureOverrideColor, overrideTextureHue on).
  virtual void ChangeSlimeColor(engine::Rgba col) = 0;
  // The mean colour (alpha 1) the texture takes when tinted with `tint`,
  // reckoned from the captured untinted pixels exactly as the tint colours
  // them (over an even sample of them); nothing changes. Without a captured
  // texture: `tint` itself.
  virtual engine::Rgba TintedTextureMean(engine::Rgba tint) const = 0;

  // --- Decoration sets (deco/DecorationSets.cpp) ---------------------------------
  // The slime's decoration sets (filled by MainData before Init); absent until then.
  std::optional<std::vector<ChildElement>> childData;
  // The live decorations, one list per created set in childData order; created on first use.
  std::optional<std::vector<std::vector<ChildData>>> children;
  int currentDecoIndex = 0;             // the set being created or edited
  bool isChildCreationRunning = false;  // a CreateChildObjects task is in progress
  // Moves on at every ClearChildren, so a paced creation sees its list is gone.
  uint64_t childrenGeneration = 0;
  // childData[currentDecoIndex], or null when there is no such set.
  ChildElement* CurDeco();
  // children[currentDecoIndex]; OutOfRangeError when that list does not exist.
  std::vector<ChildData>& CurChildren();
  // The same, or null when that list does not exist.
  std::vector<ChildData>* CurChildrenIfAny();
  void SetCurChildren(std::vector<ChildData> list);
  // CurDeco()->childCount, 0 without a current set.
  int ChildObjectCount();
  // Builds the set CurDeco() into a new list of children, spread over about
  // frameCount frames (0: all at once). Run it with StartTask, or Resume() it by hand.
  virtual engine::FrameTask CreateChildObjects(int frameCount) = 0;
  // Every set built at once.
  virtual void CreateAllChildObjects() = 0;
  // Destroys every decoration of every set and empties children.
  virtual void ClearChildren() = 0;

  // --- Lifetime ------------------------------------------------------------------
  // Expires when this slime is destroyed (for holders that may outlive it).
  std::weak_ptr<Slime* const> Lifetime() const { return self_; }

 protected:
  uint64_t rebuilds_ = 0;

 private:
  std::shared_ptr<Slime* const> self_ = std::make_shared<Slime* const>(this);
};

}  // namespace slimetoy
