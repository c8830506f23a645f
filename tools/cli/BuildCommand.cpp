// slimetoy-cli build [--defaults FILE] JSON OUT: a slime file from its JSON form.
#include <iostream>
#include <iterator>

#include "data/NrbfEncoder.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/JsonValues.h"
#include "tools/cli/Cli.h"
#include "tools/cli/SlimeDefaults.h"
#include "tools/cli/SlimeJson.h"

namespace slimetoy::cli {
namespace {

// Reads the JSON text, fills its gaps from the defaults if asked, turns it into a MainData record
// and writes that in encoded form.
int Build(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  std::string defaultsFile;
  // The option counts only as the first of exactly four arguments; elsewhere it ends in the usage
  // message.
  if (args.size() == 4 && args[0] == "--defaults") {
    defaultsFile = args[1];
    // Dropping the option and its file leaves JSON at 0 and OUT at 1 in both forms of the command.
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 2) {
    std::cerr << "usage: slimetoy-cli build [--defaults FILE] JSON OUT\n";
    return 2;
  }
  std::string text;
  if (args[0] == "-") text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  else text = engine::files::ReadText(args[0]);
  MainData data;
  try {
    if (!defaultsFile.empty()) {
      auto defaults = engine::json::Parse(engine::files::ReadText(defaultsFile), defaultsFile);
      // FromJson takes text, so the merged document is serialised again.
      text = WithDefaults(engine::json::Parse(text, args[0]), defaults).dump(1) + "\n";
    }
    data = FromJson(text);
  } catch (const engine::FormatError& e) {
    throw engine::FormatError(args[0] + ":" + e.what());
  }
  // OUT is touched only after parsing and encoding have succeeded, so a bad document leaves an
  // existing file as it was.
  engine::files::WriteAtomic(args[1], nrbf::Encode(data));
  return 0;
}

const CommandRegistration registration(
    {"build", "build [--defaults FILE] JSON OUT",
     "writes the slime file OUT from a JSON document shaped as dump prints it (JSON '-' reads standard input); "
     "members it lacks are zero, or with --defaults taken from FILE's \"slime\", \"material\", \"decoration\" "
     "and \"decorationMaterial\" objects (see tools/cli/SlimeDefaults.h)",
     Build});

}  // namespace
}  // namespace slimetoy::cli
