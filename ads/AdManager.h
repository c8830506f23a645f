// AdManager: the one way the toy shows adverts. Put it on a root node of the
// main scene; it talks to the ad network (engine/ads, the built-in test
// network), hands the network's events to the main thread and runs its
// handlers there, once per frame.
//
// Callers (main thread, through AdManager::Instance()):
//   ShowRewardVideo(callback)  the gallery and the workshop offer a rewarded
//                              video to unlock something; `callback(true)`
//                              runs once when the reward is granted (never
//                              with false: act on true, do nothing otherwise).
//                              Offline, or with no video loaded, the alert
//                              panel says so and the callback is not called.
//   ShowInterstitial()         the gallery button: shows an interstitial when
//                              30 s of engine time have passed since the last
//                              attempt (and since start-up) and one is loaded.
//
// Scene contract: "AlertPanel" (a dialog, activated to show a message) with
// "AlertMessage" (a Text) below the canvas, found with FindInCanvas; its OK
// button is bound to the handler "AdManager.CloseAlert". The settings file
// (Settings/Ads.json, see AdSettings.h) is read when the manager is created.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdSettings.h"
#include "engine/ads/AdNetwork.h"
#include "engine/core/Component.h"

namespace engine {
class MainThreadQueue;
}

namespace slimetoy {

class AdManager : public engine::Component {
 public:
  // The ad network's identifiers: the application id and the two ad unit
  // ids it issued, read-only, read from the settings file when the manager
  // is created (empty before). Only the android_ three are used.
  class ExternalSettings {
    static inline std::array<std::string, 6> values_;
    friend class AdManager;

   public:
    static inline const std::string& android_app_id = values_[0];
    static inline const std::string& android_interstitial_id = values_[1];
    static inline const std::string& android_rewarded_id = values_[2];
    static inline const std::string& ios_app_id = values_[3];
    static inline const std::string& ios_interstitial_id = values_[4];
    static inline const std::string& ios_rewarded_id = values_[5];
  };

  // Seconds of engine time between two interstitial attempts (and after start-up).
  static constexpr float INTERSTITIAL_GAP = 30;
  // The alert texts.
  static constexpr const char* NO_CONNECTION_MESSAGE =
      "You must connect to \na Wi-Fi or cellular data \nnetwork to watch videos.";
  static constexpr const char* NO_VIDEO_MESSAGE = "No Videos Available!";

  // The single manager, or null before one is created.
  static AdManager* Instance() { return instance; }

  // Settings of the manager's scene component.
  std::string settingsPath = "Settings/Ads";  // the settings file, asset path without ".json"
  // What the command line changes on top of the settings file (set before the scene loads).
  AdOverrides overrides;  // the command line's (AppOptions::ads)

  float lastIntAdTime = 0;  // engine time before which no interstitial is shown
  std::unique_ptr<engine::ads::InterstitialAd> interstitial;  // made at start-up
  std::function<void(bool)> _success;  // the callback of the rewarded video now offered
  engine::ads::RewardedVideoAd* rewardBasedVideo = nullptr;   // the network's shared one, from start-up

  // Offers a rewarded video; `callback(true)` once when the reward is granted.
  void ShowRewardVideo(std::function<void(bool)> callback);
  // Shows an interstitial if the gap has passed and one is loaded; else nothing.
  void ShowInterstitial();
  // Whether a rewarded video is loaded (false before start-up).
  bool VideoAdLoaded() const;
  // Whether the network is reachable through carrier data or a local area network.
  static bool IsInternetConnection();

  // Shows the alert panel ("AlertPanel") with `message` in "AlertMessage"
  // until its OK is pressed (also for messages that are not the adverts').
  void ShowAlert(const std::string& message);
  // The alert panel's OK button ("AdManager.CloseAlert"): hides the panel.
  void CloseAlert();

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  static inline AdManager* instance = nullptr;

  void ApplySettings();
  void RequestRewardBasedVideo();
  void RequestInterstitial();
  // Subscribes `handler` to `event` through the main-thread queue.
  template <class Event, class Handler>
  void Subscribe(Event& event, Handler handler);

  // Event handlers, on the main thread.
  void OnRewardedLoaded();
  void OnRewardedFailedToLoad(const std::string& message);
  void OnRewardedOpening();
  void OnRewardedStarted();
  void OnRewarded(const engine::ads::Reward& reward);
  void OnRewardedClosed();
  void OnRewardedLeftApplication();
  void OnInterstitialFailedToLoad(const std::string& message);
  void OnInterstitialClosed();

  std::shared_ptr<engine::MainThreadQueue> events_;  // shared with the listeners, which may outlive it
  std::vector<std::function<void()>> unsubscribe_;
  bool requestRewardedOnClose_ = false;      // one new video when the shown one closes
  bool requestInterstitialOnClose_ = false;  // one new interstitial when the shown one closes
};

}  // namespace slimetoy
