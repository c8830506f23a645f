// AdTryOut: offers one advert by itself, as the gallery or the workshop will,
// for trying the ad network by hand (slimetoy --ads-show rewarded|interstitial).
// The rewarded video is offered once it has loaded (or offline at once, or
// when no video came in time: then the alert says so); the interstitial once
// one is loaded and the manager's gap allows it (30 s after start-up).
#pragma once

#include <string_view>

#include "engine/core/Component.h"

namespace slimetoy {

class AdTryOut : public engine::Component {
 public:
  enum class Kind { RewardedVideo, Interstitial };

  // "rewarded" or "interstitial"; false for anything else.
  static bool ParseKind(std::string_view text, Kind& kind);
  // Adds a root node "AdTryOut" carrying one to the active scene.
  static AdTryOut& Start(Kind kind);

  Kind kind = Kind::RewardedVideo;

  void OnUpdate() override;

 private:
  float waited_ = 0;  // unscaled seconds
};

}  // namespace slimetoy
