// The preferences store: int, float and string values by key, kept in
// "prefs.json" in the user data folder. Loaded on first use; written by
// Save() and at shut-down.
//
// Several instances of the program may share one data folder. A Save takes
// an advisory lock ("prefs.json.lock"), reads the file as it is now, applies
// only the keys this instance set or deleted since it last read or wrote the
// file, and renames the result into place; afterwards this instance reads
// the merged values. Where another instance changed the same key in the
// meantime, a delete gives way to its value and of two ints the higher one
// stays: an unlock (1) or a count is never lowered by a stale instance. A
// key this instance read and then changed is written as it says (a mute
// turned off stays off).
//
// A damaged file costs only its damaged entries (PrefsFile.h): the rest is
// read, the damage is reported once in the log, and the next Save first
// copies the damaged file to "prefs.json.damaged-yyyyMMdd-HHmmss" (the log
// says where) and then renames the sound file over it, so a readable
// prefs.json is there at every moment. A key holds one type: a Set of
// another type replaces it; a Get of another type gives the default. A key
// that is not UTF-8 is refused with a warning; string values may be any bytes.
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
