// TestAdNetwork: the built-in ad network behind the SDK interface
// (AdNetwork.h). It contacts nothing: a load completes on the network's own
// thread after `loadDelay` seconds (loaded, or failed to load with a
// message), and a shown advert is a full-screen test advert in the app
// itself (TestAdvertView.h) whose countdown grants the reward. Every event is
// raised on the network's thread, as an outside SDK would.
//
// What a load answers, checked in this order when it completes:
//   not initialised, or an empty application id   failed: "Not initialised: ..."
//   an empty ad unit id                            failed: "Invalid request: ..."
//   settings.offline                               failed: "Network error: ..."
//   settings.failLoads                             failed: "No fill: ..."
//   otherwise                                      loaded
// The settings in force when Load is called decide its answer.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/ads/AdNetwork.h"
#include "engine/ads/DelayedWorker.h"

namespace engine::ads {

struct TestAdSettings {
  bool offline = false;              // loads fail as they would without a connection
  bool failLoads = false;            // every load fails (no advert to give)
  float loadDelay = 1.0f;            // seconds from Load to its answer
  float rewardedSeconds = 15;        // the rewarded advert's countdown
  float interstitialSeconds = 5;     // the interstitial's countdown (closable at once)
  std::string rewardType = "coins";  // what a watched rewarded advert grants
  double rewardAmount = 1;
};

class TestAdNetwork : public AdNetwork {
 public:
  // The one instance (what Network() returns).
  static TestAdNetwork& Instance();

  // Any time; loads and shows that start afterwards follow them.
  void Configure(const TestAdSettings& settings);
  TestAdSettings Settings() const;

  void Initialize(const std::string& appId) override;
  RewardedVideoAd& RewardedVideo() override;
  std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;

  // The application id given to Initialize ("" before).
  std::string AppId() const;
  // The network's clock: real time (a window), or stepped by AdvanceClock so
  // that answers and events come at the same frame on every run (headless
  // runs, where the main loop advances it by each frame's time, and tests).
  void SetSteppedClock(bool stepped) { worker_.SetStepped(stepped); }
  // Stepped clock: moves it on and returns once every answer and event due by
  // then has been raised. Main thread.
  void AdvanceClock(double seconds) { worker_.Advance(seconds); }
  // Blocks until every event and load answer due has been raised (real
  // clock: delays sat out). Main thread.
  void WaitIdle();
  // Ends the network's thread (waiting events are dropped), removes a
  // showing advert without events, forgets the loaded rewarded video and the
  // application id. Listeners and settings stay. The app calls it at
  // shut-down; the next use starts afresh.
  void Shutdown();

  // The failure message a load of `adUnitId` asked now gets, or "" when it loads.
  std::string LoadProblem(const std::string& adUnitId) const;
  // The network's thread (events come from it).
  DelayedWorker& Worker() { return worker_; }

  ~TestAdNetwork() override;

 private:
  TestAdNetwork();
  class Rewarded;
  class Interstitial;
  mutable std::mutex mutex_;
  TestAdSettings settings_;
  std::string appId_;
  bool initialized_ = false;
  DelayedWorker worker_;  // before the adverts, so it ends after them
  std::unique_ptr<Rewarded> rewarded_;
};

}  // namespace engine::ads
