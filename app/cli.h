// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The companion command line, callable in-process so that tests can drive it.

#include <iosfwd>
#include <string>
#include <vector>

namespace zv {

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;        // a missing or damaged database, a failed check
inline constexpr int ExitBadUsage = 2;       // bad arguments
inline constexpr int ExitInterrupted = 130;  // Ctrl+C stopped a build or a check (128 + SIGINT)

struct CliTerminal {
  // Whether err is a terminal: long commands then redraw a progress bar on it
  // instead of writing a line per stage.
  bool errIsTerminal = false;
  // Whether out is a terminal: a batch then shows each answer as soon as it
  // is ready instead of filling a buffer first.
  bool outIsTerminal = false;
};

// in is standard input, read by `analyze --batch`.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
           const CliTerminal& terminal = {});
// The same with nothing on standard input.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliTerminal& terminal = {});

// The program's main: the arguments after the program's name, with the
// process's standard streams.
int RunCliProgram(int argc, char** argv);

}  // namespace zv
