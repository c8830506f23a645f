// slimetoy-cli import STRING: a share string decoded, printed as dump prints a file.
#include <iostream>

#include "data/DataStorage.h"
#include "engine/core/Log.h"
#include "tools/cli/Cli.h"
#include "tools/cli/SlimeJson.h"

namespace slimetoy::cli {
namespace {

int Import(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "usage: slimetoy-cli import STRING\n";
    return 2;
  }
  engine::log::SetStderr(false);  // failures reach standard error once, as the command's error
  std::cout << ToJson(DataStorage::CreateSlimeDataFromBase64Compressed(args[0]));
  return 0;
}

const CommandRegistration registration(
    {"import", "import STRING", "decodes a share string and prints the slime as JSON (as dump does)", Import});

}  // namespace
}  // namespace slimetoy::cli
