// A fresh temporary folder for one test, removed with everything in it.
#pragma once

#include <string>

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Folder of the built asset tree (SLIMETOY_ASSETS set by CTest).
std::string AssetDir();
// Root of the source tree ($SLIMETOY_SOURCE_DIR, else the tree the tests were built from).
std::string SourceDir();

}  // namespace testsupport
