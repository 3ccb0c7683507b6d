// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli_options.h"

#include <charconv>
#include <cstdlib>
#include <ostream>
#include <system_error>

#include "database/file_format.h"
#include "database/user_data_directory.h"

namespace zv::cli {

namespace {

// Reads a command's arguments into an Invocation and settles which directory its database is in.
// ParseInvocation separates options from plain words, checks each option against the set the
// command accepts, and stops at the first mistake with a message and false. If the command takes
// --dir but not --user-data and no directory was given, it then looks for an existing file.
// UseUserDataDir is a separate step that replaces the directory after parsing, and ExpectNoWords
// rejects leftover words.
std::optional<fs::path> UserDataDir() { return UserDataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

// Whether a database file is at dir; an error other than its absence counts
// as present, so that opening it reports what is wrong.
bool DatabaseFileIsAt(const fs::path& dir) {
  // The left side runs first and fills in error, which is then read on the right; a file that is
  // merely absent leaves it clear.
  std::error_code error;
  return fs::exists(DatabasePath(dir), error) || error;
}

// The current directory's file, else the one in the user's data directory;
// with neither, the current directory, whose missing file is then reported
// naming both places.
fs::path LookUpDatabaseDir(Context& context) {
  // Both fields are left in the context so that a later message can tell that a search took place
  // and where.
  context.databaseLookedUp = true;
  context.userDataDir = UserDataDir();
  const fs::path here = ".";
  // The order matters: the user directory is dereferenced only once it is known to exist, and a
  // file in the current directory wins over it.
  if (DatabaseFileIsAt(here) || !context.userDataDir || !DatabaseFileIsAt(*context.userDataDir)) return here;
  return *context.userDataDir;
}

// Succeeds only if the whole text is one number in range: "12x" stops early, "" has no digits, and
// from_chars accepts neither leading spaces nor a plus sign.
template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

bool ParseInvocation(std::string_view command, Arguments args, unsigned accepted, Context& context,
                     Invocation& invocation) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A single dash does not make an option, so "-x" is kept as a word, while a bare "--" goes on
    // and ends up as an unknown option.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      invocation.words.push_back(arg);
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string> value;
    // Only the first equals sign splits, so "--dir=a=b" gives the value "a=b". "--dir=" gives a
    // value that is present but empty, which differs from having none.
    if (const auto equals = name.find('='); equals != std::string_view::npos) {
      value = std::string(name.substr(equals + 1));
      name = name.substr(0, equals);
    }
    // Uses the value after the equals sign if there is one, else consumes the next argument by
    // advancing the loop's own index. That argument is taken whatever it looks like, so "--dir
    // --json" names a directory "--json".
    const auto takeValue = [&](std::string_view what) -> bool {
      if (value) return true;
      if (i + 1 == args.size()) {
        Complain(context, command) << name << " needs " << what << '\n';
        return false;
      }
      value = args[++i];
      return true;
    };

    // An option the command does not accept fails its condition here and falls through to the
    // unknown option message, as does a switch given a value, such as "--force=1". When an option
    // is repeated, the last value stands.
    if (name == "--dir" && (accepted & DirOption)) {
      if (!takeValue("a directory")) return false;
      if (value->empty()) {
        Complain(context, command) << "--dir needs a directory\n";
        return false;
      }
      invocation.dir = *value;
      invocation.dirGiven = true;
    } else if (name == "--user-data" && (accepted & UserDataOption) && !value) {
      invocation.userData = true;
    } else if (name == "--force" && (accepted & ForceOption) && !value) {
      invocation.force = true;
    } else if (name == "--json" && (accepted & JsonOption) && !value) {
      invocation.json = true;
    } else if (name == "--batch" && (accepted & BatchOption) && !value) {
      invocation.batch = true;
    } else if (name == "--distance" && (accepted & DistanceOption)) {
      if (!takeValue("a distance")) return false;
      int distance = -1;
      // Text that is not a number is caught first; the range test then keeps the stored distance
      // within 0 to MaxPackedDistance for the commands that use it.
      if (!ParseNumber(*value, distance) || distance < 0 || distance > MaxPackedDistance) {
        Complain(context, command) << "--distance needs a whole number from 0 to " << MaxPackedDistance << ", not '"
                                   << *value << "'\n";
        return false;
      }
      invocation.distance = distance;
    } else if (name == "--seed" && (accepted & SeedOption)) {
      if (!takeValue("a number")) return false;
      uint64_t seed = 0;
      if (!ParseNumber(*value, seed)) {
        Complain(context, command) << "--seed needs a whole number from 0 to 18446744073709551615, not '" << *value
                                   << "'\n";
        return false;
      }
      invocation.seed = seed;
    } else if (name == "--band" && (accepted & BandOption)) {
      if (!takeValue("a band")) return false;
      invocation.band = ParseBand(*value);
      if (!invocation.band) {
        Complain(context, command) << "--band needs easy, medium or hard, not '" << *value << "'\n";
        return false;
      }
    } else {
      Complain(context, command) << "unknown option '" << arg << "' (see zorventala-cli --help)\n";
      return false;
    }
  }
  // Checked after the loop, so the conflict is found in whichever order the two were given.
  if (invocation.dirGiven && invocation.userData) {
    Complain(context, command) << "--dir and --user-data name two places; give one\n";
    return false;
  }
  // A command that may write the database (build) writes where it is told,
  // by default here; the others read the file wherever it was put.
  if ((accepted & DirOption) && !(accepted & UserDataOption) && !invocation.dirGiven)
    invocation.dir = LookUpDatabaseDir(context);
  return true;
}

bool ExpectNoWords(std::string_view command, const Invocation& invocation, Context& context) {
  if (invocation.words.empty()) return true;
  Complain(context, command) << "unexpected argument '" << invocation.words.front() << "'\n";
  return false;
}

bool UseUserDataDir(std::string_view command, Invocation& invocation, Context& context) {
  const std::optional<fs::path> dir = UserDataDir();
  if (!dir) {
    Complain(context, command) << "--user-data: neither XDG_DATA_HOME nor HOME is an absolute path\n";
    return false;
  }
  std::error_code error;
  // Makes missing parent directories too, and a directory that already exists is no error. The
  // invocation's directory changes only after this has succeeded.
  fs::create_directories(*dir, error);
  if (error) {
    Complain(context, command) << "cannot make " << dir->string() << ": " << error.message() << '\n';
    return false;
  }
  invocation.dir = *dir;
  return true;
}

}  // namespace zv::cli
