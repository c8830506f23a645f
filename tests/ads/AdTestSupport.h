// Shared pieces of the advert tests: the test network on its stepped clock,
// frames that advance the engine and the network by the same time, and a
// recorder of advert events with the thread each arrived on.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/TestAdNetwork.h"
#include "engine/ads/TestAdvertView.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"

namespace adtest {

inline engine::ads::TestAdNetwork& Net() { return engine::ads::TestAdNetwork::Instance(); }

// Fast, short adverts: answers after 1 s, countdowns of 2 s.
inline engine::ads::TestAdSettings QuickSettings() {
  engine::ads::TestAdSettings s;
  s.loadDelay = 1;
  s.rewardedSeconds = 2;
  s.interstitialSeconds = 2;
  s.rewardType = "gems";
  s.rewardAmount = 2.5;
  return s;
}

// The network as a fresh process has it, on the stepped clock.
inline void ResetNetwork(const engine::ads::TestAdSettings& settings = QuickSettings()) {
  Net().Shutdown();
  Net().SetSteppedClock(true);
  Net().Configure(settings);
}

// One frame as the headless main loop runs it: time, the network's clock,
// the scene, then scene changes.
inline void Frame(float dt = 1.0f / 30) {
  engine::Time::BeginFrame(dt);
  Net().AdvanceClock(dt);
  engine::SceneManager::ActiveScene().Frame();
  engine::SceneManager::Tick();
}
inline void Frames(int n, float dt = 1.0f / 30) {
  for (int i = 0; i < n; ++i) Frame(dt);
}
// Frames until the engine time reaches `t` seconds.
inline void RunUntil(float t, float dt = 0.25f) {
  while (engine::Time::Now() + dt * 0.5f < t) Frame(dt);
}

// The showing advert, or null.
inline engine::ads::TestAdvertView* Advert() {
  engine::SceneNode* n = engine::SceneManager::ActiveScene().FindNode(engine::ads::TestAdvertView::kNodeName);
  return n ? n->GetComponent<engine::ads::TestAdvertView>() : nullptr;
}

// Presses a button of the advert by its node name, as a click would.
inline void Press(const char* name) {
  engine::ads::TestAdvertView* ad = Advert();
  ASSERT_NE(ad, nullptr) << "no advert to press " << name << " on";
  std::vector<engine::SceneNode*> todo{&ad->Node()};
  while (!todo.empty()) {
    engine::SceneNode* n = todo.back();
    todo.pop_back();
    if (n->Name() == name && n->ActiveInHierarchy()) {
      auto* b = n->GetComponent<engine::ui::Button>();
      ASSERT_NE(b, nullptr) << name << " is no button";
      b->Click();
      return;
    }
    for (engine::SceneNode* c : n->Children()) todo.push_back(c);
  }
  FAIL() << "no active " << name << " on the advert";
}

// Advert events as they arrive, with the thread they arrived on.
struct EventLog {
  struct Entry {
    std::string what;
    std::thread::id thread;
  };
  mutable std::mutex mutex;
  std::vector<Entry> entries;

  void Add(std::string what) {
    std::lock_guard<std::mutex> lock(mutex);
    entries.push_back({std::move(what), std::this_thread::get_id()});
  }
  std::vector<std::string> Names() const {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> out;
    for (const Entry& e : entries) out.push_back(e.what);
    return out;
  }
  int Count(const std::string& what) const {
    int n = 0;
    for (const std::string& s : Names()) n += s == what;
    return n;
  }
  bool NoneOn(std::thread::id thread) const {
    std::lock_guard<std::mutex> lock(mutex);
    for (const Entry& e : entries)
      if (e.thread == thread) return false;
    return true;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex);
    entries.clear();
  }
};

}  // namespace adtest
