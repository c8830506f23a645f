// The preferences store: int, float and string values by key, kept in
// "prefs.json" in the user data folder. Loaded on first use; written (whole,
// through a temporary file) by Save() and at shut-down. A damaged file costs
// only its damaged entries (PrefsFile.h): the rest is read, the damage is
// reported once in the log, and before the next Save writes a sound file the
// damaged one is kept beside it as "prefs.json.damaged-yyyyMMdd-HHmmss" (the
// log says where). A key holds one type: a Set of another type replaces it; a
// Get of another type gives the default.
#pragma once

#include <string>

namespace engine {

class Prefs {
 public:
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0);
  static std::string GetString(const std::string& key, const std::string& defaultValue = {});
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Writes the store to disk if it changed since the last write.
  static void Save();
  // Path of the store file in the current user data folder.
  static std::string FilePath();
  // Forgets the loaded values without saving; the next call reloads from disk
  // (tests, and a change of user data folder).
  static void Unload();
};

}  // namespace engine
