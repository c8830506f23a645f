// Fuzzes the ads settings file (Settings/Ads.json): any input must give
// settings within the documented ranges or raise FormatError.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ads/AdSettings.h"
#include "engine/core/Errors.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Only FormatError counts as a proper refusal; another exception type escapes and stops the
  // fuzzer as a finding.
  try {
    const slimetoy::AdSettings s =
        slimetoy::AdSettings::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "Ads.json");
    const engine::ads::TestAdSettings& t = s.testNetwork;
    // Testing the negated range also catches NaN: its comparisons are false, so the negation
    // aborts, whereas `loadDelay < 0 || loadDelay > 60` would let it pass.
    if (!(t.loadDelay >= 0 && t.loadDelay <= 60)) std::abort();
    if (!(t.rewardedSeconds >= 1 && t.rewardedSeconds <= 3600)) std::abort();
    if (!(t.interstitialSeconds >= 1 && t.interstitialSeconds <= 3600)) std::abort();
    if (!(t.rewardAmount >= 0 && t.rewardAmount <= 1e6)) std::abort();
  } catch (const engine::FormatError&) {
  }
  return 0;
}
