// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the database lives for a user who keeps one copy for the window and
// the command line alike.

#include <filesystem>
#include <optional>

namespace zv {

// $XDG_DATA_HOME/zorventala, or ~/.local/share/zorventala when XDG_DATA_HOME
// is unset, empty or relative (which the XDG rules tell to ignore); nothing
// without a usable home either.
std::optional<std::filesystem::path> UserDataDirectory(const char* xdgDataHome, const char* home);

}  // namespace zv
