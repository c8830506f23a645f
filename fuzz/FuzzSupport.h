// Helpers the fuzz targets share: a quiet log and a scratch folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"

namespace fuzzsupport {

// Standard-error logging off: expected warnings about bad input would flood
// the fuzzer's output and slow it down.
inline void QuietLog() { engine::log::SetStderr(false); }

// A fresh folder for this process, removed at a normal exit (a crash leaves
// it for the post-mortem). In memory when /dev/shm exists: the engine flushes
// every file it writes, which on a disk would make file targets crawl.
inline const std::string& ScratchDir() {
  struct Folder {
    std::string path;
    Folder() {
      std::error_code ec;
      const std::filesystem::path base =
          std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
      std::string pattern = (base / "slimetoy-fuzz-XXXXXX").string();
      if (!mkdtemp(pattern.data())) std::abort();
      path = pattern;
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static Folder folder;
  return folder.path;
}

}  // namespace fuzzsupport
