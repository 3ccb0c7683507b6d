// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/cli_json.h"
#include "app/version.h"
#include "board/moves.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "database/build.h"
#include "database/difficulty.h"
#include "database/explore.h"
#include "database/stores.h"
#include "distance_fixture.h"
#include "squares.h"
#include "temp_dir.h"

namespace zv {
namespace {

// Runs the command line inside the test process, with string streams in place of the standard
// ones, and checks the exit status, the output text and the error text together. Cli makes the
// call and returns a CliRun; the fixture's Run does the same after adding --dir for a shared
// database that is right only near the goal. Expected answers are literals, or come from the
// library functions reading the same data, or from another output form of the same command. The
// current directory and the environment belong to the whole process, so tests that change them
// must put them back.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// The arguments start at the command's name, without a program name. The default input is empty,
// so a command that reads standard input meets its end at once instead of waiting for the
// terminal.
CliRun Cli(std::vector<std::string> args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = RunCli(args, in, out, err);
  return {status, out.str(), err.str()};
}

// A case's arguments as they would be typed, for the message of a failure.
std::string JoinedArguments(const std::vector<std::string>& args) {
  // The separator depends on text still being empty, so the first argument gets no leading space:
  // {"squares", "0"} becomes "squares 0".
  std::string text;
  for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
  return text;
}

TEST(Cli, IndexAndSquares) {
  // The same ten squares, given as separate lower-case arguments in one order and as a single
  // upper-case, comma-separated argument in another, must give one index: order, case and
  // separator don't count.
  EXPECT_EQ(Cli({"index", "h5", "g6", "h6", "f7", "g7", "h7", "e8", "f8", "g8", "h8"}).out, "44989\n");
  EXPECT_EQ(Cli({"index", "H8,G8,F8,E8,H7,G7,F7,H6,G6,H5"}).out, "44989\n");
  // Indices run from 0 to 254186855, which is one for each way to put ten pieces on the 36 squares
  // c3 to h8: 36 choose 10 is 254186856. Both ends are checked here.
  EXPECT_EQ(Cli({"squares", "0"}).out, "e7 f7 g7 h7 c8 d8 e8 f8 g8 h8\n");
  EXPECT_EQ(Cli({"squares", "254186855"}).out, "c3 d3 e3 f3 g3 h3 c4 d4 e4 h8\n");
}

TEST(Cli, MovesOfTheGoalInGenerationOrder) {
  const CliRun run = Cli({"moves", "44989"});
  EXPECT_EQ(run.status, ExitOk);
  std::istringstream lines(run.out);
  std::vector<std::string> notations;
  for (std::string line; std::getline(lines, line);) {
    // Each line is the move, a tab and the index of the resulting placement; a line without a tab
    // ends the test before substr could use a bad length.
    const auto tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    notations.push_back(line.substr(0, tab));
  }
  // The order is part of the contract: first the one-square steps, piece by piece, then the jumps
  // over a neighbouring piece, such as h6f6 over g6. Sorting the output would break this test.
  EXPECT_EQ(notations, (std::vector<std::string>{"h5g5", "h5h4", "g6f6", "g6g5", "f7e7", "f7f6", "e8d8", "e8e7", "h6f6",
                                                 "h6h4", "g7e7", "g7g5", "f8d8", "f8f6"}));
  EXPECT_EQ(run.out.substr(0, 5), "h5g5\t");
  // The goal with h5 moved to g5 is indexed separately and compared with the first line's second
  // field. That field starts at offset 5, after the four characters of "h5g5" and the tab.
  EXPECT_EQ(Cli({"index", "g5", "g6", "h6", "f7", "g7", "h7", "e8", "f8", "g8", "h8"}).out,
            run.out.substr(5, run.out.find('\n') - 5) + "\n");
}

TEST(Cli, BadInputIsReportedWithStatusTwo) {
  // Grouped roughly by command. Several sit just past a limit: index 254186856 is one more than
  // the last, distance 32 one more than 31, and seed 18446744073709551616 is 2 to the 64th, one
  // more than a 64-bit unsigned number holds. Others give a command an option that belongs to
  // another one, or a value to an option that takes none.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"index"},
      {"index", "c3", "d3", "e3", "f3", "g3", "h3", "c4", "d4", "e4", "z9"},
      {"index", "c3", "c3", "e3", "f3", "g3", "h3", "c4", "d4", "e4", "f4"},
      {"squares", "c3", "d3"},
      {"moves", "254186856"},
      {"analyze"},
      {"analyze", "z9"},
      {"analyze", "h5", "h5"},
      {"analyze", "--dir"},
      {"analyze", "--dir="},
      {"analyze", "--force", "44989"},
      {"solve", "44989", "--depth", "3"},
      {"solve", "c3", "d3"},
      {"solve"},
      {"build", "now"},
      {"build", "--distance", "3"},
      {"build", "--force=yes"},
      {"random"},
      {"random", "--seed", "5"},
      {"random", "--distance"},
      {"random", "--distance", "32"},
      {"random", "--distance", "-1"},
      {"random", "--distance", "three"},
      {"random", "--distance", "3", "--seed", "-4"},
      {"random", "--distance", "3", "--seed", "18446744073709551616"},
      {"random", "--distance", "3", "c3"},
      {"stats", "--bogus"},
      {"stats", "44989"},
      {"verify", "c3"},
      {"verify", "--dir", "/", "--force"},
      {"analyze", "--batch", "44989"},
      {"analyze", "--json=yes", "44989"},
      {"random", "--distance", "3", "--json"},
      {"build", "--json"},
      {"solve", "--batch"},
      {"difficulty"},
      {"difficulty", "z9"},
      {"difficulty", "h5", "h5"},
      {"difficulty", "--batch", "44989"},
      {"difficulty", "--seed", "1", "44989"},
      {"random", "--distance", "3", "--band"},
      {"random", "--distance", "3", "--band", "extreme"},
      {"random", "--distance", "0", "--band", "easy"},
      {"random", "--distance", "22", "--band", "hard"},
      {"analyze", "--band", "easy", "44989"},
  };
  // All of these must be refused as usage errors before any result is printed, so a caller reading
  // standard output gets nothing at all. The cases name no database of their own, so they must
  // fail on their arguments alone.
  for (const auto& args : cases) {
    const CliRun run = Cli(args);
    const std::string named = "zorventala-cli " + JoinedArguments(args);
    EXPECT_EQ(run.status, ExitBadUsage) << named;
    EXPECT_TRUE(run.out.empty()) << named;
    EXPECT_FALSE(run.err.empty()) << named;
  }
}

TEST(Cli, VersionIsTheProjectVersion) {
  const CliRun run = Cli({"--version"});
  EXPECT_EQ(run.status, ExitOk);
  EXPECT_EQ(run.out, "zorventala-cli " + std::string(ProgramVersion) + "\n");
  EXPECT_TRUE(run.err.empty());
  // A --version that works but isn't mentioned in the help would fail here.
  EXPECT_NE(Cli({"--help"}).out.find("--version"), std::string::npos);
}

// The final newline adds no empty line at the end, so the size is the number of lines printed. An
// empty line in the middle is kept, and so is a carriage return.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The first word of each line of a section that starts with `lead` and
// then a word: the section runs from the line `heading` to a blank line (in
// the help) or to the next heading of its level (on the reference page).
std::set<std::string> FirstWords(const std::vector<std::string>& lines, const std::string& heading,
                                 std::string_view lead) {
  std::set<std::string> words;
  // The heading's own form picks the rule for the section's end. On the page, "### index" doesn't
  // end it, because its third character is '#' and not the space of "## ".
  const bool page = heading.starts_with("## ");
  auto at = std::find(lines.begin(), lines.end(), heading);
  // A missing heading gives an empty set, which the caller sees as a mismatch or as too small a
  // count.
  if (at == lines.end()) return words;
  for (++at; at != lines.end() && (page ? !at->starts_with("## ") : !at->empty()); ++at) {
    // A space right after the lead means a deeper indent, so the continuation lines of a help
    // entry aren't taken for new entries. With the lead of two spaces, "  solve ..." gives "solve"
    // and "      more text" gives nothing.
    if (!at->starts_with(lead) || at->size() <= lead.size() || (*at)[lead.size()] == ' ') continue;
    std::istringstream line(at->substr(lead.size()));
    std::string word;
    line >> word;
    words.insert(word);
  }
  return words;
}

// The help lists each command the reference page describes, with a
// synopsis whose every option is explained under Options; the program runs
// each of them, and no other.
TEST(Cli, HelpListsEveryCommandTheProgramRuns) {
  const CliRun run = Cli({"--help"});
  EXPECT_EQ(run.status, ExitOk);
  const std::vector<std::string> help = Lines(run.out);
  const std::set<std::string> listed = FirstWords(help, "Commands:", "  ");

  // The path is a macro set by the build, so the test reads the reference page itself and not a
  // copy of its list.
  std::ifstream page(ZV_CLI_REFERENCE_FILE);
  ASSERT_TRUE(page) << ZV_CLI_REFERENCE_FILE;
  std::vector<std::string> reference;
  for (std::string line; std::getline(page, line);) reference.push_back(line);
  const std::set<std::string> described = FirstWords(reference, "## Commands", "### ");
  // Guards against a vacuous pass: if neither heading were found, two empty sets would compare
  // equal.
  EXPECT_GE(described.size(), 10u);
  EXPECT_EQ(listed, described);

  for (const std::string& command : listed) {
    // An option no command knows makes each command stop at its arguments. The command's own name
    // in the error shows that it was recognised, since an unknown one gets a different message.
    const CliRun asked = Cli({command, "--no-such-option"});
    EXPECT_EQ(asked.status, ExitBadUsage) << command;
    EXPECT_TRUE(asked.err.starts_with("zorventala-cli " + command + ": ")) << asked.err;
  }
  EXPECT_TRUE(Contains(Cli({"no-such-command"}).err, "unknown command")) << "the program runs only these";

  // Every option of a synopsis, and only those, under Options.
  std::set<std::string> inSynopses;
  auto line = std::find(help.begin(), help.end(), "Commands:");
  for (; line != help.end() && !line->empty(); ++line)
    for (std::size_t at = line->find("--"); at != std::string::npos; at = line->find("--", at + 2)) {
      // The name runs over lower-case letters and hyphens, so "--user-data" stays whole while "]"
      // or "=" ends it. When the option is the last thing on the line, end is npos and the huge
      // length is cut by substr at the end of the line.
      const std::size_t end = line->find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
      inSynopses.insert(line->substr(at, end - at));
    }
  // As with the commands, a lower bound keeps two empty sets from passing as equal.
  EXPECT_GE(inSynopses.size(), 8u);
  EXPECT_EQ(inSynopses, FirstWords(help, "Options:", "  "));
  EXPECT_TRUE(Contains(run.out, DataFileName)) << "the database's file name, as it is on disk";
}

// One argument holding all ten squares; the commands split it themselves, so it can stand wherever
// a single POSITION is expected. Its index is 44989.
constexpr const char* Goal = "h5 g6 h6 f7 g7 h7 e8 f8 g8 h8";

TEST(CliDatabase, EveryDatabaseCommandReportsAMissingDatabaseWithStatusOne) {
  TempDir empty;
  const std::string dir = empty.path().string();
  // The arguments are all valid, so the absent file is the one thing left to report, and the
  // status is ExitFailure rather than ExitBadUsage.
  const std::vector<std::vector<std::string>> cases = {
      {"analyze", "--dir", dir, Goal},
      {"solve", "--dir", dir, "44989"},
      {"random", "--dir", dir, "--distance", "3"},
      {"random", "--dir", dir, "--distance", "3", "--band", "hard"},
      {"difficulty", "--dir", dir, "44989"},
      {"stats", "--dir", dir},
      {"verify", "--dir", dir},
  };
  for (const auto& args : cases) {
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, ExitFailure) << JoinedArguments(args);
    EXPECT_TRUE(run.out.empty()) << JoinedArguments(args);
    EXPECT_TRUE(Contains(run.err, "no database at " + DatabasePath(empty.path()).string())) << run.err;
    // The advice must repeat the directory that was asked for, so that it can be typed as it
    // stands.
    EXPECT_TRUE(Contains(run.err, "zorventala-cli build --dir " + dir)) << run.err;
  }
}

