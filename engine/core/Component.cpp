#include "engine/core/Component.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"

namespace engine {

Component::~Component() = default;

Scene& Component::GetScene() const { return node_->GetScene(); }

bool Component::IsActiveAndEnabled() const {
  return node_ && enabled_ && !destroyPending_ && node_->ActiveInHierarchy();
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!node_ || !node_->ActiveInHierarchy() || destroyPending_) return;
  if (on) {
    node_->GetScene().Activate(this);
  } else {
    node_->GetScene().Deactivate(this);
  }
}

void Component::SetOrder(int order) {
  order_ = order;
  if (node_) node_->GetScene().sorted_ = false;
}

TaskId Component::StartTask(FrameTask task, std::string name) {
  if (task.Done()) return 0;
  if (!name.empty()) task.SetName(std::move(name));
  auto owned = std::make_unique<FrameTask>(std::move(task));
  owned->Resume();  // the first step runs inside the starting call
  if (owned->Done()) return 0;
  TaskId id = nextTaskId_++;
  tasks_.push_back({id, std::move(owned)});
  return id;
}

void Component::StopTask(TaskId id) {
  for (auto& t : tasks_)
    if (t.id == id && t.task) t.task->Stop();
}

void Component::StopAllTasks() {
  for (auto& t : tasks_)
    if (t.task) t.task->Stop();
}

bool Component::IsTaskRunning(TaskId id) const {
  for (const auto& t : tasks_)
    if (t.id == id) return t.task && !t.task->Done();
  return false;
}

size_t Component::RunningTaskCount() const {
  size_t n = 0;
  for (const auto& t : tasks_)
    if (t.task && !t.task->Done()) ++n;
  return n;
}

void Component::TickTasks(int64_t frame, float now) {
  // Tasks started during this pass get their next step next frame; the index
  // loop tolerates StartTask calls from inside a step.
  size_t count = tasks_.size();
  for (size_t i = 0; i < count && i < tasks_.size(); ++i) {
    if (!node_->ActiveInHierarchy()) break;
    // Move the task out while it runs, so a step may start others safely.
    std::unique_ptr<FrameTask> task = std::move(tasks_[i].task);
    if (task && !task->Done()) task->Tick(frame, now);
    tasks_[i].task = std::move(task);
  }
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(),
                              [](const RunningTask& t) { return !t.task || t.task->Done(); }),
               tasks_.end());
}

}  // namespace engine
