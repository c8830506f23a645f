/*
 * Waits frame by frame until an advert can be offered through AdManager, or until further waiting
 * is pointless, then makes one Show call and destroys its own node. Start creates that node;
 * OnUpdate does the rest.
 */
#include "ads/AdTryOut.h"

#include "ads/AdManager.h"
#include "engine/ads/TestAdNetwork.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"

namespace slimetoy {
namespace {

// How long past the network's load delay a try-out waits for an advert.
constexpr float kPatience = 2;

}  // namespace

// kind is left untouched when the result is false.
bool AdTryOut::ParseKind(std::string_view text, Kind& kind) {
  if (text == "rewarded") {
    kind = Kind::RewardedVideo;
  } else if (text == "interstitial") {
    kind = Kind::Interstitial;
  } else {
    return false;
  }
  return true;
}

AdTryOut& AdTryOut::Start(Kind kind) {
  auto& c = engine::SceneManager::ActiveScene().CreateNode("AdTryOut").AddComponent<AdTryOut>();
  c.kind = kind;
  return c;
}

void AdTryOut::OnUpdate() {
  AdManager* ads = AdManager::Instance();
  // The manager's OnStart sets lastIntAdTime before rewardBasedVideo, so past this line the gap is
  // valid.
  if (!ads || !ads->rewardBasedVideo) return;  // before the manager's start-up
  waited_ += engine::Time::UnscaledDelta();
  const float patience = engine::ads::TestAdNetwork::Instance().Settings().loadDelay + kPatience;
  bool done = false;
  if (kind == Kind::RewardedVideo) {
    // Offline or out of time, the call is made anyway so that the alert appears.
    if (ads->VideoAdLoaded() || !AdManager::IsInternetConnection() || waited_ > patience) {
      engine::log::Info("Advert try-out: offering a rewarded video");
      ads->ShowRewardVideo([](bool granted) {
        engine::log::Info(std::string("Advert try-out: the rewarded video's callback ran with ") +
                          (granted ? "true" : "false"));
      });
      done = true;
    }
  } else if (engine::Time::Now() >= ads->lastIntAdTime) {
    // With lastIntAdTime 30 and loadDelay 1, it stops waiting for a load once waited_ exceeds 33.
    if ((ads->interstitial && ads->interstitial->IsLoaded()) || waited_ > ads->lastIntAdTime + patience) {
      engine::log::Info("Advert try-out: asking for an interstitial");
      ads->ShowInterstitial();
      done = true;
    }
  }
  if (done) GetScene().Destroy(&Node());
}

}  // namespace slimetoy