TEST(CliDatabase, AnalyzeWithOtherThanTenPiecesShowsTheMessageAloneWithoutADatabase) {
  TempDir empty;
  // Nine, eleven, one and no pieces: a lone comma is a separator with nothing around it and parses
  // as an empty placement. None of these is an error; the message goes to standard output with
  // status 0, even though the directory holds no database.
  for (const char* position : {"g6 h6 f7 g7 h7 e8 f8 g8 h8", "c3 h5 g6 h6 f7 g7 h7 e8 f8 g8 h8", "c3", ","}) {
    const CliRun run = Cli({"analyze", "--dir", empty.path().string(), position});
    EXPECT_EQ(run.status, ExitOk) << position;
    EXPECT_EQ(run.out, "Число фишек не равно 10\n") << position;
    EXPECT_TRUE(run.err.empty()) << position;
  }
}

// The environment variables and the current directory of a test, restored
// at the end of its scope.
class ScopedPlace {
 public:
  // Only variables that are set are recorded, with their values copied into strings, because the
  // pointer getenv returns may not outlive a later setenv.
  ScopedPlace() : previousDir_(std::filesystem::current_path()) {
    for (const char* name : {"XDG_DATA_HOME", "HOME"})
      if (const char* value = std::getenv(name)) previous_.emplace_back(name, value);
  }
  // A copy would restore the same state a second time, perhaps after another scope had changed it.
  ScopedPlace(const ScopedPlace&) = delete;
  ScopedPlace& operator=(const ScopedPlace&) = delete;
  ~ScopedPlace() {
    // Both variables are unset before the recorded ones are set again. Without that step, a
    // variable that was absent at the start and set by the test would leak into the tests that
    // follow.
    std::filesystem::current_path(previousDir_);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    for (const auto& [name, value] : previous_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  // nullptr unsets.
  static void Set(const char* name, const char* value) {
    if (value == nullptr)
      ::unsetenv(name);
    else
      ::setenv(name, value, 1);
  }

 private:
  std::filesystem::path previousDir_;
  std::vector<std::pair<std::string, std::string>> previous_;
};

// Without --dir a query reads the current directory's file, else the one in
// the user's data directory, where the menu entry's window keeps it; nothing
// found names both places.
TEST(CliDatabaseLookup, CurrentDirectoryFirstThenTheUserDataDirectory) {
  const std::filesystem::path fixture = DatabasePath(NearGoalDatabaseDir());
  // What a place holds: no file, a link to the shared near-goal database, or 1000 bytes of a file
  // that needs 254186856.
  enum class File { None, Sound, Short };
  struct Case {
    const char* name;
    File here;
    File data;
    int status;
    std::string err;  // the whole of it; DATA stands for the data directory
  };
  // The errors are compared whole, so they also fix when nothing is said: a file found in the
  // current directory is used silently, while one from the data directory is announced.
  const Case cases[] = {
      {"only in the data directory", File::None, File::Sound, ExitOk,
       "zorventala-cli analyze: using DATA/Зорвентала.dat\n"},
      {"in both: the current directory's", File::Sound, File::Short, ExitOk, ""},
      // A file here is used, damaged or not: another one elsewhere would
      // hide what is wrong with it.
      {"a short file here", File::Short, File::Sound, ExitFailure,
       "zorventala-cli analyze: the database is incomplete: 1000 bytes instead of 254186856; the missing distances "
       "read 0\n"
       "zorventala-cli analyze: rebuild it with: zorventala-cli build --force --dir .\n"},
      {"in neither", File::None, File::None, ExitFailure,
       "zorventala-cli analyze: no database in the current directory nor in DATA; compute it with: "
       "zorventala-cli build --user-data (or build, for the current directory)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedPlace place;
    TempDir here, home;
    // The program adds the last part, "zorventala", itself, which is why XDG_DATA_HOME is set
    // below to the "data" directory above it.
    const std::filesystem::path data = home.path() / "data" / "zorventala";
    std::filesystem::create_directories(data);
    for (const auto& [dir, file] : {std::pair{here.path(), c.here}, std::pair{data, c.data}}) {
      // A link makes the full-size fixture appear in the place without copying some 254 million
      // bytes for each case.
      if (file == File::Sound) std::filesystem::create_symlink(fixture, DatabasePath(dir));
      if (file == File::Short) WriteDatabaseFile(DatabasePath(dir), std::vector<uint8_t>(1000, 5));
    }
    ScopedPlace::Set("XDG_DATA_HOME", (home.path() / "data").c_str());
    std::filesystem::current_path(here.path());

    const CliRun run = Cli({"analyze", Goal});
    std::string expected = c.err;
    // The temporary directory's name is known only at run time. The search minds case, so the
    // "data" in "--user-data" is left alone, and no expected text holds DATA more than once.
    if (const auto at = expected.find("DATA"); at != std::string::npos) expected.replace(at, 4, data.string());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, expected);
    // The goal's caption is its distance, 0. For a failed case the expected text is empty, and the
    // first two characters are empty only if nothing was printed.
    EXPECT_EQ(run.out.substr(0, 2), c.status == ExitOk ? "0\n" : "");
  }
}

TEST(CliDatabaseLookup, DirIsTheOnlyPlaceLookedAtAndMissingDataDirectoryIsSaid) {
  ScopedPlace place;
  TempDir here, home, given;
  // The place derived from HOME when XDG_DATA_HOME is unset: .local/share below it, then the
  // program's own directory.
  const std::filesystem::path data = home.path() / ".local" / "share" / "zorventala";
  std::filesystem::create_directories(data);
  std::filesystem::create_symlink(DatabasePath(NearGoalDatabaseDir()), DatabasePath(data));
  ScopedPlace::Set("XDG_DATA_HOME", nullptr);
  ScopedPlace::Set("HOME", home.path().c_str());
  std::filesystem::current_path(here.path());

  EXPECT_EQ(Cli({"solve", Goal}).status, ExitOk);  // through HOME, with XDG_DATA_HOME unset
  // A sound database still lies in the data directory, yet naming an empty directory fails: --dir
  // replaces the search instead of putting one more place in front of it.
  const CliRun givenDir = Cli({"solve", "--dir", given.path().string(), Goal});
  EXPECT_EQ(givenDir.status, ExitFailure);
  EXPECT_TRUE(Contains(givenDir.err, "no database at " + DatabasePath(given.path()).string())) << givenDir.err;

  // With both variables gone and no file in the current directory there is no second place to
  // name, so the message differs from the one for a data directory that was searched and found
  // empty.
  ScopedPlace::Set("HOME", nullptr);
  const CliRun nowhere = Cli({"stats"});
  EXPECT_EQ(nowhere.status, ExitFailure);
  EXPECT_EQ(nowhere.err,
            "zorventala-cli stats: no database in the current directory, and no data directory (neither "
            "XDG_DATA_HOME nor HOME is an absolute path); compute it with: zorventala-cli build\n");
}

// build writes here, or with --user-data into the data directory, which it
// makes; never into the place a query would find by looking.
TEST(CliDatabaseLookup, BuildWritesWhereItIsToldNotWhereAQueryLooks) {
  ScopedPlace place;
  TempDir here, home;
  std::filesystem::current_path(here.path());
  // Neither "new" nor "data" exists yet, and the directories are made further down only for the
  // case that needs a file in them.
  const std::filesystem::path dataHome = home.path() / "new" / "data";
  ScopedPlace::Set("XDG_DATA_HOME", dataHome.c_str());
  const std::filesystem::path data = dataHome / "zorventala";

  // An existing file stops the build before any work, and shows where it
  // would have written.
  const CliRun both = Cli({"build", "--user-data", "--force", "--dir=."});
  EXPECT_EQ(both.status, ExitBadUsage);
  EXPECT_EQ(both.err, "zorventala-cli build: --dir and --user-data name two places; give one\n");
  std::filesystem::create_directories(data);
  // Three bytes are enough, since without --force the mere existence of the file stops the build.
  WriteDatabaseFile(DatabasePath(data), std::vector<uint8_t>(3, 0));
  const CliRun existing = Cli({"build", "--user-data"});
  EXPECT_EQ(existing.status, ExitFailure);
  EXPECT_EQ(existing.err, "zorventala-cli build: " + DatabasePath(data).string() +
                              " already exists; use --force to compute it again\n");

  // The situation is now reversed, with a file in the current directory and none in the data
  // directory. A plain build must trip over the local one and not mention the other place.
  WriteDatabaseFile(DatabasePath(here.path()), std::vector<uint8_t>(3, 0));
  std::filesystem::remove(DatabasePath(data));
  const CliRun local = Cli({"build"});
  EXPECT_EQ(local.status, ExitFailure);
  EXPECT_TRUE(Contains(local.err, "Зорвентала.dat already exists")) << local.err;
  EXPECT_FALSE(Contains(local.err, data.string())) << local.err;

  // With a plain file called "new" in the path, new/data/zorventala can't be created. The inner
  // scope closes the stream, so the file is there before build runs.
  std::filesystem::remove_all(home.path() / "new");
  {
    std::ofstream blocker(home.path() / "new");  // a file where the directory should go
  }
  const CliRun blocked = Cli({"build", "--user-data"});
  EXPECT_EQ(blocked.status, ExitFailure);
  EXPECT_TRUE(Contains(blocked.err, "zorventala-cli build: cannot make " + data.string() + ": ")) << blocked.err;

  // A relative XDG_DATA_HOME counts as not set at all, so with HOME gone as well there is no data
  // directory to write to.
  ScopedPlace::Set("XDG_DATA_HOME", "relative");
  ScopedPlace::Set("HOME", nullptr);
  const CliRun homeless = Cli({"build", "--user-data"});
  EXPECT_EQ(homeless.status, ExitFailure);
  EXPECT_EQ(homeless.err, "zorventala-cli build: --user-data: neither XDG_DATA_HOME nor HOME is an absolute path\n");
}

// A successor of p. Moves are reversible, so analysing it reads p's byte.
TPosition FirstSuccessor(const TPosition& p) {
  // The first generated move is taken without a check, so p must have at least one legal move.
  auto moves = std::make_unique<TMoveList>();
  GenerateSuccessors(p, *moves);
  return (*moves)[0];
}

// A database file of full length in dir, every byte 0 but the one at offset
// and those the spot check at opening reads: sparse, so that it costs nothing
// to make.
void WriteDatabaseDamagedAt(const std::filesystem::path& dir, int32_t offset, uint8_t value) {
  const std::filesystem::path path = DatabasePath(dir);
  WriteZeroDatabasePassingTheSpotCheck(path);
  // Opening for both reading and writing keeps the existing contents; for writing alone, the
  // stream would cut the file to nothing and lose its full length.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  // A placement's index is also the offset of its byte, so this damages exactly the placement with
  // that index.
  file.seekp(offset);
  file.put(static_cast<char>(value));
}

// Problems of the file that the window would load anyway: the command line
// refuses them with the loader's own description.
TEST(CliDatabase, DamagedOrShortDatabaseIsRefusedWithStatusOne) {
  TempDir shortFile, badByte;
  WriteDatabaseFile(DatabasePath(shortFile.path()), std::vector<uint8_t>(1000, 5));
  // Distances end at 31, so 99 can't be one. The file's length is right, which leaves the byte
  // itself as the only thing to complain about.
  WriteDatabaseDamagedAt(badByte.path(), 123456789, 99);
  // analyze, solve and difficulty read only the bytes they need, so they are
  // asked about the damaged placement itself; random reads every byte of the
  // mapped file, stats loads the whole file into the packed store.
  const std::string damagedIndex = "123456789";
  struct Case {
    // A reference to one of the two directories above, which must outlive the cases: they delete
    // nothing and own nothing.
    const TempDir& dir;
    std::string expected;       // from stats, which loads the whole file
    std::string expectedQuery;  // from analyze, solve and random, which read the mapped file
  };
  const Case cases[] = {
      {shortFile, "the database is incomplete: 1000 bytes instead of 254186856",
       "the database is incomplete: 1000 bytes instead of 254186856"},
      {badByte, "the database is damaged: 1 byte(s) above 31, the first at offset 123456789 (value 99)",
       "the database is damaged: the byte at offset 123456789 is 99, above 31"},
  };
  // Each fault is put to every command in the list, with --dir before or after the other options
  // and in both spellings, so the refusal can't depend on how the directory was given.
  for (const Case& c : cases) {
    const std::string dir = c.dir.path().string();
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"analyze", "--dir", dir, damagedIndex},
             {"solve", "--dir=" + dir, damagedIndex},
             {"random", "--distance", "1", "--dir", dir},
             {"random", "--distance", "1", "--band", "easy", "--dir", dir},
             {"difficulty", "--dir", dir, damagedIndex},
             {"stats", "--dir", dir},
         }) {
      const CliRun run = Cli(args);
      // The two ways of reading word a bad byte differently: a whole load counts the bad bytes and
      // gives the first, while a query names the one byte it ran into. For the short file the two
      // texts are the same.
      const bool query = args[0] != "stats";
      EXPECT_EQ(run.status, ExitFailure) << JoinedArguments(args);
      EXPECT_TRUE(run.out.empty());
      EXPECT_TRUE(Contains(run.err, "zorventala-cli " + args[0] + ": " + (query ? c.expectedQuery : c.expected)))
          << run.err;
      EXPECT_TRUE(Contains(run.err, "build --force --dir " + dir)) << run.err;
    }
  }
  // verify finds the short file's fault at once; the damaged byte is looked
  // for through the whole file, by the full tier's test below.
  const CliRun verify = Cli({"verify", "--dir", shortFile.path().string()});
  EXPECT_EQ(verify.status, ExitFailure);
  EXPECT_TRUE(Contains(verify.err, "is not a sound database")) << verify.err;

  // A query that reads the damaged byte only as a move's destination is
  // refused too; one that never reads it is answered.
  TPosition damaged;
  // Turns the damaged offset back into its placement, to find a neighbour whose own byte is fine
  // but one of whose moves leads to the bad one.
  UnrankPosition(123456789, damaged);
  const TPosition neighbour = FirstSuccessor(damaged);
  const std::string dir = badByte.path().string();
  const CliRun next = Cli({"analyze", "--dir", dir, SquaresText(neighbour)});
  EXPECT_EQ(next.status, ExitFailure);
  EXPECT_TRUE(Contains(next.err, "the byte at offset 123456789 is 99")) << next.err;
  EXPECT_TRUE(next.out.empty());
  // The goal and its fourteen successors don't touch the damaged offset, so the answer comes with
  // status 0. Damage is noticed when its byte is read, not when the file is opened.
  const CliRun clean = Cli({"analyze", "--dir", dir, Goal});
  EXPECT_EQ(clean.status, ExitOk) << clean.err;
  EXPECT_EQ(clean.out.substr(0, 2), "0\n");
}

