// PlayerPrefsExtensions: booleans and dates over the preferences store.
// Booleans are stored as the integers 1 and 0, dates as "O" round-trip text.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/DateTime.h"

namespace slimetoy {

class PlayerPrefsExtensions {
 public:
  // Date text form: ISO 8601 with seven fractional digits and the zone.
  static constexpr std::string_view FMT = "O";

  // True exactly when the stored integer is 1; an absent key is false
  // whatever `defaultValue` says.
  static bool GetBool(const std::string& key, bool defaultValue);
  static void SetBool(const std::string& key, bool value);
  // The stored date; `defaultValue` when the key is absent or empty. A stored
  // text that is not in the FMT form raises FormatError.
  static engine::DateTime GetDate(const std::string& key, engine::DateTime defaultValue);
  static void SetDate(const std::string& key, const engine::DateTime& date);
  // Local time now minus the stored date (read as local wall-clock time);
  // zero when the key is absent or empty.
  static engine::TimeSpan GetTimeSpanSinceDate(const std::string& key);
};

}  // namespace slimetoy
