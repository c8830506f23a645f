#include "engine/core/FaultPoint.h"

#include <atomic>
#include <memory>

namespace engine::faults {
namespace {

std::atomic<std::shared_ptr<const Hook>*> g_hook{nullptr};

}  // namespace

void Point(std::string_view name) {
  std::shared_ptr<const Hook>* hook = g_hook.load(std::memory_order_acquire);
  if (hook && *hook && **hook) (**hook)(name);
}

void SetHook(Hook hook) {
  // The old holder is kept (leaked on purpose): a point running on another
  // thread may still be reading it. Tests set a hook a handful of times.
  auto* holder = hook ? new std::shared_ptr<const Hook>(std::make_shared<const Hook>(std::move(hook))) : nullptr;
  g_hook.store(holder, std::memory_order_release);
}

}  // namespace engine::faults
