#include "engine/core/Prefs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <variant>

#include "engine/core/FaultPoint.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsFile.h"

namespace engine {
namespace {

using Value = PrefValue;

struct Store {
  std::mutex mutex;
  bool loaded = false;
  // The file read at load was damaged or unreadable: the next Save writes
  // a sound one even without a change (keeping the damaged one beside it).
  bool rewrite = false;
  std::map<std::string, Value> values;  // what this instance reads
  std::map<std::string, Value> base;    // the file as this instance last read or wrote it
  std::set<std::string> changed;        // keys set or deleted here since then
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

// The preferences file as it is on disk now.
struct OnDisk {
  enum class State { Missing, Read, Unreadable } state = State::Missing;
  std::string text;
  PrefsFileContents contents;
  std::string error;  // Unreadable: why
};

OnDisk ReadOnDisk(const std::string& path) {
  OnDisk disk;
  if (!files::Exists(path)) return disk;
  try {
    disk.text = files::ReadText(path);
  } catch (const std::exception& e) {
    disk.state = OnDisk::State::Unreadable;
    disk.error = e.what();
    return disk;
  }
  disk.state = OnDisk::State::Read;
  disk.contents = ReadPrefsFile(disk.text);
  return disk;
}

void Load(Store& s) {
  if (s.loaded) return;
  s.loaded = true;
  s.values.clear();
  s.base.clear();
  s.changed.clear();
  s.rewrite = false;
  std::string path = Prefs::FilePath();
  OnDisk disk = ReadOnDisk(path);
  if (disk.state == OnDisk::State::Missing) return;
  if (disk.state == OnDisk::State::Unreadable) {
    log::Error("Cannot read the preferences file " + path + " (" + disk.error + "); starting with empty preferences");
    s.rewrite = true;
    return;
  }
  s.values = std::move(disk.contents.values);
  s.base = s.values;
  if (!disk.contents.Damaged()) return;
  // What was read is written back at the next Save; the damaged file is kept.
  s.rewrite = true;
  const std::string kept = "; the damaged file will be kept beside it as " + files::FileName(path) +
                           ".damaged-<time> when the preferences are next saved";
  if (s.values.empty())
    log::Warning("Preferences file " + path + " is damaged and none of it can be read (" +
                 Describe(disk.contents.problems) + ")" + kept);
  else
    log::Warning("Preferences file " + path + " is damaged: " + Count(s.values.size(), "entry", "entries") +
                 " read, " + std::to_string(disk.contents.dropped) + " dropped (" + Describe(disk.contents.problems) +
                 ")" + kept);
}

// A copy of the damaged file beside it, made before the new file replaces
// it: prefs.json stays readable (what could be read of it) until the sound
// file is renamed over it. False when no copy could be made (nothing may be
// written over it then).
bool KeepDamagedCopy(const std::string& path, const std::string& text) {
  const std::string stem = files::FileName(path) + ".damaged-" + TimeStamp();
  try {
    const std::string kept = files::WriteUnique(std::filesystem::path(path).parent_path().string(), stem, "",
                                                std::vector<uint8_t>(text.begin(), text.end()));
    log::Warning("Kept the damaged preferences file as " + kept);
    return true;
  } catch (const std::exception& e) {
    log::Error("Cannot keep a copy of the damaged preferences file " + path + " (" + e.what() +
               "); the preferences are not saved, so that it is not overwritten");
    return false;
  }
}

// A file that cannot even be read is renamed out of the way (there is
// nothing readable in it to lose for a moment). False when it is still there.
bool MoveUnreadableAside(const std::string& path) {
  std::string stamp = TimeStamp();
  std::string backup = path + ".damaged-" + stamp;
  for (int n = 2; files::Exists(backup) && n < 1000; ++n) backup = path + ".damaged-" + stamp + "-" + std::to_string(n);
  std::error_code ec;
  std::filesystem::rename(path, backup, ec);
  if (ec) {
    log::Error("Cannot keep the damaged preferences file " + path + " as " + backup + " (" + ec.message() +
               "); the preferences are not saved, so that it is not overwritten");
    return false;
  }
  log::Warning("Kept the damaged preferences file as " + backup);
  return true;
}

// An advisory lock on "prefs.json.lock" beside the file, held while a save
// reads, merges and replaces it, so two instances' saves take turns. Without
// one (a read-only folder) the save goes on and fails or not on its own.
class SaveLock {
 public:
  explicit SaveLock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
      ::close(fd_);
      fd_ = -1;
    }
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~SaveLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

 private:
  int fd_ = -1;
};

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
  // A key is JSON text in the file; one that is not UTF-8 could never be
  // saved (string values that are not UTF-8 are kept, escaped).
  if (!IsValidUtf8(key)) {
    log::Warning("A preference whose name is not UTF-8 text is not kept");
    return;
  }
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  Load(s);
  s.values[key] = std::move(v);
  s.changed.insert(key);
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
  if (s.values.erase(key)) s.changed.insert(key);
}

void Prefs::DeleteAll() {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  Load(s);
  for (const auto& [key, value] : s.values) s.changed.insert(key);
  for (const auto& [key, value] : s.base) s.changed.insert(key);
  s.values.clear();
}

void Prefs::Save() {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.loaded || (s.changed.empty() && !s.rewrite)) return;
  const std::string path = FilePath();
  try {
    files::CreateDirectories(Paths::UserDataDir());
  } catch (const std::exception&) {
    // The write below reports it.
  }
  SaveLock saveLock(path + ".lock");
  faults::Point("prefs.locked");
  // Another instance may have saved since this one read the file: its keys
  // stay, only this instance's changes are applied over them.
  OnDisk disk = ReadOnDisk(path);
  if (disk.state == OnDisk::State::Unreadable && !MoveUnreadableAside(path)) return;
  if (disk.state == OnDisk::State::Read && disk.contents.Damaged() && !KeepDamagedCopy(path, disk.text)) return;
  faults::Point("prefs.damaged-kept");
  std::map<std::string, Value> merged = std::move(disk.contents.values);
  for (const std::string& key : s.changed) {
    auto seen = s.base.find(key);
    auto mine = s.values.find(key);
    MergePrefChange(merged, key, seen == s.base.end() ? std::nullopt : std::optional<Value>(seen->second),
                    mine == s.values.end() ? std::nullopt : std::optional<Value>(mine->second));
  }
  try {
    files::WriteAtomic(path, WritePrefsFile(merged));
  } catch (const std::exception& e) {
    log::Error(std::string("Cannot save preferences: ") + e.what());
    return;
  }
  faults::Point("prefs.replaced");
  s.values = merged;
  s.base = std::move(merged);
  s.changed.clear();
  s.rewrite = false;
}

// Load and Save call this with the lock held, so it must not take the lock itself.
std::string Prefs::FilePath() { return files::Join(Paths::UserDataDir(), "prefs.json"); }

void Prefs::Unload() {
  Store& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.loaded = false;
  s.rewrite = false;
  s.values.clear();
  s.base.clear();
  s.changed.clear();
}

}  // namespace engine
