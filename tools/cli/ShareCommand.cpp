// slimetoy-cli share NAME: the share string of a slime.
#include <iostream>

#include "data/DataStorage.h"
#include "engine/core/Log.h"
#include "tools/cli/Cli.h"

namespace slimetoy::cli {
namespace {

int Share(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "usage: slimetoy-cli share NAME\n";
    return 2;
  }
  engine::log::SetStderr(false);  // failures reach standard error once, as the command's error
  std::cout << DataStorage::GetVerifiedShareString(args[0]) << "\n";
  return 0;
}

const CommandRegistration registration(
    {"share", "share NAME",
     "prints the share string of the slime NAME (the user's file, else the shipped one); refuses a file that does not decode", Share});

}  // namespace
}  // namespace slimetoy::cli
