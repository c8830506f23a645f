// Component: behaviour or data attached to a SceneNode. The scene calls, in
// the scene-defined order (Order(), then creation order):
//   OnCreate   once, when the node is first active (for a loaded scene: after
//              every node and component of the scene exists)
//   OnEnable   each time the component becomes active and enabled
//   OnStart    once, at the start of the first frame it is active and enabled
//   OnUpdate   once per frame (the per-frame step)
//   OnLateUpdate once per frame, after every OnUpdate and every task step
//   OnDisable  each time it stops being active and enabled
//   OnDestroy  once, when its node or itself is destroyed (end of frame)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FrameTask.h"

namespace engine {

class SceneNode;
class Scene;

using TaskId = uint64_t;

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneNode& Node() const { return *node_; }
  Scene& GetScene() const;

  // Own enabled flag; OnEnable/OnDisable follow when the node is active.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool IsActiveAndEnabled() const;

  // Position in the scene's call order (lower first); set before the scene runs.
  int Order() const { return order_; }
  void SetOrder(int order);

  // Starts a task: its first step runs inside this call, later steps once per
  // frame while the node is active. Returns an id for StopTask (0 when the
  // task already ended in its first step).
  TaskId StartTask(FrameTask task, std::string name = {});
  void StopTask(TaskId id);
  void StopAllTasks();
  bool IsTaskRunning(TaskId id) const;
  size_t RunningTaskCount() const;

  // A copy for Scene::Instantiate; components that cannot be copied return null
  // (the clone then lacks them). Derive from CloneableComponent<T> to get one.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }

  // Lifecycle calls; see the file comment.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 protected:
  // Copying for Clone(): settings only; lifecycle state and tasks start afresh.
  void CopySettingsFrom(const Component& o) {
    enabled_ = o.enabled_;
    order_ = o.order_;
  }

 private:
  friend class SceneNode;
  friend class Scene;
  void TickTasks(int64_t frame, float now);

  SceneNode* node_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;     // OnCreate has run
  bool started_ = false;     // OnStart has run
  bool live_ = false;        // between OnEnable and OnDisable
  bool destroyPending_ = false;
  bool destroyed_ = false;   // OnDestroy has run
  int order_ = 0;
  uint64_t sequence_ = 0;    // creation order within the scene
  struct RunningTask {
    TaskId id;
    std::unique_ptr<FrameTask> task;
  };
  std::vector<RunningTask> tasks_;
  TaskId nextTaskId_ = 1;
};

// Base for components whose copy constructor copies their settings:
//   class Spin : public CloneableComponent<Spin> { float speed = 1; };
template <class Derived>
class CloneableComponent : public Component {
 public:
  CloneableComponent() = default;
  CloneableComponent(const CloneableComponent& o) : Component() { CopySettingsFrom(o); }
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace engine
