#include "engine/core/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine::files {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw FileNotFoundError("File not found: " + path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IoError("Cannot open " + path + ": " + std::strerror(errno));
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
  if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size))
    throw IoError("Cannot read " + path);
  return bytes;
}

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

namespace {

std::function<void(const std::string&)>& ChangeHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

void Changed(const std::string& path) {
  if (ChangeHook()) ChangeHook()(path);
}

}  // namespace

void SetChangeHook(std::function<void(const std::string& path)> hook) { ChangeHook() = std::move(hook); }

void WriteAtomic(const std::string& path, const void* data, size_t size) {
  fs::path target(path);
  if (target.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
  }
  std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) throw IoError("Cannot write " + path + ": " + std::strerror(errno));
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(::fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::string why = std::strerror(errno);
    std::remove(tmp.c_str());
    throw IoError("Cannot write " + path + ": " + why);
  }
  Changed(path);
}

namespace {

// The pid of a WriteAtomic temporary file's name ("x.sdata.tmp-1234"), or -1.
long TempFilePid(const std::string& name) {
  static constexpr std::string_view kMark = ".tmp-";
  size_t at = name.rfind(kMark);
  if (at == std::string::npos || at == 0) return -1;
  std::string_view digits = std::string_view(name).substr(at + kMark.size());
  if (digits.empty() || digits.size() > 10) return -1;
  long pid = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// A save of another live process may be writing this file right now.
bool MayBeInProgress(long pid, const fs::directory_entry& entry) {
  // At start-up this process has not written anything yet: its pid on a
  // file is an earlier process's that happened to carry the same number.
  if (pid <= 0 || pid == static_cast<long>(::getpid())) return false;
  if (pid > std::numeric_limits<pid_t>::max()) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  // A live pid may be an unrelated process that reused the number; a save
  // takes milliseconds, so an old file is a leftover all the same.
  std::error_code ec;
  auto written = entry.last_write_time(ec);
  if (ec) return true;
  return fs::file_time_type::clock::now() - written < std::chrono::minutes(10);
}

void RemoveLeftovers(const fs::path& dir, int depthLeft, std::vector<std::string>& removed) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    std::error_code sec;
    fs::file_status st = entry.symlink_status(sec);  // the entry itself, never what a link points to
    if (sec || fs::is_symlink(st)) continue;
    if (fs::is_directory(st)) {
      if (depthLeft > 0) RemoveLeftovers(entry.path(), depthLeft - 1, removed);
      continue;
    }
    if (!fs::is_regular_file(st)) continue;
    const std::string name = entry.path().filename().string();
    long pid = TempFilePid(name);
    if (pid < 0 || MayBeInProgress(pid, entry)) continue;
    if (fs::remove(entry.path(), sec)) {
      removed.push_back(entry.path().string());
      log::Info("Removed the temporary file of an interrupted save: " + entry.path().string());
    } else if (sec) {
      log::Warning("Cannot remove the temporary file of an interrupted save " + entry.path().string() + ": " +
                   sec.message());
    }
  }
}

// Moves `from` to `to` unless `to` exists: false then. Throws IoError for
// other failures. File systems without an exclusive rename get a hard link.
bool RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef __EMSCRIPTEN__
  // The browser's file systems have neither an exclusive rename nor hard
  // links; the page runs one thread in one process, so test, then rename.
  std::error_code ec;
  if (fs::exists(to, ec)) return false;
  if (std::rename(from.c_str(), to.c_str()) != 0) throw IoError("Cannot write " + to + ": " + std::strerror(errno));
  return true;
#else
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS) throw IoError("Cannot write " + to + ": " + std::strerror(errno));
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return false;
    throw IoError("Cannot write " + to + ": " + std::strerror(errno));
  }
  ::unlink(from.c_str());
  return true;
#endif
}

}  // namespace

std::vector<std::string> RemoveInterruptedWrites(const std::string& dir, int maxDepth) {
  std::vector<std::string> removed;
  RemoveLeftovers(dir, maxDepth, removed);
  return removed;
}

