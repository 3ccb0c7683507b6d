// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/user_data_directory.h"

namespace zv {

std::optional<std::filesystem::path> UserDataDirectory(const char* xdgDataHome, const char* home) {
  // The null test comes first, since a path cannot be built from a null pointer. A relative value
  // such as data falls through to home.
  if (xdgDataHome != nullptr && std::filesystem::path(xdgDataHome).is_absolute())
    return std::filesystem::path(xdgDataHome) / "zorventala";
  if (home != nullptr && std::filesystem::path(home).is_absolute())
    return std::filesystem::path(home) / ".local" / "share" / "zorventala";
  return std::nullopt;
}

}  // namespace zv
