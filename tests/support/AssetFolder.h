// Points the resource store at a folder for one test and forgets its cache after.
#pragma once

#include <string>

#include "engine/core/Files.h"
#include "engine/core/Resources.h"

namespace testsupport {

class AssetFolder {
 public:
  explicit AssetFolder(const std::string& dir) {
    engine::Resources::Clear();
    engine::Paths::SetAssetDir(dir);
  }
  ~AssetFolder() {
    engine::Resources::Clear();
    engine::Paths::SetAssetDir("");
  }
  AssetFolder(const AssetFolder&) = delete;
  AssetFolder& operator=(const AssetFolder&) = delete;
};

}  // namespace testsupport