TEST(CliWholeFile, VerifyRefusesADatabaseDamagedInOneByte) {
#ifdef ZV_SANITIZED_BUILD
  GTEST_SKIP() << "verifies a full-size database: minutes under the sanitizers; the release build runs it";
#endif
  TempDir badByte;
  // One wrong byte in a file of full length: the size gives nothing away, so verify has to find it
  // by reading the contents.
  WriteDatabaseDamagedAt(badByte.path(), 123456789, 99);
  const CliRun verify = Cli({"verify", "--dir", badByte.path().string()});
  EXPECT_EQ(verify.status, ExitFailure);
  EXPECT_TRUE(Contains(verify.err, "is not a sound database")) << verify.err;
}

TEST(CliDatabase, BuildRefusesToReplaceADatabaseWithoutForce) {
  TempDir dir;
  const std::vector<uint8_t> old = {1, 2, 3};
  WriteDatabaseFile(DatabasePath(dir.path()), old);
  const CliRun run = Cli({"build", "--dir", dir.path().string()});
  EXPECT_EQ(run.status, ExitFailure);
  EXPECT_TRUE(Contains(run.err, DatabasePath(dir.path()).string() + " already exists; use --force")) << run.err;
  // The old length of three bytes shows that the refusal came before the file was opened for
  // writing.
  EXPECT_EQ(std::filesystem::file_size(DatabasePath(dir.path())), old.size());

  // Unlike --user-data, --dir doesn't create the directory it names; the last check makes sure
  // that the failed call left none behind.
  const CliRun nowhere = Cli({"build", "--dir", (dir.path() / "missing").string()});
  EXPECT_EQ(nowhere.status, ExitFailure);
  EXPECT_TRUE(Contains(nowhere.err, "not a directory")) << nowhere.err;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

TEST(CliDatabase, BuildOfAnUnwritableDirectoryFailsBeforeComputing) {
  // The current directory deleted: not even root can write there.
  const TempDir dir;
  // Must be taken before the directory is removed, since a deleted current directory can no longer
  // be asked for its path.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::create_directory(dir.path() / "gone");
  std::filesystem::current_path(dir.path() / "gone");
  std::filesystem::remove(dir.path() / "gone");
  const CliRun deleted = Cli({"build", "--dir", "."});
  // Put back before the checks and before the temporary directory goes, so that later tests don't
  // run from a directory that no longer exists.
  std::filesystem::current_path(previous);
  EXPECT_EQ(deleted.status, ExitFailure);
  EXPECT_TRUE(Contains(deleted.err, "zorventala-cli build: cannot write to .: ")) << deleted.err;

  // Permission bits don't stop root, so the second half would fail for no fault of the program.
  // The first half has already been checked by this point.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write in a directory without write permission";
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const CliRun run = Cli({"build", "--dir", dir.path().string()});
  EXPECT_EQ(run.status, ExitFailure);
  EXPECT_TRUE(Contains(run.err, "cannot write to " + dir.path().string())) << run.err;
}

// The commands on a database with the true distances up to four moves from
// the goal and 31 everywhere else.
class CliOnDatabase : public testing::Test {
 protected:
  // Several tests write this radius out as a literal 4, as in "--distance=4", "distance 4" and
  // "solved in 4, optimal 4". Changing the fixture's depth means changing those too.
  static constexpr int Depth = NearGoalDepth;

  static void SetUpTestSuite() {
    // A borrowed pointer to data shared beyond this suite, so the teardown leaves it alone. The
    // other two are owned here and are allocated afresh whenever a suite with this fixture starts,
    // which replaces the stale pointers left by an earlier teardown.
    distances = &SharedNearGoalFile();
    dir = new std::filesystem::path(NearGoalDatabaseDir());
    store = new THuf;
    ASSERT_TRUE(store->LoadFromFile(DatabasePath(*dir)).Clean());
  }
  static void TearDownTestSuite() {
    delete store;
    delete dir;
  }

  static CliRun Run(std::vector<std::string> args, const std::string& input = "") {
    // The option goes right after the command's name, so {"analyze", Goal} becomes analyze --dir
    // DIR Goal. The list must therefore hold at least the command.
    args.insert(args.begin() + 1, {"--dir", dir->string()});
    return Cli(std::move(args), input);
  }

  static int32_t FirstIndexAt(int distance) { return distances->FirstIndexAt(distance); }

  static inline const NearGoalFile* distances = nullptr;
  static inline std::filesystem::path* dir = nullptr;
  static inline THuf* store = nullptr;
};

TEST_F(CliOnDatabase, AnalyzePrintsCaptionRowsAndPieceBests) {
  const CliRun goal = Run({"analyze", Goal});
  EXPECT_EQ(goal.status, ExitOk) << goal.err;
  // A row's total is the move itself plus the distance after it. Every move from the goal leads to
  // distance 1, so all fourteen rows show 1 + 1 = 2. The pieces on h7, g8 and h8 can't move and
  // are missing from the last line.
  EXPECT_EQ(goal.out,
            "0\n"
            "h5g5\t2\nh5h4\t2\ng6f6\t2\ng6g5\t2\nf7e7\t2\nf7f6\t2\ne8d8\t2\ne8e7\t2\n"
            "h6f6\t2\nh6h4\t2\ng7e7\t2\ng7g5\t2\nf8d8\t2\nf8f6\t2\n"
            "pieces h5=2 g6=2 h6=2 f7=2 g7=2 e8=2 f8=2\n");
  EXPECT_TRUE(goal.err.empty());

  // Two moves out: the best rows lead back towards the goal, the rest away.
  const TPosition two = Unranked(FirstIndexAt(2));
  const CliRun run = Run({"analyze", SquaresText(two)});
  ASSERT_EQ(run.status, ExitOk) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "2");
  // From distance 2 a best move leaves 1, and 1 + 1 gives the caption's 2 again. A larger total in
  // the first row would mean that the best move wasn't listed first.
  EXPECT_EQ(lines[1].substr(lines[1].find('\t')), "\t2");
  EXPECT_EQ(lines.back().substr(0, 7), "pieces ");
  int previous = 0;
  // Skips the caption at the front and the pieces line at the back; the totals between them must
  // never fall.
  for (std::size_t k = 1; k + 1 < lines.size(); ++k) {
    const int total = std::stoi(lines[k].substr(lines[k].find('\t') + 1));
    EXPECT_LE(previous, total) << lines[k];
    previous = total;
  }
}

