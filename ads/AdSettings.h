// AdSettings: the ads settings file of the asset folder (Settings/Ads.json):
// the ad network's identifiers and the built-in test network's behaviour.
// Format (every member optional; assets/README.md has the whole table):
//
//   {"ExternalSettings": {"android_app_id": "...", "android_interstitial_id": "...",
//                         "android_rewarded_id": "...", "ios_app_id": "", ...},
//    "testNetwork": {"offline": false, "failLoads": false, "loadDelay": 1,
//                    "rewardedSeconds": 15, "interstitialSeconds": 5,
//                    "rewardType": "coins", "rewardAmount": 1}}
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/ads/TestAdNetwork.h"

namespace slimetoy {

struct AdSettings {
  // The ids, as AdManager::ExternalSettings names them.
  std::string android_app_id;
  std::string android_interstitial_id;
  std::string android_rewarded_id;
  std::string ios_app_id;
  std::string ios_interstitial_id;
  std::string ios_rewarded_id;
  engine::ads::TestAdSettings testNetwork;

  // Parses the file's text; FormatError "<what>: <problem>" for bad JSON, a
  // value of the wrong kind or out of range. Unknown keys are logged as
  // warnings (a misspelt setting would otherwise do nothing).
  static AdSettings Parse(std::string_view text, const std::string& what = "ad settings");
  // Reads and parses a file: FileNotFoundError when missing, else as Parse.
  static AdSettings Load(const std::string& path);
};

// What the command line changes on top of the file (slimetoy --ads-...).
struct AdOverrides {
  bool offline = false;                   // --ads-offline
  bool failLoads = false;                 // --ads-fail
  std::optional<float> countdownSeconds;  // --ads-countdown S: both adverts' countdowns

  void ApplyTo(AdSettings& settings) const;
};

}  // namespace slimetoy
