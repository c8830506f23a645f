// The version of this build: CMake's project version and the git commit the
// build was configured at (cmake/Version.cmake generates the definitions).
#pragma once

#include <string>

namespace slimetoy {

const char* BuildVersion();  // "0.1"
const char* BuildCommit();   // short commit hash, "" when it was not known

// "slimetoy 0.1 (commit 0123456789ab)", or without the commit when unknown.
inline std::string VersionText() {
  std::string text = std::string("slimetoy ") + BuildVersion();
  if (*BuildCommit()) text += std::string(" (commit ") + BuildCommit() + ")";
  return text;
}

}  // namespace slimetoy
