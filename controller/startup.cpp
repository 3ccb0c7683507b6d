// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/startup.h"

#include <cstdlib>
#include <new>
#include <system_error>

#include "controller/translate.h"
#include "database/atomic_save.h"
#include "database/file_format.h"
#include "database/posix_file.h"
#include "database/temporary_files.h"

namespace zv {

// Prepares what the window needs around the database: its folder, whether a file is there, the
// distances in memory, and whether a new build could be written. PrepareStartup settles the
// folder, and the other functions work on the folder or file they are given. The failures handled
// here come back as values in the results.
TStartup PrepareStartup(const std::optional<std::filesystem::path>& databaseFolder) {
  TStartup startup;
  std::error_code error;
  if (databaseFolder) {
    startup.folder = *databaseFolder;
    startup.userFolder = true;
    std::filesystem::create_directories(startup.folder, error);
    // A folder that already exists is no error. On failure the chosen folder stays set beside the
    // reason.
    if (error) startup.folderProblem = SystemErrorReason(error.value());
  } else {
    startup.folder = std::filesystem::current_path(error);
    // The relative path still means the current directory when its full name cannot be had.
    if (error) startup.folder = ".";
  }
  // Left by a build that was killed; one still running elsewhere keeps its file.
  RemoveStaleTemporaryFiles(DatabasePath(startup.folder));
  // With the error code passed, a failed check gives false instead of an exception.
  startup.databaseFound = std::filesystem::exists(DatabasePath(startup.folder), error);
  // Without a home there is nowhere to keep the record: play as ever, unrecorded.
  startup.recordFile = RecordFilePath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  return startup;
}

LoadedDistances LoadPackedDistances(const std::filesystem::path& folder) {
  LoadedDistances result;
  std::unique_ptr<THuf> store;
  try {
    store = std::make_unique<THuf>();
  } catch (const std::bad_alloc&) {
    // Without memory for the store the result goes back as it was constructed, with no load
    // attempted.
    return result;
  }
  // Loading comes before the move, which leaves store null. The store is handed over whatever the
  // load reported.
  result.loaded = store->LoadFromFile(DatabasePath(folder));
  result.distances = PackedDistances(std::move(store));
  return result;
}

std::string NotRegularFileText(const std::string& file, unsigned mode) {
  return MessageText(NotRegularFileProblem(file, mode));
}

std::optional<BuildResult> BuildRefused(const std::filesystem::path& folder) {
  Message problem = DirectoryWriteMessage(folder);
  // An empty message means no obstacle was found, so there is no refusal to return.
  if (problem.Empty()) return std::nullopt;
  BuildResult refused;
  refused.Fail(std::move(problem));
  return refused;
}

}  // namespace zv
