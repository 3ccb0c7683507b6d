#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"

int main(int argc, char** argv) {
  // Only the streams are used, so they need not keep in step with C's stdio;
  // a batch reads and writes far faster without it.
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  return zv::RunCli(args, std::cin, std::cout, std::cerr,
                    {.errIsTerminal = ::isatty(STDERR_FILENO) == 1, .outIsTerminal = ::isatty(STDOUT_FILENO) == 1});
}
