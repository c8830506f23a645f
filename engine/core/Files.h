// File-system operations and the two folders the app knows: the user data
// folder (saved slimes, icons, preferences, log) and the asset folder.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Errors.h"

namespace engine::files {

// A file larger than the reader allows; nothing of it was read.
class FileTooLargeError : public IoError {
 public:
  FileTooLargeError(const std::string& message, uint64_t size, uint64_t limit)
      : IoError(message), size(size), limit(limit) {}
  uint64_t size, limit;
};

inline constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

// Whole-file read; throws FileNotFoundError when missing, IoError on failure
// and for what is not a regular file (a FIFO, a device, a folder: never
// waited on), FileTooLargeError when the file holds more than `maxBytes`
// (checked before any memory is taken for it).
std::vector<uint8_t> ReadBytes(const std::string& path, uint64_t maxBytes = kNoLimit);
std::string ReadText(const std::string& path, uint64_t maxBytes = kNoLimit);

// Writes the whole file to a temporary file beside it ("<path>.tmp-<pid>",
// or "<path>.tmp-<pid>-N" when that name is taken), flushes it and renames
// it over `path`, so a crash never leaves half a file behind. The temporary
// file is created exclusively and never through a link; below the user data
// folder no folder on the way may be a link (nothing is written outside it
// through one). Creates missing parent folders. Throws IoError on failure
// (the old file is kept, the temporary file removed).
void WriteAtomic(const std::string& path, const void* data, size_t size);
inline void WriteAtomic(const std::string& path, std::string_view text) {
  WriteAtomic(path, text.data(), text.size());
}
inline void WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteAtomic(path, bytes.data(), bytes.size());
}

// The two halves of WriteAtomic, for writes of several files that are put
// in place together: WriteTemporary writes and flushes the temporary file
// for `path` and returns its name (IoError, nothing left, on failure);
// Replace renames it over `path` (IoError on failure; the temporary file is
// then still there for the caller to remove).
std::string WriteTemporary(const std::string& path, const void* data, size_t size);
void Replace(const std::string& temporary, const std::string& path);

// Temporary files of WriteAtomic ("<name>.tmp-<pid>") that a process killed
// while writing left behind in `dir` and the folders below it (`maxDepth`
// levels down), removed and each logged. Only regular files of exactly that
// pattern go; symbolic links are neither removed nor followed, and a recent
// temporary file of another running process (a save in progress) stays. The
// file a leftover was to replace is untouched: the rename never happened.
// Call before this process writes anything there. Returns the paths removed.
std::vector<std::string> RemoveInterruptedWrites(const std::string& dir, int maxDepth = 3);
// The same judgement for another file of a write that process `pid` began
// (a marker that names it): true while that process lives (another one,
// not this) and the file is younger than a save could take to finish.
bool MayBeWriteInProgress(long pid, const std::string& path);

// Writes a new file in `dir` (created if missing) and never replaces one:
// "<stem><extension>", or when that exists "<stem>-2<extension>", "-3", ...
// The file appears whole (written to a temporary file first). Returns the
// path written; IoError when it cannot be written.
std::string WriteUnique(const std::string& dir, const std::string& stem, const std::string& extension,
                        const std::vector<uint8_t>& bytes);

bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
void CreateDirectories(const std::string& path);
// Removes a file; false when it did not exist.
bool Remove(const std::string& path);
// Whether `path` names a regular file itself (a link to one is not).
bool IsRegularFileNoFollow(const std::string& path);
// Whether files can be made in the folder `path` (it exists, and neither
// its permissions nor a read-only file system forbid it). Writes nothing.
bool IsWritableFolder(const std::string& path);
// Names (not paths) of the regular files in `dir`, sorted; empty when `dir` is missing.
std::vector<std::string> ListFiles(const std::string& dir);
// Called with the path after each file that WriteAtomic, Replace, WriteUnique or
// Remove wrote or removed (the browser writes its user folder back to the
// browser's storage then). Main thread; null: none.
void SetChangeHook(std::function<void(const std::string& path)> hook);
// "a" + "b" -> "a/b" (no doubled separator).
std::string Join(std::string_view a, std::string_view b);
std::string FileName(std::string_view path);        // last component
std::string Stem(std::string_view path);            // last component without extension
std::string Extension(std::string_view path);       // ".sdata", or empty

}  // namespace engine::files

namespace engine {

// The folders in force. Resolution order for each: explicit override (command
// line), then environment variable, then default.
//   user data: --data-dir, SLIMETOY_DATA_DIR, $XDG_DATA_HOME/slimetoy, ~/.local/share/slimetoy
//   assets:    --assets,   SLIMETOY_ASSETS,   the installed asset folder relative to
//              the executable ("<exe dir>/../share/slimetoy/assets" with the default
//              install layout), then the build tree's ("<exe dir>/assets", "<exe dir>/../assets")
class Paths {
 public:
  static std::string UserDataDir();
  static std::string AssetDir();
  // Overrides; an empty string returns to the default resolution.
  static void SetUserDataDir(const std::string& dir);
  static void SetAssetDir(const std::string& dir);
  // Re-reads the environment (tests change it).
  static void Reset();
};

}  // namespace engine
