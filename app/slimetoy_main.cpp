// slimetoy: the slime toy. `slimetoy --help` lists the options.
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/BuildVersion.h"
#include "app/CommandLine.h"
#include "engine/core/Errors.h"

// The clock is read first, so the start time handed to App::Run also covers argument parsing. A
// rejected argument exits with 2, help and version with 0, and help wins when both are given.
int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  slimetoy::CommandLine cl;
  try {
    cl = slimetoy::CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const engine::ArgumentError& e) {
    std::cerr << "slimetoy: " << e.what() << "\n";
    return 2;
  }
  if (cl.help) {
    std::cout << slimetoy::CommandLine::Usage();
    return 0;
  }
  if (cl.version) {
    std::cout << slimetoy::VersionText() << "\n";
    return 0;
  }
  return slimetoy::App::Run(cl, start);
}
