#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return zv::RunCli(args, std::cout, std::cerr, {.errIsTerminal = ::isatty(STDERR_FILENO) == 1});
}
