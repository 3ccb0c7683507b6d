// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli_store.h"

#include <ostream>
#include <sstream>
#include <system_error>

#include "database/file_format.h"

namespace zv::cli {

std::string MissingDatabaseText(const fs::path& dir, const Context& context) {
  if (!context.databaseLookedUp)
    return "no database at " + DatabasePath(dir).string() + "; compute it with: zorventala-cli build --dir " +
           dir.string();
  if (!context.userDataDir)
    return "no database in the current directory, and no data directory (neither XDG_DATA_HOME nor HOME is an "
           "absolute path); compute it with: zorventala-cli build";
  return "no database in the current directory nor in " + context.userDataDir->string() +
         "; compute it with: zorventala-cli build --user-data (or build, for the current directory)";
}

void NoteDatabaseUsed(std::string_view command, const fs::path& dir, Context& context) {
  if (context.databaseLookedUp && context.userDataDir && dir == *context.userDataDir)
    Complain(context, command) << "using " << DatabasePath(dir).string() << '\n';
}

namespace {

// A new file cures a short, long or damaged one, not a read error such as a
// missing permission or a path that is not a regular file.
bool RebuildHelps(const LoadResult& r) { return r.Incomplete() || r.TooLong() || r.Damaged() || r.SpotCheckFailed(); }

// One line per problem, then how to repair the file where a new one helps.
void ReportDatabaseProblems(std::string_view command, const std::string& problems, const fs::path& dir,
                            bool rebuildHelps, Context& context) {
  std::istringstream lines(problems);
  for (std::string line; std::getline(lines, line);) Complain(context, command) << line << '\n';
  if (rebuildHelps)
    Complain(context, command) << "rebuild it with: zorventala-cli build --force --dir " << dir.string() << '\n';
}

}  // namespace

std::unique_ptr<THuf> LoadStore(std::string_view command, const fs::path& dir, Context& context) {
  std::error_code error;
  if (!fs::exists(DatabasePath(dir), error) && !error) {  // before taking 159 MB for nothing
    Complain(context, command) << MissingDatabaseText(dir, context) << '\n';
    return nullptr;
  }
  auto store = std::make_unique<THuf>();
  const LoadResult loaded = store->LoadFromFile(DatabasePath(dir));
  if (!loaded.found && loaded.readError.empty()) {
    Complain(context, command) << MissingDatabaseText(dir, context) << '\n';
    return nullptr;
  }
  if (!loaded.Clean()) {
    ReportDatabaseProblems(command, DescribeLoadProblems(loaded), dir, RebuildHelps(loaded), context);
    return nullptr;
  }
  NoteDatabaseUsed(command, dir, context);
  return store;
}

bool OpenMappedStore(std::string_view command, const fs::path& dir, MappedStore& store, Context& context,
                     MappedFile::Access access) {
  const LoadResult opened = store.Open(DatabasePath(dir), access);
  if (!opened.found && opened.readError.empty()) {
    Complain(context, command) << MissingDatabaseText(dir, context) << '\n';
    return false;
  }
  if (!opened.Clean() || !store.IsOpen()) {
    ReportDatabaseProblems(command, DescribeLoadProblems(opened), dir, RebuildHelps(opened), context);
    return false;
  }
  NoteDatabaseUsed(command, dir, context);
  return true;
}

bool ReportDamageRead(std::string_view command, const MappedStore& store, const fs::path& dir, Context& context) {
  if (!store.Damaged()) return false;
  // A file changed under the query may be whole again by now.
  ReportDatabaseProblems(command, store.DescribeDamage() + '\n', dir, !store.Changed(), context);
  return true;
}

}  // namespace zv::cli
