// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a desktop face does with files before and for the controller: finds
// the database's folder and the record, and loads the distances into the
// packed store.

#include <filesystem>
#include <memory>
#include <optional>

#include "controller/controller.h"
#include "controller/distances.h"
#include "database/build.h"
#include "database/stores.h"

namespace zv {

// The folder given (made when missing), else the current one; the record
// in the user's data folder; leftovers of a killed build removed.
TStartup PrepareStartup(const std::optional<std::filesystem::path>& databaseFolder);

struct LoadedDistances {
  std::unique_ptr<TDistances> distances;  // nullptr: no memory for them
  LoadResult loaded;
};
// The folder's database file read into a packed store.
LoadedDistances LoadPackedDistances(const std::filesystem::path& folder);

// What to say of a settings file that is not a regular one (a FIFO would
// keep the window from ever showing), of that st_mode.
std::string NotRegularFileText(const std::string& file, unsigned mode);

// The failed build to report when the database cannot be written into
// folder; none when it can.
std::optional<BuildResult> BuildRefused(const std::filesystem::path& folder);

}  // namespace zv
