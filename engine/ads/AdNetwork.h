// The advertising SDK as the app uses it: a network initialised once with
// the application id, one shared rewarded-video advert, interstitial adverts
// made per ad unit id, and advert requests. Load, IsLoaded and Show are
// called on the main thread; every event is raised on the network's own
// thread, never inside the call that caused it, so a listener must hand it
// to the main thread before it touches the scene (see AdEvent.h). Loading
// and showing never throw; what goes wrong arrives as a failed-to-load event
// or a warning in the log.
//
// Per shown advert the network raises opening once (the rewarded one also
// started), rewarded at most once when the user has earned the reward, and
// closed once when the advert is gone. After a show nothing is loaded until
// the next Load.
//
// The one network behind it is the built-in test network (TestAdNetwork.h):
// no real ad network is contacted.
#pragma once

#include <memory>
#include <string>

#include "engine/ads/AdEvent.h"

namespace engine::ads {

// What a request asks for beyond the ad unit. `AdRequest{}` has no options
// set (the only kind the toy sends) and asks for any advert; targeting
// options would go here, none of the built-in network's adverts needs one.
struct AdRequest {};

// What a rewarded advert grants: the reward's kind and how much of it.
struct Reward {
  std::string type;
  double amount = 0;
};

class RewardedVideoAd {
 public:
  virtual ~RewardedVideoAd() = default;

  AdEvent<> onLoaded;
  AdEvent<const std::string&> onFailedToLoad;  // the network's message
  AdEvent<> onOpening;                         // the advert covers the screen
  AdEvent<> onStarted;                         // the video started playing
  AdEvent<const Reward&> onRewarded;           // the user earned the reward
  AdEvent<> onClosed;                          // the advert is gone
  AdEvent<> onLeavingApplication;              // the user followed the advert out

  // Asks for a video of the ad unit; loaded or failed-to-load follows. A
  // Load while one is loading, loaded or showing is ignored.
  virtual void Load(const AdRequest& request, const std::string& adUnitId) = 0;
  // Whether a video is ready to show.
  virtual bool IsLoaded() const = 0;
  // Shows the loaded video over everything on screen; without one it only warns.
  virtual void Show() = 0;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;

  AdEvent<> onLoaded;
  AdEvent<const std::string&> onFailedToLoad;  // the network's message
  AdEvent<> onOpening;
  AdEvent<> onClosed;
  AdEvent<> onLeavingApplication;

  // The ad unit it was made for.
  virtual const std::string& AdUnitId() const = 0;
  // As RewardedVideoAd::Load, for this interstitial's ad unit.
  virtual void Load(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  // Once, before the first load, with the application id the network issued
  // (a load before it, or with an empty id, fails).
  virtual void Initialize(const std::string& appId) = 0;
  // The network's single rewarded-video advert, shared by everything in the app.
  virtual RewardedVideoAd& RewardedVideo() = 0;
  // A new interstitial for the ad unit; destroy it on the main thread (a
  // showing advert closes with it, its pending events are dropped).
  virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
};

// The network the app talks to: the built-in test network.
AdNetwork& Network();

}  // namespace engine::ads
