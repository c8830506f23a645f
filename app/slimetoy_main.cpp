// slimetoy: the slime toy. The window arrives with the renderer; until then the
// program says so plainly.
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::cout << "usage: slimetoy [options]\n\nThe slime toy.\n";
      return 0;
    }
  }
  std::cout << "slimetoy: the window is not there yet; this build has the engine core only.\n";
  return 0;
}