TEST_F(CliOnDatabase, SolvePrintsTheWindowsOptimalLine) {
  for (const int distance : {1, Depth}) {
    const int32_t start = FirstIndexAt(distance);
    const CliRun run = Run({"solve", std::to_string(start)});
    ASSERT_EQ(run.status, ExitOk) << run.err;
    // The expected line is worked out from the packed store, while the command reads the mapped
    // file, so this also checks that the two ways of reading agree.
    const OptimalLineResult line = OptimalLine(Unranked(start), *store);
    ASSERT_TRUE(line.ok);
    std::string expected;
    for (const LineStep& step : line.steps) expected += step.notation + "\t" + std::to_string(step.distanceLeft) + "\n";
    EXPECT_EQ(run.out, expected);
    // One line for each move, the last of them leaving distance 0. The goal itself, checked below,
    // therefore prints nothing at all and still succeeds.
    EXPECT_EQ(Lines(run.out).size(), static_cast<std::size_t>(distance));
    EXPECT_EQ(run.out.substr(run.out.size() - 3), "\t0\n");
  }

  const CliRun goal = Run({"solve", Goal});
  EXPECT_EQ(goal.status, ExitOk);
  EXPECT_EQ(goal.out, "");

  // A way down from 31 needs a neighbour at 30, and this file holds no values but 0 to 4 and 31,
  // so the search for a line has to give up.
  const CliRun lost = Run({"solve", std::to_string(FirstIndexAt(31))});
  EXPECT_EQ(lost.status, ExitFailure);
  EXPECT_TRUE(lost.out.empty());
  EXPECT_TRUE(Contains(lost.err, "zorventala-cli solve: the database has no way down from")) << lost.err;
}