std::string WriteUnique(const std::string& dir, const std::string& stem, const std::string& extension,
                        const std::vector<uint8_t>& bytes) {
  CreateDirectories(dir);
  const std::string tmp = Join(dir, stem + extension + ".tmp-" + std::to_string(::getpid()));
  WriteAtomic(tmp, bytes);
  constexpr int kMaxTries = 10000;
  try {
    for (int n = 1; n <= kMaxTries; ++n) {
      const std::string path = Join(dir, stem + (n == 1 ? "" : "-" + std::to_string(n)) + extension);
      if (RenameNoReplace(tmp, path)) {
        Changed(path);
        return path;
      }
    }
  } catch (const IoError&) {
    std::remove(tmp.c_str());
    throw;
  }
  std::remove(tmp.c_str());
  throw IoError("Cannot write " + Join(dir, stem + extension) + ": " + std::to_string(kMaxTries) +
                " files of that name exist");
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

void CreateDirectories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec && !IsDirectory(path)) throw IoError("Cannot create folder " + path + ": " + ec.message());
}

bool Remove(const std::string& path) {
  std::error_code ec;
  if (!fs::remove(path, ec)) return false;
  Changed(path);
  return true;
}

std::vector<std::string> ListFiles(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Join(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  std::string out(a);
  if (out.back() != '/') out += '/';
  out += b.front() == '/' ? b.substr(1) : b;
  return out;
}

std::string FileName(std::string_view path) { return fs::path(path).filename().string(); }
std::string Stem(std::string_view path) { return fs::path(path).stem().string(); }
std::string Extension(std::string_view path) { return fs::path(path).extension().string(); }

}  // namespace engine::files

#ifndef SLIMETOY_INSTALLED_ASSETS
#define SLIMETOY_INSTALLED_ASSETS "../share/slimetoy/assets"
#endif

namespace engine {
namespace {

struct PathState {
  std::mutex mutex;
  std::string dataOverride, assetOverride;
  std::optional<std::string> data, assets;
};

PathState& State() {
  static PathState s;
  return s;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string ExeDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

std::string ResolveData(const PathState& s) {
  if (!s.dataOverride.empty()) return s.dataOverride;
  if (std::string v = Env("SLIMETOY_DATA_DIR"); !v.empty()) return v;
  if (std::string v = Env("XDG_DATA_HOME"); !v.empty()) return files::Join(v, "slimetoy");
  const std::string home = Env("HOME");
  return files::Join(home.empty() ? std::string_view(".") : std::string_view(home), ".local/share/slimetoy");
}

std::string ResolveAssets(const PathState& s) {
  if (!s.assetOverride.empty()) return s.assetOverride;
  if (std::string v = Env("SLIMETOY_ASSETS"); !v.empty()) return v;
  std::string exe = ExeDir();
  // An installed program first (its data folder relative to its own folder,
  // as the build's install layout puts it), then a build tree's.
  for (const char* rel : {SLIMETOY_INSTALLED_ASSETS, "assets", "../assets"}) {
    std::string p = files::Join(exe, rel);
    if (files::IsDirectory(p)) return fs::weakly_canonical(p).string();
  }
  return files::Join(exe, "assets");
}

}  // namespace

std::string Paths::UserDataDir() {
  PathState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.data) s.data = ResolveData(s);
  return *s.data;
}

std::string Paths::AssetDir() {
  PathState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.assets) s.assets = ResolveAssets(s);
  return *s.assets;
}

void Paths::SetUserDataDir(const std::string& dir) {
  PathState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.dataOverride = dir;
  s.data.reset();
}

void Paths::SetAssetDir(const std::string& dir) {
  PathState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.assetOverride = dir;
  s.assets.reset();
}

void Paths::Reset() {
  PathState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.data.reset();
  s.assets.reset();
}

}  // namespace engine
