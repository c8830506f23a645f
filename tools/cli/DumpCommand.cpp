// slimetoy-cli dump FILE: a slime file as JSON.
#include <iostream>

#include "data/NrbfDecoder.h"
#include "engine/core/Files.h"
#include "tools/cli/Cli.h"
#include "tools/cli/SlimeJson.h"

namespace slimetoy::cli {
namespace {

// Expects exactly one file name; a wrong count returns 2, while read and decode errors pass up as
// exceptions.
int Dump(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "usage: slimetoy-cli dump FILE\n";
    return 2;
  }
  std::vector<uint8_t> bytes = engine::files::ReadBytes(args[0]);
  // Decoding finishes before the first character is printed, so a failure leaves standard output
  // empty.
  std::cout << ToJson(nrbf::Decode(bytes));
  return 0;
}

const CommandRegistration registration({"dump", "dump FILE",
                                         "prints the slime file FILE (.sdata) as one JSON object", Dump});

}  // namespace
}  // namespace slimetoy::cli
