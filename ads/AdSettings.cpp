/*
 * Turns the JSON text of the ad settings into an AdSettings and lays the command line's changes
 * over it. Parse fills a default-made struct section by section: a missing value takes its
 * fallback, an unknown key is only logged, and a wrong kind or range throws, so the caller gets a
 * whole result or none. Load feeds it a file, and ApplyTo works on the finished settings.
 */
#include "ads/AdSettings.h"

#include <initializer_list>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/JsonValues.h"
#include "engine/core/Log.h"

namespace slimetoy {
namespace {

using Json = nlohmann::json;
namespace json = engine::json;

void WarnUnknown(const Json& obj, std::initializer_list<std::string_view> known, const std::string& where) {
  for (const auto& [key, value] : obj.items()) {
    bool ok = false;
    for (std::string_view k : known) ok = ok || key == k;
    if (!ok) engine::log::Warning(where + ": unknown setting \"" + key + "\" (ignored)");
  }
}

// Returns a reference into doc, so doc has to outlive it. A missing section yields a static empty
// object, from which the readers take their fallbacks; a section given as null is present but not
// an object, and throws.
const Json& Section(const Json& doc, const char* key, const std::string& what) {
  static const Json kEmpty = Json::object();
  auto it = doc.find(key);
  if (it == doc.end()) return kEmpty;
  if (!it->is_object()) throw engine::FormatError(what + ": \"" + key + "\" must be an object");
  return *it;
}

struct Range {
  float min, max;
  const char* text;
};

float Ranged(const Json& obj, const char* key, float fallback, Range r, const std::string& what) {
  const float v = json::GetFloat(obj, key, fallback);
  // Both ends are allowed. The test is negated so that NaN, which fails both comparisons, is
  // refused too. The fallback goes through the same check.
  if (!(v >= r.min && v <= r.max)) throw engine::FormatError(what + ": \"" + key + "\" must be " + r.text);
  return v;
}

constexpr Range kDelay{0, 60, "from 0 to 60 (seconds)"};
constexpr Range kCountdown{1, 3600, "from 1 to 3600 (seconds)"};
constexpr Range kAmount{0, 1e6f, "from 0 to 1000000"};

}  // namespace

AdSettings AdSettings::Parse(std::string_view text, const std::string& what) {
  AdSettings s;
  try {
    const Json doc = json::Parse(text, what);
    if (!doc.is_object()) throw engine::FormatError(what + ": expected an object");
    WarnUnknown(doc, {"ExternalSettings", "testNetwork"}, what);

    const Json& ids = Section(doc, "ExternalSettings", what);
    const std::pair<const char*, std::string AdSettings::*> kIds[] = {
        {"android_app_id", &AdSettings::android_app_id},
        {"android_interstitial_id", &AdSettings::android_interstitial_id},
        {"android_rewarded_id", &AdSettings::android_rewarded_id},
        {"ios_app_id", &AdSettings::ios_app_id},
        {"ios_interstitial_id", &AdSettings::ios_interstitial_id},
        {"ios_rewarded_id", &AdSettings::ios_rewarded_id},
    };
    // An id left out becomes an empty string, not an error.
    for (const auto& [key, field] : kIds) s.*field = json::GetString(ids, key, "");
    WarnUnknown(ids,
                {"android_app_id", "android_interstitial_id", "android_rewarded_id", "ios_app_id",
                 "ios_interstitial_id", "ios_rewarded_id"},
                what + ": ExternalSettings");

    const Json& net = Section(doc, "testNetwork", what);
    // A reference into s: each default is passed as its own fallback and overwritten in place.
    engine::ads::TestAdSettings& t = s.testNetwork;
    t.offline = json::GetBool(net, "offline", t.offline);
    t.failLoads = json::GetBool(net, "failLoads", t.failLoads);
    t.loadDelay = Ranged(net, "loadDelay", t.loadDelay, kDelay, what);
    t.rewardedSeconds = Ranged(net, "rewardedSeconds", t.rewardedSeconds, kCountdown, what);
    t.interstitialSeconds = Ranged(net, "interstitialSeconds", t.interstitialSeconds, kCountdown, what);
    t.rewardType = json::GetString(net, "rewardType", t.rewardType);
    t.rewardAmount = Ranged(net, "rewardAmount", static_cast<float>(t.rewardAmount), kAmount, what);
    WarnUnknown(net,
                {"offline", "failLoads", "loadDelay", "rewardedSeconds", "interstitialSeconds", "rewardType",
                 "rewardAmount"},
                what + ": testNetwork");
  } catch (const engine::FormatError& e) {
    // Messages of the value readers name only the key: say which file.
    const std::string msg = e.what();
    // rfind at position 0 is a prefix test. With "Ads.json" as what, a message that begins
    // "Ads.json:" is rethrown unchanged, and any other gets that prefix once.
    if (msg.rfind(what + ":", 0) == 0) throw;
    throw engine::FormatError(what + ": " + msg);
  }
  return s;
}

AdSettings AdSettings::Load(const std::string& path) {
  return Parse(engine::files::ReadText(path), engine::files::FileName(path));
}

// The flags can only switch something on: false leaves a true from the file standing.
void AdOverrides::ApplyTo(AdSettings& settings) const {
  if (offline) settings.testNetwork.offline = true;
  if (failLoads) settings.testNetwork.failLoads = true;
  if (countdownSeconds) {
    settings.testNetwork.rewardedSeconds = *countdownSeconds;
    settings.testNetwork.interstitialSeconds = *countdownSeconds;
  }
}

}  // namespace slimetoy
