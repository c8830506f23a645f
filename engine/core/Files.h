// File-system operations and the two folders the app knows: the user data
// folder (saved slimes, icons, preferences, log) and the asset folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::files {

// Whole-file read; throws FileNotFoundError when missing, IoError on failure.
std::vector<uint8_t> ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);

// Writes the whole file to "<path>.tmp-<pid>" in the same folder, flushes it
// and renames it over `path`, so a crash never leaves half a file behind.
// Creates missing parent folders. Throws IoError on failure (the old file is kept).
void WriteAtomic(const std::string& path, const void* data, size_t size);
inline void WriteAtomic(const std::string& path, std::string_view text) {
  WriteAtomic(path, text.data(), text.size());
}
inline void WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteAtomic(path, bytes.data(), bytes.size());
}

// Temporary files of WriteAtomic ("<name>.tmp-<pid>") that a process killed
// while writing left behind in `dir` and the folders below it (`maxDepth`
// levels down), removed and each logged. Only regular files of exactly that
// pattern go; symbolic links are neither removed nor followed, and a recent
// temporary file of another running process (a save in progress) stays. The
// file a leftover was to replace is untouched: the rename never happened.
// Call before this process writes anything there. Returns the paths removed.
std::vector<std::string> RemoveInterruptedWrites(const std::string& dir, int maxDepth = 3);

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
// Names (not paths) of the regular files in `dir`, sorted; empty when `dir` is missing.
std::vector<std::string> ListFiles(const std::string& dir);
// Called with the path after each file that WriteAtomic, WriteUnique or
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
