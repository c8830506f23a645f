#include "util/PlayerPrefsExtensions.h"

#include "engine/core/Prefs.h"

namespace slimetoy {

bool PlayerPrefsExtensions::GetBool(const std::string& key, bool /*defaultValue*/) {
  // Stored flags are exactly 1; an absent key reads as false whatever the
  // default (callers rely on "never unlocked" being false).
  return engine::Prefs::GetInt(key, 0) == 1;
}

void PlayerPrefsExtensions::SetBool(const std::string& key, bool value) {
  engine::Prefs::SetInt(key, value ? 1 : 0);
}

engine::DateTime PlayerPrefsExtensions::GetDate(const std::string& key, engine::DateTime defaultValue) {
  std::string text = engine::Prefs::GetString(key);
  if (text.empty()) return defaultValue;
  return engine::DateTime::ParseExact(text, FMT);
}

void PlayerPrefsExtensions::SetDate(const std::string& key, const engine::DateTime& date) {
  engine::Prefs::SetString(key, date.ToString(FMT));
}

engine::TimeSpan PlayerPrefsExtensions::GetTimeSpanSinceDate(const std::string& key) {
  std::string text = engine::Prefs::GetString(key);
  if (text.empty()) return engine::TimeSpan(0);
  engine::DateTime stored = engine::DateTime::ParseExact(text, FMT);
  // Both sides as local wall-clock time; a date without zone is taken as local.
  if (stored.Kind() == engine::DateTimeKind::Utc) stored = stored.ToLocalTime();
  return engine::DateTime::Now() - stored;
}

}  // namespace slimetoy
