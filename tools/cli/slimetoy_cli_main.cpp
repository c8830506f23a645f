// slimetoy-cli: works on slime files and runs the simulation headless.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/platform/EngineComponents.h"
#include "tools/cli/Cli.h"

namespace slimetoy::cli {
namespace {

// A local static is built on first use, so a CommandRegistration constructed during static
// initialisation finds the list ready whatever order the source files are initialised in.
std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

// Lists the commands in the order they were registered. The caller picks the stream: standard
// output when help was asked for, standard error when the command is missing.
void PrintHelp(std::ostream& out) {
  out << "usage: slimetoy-cli [--data-dir DIR] [--assets DIR] COMMAND [ARGS]\n\n"
         "Works on slime files (.sdata) and runs the slime simulation headless.\n\n"
         "commands:\n";
  for (const Command& c : Registry()) {
    out << "  " << c.usage << "\n      " << c.summary << "\n";
  }
  out << "\noptions:\n"
         "  --data-dir DIR   user data folder (default $XDG_DATA_HOME/slimetoy)\n"
         "  --assets DIR     asset folder (default: the one installed with the program)\n"
         "  -h, --help       this text; 'slimetoy-cli COMMAND --help' for one command\n";
}

}  // namespace

CommandRegistration::CommandRegistration(Command command) {
  Registry().push_back(std::move(command));
}

const std::vector<Command>& Commands() { return Registry(); }

}  // namespace slimetoy::cli

int main(int argc, char** argv) {
  using namespace slimetoy::cli;
  // A slime's decorations are node templates built of engine components.
  engine::RegisterEngineComponents(engine::ComponentRegistry::Instance());
  std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Global options count only before the command name. Once rest holds the command, the same
    // words are passed on to it as its own arguments.
    if ((a == "--data-dir" || a == "--assets") && rest.empty()) {
      if (i + 1 >= args.size()) {
        std::cerr << "slimetoy-cli: " << a << " needs a folder\n";
        return 2;
      }
      (a == "--data-dir" ? engine::Paths::SetUserDataDir : engine::Paths::SetAssetDir)(args[++i]);
    } else if ((a == "-h" || a == "--help") && rest.empty()) {
      PrintHelp(std::cout);
      return 0;
    } else {
      rest.push_back(a);
    }
  }
  if (rest.empty()) {
    PrintHelp(std::cerr);
    return 2;
  }
  for (const Command& c : Commands()) {
    if (c.name != rest[0]) continue;
    std::vector<std::string> cmdArgs(rest.begin() + 1, rest.end());
    // A help flag anywhere among the arguments wins, and the command does not run.
    for (const std::string& a : cmdArgs) {
      if (a == "-h" || a == "--help") {
        std::cout << "usage: slimetoy-cli " << c.usage << "\n" << c.summary << "\n";
        return 0;
      }
    }
    try {
      // The exit status is the command's own. An exception gives 1, while mistakes in the call,
      // such as a missing or unknown command, give 2.
      return c.run(cmdArgs);
    } catch (const std::exception& e) {
      std::cerr << "slimetoy-cli " << c.name << ": " << e.what() << "\n";
      return 1;
    }
  }
  std::cerr << "slimetoy-cli: unknown command '" << rest[0] << "' (see --help)\n";
  return 2;
}
