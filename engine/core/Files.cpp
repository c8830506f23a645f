#include "engine/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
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
#include "engine/core/FaultPoint.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine::files {

namespace {

std::string KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Below the user data folder, the folders between it and `path` must be
// folders, not links: a planted link would carry the write elsewhere.
void CheckNoLinkOnTheWay(const std::string& path) {
  const fs::path root = fs::path(Paths::UserDataDir()).lexically_normal();
  const fs::path target = fs::path(path).lexically_normal();
  auto [rootEnd, at] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  if (rootEnd != root.end() && !(std::next(rootEnd) == root.end() && rootEnd->empty())) return;  // not below it
  fs::path walked = root;
  for (auto it = at; it != target.end() && std::next(it) != target.end(); ++it) {
    if (it->empty()) continue;
    walked /= *it;
    struct stat st {};
    if (::lstat(walked.c_str(), &st) != 0) return;  // missing: created as a folder
    if (S_ISLNK(st.st_mode))
      throw IoError("Cannot write " + path + ": " + walked.string() +
                    " is a link, and files are written only inside the data folder");
  }
}

}  // namespace

std::vector<uint8_t> ReadBytes(const std::string& path, uint64_t maxBytes) {
  // Non-blocking, so that opening a FIFO never waits for a writer.
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (f.fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw FileNotFoundError("File not found: " + path);
    throw IoError("Cannot open " + path + ": " + std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) throw IoError("Cannot read " + path + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw IoError("Cannot read " + path + ": it is " + KindOf(st.st_mode) + ", not a file");
  const auto size = static_cast<uint64_t>(st.st_size);
  if (size > maxBytes)
    throw FileTooLargeError(path + " holds " + std::to_string(size) + " bytes, more than the " +
                                std::to_string(maxBytes) + " allowed",
                            size, maxBytes);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::read(f.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw IoError("Cannot read " + path + ": " + std::strerror(errno));
    if (n == 0) break;  // shrank while read: what is there
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

std::string ReadText(const std::string& path, uint64_t maxBytes) {
  std::vector<uint8_t> bytes = ReadBytes(path, maxBytes);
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

std::string WriteTemporary(const std::string& path, const void* data, size_t size) {
  fs::path target(path);
  CheckNoLinkOnTheWay(path);
  if (target.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
  }
  // Exclusive and never through a link: a name already taken (a leftover
  // of a process that had this pid, a planted link, another thread's
  // write) is passed over for the next one.
  const std::string base = path + ".tmp-" + std::to_string(::getpid());
  std::string tmp;
  int fd = -1;
  for (int n = 1; n <= 100 && fd < 0; ++n) {
    tmp = n == 1 ? base : base + "-" + std::to_string(n);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw IoError("Cannot write " + path + ": " + std::strerror(errno));
  const auto* bytes = static_cast<const uint8_t*>(data);
  bool ok = true;
  int error = 0;
  for (size_t done = 0; ok && done < size;) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      error = n < 0 ? errno : ENOSPC;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  if (ok && ::fsync(fd) != 0) ok = false, error = errno;
  if (::close(fd) != 0 && ok) ok = false, error = errno;
  if (!ok) {
    ::unlink(tmp.c_str());
    throw IoError("Cannot write " + path + ": " + std::strerror(error));
  }
  return tmp;
}

void Replace(const std::string& temporary, const std::string& path) {
  CheckNoLinkOnTheWay(path);
  // rename() replaces a link at `path` itself, never what it points to.
  if (std::rename(temporary.c_str(), path.c_str()) != 0)
    throw IoError("Cannot write " + path + ": " + std::strerror(errno));
  Changed(path);
}

void WriteAtomic(const std::string& path, const void* data, size_t size) {
  const std::string tmp = WriteTemporary(path, data, size);
  try {
    faults::Point("files.temporary-written");
    Replace(tmp, path);
  } catch (...) {
    ::unlink(tmp.c_str());
    throw;
  }
}

namespace {

// The pid of a WriteAtomic temporary file's name ("x.sdata.tmp-1234", or
// "x.sdata.tmp-1234-2" when the first name was taken), or -1.
long TempFilePid(const std::string& name) {
  static constexpr std::string_view kMark = ".tmp-";
  size_t at = name.rfind(kMark);
  if (at == std::string::npos || at == 0) return -1;
  std::string_view digits = std::string_view(name).substr(at + kMark.size());
  if (size_t dash = digits.find('-'); dash != std::string_view::npos) {
    std::string_view n = digits.substr(dash + 1);
    if (n.empty() || n.size() > 3 || n.find_first_not_of("0123456789") != std::string_view::npos) return -1;
    digits = digits.substr(0, dash);
  }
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
  // Tested before the cast, which could otherwise turn a large number into a different or negative
  // pid.
  if (pid > std::numeric_limits<pid_t>::max()) return false;
  // Signal 0 sends nothing and only asks whether the process exists. Other errors, such as EPERM
  // for another user's process, still mean it is alive.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  // A live pid may be an unrelated process that reused the number; a save
  // takes milliseconds, so an old file is a leftover all the same.
  std::error_code ec;
  auto written = entry.last_write_time(ec);
  // A file of unknown age is kept.
  if (ec) return true;
  return fs::file_time_type::clock::now() - written < std::chrono::minutes(10);
}

void RemoveLeftovers(const fs::path& dir, int depthLeft, std::vector<std::string>& removed) {
  std::error_code ec;
  // Errors end the loop without throwing, so a missing folder counts as having no leftovers.
  // Errors on single entries go to a separate code and do not stop the scan.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    std::error_code sec;
    fs::file_status st = entry.symlink_status(sec);  // the entry itself, never what a link points to
    if (sec || fs::is_symlink(st)) continue;
    if (fs::is_directory(st)) {
      // With a depth of 0 only the files directly in the folder are examined.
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
      // A false result without an error means the file was already gone, which needs no warning.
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

bool MayBeWriteInProgress(long pid, const std::string& path) {
  std::error_code ec;
  const fs::directory_entry entry(path, ec);
  return !ec && MayBeInProgress(pid, entry);
}

std::vector<std::string> RemoveInterruptedWrites(const std::string& dir, int maxDepth) {
  std::vector<std::string> removed;
  RemoveLeftovers(dir, maxDepth, removed);
  return removed;
}

std::string WriteUnique(const std::string& dir, const std::string& stem, const std::string& extension,
                        const std::vector<uint8_t>& bytes) {
  CreateDirectories(dir);
  const std::string tmp = WriteTemporary(Join(dir, stem + extension), bytes.data(), bytes.size());
  constexpr int kMaxTries = 10000;
  try {
    for (int n = 1; n <= kMaxTries; ++n) {
      // Appended piece by piece: GCC 12 warns falsely (-Wrestrict, Release)
      // about the temporary of "-" + std::to_string(n).
      std::string name = stem;
      if (n > 1) {
        name += '-';
        name += std::to_string(n);
      }
      name += extension;
      const std::string path = Join(dir, name);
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
  // An error does not matter if the folder is there after all.
  if (ec && !IsDirectory(path)) throw IoError("Cannot create folder " + path + ": " + ec.message());
}

bool Remove(const std::string& path) {
  std::error_code ec;
  if (!fs::remove(path, ec)) return false;
  Changed(path);
  return true;
}

bool IsRegularFileNoFollow(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsWritableFolder(const std::string& path) {
  return IsDirectory(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

std::vector<std::string> ListFiles(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // Follows symbolic links, so a link to a regular file is listed too.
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
  // Drops one leading slash of b, so "a/" and "/b" give "a/b".
  out += b.front() == '/' ? b.substr(1) : b;
  return out;
}

std::string FileName(std::string_view path) { return fs::path(path).filename().string(); }
// Only the last dot counts: "a.tar.gz" has the stem "a.tar" and the extension ".gz".
std::string Stem(std::string_view path) { return fs::path(path).stem().string(); }
std::string Extension(std::string_view path) { return fs::path(path).extension().string(); }

}  // namespace engine::files

#ifndef SLIMETOY_INSTALLED_ASSETS
#define SLIMETOY_INSTALLED_ASSETS "../share/slimetoy/assets"
#endif

namespace engine {
namespace {

// The overrides hold what the setters were given, with empty meaning none. The optionals cache the
// resolved folders, with no value meaning not yet resolved.
struct PathState {
  std::mutex mutex;
  std::string dataOverride, assetOverride;
  std::optional<std::string> data, assets;
};

PathState& State() {
  // Built on first call, so it is ready even for code that runs during static initialisation.
  static PathState s;
  return s;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  // Unset and empty variables look the same to the callers, which then go on to the next source.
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
  // Without HOME the folder is relative to the working directory.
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
    // Canonical form removes the "..": "/opt/x/bin/../share" becomes "/opt/x/share".
    if (files::IsDirectory(p)) return fs::weakly_canonical(p).string();
  }
  // With no folder found, a path is still returned instead of an error.
  return files::Join(exe, "assets");
}

}  // namespace

std::string Paths::UserDataDir() {
  PathState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.data) s.data = ResolveData(s);
  // Returns a copy made while the lock is held, so a later setter cannot change the caller's
  // string.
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
  // Without this the cached folder would hide the new override.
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
  // Clears only the cached results; overrides stay and still win over the environment.
  s.data.reset();
  s.assets.reset();
}

}  // namespace engine
