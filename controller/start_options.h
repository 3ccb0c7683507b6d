// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window program's command line.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "database/user_data_directory.h"

namespace zv {

// The option the desktop entry passes: the database lives in the user's data
// directory instead of the current one.
inline constexpr const char* UserDataOption = "--user-data";

struct WindowOptions {
  bool help = false;
  bool version = false;
  bool userData = false;
  std::string error;  // set when an argument is not understood
};

// args without the program's name, and without what Qt took for itself.
WindowOptions ParseWindowOptions(const std::vector<std::string>& args);

std::string WindowHelpText();

}  // namespace zv