TEST_F(CliOnDatabase, RandomDrawsAPlacementOfTheDistanceRepeatablyBySeed) {
  const CliRun first = Run({"random", "--distance", std::to_string(Depth), "--seed", "7"});
  ASSERT_EQ(first.status, ExitOk) << first.err;
  const ParsedPosition drawn = ParsePosition(first.out);
  ASSERT_TRUE(drawn.ok) << first.out;
  // The output is parsed and written again, which shows that the squares come in the usual order
  // and spacing and not merely in a readable form.
  EXPECT_EQ(first.out, SquaresText(drawn.position) + "\n");
  EXPECT_EQ(store->GetValue(RankPosition(drawn.position)), Depth);
  // The same options in another order and with "=" must draw the same placement: the seed and the
  // distance alone decide it.
  EXPECT_EQ(Run({"random", "--seed=7", "--distance=4"}).out, first.out);
  EXPECT_EQ(first.out, SquaresText(RandomPlacementAtDistance(Depth, 7, *store).position) + "\n");

  // Only the goal is at distance 0, so even a draw without a seed has one possible result.
  const CliRun unseeded = Run({"random", "--distance", "0"});
  EXPECT_EQ(unseeded.status, ExitOk);
  EXPECT_EQ(unseeded.out, SquaresText(GoalPosition()) + "\n");

  // 20 is a valid distance, so this isn't a usage error; the database simply holds no such
  // placement.
  const CliRun none = Run({"random", "--distance", "20"});
  EXPECT_EQ(none.status, ExitFailure);
  EXPECT_TRUE(none.out.empty());
  EXPECT_TRUE(Contains(none.err, "no placement is at distance 20")) << none.err;
}

TEST_F(CliOnDatabase, StatsDrawsTheCountsAsABarChart) {
  const CliRun run = Run({"stats"});
  ASSERT_EQ(run.status, ExitOk) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // One line for each distance from 0 to 31, so that a line's number is its distance, then the
  // summary.
  ASSERT_EQ(lines.size(), 33u);
  const auto& levels = distances->CountPerLevel();
  // The bars are scaled to the largest count, which gets 50 marks, but a count above zero always
  // shows at least one. A single placement among 254186856 still gets a '#', while the empty level
  // 5 gets none.
  EXPECT_EQ(lines[0], " 0           1 |#");
  EXPECT_EQ(lines[1], " 1          14 |#");
  char expected[64];
  std::snprintf(expected, sizeof expected, " 4 %11lld |#", static_cast<long long>(levels[4]));
  EXPECT_EQ(lines[4], expected);
  EXPECT_EQ(lines[5], " 5           0 |");
  int64_t near = 0;
  for (const int64_t count : levels) near += count;
  // Everything outside the known levels was filled with 31, so that row must hold all the
  // placements less those near the goal.
  std::snprintf(expected, sizeof expected, "31 %11lld |", static_cast<long long>(PositionCount - near));
  EXPECT_EQ(lines[31], expected + std::string(50, '#'));
  EXPECT_EQ(lines[32], "max distance 31");
}

// verify reads every placement of a full-size file and checks its moves:
// some 20 s of CPU time, so these are in the full tier (tests/CMakeLists.txt).
class CliWholeFileOnDatabase : public CliOnDatabase {};

