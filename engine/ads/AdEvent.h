// AdEvent: an event of an advert, raised on the ad network's own thread.
// Listeners may be added and removed from any thread, also while another
// thread raises the event: Invoke calls the listeners present when it
// starts, in the order they were added, outside any lock, so a listener may
// add or remove listeners. A listener removed while an Invoke on another
// thread is under way may still get that one call; listeners that must not
// outlive their owner hand the call on through something they share with it
// (AdManager posts into a queue it drains on the main thread).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Event.h"

namespace engine::ads {

template <class... Args>
class AdEvent {
 public:
  using Listener = std::function<void(Args...)>;

  AdEvent() = default;
  AdEvent(const AdEvent&) = delete;
  AdEvent& operator=(const AdEvent&) = delete;

  // Appends the listener; its id for RemoveListener (0 for an empty one, which is ignored).
  ListenerId AddListener(Listener listener) {
    if (!listener) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    const ListenerId id = nextId_++;
    listeners_.push_back({id, std::make_shared<const Listener>(std::move(listener))});
    return id;
  }
  // False when no listener has that id.
  bool RemoveListener(ListenerId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
      if (it->id == id) {
        listeners_.erase(it);
        return true;
      }
    return false;
  }
  size_t ListenerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return listeners_.size();
  }

  void Invoke(Args... args) const {
    std::vector<std::shared_ptr<const Listener>> now;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      now.reserve(listeners_.size());
      for (const Entry& e : listeners_) now.push_back(e.fn);
    }
    for (const auto& fn : now) (*fn)(args...);
  }

 private:
  struct Entry {
    ListenerId id;
    std::shared_ptr<const Listener> fn;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> listeners_;
  ListenerId nextId_ = 1;
};

}  // namespace engine::ads
