/*
 * Gives each test a scratch folder that lives as long as its object, and finds the asset and
 * source trees through environment variables, with fallbacks.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "slimetoy-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so `path_` is taken from `pattern` only
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code, a failed removal cannot throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string AssetDir() {
  const char* v = std::getenv("SLIMETOY_ASSETS");
  return v ? v : "assets";
}

std::string SourceDir() {
  const char* v = std::getenv("SLIMETOY_SOURCE_DIR");
  // A variable set but empty counts as unset here, unlike in AssetDir.
  return v && *v ? v : SLIMETOY_TEST_SOURCE_DIR;
}

}  // namespace testsupport