TEST_F(CliWholeFileOnDatabase, VerifyReportsTheFaultsOfAnIncompleteSearch) {
#ifdef ZV_SANITIZED_BUILD
  GTEST_SKIP() << "verifies a full-size database: minutes under the sanitizers; the release build runs it";
#endif
  const CliRun run = Run({"verify"});
  EXPECT_EQ(run.status, ExitFailure);
  EXPECT_TRUE(run.out.empty());
  const std::vector<std::string> lines = Lines(run.err);
  // The first line names the file and the following ones, indented by two spaces, give the faults.
  // The filler 31 right next to distance 4 is what verify has to object to.
  ASSERT_GE(lines.size(), 2u) << run.err;
  EXPECT_TRUE(Contains(lines[0], DatabasePath(*dir).string() + " is not a sound database: ")) << run.err;
  EXPECT_EQ(lines[1].substr(0, 2), "  ");
}

TEST_F(CliOnDatabase, ReviewScoresEveryMoveAndTheResult) {
  // One move from the goal; away twice, back, home: five moves, optimal one.
  const std::string oneOut = "g5 g6 h6 f7 g7 h7 e8 f8 g8 h8";
  // The moves may be split over several arguments, separated by spaces or commas, and written in
  // capitals; the report shows them in lower case.
  const CliRun solved = Run({"review", oneOut, "g5g4 g4f4", "f4g4,g4g5", "G5H5"});
  ASSERT_EQ(solved.status, ExitOk) << solved.err;
  // The columns are the move, the distance left and the moves lost. g5g4 goes from 1 to 2 and
  // costs 1 + 2 - 1 = 2, g4f4 from 2 to 3 costs 2 again, and the three moves back cost nothing.
  // The losses add up to 4, which is five moves played less the one needed.
  EXPECT_EQ(solved.out,
            "g5g4\t2\t2\n"
            "g4f4\t3\t2\n"
            "f4g4\t2\t0\n"
            "g4g5\t1\t0\n"
            "g5h5\t0\t0\n"
            "solved in 5, optimal 1\n");
  EXPECT_TRUE(solved.err.empty());

  // By index, with the moves of the window's optimal line.
  const int32_t start = FirstIndexAt(Depth);
  const OptimalLineResult line = OptimalLine(Unranked(start), *store);
  ASSERT_TRUE(line.ok);
  std::vector<std::string> args = {"review", std::to_string(start)};
  std::string expected;
  // Each step of an optimal line lowers the distance by one, so its loss is 0.
  for (const LineStep& step : line.steps) {
    args.push_back(step.notation);
    expected += step.notation + "\t" + std::to_string(step.distanceLeft) + "\t0\n";
  }
  EXPECT_EQ(Run(args).out, expected + "solved in 4, optimal 4\n");
  // An index as every command takes it.
  args[1] = "+" + args[1];
  EXPECT_EQ(Run(args).out, expected + "solved in 4, optimal 4\n");

  // Stopping short of the goal is a result and not a failure, so the status stays 0.
  const CliRun unsolved = Run({"review", oneOut, "g5g4"});
  EXPECT_EQ(unsolved.status, ExitOk);
  EXPECT_EQ(unsolved.out, "g5g4\t2\t2\nnot solved: distance 2 left\n");
}

TEST_F(CliOnDatabase, ReviewOfAnIllegalMoveNamesItWithStatusTwo) {
  struct Case {
    std::vector<std::string> moves;
    const char* error;
  };
  // Moves are numbered from 1 across all arguments, so "g5g4 d4d5" in one argument and two
  // separate arguments both call the second one move 2. The legal moves before the bad one aren't
  // reported, because the output must stay empty.
  const Case cases[] = {
      {{"g5g4", "g4c3"}, "zorventala-cli review: move 2, g4c3: the piece on g4 cannot reach c3\n"},
      {{"g5g4 d4d5"}, "zorventala-cli review: move 2, d4d5: no piece on d4\n"},
      {{"g5g6"}, "zorventala-cli review: move 1, g5g6: g6 is taken\n"},
      {{"g5h5", "h5"}, "zorventala-cli review: move 2, h5: not a move (a move is two squares, such as d5e5)\n"},
      {{}, "zorventala-cli review: missing MOVES: the moves played, such as d5e5 f6g6\n"},
      // As on the board, the game ends at the goal.
      {{"g5h5 h5g5"}, "zorventala-cli review: move 2, h5g5: the goal was reached at move 1, where the game ends\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"review", "g5 g6 h6 f7 g7 h7 e8 f8 g8 h8"};
    args.insert(args.end(), c.moves.begin(), c.moves.end());
    const CliRun run = Run(args);
    EXPECT_EQ(run.status, ExitBadUsage) << c.error;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(run.err, c.error);
  }
  // Found without reading the database; a missing one is reported only for legal lines.
  TempDir empty;
  EXPECT_EQ(Cli({"review", "--dir", empty.path().string(), Goal, "h5h3"}).status, ExitBadUsage);
  // h5g5 is legal on the board, but there is no game to play from the goal, so the refusal speaks
  // of the position and not of the move.
  const CliRun atGoal = Cli({"review", "--dir", empty.path().string(), Goal, "h5g5"});
  EXPECT_EQ(atGoal.status, ExitBadUsage);
  EXPECT_EQ(atGoal.err, "zorventala-cli review: move 1, h5g5: the position is the goal, where the game ends\n");
  const CliRun missing = Cli({"review", "--dir", empty.path().string(), "g5 g6 h6 f7 g7 h7 e8 f8 g8 h8", "g5h5"});
  EXPECT_EQ(missing.status, ExitFailure);
  EXPECT_TRUE(Contains(missing.err, "zorventala-cli review: no database at ")) << missing.err;
  // A placement without ten pieces is a usage error here, whereas analyze answers it with the
  // board's message and status 0.
  EXPECT_EQ(Cli({"review", "--dir", empty.path().string(), "c3 d3", "h5g5"}).status, ExitBadUsage);
  EXPECT_TRUE(Contains(Cli({"--help"}).out, "review [--dir DIR] POSITION MOVES"));
}

// Parsed keeping the order of the keys, which the output gives in scan order.
using json = nlohmann::ordered_json;

// The analysis of one position as the plain output gives it, to compare the
// JSON with: caption, rows, and the pieces line.
void ExpectJsonMatchesPlainAnalysis(const json& object, const std::string& plain) {
  const std::vector<std::string> lines = Lines(plain);
  // Caption and pieces line are the least there can be. A failed assertion here leaves this helper
  // only; the calling test goes on.
  ASSERT_GE(lines.size(), 2u) << plain;
  EXPECT_EQ(object.at("distance").get<int>(), std::stoi(lines.front()));
  const json& moves = object.at("moves");
  // The plain output has two lines that aren't moves, the first and the last, so move k stands on
  // line k + 1.
  ASSERT_EQ(moves.size(), lines.size() - 2);
  for (std::size_t k = 0; k < moves.size(); ++k)
    EXPECT_EQ(moves[k].at("move").get<std::string>() + "\t" + std::to_string(moves[k].at("total").get<int>()),
              lines[k + 1]);
  std::string pieces = "pieces";
  // Rebuilding the text needs the keys in the order they were written; a json type that sorts its
  // keys would put e8 before g6 and fail.
  for (const auto& [square, best] : object.at("pieces").items())
    pieces += " " + square + "=" + std::to_string(best.get<int>());
  EXPECT_EQ(pieces, lines.back());
}

TEST_F(CliOnDatabase, AnalyzeJsonHoldsWhatThePlainOutputShows) {
  const int32_t two = FirstIndexAt(2);
  // The two forms of POSITION, squares and an index, must lead to the same kind of object.
  for (const std::string& position : {std::string(Goal), std::to_string(two)}) {
    const CliRun run = Run({"analyze", "--json", position});
    ASSERT_EQ(run.status, ExitOk) << run.err;
    // One document ends in one newline, which lets the batch form put each answer on its own line.
    ASSERT_EQ(run.out.back(), '\n');
    const json object = json::parse(run.out);
    const TPosition p = ParsePosition(position).position;
    EXPECT_EQ(object.at("index").get<int32_t>(), RankPosition(p));
    std::string squares;
    for (const json& square : object.at("squares")) {
      if (!squares.empty()) squares += ' ';
      squares += square.get<std::string>();
    }
    EXPECT_EQ(squares, SquaresText(p));
    ExpectJsonMatchesPlainAnalysis(object, Run({"analyze", position}).out);
  }
  // Other than ten pieces: the board's message instead of the data.
  const json nine = json::parse(Run({"analyze", "--json", "c3", "d3"}).out);
  EXPECT_EQ(nine, json::parse(R"({"squares":["c3","d3"],"message":"Число фишек не равно 10"})"));
}

TEST_F(CliOnDatabase, AnalyzeBatchAnswersEveryLineAndReportsBadOnes) {
  const std::string two = std::to_string(FirstIndexAt(2));
  // Eight lines, each with its own trap: squares, an index with a carriage return, an unknown
  // square, an empty line, two pieces only, bytes that aren't UTF-8, an index with a trailing
  // comma, and an index without a newline at the end.
  const std::string input = std::string(Goal) + "\n" + two + "\r\nz9\n\nc3 d3\n\xff\xfe c3\n44989,\n" + two;
  const CliRun run = Run({"analyze", "--batch"}, input);
  // A bad line doesn't stop the batch, but the status remembers it. The errors stand in the
  // answers themselves, so standard error stays empty.
  EXPECT_EQ(run.status, ExitBadUsage);
  EXPECT_TRUE(run.err.empty()) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 8u) << run.out;
  std::vector<json> objects;
  for (const std::string& line : lines) objects.push_back(json::parse(line));  // one document a line

  // Each good line gives what analyze --json gives for it.
  for (const std::size_t k : {0u, 1u, 6u, 7u}) {
    EXPECT_FALSE(objects[k].contains("error")) << lines[k];
    const std::string position = k == 0 || k == 6 ? std::string(Goal) : two;
    EXPECT_EQ(objects[k], json::parse(Run({"analyze", "--json", position}).out)) << lines[k];
  }
  struct Bad {
    std::size_t line;
    std::string input;
    std::string error;
  };
  // Line numbers here count from 1, as in the output, and the loop subtracts one to find the
  // object. The two invalid bytes turn into one replacement character each.
  const Bad bad[] = {
      {3, "z9", "unknown square 'z9' (squares run from c3 to h8)"},
      {4, "", "missing POSITION (ten squares or an index)"},
      // Bytes that are not UTF-8 come back as U+FFFD.
      {6, "\xef\xbf\xbd\xef\xbf\xbd c3", "unknown square '\xef\xbf\xbd\xef\xbf\xbd' (squares run from c3 to h8)"},
  };
  for (const Bad& b : bad) {
    const json& object = objects[b.line - 1];
    EXPECT_EQ(object.at("line").get<std::size_t>(), b.line);
    EXPECT_EQ(object.at("input").get<std::string>(), b.input);
    EXPECT_EQ(object.at("error").get<std::string>(), b.error);
  }
  EXPECT_EQ(objects[4].at("message").get<std::string>(), "Число фишек не равно 10");

  const CliRun good = Run({"analyze", "--batch"}, std::string(Goal) + "\n" + two + "\n");
  EXPECT_EQ(good.status, ExitOk) << good.err;
  EXPECT_EQ(Lines(good.out).size(), 2u);
  // No input means no answers and status 0, which differs from one empty line, reported above as a
  // missing POSITION.
  const CliRun empty = Run({"analyze", "--batch"}, "");
  EXPECT_EQ(empty.status, ExitOk);
  EXPECT_EQ(empty.out, "");
}

