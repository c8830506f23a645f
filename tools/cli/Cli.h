// Sub-command registry of slimetoy-cli. Each command lives in its own source
// file and registers itself with a static CommandRegistration.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace slimetoy::cli {

struct Command {
  std::string name;
  std::string usage;    // one line: "dump FILE"
  std::string summary;  // one line: what it does
  // Gets the arguments after the command name (global options already removed);
  // returns the exit status. Throwing prints the error and exits with 1.
  std::function<int(const std::vector<std::string>& args)> run;
};

struct CommandRegistration {
  explicit CommandRegistration(Command command);
};

const std::vector<Command>& Commands();

}  // namespace slimetoy::cli
