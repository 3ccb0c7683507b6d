// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every command of the command line is given, and the pieces they share.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/cli.h"
#include "board/position.h"
#include "board/position_text.h"

namespace zv::cli {

namespace fs = std::filesystem;

using Arguments = std::span<const std::string>;

struct Context {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  CliTerminal terminal;
  // Without --dir the database is looked up: first the current directory,
  // then the user's data directory, which the window's menu entry uses.
  bool databaseLookedUp = false;
  std::optional<fs::path> userDataDir;
};

struct Command {
  std::string_view name;
  std::string_view synopsis;
  std::string_view summary;
  int (*run)(std::string_view name, Arguments args, Context& context);
};

std::string JoinWords(Arguments args);

// "zorventala-cli COMMAND: " on the error stream, for the rest of the message.
std::ostream& Complain(Context& context, std::string_view command);

// Parses the command's arguments as one POSITION; reports and returns false on bad input.
bool ReadPosition(std::string_view command, Arguments args, std::ostream& err, TPosition& position,
                  PieceCountRule rule = PieceCountRule::ExactlyTen);

}  // namespace zv::cli