TEST_F(CliOnDatabase, DifficultyPrintsTheMeasuresAndSolvesLineWithItsChoices) {
  const int32_t start = FirstIndexAt(Depth);
  // Measured through the mapped file, while the moves come from the packed store; each step of the
  // measure is then set against the move at the same place in the line.
  MappedStore mapped;
  ASSERT_TRUE(mapped.Open(DatabasePath(*dir)).Clean());
  const Difficulty expected = MeasureDifficulty(Unranked(start), mapped);
  ASSERT_TRUE(expected.ok);
  const OptimalLineResult line = OptimalLine(Unranked(start), *store);

  const CliRun plain = Run({"difficulty", std::to_string(start)});
  ASSERT_EQ(plain.status, ExitOk) << plain.err;
  EXPECT_TRUE(plain.err.empty());
  const std::vector<std::string> lines = Lines(plain.out);
  const auto depth = static_cast<std::size_t>(Depth);
  // Five lines of measures, then one for each move of the optimal line: nine at distance 4.
  ASSERT_EQ(lines.size(), 5 + depth) << plain.out;
  char figures[64];
  std::snprintf(figures, sizeof figures, "onlyMoves %.2f|bits %.1f", expected.onlyMoves, expected.bits);
  EXPECT_EQ(lines[0], "distance 4");
  EXPECT_EQ(lines[1], "lines " + LineCountText(expected.lines));
  EXPECT_EQ(lines[2] + "|" + lines[3], figures);
  EXPECT_EQ(lines[4], "band " + std::string(BandName(expected.band)));
  for (std::size_t k = 0; k < depth; ++k) {
    const DifficultyStep& step = expected.steps[k];
    // The number of optimal moves, then of legal ones; a step flagged as the only choice gets a
    // third field, and the others end without a trailing tab.
    EXPECT_EQ(lines[5 + k], line.steps[k].notation + "\t" + std::to_string(step.optimal) + "\t" +
                                std::to_string(step.legal) + (step.Only() ? "\tonly" : ""));
  }

  // The JSON parsed back holds the full values.
  const CliRun run = Run({"difficulty", "--json", std::to_string(start)});
  ASSERT_EQ(run.status, ExitOk) << run.err;
  const json object = json::parse(run.out);
  EXPECT_EQ(object.at("index").get<int32_t>(), start);
  EXPECT_EQ(object.at("distance").get<int>(), Depth);
  EXPECT_EQ(std::to_string(object.at("lines").get<uint64_t>()), LineCountText(expected.lines));
  // Compared exactly and not within a tolerance, because the JSON form doesn't round as the plain
  // one does.
  EXPECT_EQ(object.at("onlyMoves").get<double>(), expected.onlyMoves);
  EXPECT_EQ(object.at("bits").get<double>(), expected.bits);
  EXPECT_EQ(object.at("band").get<std::string>(), BandName(expected.band));
  ASSERT_EQ(object.at("steps").size(), depth);
  for (std::size_t k = 0; k < depth; ++k) {
    const json& step = object["steps"][k];
    EXPECT_EQ(step.at("move").get<std::string>(), line.steps[k].notation);
    EXPECT_EQ(step.at("optimal").get<int>(), expected.steps[k].optimal);
    EXPECT_EQ(step.at("legal").get<int>(), expected.steps[k].legal);
    EXPECT_EQ(step.at("only").get<bool>(), expected.steps[k].Only());
  }

  // The goal: one line, nothing else, no band.
  EXPECT_EQ(Run({"difficulty", Goal}).out, "distance 0\nlines 1\nonlyMoves 0.00\nbits 0.0\nband none\n");
  const json goal = json::parse(Run({"difficulty", "--json", Goal}).out);
  EXPECT_EQ(goal.at("lines").get<int>(), 1);
  EXPECT_EQ(goal.at("bits").get<double>(), 0.0);
  EXPECT_TRUE(goal.at("band").is_null());
  EXPECT_TRUE(goal.at("steps").empty());

  // As analyze: other than ten pieces is the board's message; beyond the
  // small database's radius the data has no way down.
  EXPECT_EQ(Run({"difficulty", "c3", "d3"}).out, "Число фишек не равно 10\n");
  EXPECT_EQ(Run({"difficulty", "--json", "c3", "d3"}).out, Run({"analyze", "--json", "c3", "d3"}).out);
  const CliRun lost = Run({"difficulty", std::to_string(FirstIndexAt(31))});
  EXPECT_EQ(lost.status, ExitFailure);
  EXPECT_TRUE(lost.out.empty());
  EXPECT_TRUE(Contains(lost.err, "zorventala-cli difficulty: the database has no way down from")) << lost.err;
}

