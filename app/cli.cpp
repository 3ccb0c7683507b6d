// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli.h"

#include <unistd.h>

#include <exception>
#include <iostream>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>
#include <system_error>

#include "app/cli_commands.h"
#include "app/cli_context.h"
#include "app/cli_help.h"
#include "app/version.h"

namespace zv {

namespace {

using cli::Arguments;
using cli::Command;
using cli::Commands;
using cli::Complain;
using cli::Context;
using cli::PrintHelp;

// A done command whose answer could not be written (a full disk, a closed
// standard output, a reader gone with SIGPIPE ignored) has failed. Failures
// have said so already.
int CheckAnswerWritten(int status, std::ostream& out, std::ostream& err, const std::string& prefix) {
  if (status != ExitOk || out.flush()) return status;
  err << prefix << "cannot write to standard output\n";
  return ExitFailure;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const CliTerminal& terminal) {
  std::istringstream nothing;
  return RunCli(args, nothing, out, err, terminal);
}

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
           const CliTerminal& terminal) {
  if (args.empty()) {
    PrintHelp(err);
    return ExitBadUsage;
  }
  const std::string& name = args[0];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintHelp(out);
    return CheckAnswerWritten(ExitOk, out, err, "zorventala-cli: ");
  }
  if (name == "--version") {
    out << "zorventala-cli " << ProgramVersion << '\n';
    return CheckAnswerWritten(ExitOk, out, err, "zorventala-cli: ");
  }
  Context context{in, out, err, terminal, false, std::nullopt};
  for (const Command& c : Commands) {
    if (name != c.name) continue;
    int status = ExitFailure;
    try {
      status = c.run(c.name, Arguments(args).subspan(1), context);
    } catch (const std::bad_alloc&) {
      Complain(context, name) << "out of memory\n";
    } catch (const std::system_error& e) {  // no thread to be had, and the like
      Complain(context, name) << e.what() << '\n';
    } catch (const std::exception& e) {
      Complain(context, name) << "failed: " << e.what() << '\n';
    }
    return CheckAnswerWritten(status, out, err, "zorventala-cli " + name + ": ");
  }
  err << "zorventala-cli: unknown command '" << name << "' (see zorventala-cli --help)\n";
  return ExitBadUsage;
}

int RunCliProgram(int argc, char** argv) {
  // Only the streams are used, so they need not keep in step with C's stdio;
  // a batch reads and writes far faster without it.
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return RunCli(args, std::cin, std::cout, std::cerr,
                {.errIsTerminal = ::isatty(STDERR_FILENO) == 1, .outIsTerminal = ::isatty(STDOUT_FILENO) == 1});
}

}  // namespace zv
