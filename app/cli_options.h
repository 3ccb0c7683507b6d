// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The options of the database commands.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli_context.h"
#include "database/difficulty.h"

namespace zv::cli {

enum Option : unsigned {
  DirOption = 1u << 0,
  ForceOption = 1u << 1,
  DistanceOption = 1u << 2,
  SeedOption = 1u << 3,
  JsonOption = 1u << 4,
  BatchOption = 1u << 5,
  UserDataOption = 1u << 6,
  BandOption = 1u << 7,
};

struct Invocation {
  fs::path dir = ".";
  bool dirGiven = false;
  bool userData = false;
  bool force = false;
  std::optional<int> distance;
  std::optional<uint64_t> seed;
  bool json = false;
  bool batch = false;
  std::optional<Band> band;
  std::vector<std::string> words;  // everything that is not an option
};

// Options may come anywhere, as "--dir DIR" or "--dir=DIR". `accepted` is
// the set of Option bits the command takes.
bool ParseInvocation(std::string_view command, Arguments args, unsigned accepted, Context& context,
                     Invocation& invocation);

bool ExpectNoWords(std::string_view command, const Invocation& invocation, Context& context);

// build --user-data: the data directory, made when missing, as the window
// makes it.
bool UseUserDataDir(std::string_view command, Invocation& invocation, Context& context);

}  // namespace zv::cli