TEST(CliJson, DifficultyLinesPast2To53AreDigits) {
  Difficulty d;
  d.ok = true;
  d.distance = 21;
  // A double holds each whole number up to 2 to the 53rd, 9007199254740992, exactly, but not the
  // next one. Readers that keep numbers as doubles would change it silently, so from there on the
  // count is written as a string of digits.
  const LineCount exact = LineCount{1} << 53;
  const struct {
    LineCount lines;
    json expected;
  } cases[] = {
      {exact, json(uint64_t{9007199254740992})},
      {exact + 1, json("9007199254740993")},
      {LineCount{1} << 64, json("18446744073709551616")},
  };
  for (const auto& c : cases) {
    d.lines = c.lines;
    // The position only fills the other fields; the check is on the type and value of "lines"
    // after a round through the text.
    EXPECT_EQ(json::parse(JsonText(DifficultyJson(GoalPosition(), d))).at("lines"), c.expected);
  }
}

TEST_F(CliOnDatabase, RandomInABandDrawsAPlacementOfThatBandRepeatablyBySeed) {
  MappedStore mapped;
  ASSERT_TRUE(mapped.Open(DatabasePath(*dir)).Clean());
  // Start values beyond what is expected on either side, so that the first easy and the first hard
  // draw replace them.
  double mostEasyBits = 0, leastHardBits = 1e9;
  for (const char* band : {"easy", "medium", "hard"}) {
    for (const char* seed : {"1", "2"}) {
      const CliRun run = Run({"random", "--distance", "3", "--band", band, "--seed", seed});
      ASSERT_EQ(run.status, ExitOk) << run.err;
      const ParsedPosition drawn = ParsePosition(run.out);
      ASSERT_TRUE(drawn.ok) << run.out;
      // The drawn placement is measured again independently, so a band that was merely echoed from
      // the arguments wouldn't pass.
      const Difficulty measured = MeasureDifficulty(drawn.position, mapped);
      EXPECT_EQ(measured.distance, 3);
      EXPECT_EQ(BandName(measured.band), band);
      EXPECT_EQ(Run({"random", "--seed=" + std::string(seed), "--band=" + std::string(band), "--distance=3"}).out,
                run.out);
      if (std::string(band) == "easy") mostEasyBits = std::max(mostEasyBits, measured.bits);
      if (std::string(band) == "hard") leastHardBits = std::min(leastHardBits, measured.bits);
    }
  }
  // The hardest of the easy draws must still have fewer bits than the easiest of the hard ones, so
  // the bands follow the measure in order.
  EXPECT_LT(mostEasyBits, leastHardBits);
  // Distance 20 may be combined with a band, unlike 0 and 22, so the failure comes from the data
  // and not from the arguments.
  const CliRun none = Run({"random", "--distance", "20", "--band", "easy"});
  EXPECT_EQ(none.status, ExitFailure);
  EXPECT_TRUE(Contains(none.err, "no placement is at distance 20")) << none.err;
}

TEST_F(CliOnDatabase, SolveAndStatsJson) {
  const int32_t start = FirstIndexAt(Depth);
  const CliRun solve = Run({"solve", "--json", std::to_string(start)});
  ASSERT_EQ(solve.status, ExitOk) << solve.err;
  const json line = json::parse(solve.out);
  EXPECT_EQ(line.at("index").get<int32_t>(), start);
  EXPECT_EQ(line.at("distance").get<int>(), Depth);
  const std::vector<std::string> plain = Lines(Run({"solve", std::to_string(start)}).out);
  ASSERT_EQ(line.at("steps").size(), plain.size());
  for (std::size_t k = 0; k < plain.size(); ++k)
    EXPECT_EQ(line["steps"][k].at("move").get<std::string>() + "\t" +
                  std::to_string(line["steps"][k].at("distance").get<int>()),
              plain[k]);
  // An empty list and not null, so a reader can loop over the steps without a special case.
  EXPECT_EQ(json::parse(Run({"solve", "--json", Goal}).out).at("steps"), json::array());

  const CliRun stats = Run({"stats", "--json"});
  ASSERT_EQ(stats.status, ExitOk) << stats.err;
  const json counts = json::parse(stats.out);
  EXPECT_EQ(counts.at("maxDistance").get<int>(), 31);
  EXPECT_EQ(counts.at("placements").get<int64_t>(), PositionCount);
  ASSERT_EQ(counts.at("counts").size(), 32u);
  int64_t sum = 0;
  for (std::size_t d = 0; d < 32; ++d) {
    // The fixture knows the counts near the goal only. The larger distances aren't compared
    // singly, but the sum must still come to all the placements.
    if (d < distances->CountPerLevel().size()) {
      EXPECT_EQ(counts["counts"][d].get<int64_t>(), distances->CountPerLevel()[d]);
    }
    sum += counts["counts"][d].get<int64_t>();
  }
  EXPECT_EQ(sum, PositionCount);
}

// A short file: verify finds its fault at once, where a full-size one takes minutes.
TEST(CliDatabase, VerifyJsonListsTheFaults) {
  TempDir shortFile;
  WriteDatabaseFile(DatabasePath(shortFile.path()), std::vector<uint8_t>(1000, 5));
  const CliRun run = Cli({"verify", "--json", "--dir", shortFile.path().string()});
  EXPECT_EQ(run.status, ExitFailure);
  EXPECT_TRUE(Contains(run.err, "is not a sound database")) << run.err;
  // With --json the report goes to standard output even when the database is faulty, while the
  // readable text still goes to standard error.
  const json report = json::parse(run.out);
  EXPECT_EQ(report.at("file").get<std::string>(), DatabasePath(shortFile.path()).string());
  EXPECT_FALSE(report.at("sound").get<bool>());
  EXPECT_EQ(report.at("faultCount").get<uint64_t>(), 1u);
  ASSERT_EQ(report.at("faults").size(), 1u);
  // The second line of the error text without its two-space indent: both forms must word the fault
  // alike.
  EXPECT_EQ(report.at("faults")[0].get<std::string>(), Lines(run.err).at(1).substr(2));
  EXPECT_TRUE(report.at("counts").is_array());
}

// A damaged byte read in the middle of a batch stops it: the answers before
// it are written, and the damage is reported as for a single query.
TEST(CliDatabase, BatchStopsAtADamagedByte) {
  TempDir badByte;
  WriteDatabaseDamagedAt(badByte.path(), 123456789, 40);
  // The first line is answered, the second gets an error object, and the third asks for the
  // placement whose byte is 40, above 31. The last line would be answerable, but the batch has
  // ended by then.
  const CliRun run = Cli({"analyze", "--batch", "--dir", badByte.path().string()}, "44989\nz9\n123456789\n44989\n");
  // The unreadable "z9" alone would give ExitBadUsage; the damage outranks it.
  EXPECT_EQ(run.status, ExitFailure);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_EQ(json::parse(lines[0]).at("index").get<int32_t>(), GoalIndex);
  EXPECT_TRUE(json::parse(lines[1]).contains("error"));
  EXPECT_TRUE(Contains(run.err, "zorventala-cli analyze: the database is damaged: the byte at offset 123456789 is 40"))
      << run.err;
}

}  // namespace
}  // namespace zv
