// slimetoy-cli build JSON OUT: a slime file from its JSON form.
#include <iostream>
#include <iterator>

#include "data/NrbfEncoder.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "tools/cli/Cli.h"
#include "tools/cli/SlimeJson.h"

namespace slimetoy::cli {
namespace {

int Build(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::cerr << "usage: slimetoy-cli build JSON OUT\n";
    return 2;
  }
  std::string text;
  if (args[0] == "-") text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  else text = engine::files::ReadText(args[0]);
  MainData data;
  try {
    data = FromJson(text);
  } catch (const engine::FormatError& e) {
    throw engine::FormatError(args[0] + ":" + e.what());
  }
  engine::files::WriteAtomic(args[1], nrbf::Encode(data));
  return 0;
}

const CommandRegistration registration(
    {"build", "build JSON OUT",
     "writes the slime file OUT from a JSON document shaped as dump prints it (JSON '-' reads standard input); "
     "members it lacks are zero",
     Build});

}  // namespace
}  // namespace slimetoy::cli
