// slimetoy-cli import STRING: a share string decoded, printed as dump prints a file.
#include <iostream>

#include "data/ShareImport.h"
#include "engine/core/Errors.h"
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
  // The import dialog's reading of the string, so both take the same strings.
  ShareCheck check = DecodeShareText(args[0]);
  if (!check.Ok()) throw engine::FormatError(check.message);
  std::cout << ToJson(*check.data);
  return 0;
}

const CommandRegistration registration(
    {"import", "import STRING", "decodes a share string and prints the slime as JSON (as dump does)", Import});

}  // namespace
}  // namespace slimetoy::cli
