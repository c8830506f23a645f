// Event: an ordered list of listeners called by Invoke, for widget callbacks
// (a slider's value change, a bar's completion) and handlers bound in scenes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// Names one listener of an Event for RemoveListener; 0 names none.
using ListenerId = uint64_t;

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  // Appends the listener; returns its id for RemoveListener (0 for an empty one, which is ignored).
  ListenerId AddListener(Listener listener) {
    if (!listener) return 0;
    const ListenerId id = nextId_++;
    listeners_.push_back({id, std::make_shared<const Listener>(std::move(listener))});
    return id;
  }
  // Removes one listener; false when no listener has that id.
  bool RemoveListener(ListenerId id) {
    auto it = Lookup(id);
    if (it == listeners_.end() || it->id != id) return false;
    listeners_.erase(it);
    return true;
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t ListenerCount() const { return listeners_.size(); }

  // Calls the listeners in the order they were added. Listeners added while
  // it runs wait for the next Invoke; listeners removed while it runs (by
  // RemoveListener or RemoveAllListeners) are not called any more.
  void Invoke(Args... args) const {
    const ListenerId last = nextId_ - 1;
    ListenerId done = 0;
    for (;;) {
      // Ids grow in the order listeners are added, so the list stays sorted by id.
      auto it = std::upper_bound(listeners_.begin(), listeners_.end(), done,
                                 [](ListenerId v, const Entry& e) { return v < e.id; });
      if (it == listeners_.end() || it->id > last) return;
      done = it->id;
      std::shared_ptr<const Listener> keep = it->fn;  // survives its own removal
      (*keep)(args...);
    }
  }

 private:
  struct Entry {
    ListenerId id;
    std::shared_ptr<const Listener> fn;
  };
  typename std::vector<Entry>::iterator Lookup(ListenerId id) {
    return std::lower_bound(listeners_.begin(), listeners_.end(), id,
                            [](const Entry& e, ListenerId v) { return e.id < v; });
  }

  std::vector<Entry> listeners_;
  ListenerId nextId_ = 1;
};

}  // namespace engine
