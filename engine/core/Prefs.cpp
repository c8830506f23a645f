/*
 * Keeps typed preferences in one in-memory map behind a mutex. The first access reads the file,
 * setters change only memory and mark it dirty, and nothing is written until Save. A damaged file
 * is renamed before a new one takes its place. The helpers that take a Store expect the caller to
 * hold the lock, and since the mutex is not recursive they must not call the Prefs methods that
 * lock it.
 */
#include "engine/core/Prefs.h"

#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <variant>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsFile.h"

namespace engine {
namespace {

using Value = PrefValue;

struct Store {
  std::mutex mutex;
  bool loaded = false;
  bool dirty = false;
  // The damaged file read at load, still in place: it is kept beside the
  // new file (renamed with the time) before the next Save replaces it.
  std::string damagedFile;
  std::map<std::string, Value> values;
};

Store& S() {
  static Store s;
  return s;
}

constexpr size_t kProblemsShown = 5;

// Local time as yyyyMMdd-HHmmss, for the names of kept files.
std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Seven problems give the first five joined by "; " and then "; and 2 more".
std::string Describe(const std::vector<std::string>& problems) {
  std::string text;
  for (size_t i = 0; i < problems.size() && i < kProblemsShown; ++i) text += (i ? "; " : "") + problems[i];
  if (problems.size() > kProblemsShown) text += "; and " + std::to_string(problems.size() - kProblemsShown) + " more";
  return text;
}

void Load(Store& s) {
  if (s.loaded) return;
  // Set before reading, so a file that cannot be read is reported once and not tried again on each
  // access.
  s.loaded = true;
  s.values.clear();
  s.damagedFile.clear();
  std::string path = Prefs::FilePath();
  if (!files::Exists(path)) return;
  std::string text;
  try {
    text = files::ReadText(path);
  } catch (const std::exception& e) {
    log::Error("Cannot read the preferences file " + path + " (" + e.what() + "); starting with empty preferences");
    s.damagedFile = path;
    // Dirty although no value was set, so that the next Save moves the unreadable file aside and
    // writes a new one.
    s.dirty = true;
    return;
  }
  PrefsFileContents contents = ReadPrefsFile(text);
  s.values = std::move(contents.values);
  if (!contents.Damaged()) return;
  // What was read is written back at the next Save; the damaged file is kept.
  s.damagedFile = path;
  s.dirty = true;
  const std::string kept = "; the damaged file will be kept beside it as " + files::FileName(path) +
                           ".damaged-<time> when the preferences are next saved";
  if (s.values.empty())
    log::Warning("Preferences file " + path + " is damaged and none of it can be read (" +
                 Describe(contents.problems) + ")" + kept);
  else
    log::Warning("Preferences file " + path + " is damaged: " + Count(s.values.size(), "entry", "entries") +
                 " read, " + std::to_string(contents.dropped) + " dropped (" + Describe(contents.problems) + ")" +
                 kept);
}

// Renames the damaged file out of the way. False (nothing may be written
// over it) when it is still there and could not be moved.
bool KeepDamagedFile(Store& s) {
  if (s.damagedFile.empty()) return true;
  // `path` refers to s.damagedFile itself, so the field may be cleared only after the last use of
  // `path`.
  const std::string& path = s.damagedFile;
  if (!files::Exists(path)) {
    s.damagedFile.clear();
    return true;
  }
  std::string stamp = TimeStamp();
  std::string backup = path + ".damaged-" + stamp;
  // A second damaged file kept within the same second gets the suffix -2, the next -3, up to -999.
  for (int n = 2; files::Exists(backup) && n < 1000; ++n) backup = path + ".damaged-" + stamp + "-" + std::to_string(n);
  std::error_code ec;
  std::filesystem::rename(path, backup, ec);
  if (ec) {
    log::Error("Cannot keep the damaged preferences file " + path + " as " + backup + " (" + ec.message() +
               "); the preferences are not saved, so that it is not overwritten");
    // damagedFile stays set and the store stays dirty, so the next Save tries the rename again.
    return false;
  }
  log::Warning("Kept the damaged preferences file as " + backup);
  s.damagedFile.clear();
  return true;
}

template <class T>
T Get(const std::string& key, T def) {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  Load(s);
  auto it = s.values.find(key);
  if (it == s.values.end()) return def;
  // Types are not converted: a key stored with SetInt and read with GetFloat gives the default,
  // just like a missing key.
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return def;
}

void Set(const std::string& key, Value v) {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  Load(s);
  s.values[key] = std::move(v);
  s.dirty = true;
}

}  // namespace

int Prefs::GetInt(const std::string& key, int d) { return Get<int>(key, d); }
float Prefs::GetFloat(const std::string& key, float d) { return Get<float>(key, d); }
std::string Prefs::GetString(const std::string& key, const std::string& d) { return Get<std::string>(key, d); }
void Prefs::SetInt(const std::string& key, int value) { Set(key, value); }
void Prefs::SetFloat(const std::string& key, float value) { Set(key, value); }
void Prefs::SetString(const std::string& key, const std::string& value) { Set(key, value); }

bool Prefs::HasKey(const std::string& key) {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  Load(s);
  return s.values.count(key) > 0;
}

void Prefs::DeleteKey(const std::string& key) {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  Load(s);
  // Deleting an absent key changes nothing and so causes no write.
  if (s.values.erase(key)) s.dirty = true;
}

void Prefs::DeleteAll() {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Loading first matters even though the values are thrown away: it sets `loaded`, without which
  // Save would do nothing and the next read would bring the old values back.
  Load(s);
  s.values.clear();
  s.dirty = true;
}

void Prefs::Save() {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.loaded || !s.dirty) return;
  if (!KeepDamagedFile(s)) return;
  try {
    files::WriteAtomic(FilePath(), WritePrefsFile(s.values));
    // Skipped when the write throws, so a later Save retries; a damaged file has already been
    // moved by then and is not moved twice.
    s.dirty = false;
  } catch (const std::exception& e) {
    log::Error(std::string("Cannot save preferences: ") + e.what());
  }
}

// Load and Save call this with the lock held, so it must not take the lock itself.
std::string Prefs::FilePath() { return files::Join(Paths::UserDataDir(), "prefs.json"); }

// Drops unsaved changes without writing them, so call Save first to keep them. The next access
// reads the file again.
void Prefs::Unload() {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.loaded = false;
  s.dirty = false;
  s.damagedFile.clear();
  s.values.clear();
}

}  // namespace engine
