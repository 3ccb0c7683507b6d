#include "app/cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <istream>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <random>
#include <span>
#include <sstream>
#include <string_view>
#include <system_error>

#include "app/cli_json.h"
#include "app/version.h"
#include "board/moves.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "database/analysis.h"
#include "database/build.h"
#include "database/difficulty.h"
#include "database/explore.h"
#include "database/mapped_store.h"
#include "database/play.h"
#include "database/stores.h"
#include "database/temporary_files.h"
#include "database/unfinished_save.h"
#include "database/user_data_directory.h"
#include "database/verify.h"
#include "database/worker_threads.h"
#include "record/record.h"

namespace zv {

namespace {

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

std::string JoinWords(Arguments args) {
  std::string text;
  for (const std::string& a : args) {
    if (!text.empty()) text += ' ';
    text += a;
  }
  return text;
}

// The name of a square by its playable index.
std::string_view SquareName(int square) { return CellNames[static_cast<std::size_t>(CellOfPlayableIndex(square))]; }

std::ostream& Complain(Context& context, std::string_view command) {
  return context.err << "zorventala-cli " << command << ": ";
}

// Parses the command's arguments as one POSITION; reports and returns false on bad input.
bool ReadPosition(std::string_view command, Arguments args, std::ostream& err, TPosition& position,
                  PieceCountRule rule = PieceCountRule::ExactlyTen) {
  if (args.empty()) {
    err << "zorventala-cli " << command << ": missing POSITION (ten squares or an index)\n";
    return false;
  }
  const ParsedPosition parsed = ParsePosition(JoinWords(args), rule);
  if (!parsed.ok) {
    err << "zorventala-cli " << command << ": " << parsed.error << '\n';
    return false;
  }
  position = parsed.position;
  return true;
}

int RunIndex(std::string_view name, Arguments args, Context& context) {
  TPosition p;
  if (!ReadPosition(name, args, context.err, p)) return ExitBadUsage;
  context.out << RankPosition(p) << '\n';
  return ExitOk;
}

int RunSquares(std::string_view name, Arguments args, Context& context) {
  TPosition p;
  if (!ReadPosition(name, args, context.err, p)) return ExitBadUsage;
  context.out << SquaresText(p) << '\n';
  return ExitOk;
}

int RunMoves(std::string_view name, Arguments args, Context& context) {
  TPosition p;
  if (!ReadPosition(name, args, context.err, p)) return ExitBadUsage;
  static TMoveList moves;  // 228 KB: too large for the stack of every caller
  GenerateSuccessors(p, moves);
  for (const TPosition& successor : moves)
    context.out << MoveText(p, successor) << '\t' << RankPosition(successor) << '\n';
  return ExitOk;
}

// ---------------------------------------------------------------------------
// Options of the database commands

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

std::optional<fs::path> UserDataDir() { return UserDataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

// Whether a database file is at dir; an error other than its absence counts
// as present, so that opening it reports what is wrong.
bool DatabaseFileIsAt(const fs::path& dir) {
  std::error_code error;
  return fs::exists(DatabasePath(dir), error) || error;
}

// The current directory's file, else the one in the user's data directory;
// with neither, the current directory, whose missing file is then reported
// naming both places.
fs::path LookUpDatabaseDir(Context& context) {
  context.databaseLookedUp = true;
  context.userDataDir = UserDataDir();
  const fs::path here = ".";
  if (DatabaseFileIsAt(here) || !context.userDataDir || !DatabaseFileIsAt(*context.userDataDir)) return here;
  return *context.userDataDir;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Options may come anywhere, as "--dir DIR" or "--dir=DIR".
bool ParseInvocation(std::string_view command, Arguments args, unsigned accepted, Context& context,
                     Invocation& invocation) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      invocation.words.push_back(arg);
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string> value;
    if (const auto equals = name.find('='); equals != std::string_view::npos) {
      value = std::string(name.substr(equals + 1));
      name = name.substr(0, equals);
    }
    const auto takeValue = [&](std::string_view what) -> bool {
      if (value) return true;
      if (i + 1 == args.size()) {
        Complain(context, command) << name << " needs " << what << '\n';
        return false;
      }
      value = args[++i];
      return true;
    };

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

// ---------------------------------------------------------------------------
// Shared pieces of the database commands

std::string DurationText(double seconds) {
  const auto whole = static_cast<int64_t>(seconds);
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
  return text;
}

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

// A file found in the user's data directory is named, since the user did not.
void NoteDatabaseUsed(std::string_view command, const fs::path& dir, Context& context) {
  if (context.databaseLookedUp && context.userDataDir && dir == *context.userDataDir)
    Complain(context, command) << "using " << DatabasePath(dir).string() << '\n';
}

// A new file cures a short, long or damaged one, not a read error such as a
// missing permission or a path that is not a regular file.
bool RebuildHelps(const LoadResult& r) { return r.Incomplete() || r.TooLong() || r.Damaged(); }

// One line per problem, then how to repair the file where a new one helps.
void ReportDatabaseProblems(std::string_view command, const std::string& problems, const fs::path& dir,
                            bool rebuildHelps, Context& context) {
  std::istringstream lines(problems);
  for (std::string line; std::getline(lines, line);) Complain(context, command) << line << '\n';
  if (rebuildHelps)
    Complain(context, command) << "rebuild it with: zorventala-cli build --force --dir " << dir.string() << '\n';
}

// The packed store, as the window loads it; nullptr after reporting when the
// file is missing or anything about it is wrong.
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

// The file mapped for a query, which reads only the bytes it needs; false
// after reporting when the file is missing, unreadable or of the wrong size.
bool OpenMappedStore(std::string_view command, const fs::path& dir, MappedStore& store, Context& context,
                     MappedFile::Access access = MappedFile::Access::Random) {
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

// After a query: a damaged byte it read is reported, and the query's answer
// must not be printed.
bool ReportDamageRead(std::string_view command, const MappedStore& store, const fs::path& dir, Context& context) {
  if (!store.Damaged()) return false;
  // A file changed under the query may be whole again by now.
  ReportDatabaseProblems(command, store.DescribeDamage() + '\n', dir, !store.Changed(), context);
  return true;
}

// Ctrl+C (SIGINT), SIGTERM and SIGHUP ask a running build or check to stop;
// a second one ends the program at once, removing the file it was writing.
std::atomic<int> interruptSignal{0};
std::atomic<bool> interruptRequested{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "set from a signal handler");

constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RequestInterrupt(int signal) {
  int none = 0;
  if (interruptSignal.compare_exchange_strong(none, signal)) {
    interruptRequested.store(true);
    return;
  }
  RemoveUnfinishedSaveFile();
  ::signal(signal, SIG_DFL);
  ::raise(signal);  // delivered with the default action once the handler returns
}

class InterruptScope {
 public:
  InterruptScope() {
    interruptSignal.store(0);
    interruptRequested.store(false);
    struct sigaction action {};
    action.sa_handler = RequestInterrupt;
    sigemptyset(&action.sa_mask);
    for (const int signal : InterruptSignals) sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < std::size(InterruptSignals); ++i) {
      installed_[i] = ::sigaction(InterruptSignals[i], &action, &previous_[i]) == 0;
      // Ignored when the program started (nohup): stays ignored.
      if (installed_[i] && previous_[i].sa_handler == SIG_IGN) ::sigaction(InterruptSignals[i], &previous_[i], nullptr);
    }
  }
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;
  ~InterruptScope() {
    for (std::size_t i = 0; i < std::size(InterruptSignals); ++i)
      if (installed_[i]) ::sigaction(InterruptSignals[i], &previous_[i], nullptr);
  }
  const std::atomic<bool>* Flag() const { return &interruptRequested; }
  bool Requested() const { return interruptRequested.load(); }
  // 128 + the signal's number, as a shell reports a program the signal ended.
  int ExitStatus() const { return 128 + interruptSignal.load(); }
  std::string SignalName() const {
    switch (interruptSignal.load()) {
      case SIGTERM:
        return "SIGTERM";
      case SIGHUP:
        return "SIGHUP";
      default:
        return "Ctrl+C";
    }
  }

 private:
  struct sigaction previous_[std::size(InterruptSignals)]{};
  bool installed_[std::size(InterruptSignals)] = {};
};

// One line on a terminal, redrawn in place: a bar and a text.
class ProgressBar {
 public:
  explicit ProgressBar(std::ostream& err) : err_(err) {}
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  ~ProgressBar() { Finish(); }

  void Show(double fraction, std::string_view text) {
    constexpr int Width = 30;
    const int filled = std::clamp(static_cast<int>(fraction * Width), 0, Width);
    std::string line = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(Width - filled), '.') + "] ";
    line += text;
    line += "\033[K";
    if (line == last_) return;
    err_ << line << std::flush;
    last_ = std::move(line);
  }

  void Finish() {
    if (last_.empty()) return;
    err_ << '\n' << std::flush;
    last_.clear();
  }

 private:
  std::ostream& err_;
  std::string last_;
};

// The system may refuse threads (a process limit, no address space for their
// stacks): the work then runs on fewer, and says so.
void ReportFewerThreads(Context& context, std::string_view command, int threads) {
  const int wanted = WorkerCount(0);
  if (threads < 0 || threads >= wanted) return;
  Complain(context, command) << "the system refused threads: the work ran on "
                             << (threads == 0 ? std::string("the main thread") : std::to_string(threads) + " thread(s)")
                             << " instead of " << wanted << '\n';
}

// ---------------------------------------------------------------------------
// Database commands

// build --user-data: the data directory, made when missing, as the window
// makes it.
bool UseUserDataDir(std::string_view command, Invocation& invocation, Context& context) {
  const std::optional<fs::path> dir = UserDataDir();
  if (!dir) {
    Complain(context, command) << "--user-data: neither XDG_DATA_HOME nor HOME is an absolute path\n";
    return false;
  }
  std::error_code error;
  fs::create_directories(*dir, error);
  if (error) {
    Complain(context, command) << "cannot make " << dir->string() << ": " << error.message() << '\n';
    return false;
  }
  invocation.dir = *dir;
  return true;
}

int RunBuild(std::string_view name, Arguments args, Context& context) {
  Invocation invocation;
  if (!ParseInvocation(name, args, DirOption | UserDataOption | ForceOption, context, invocation)) return ExitBadUsage;
  if (!ExpectNoWords(name, invocation, context)) return ExitBadUsage;
  if (invocation.userData && !UseUserDataDir(name, invocation, context)) return ExitFailure;
  const fs::path& dir = invocation.dir;
  const fs::path file = DatabasePath(dir);

  std::error_code error;
  if (!fs::is_directory(dir, error)) {
    Complain(context, name) << "cannot build into " << dir.string() << ": not a directory\n";
    return ExitFailure;
  }
  if (const std::vector<fs::path> removed = RemoveStaleTemporaryFiles(file); !removed.empty()) {
    Complain(context, name) << "removed " << removed.size() << " temporary file(s) left by an interrupted build:";
    for (const fs::path& path : removed) context.err << ' ' << path.filename().string();
    context.err << '\n';
  }
  // Found out now rather than after the whole computation.
  struct stat existing {};
  if (::lstat(file.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) {
      Complain(context, name) << file.string() << " is not a regular file but a directory; it cannot be replaced\n";
      return ExitFailure;
    }
    if (!invocation.force) {
      Complain(context, name) << file.string() << " already exists; use --force to compute it again\n";
      return ExitFailure;
    }
  }
  if (const std::string problem = DirectoryWriteProblem(dir); !problem.empty()) {
    Complain(context, name) << problem << '\n';
    return ExitFailure;
  }

  InterruptScope interrupt;
  ProgressBar bar(context.err);
  int lastLevel = 0;
  BuildOptions options;
  options.cancel = interrupt.Flag();
  options.replace = invocation.force;
  options.onProgress = [&](const BuildProgress& progress) {
    if (context.terminal.errIsTerminal) {
      bar.Show(static_cast<double>(progress.settled) / PositionCount, progress.caption);
    } else if (progress.level != lastLevel) {
      context.err << progress.caption << '\n' << std::flush;
    }
    lastLevel = progress.level;
  };
  const BuildResult result = BuildDatabase(dir, options);
  bar.Finish();

  if (result.cancelled || (!result.completed && interrupt.Requested())) {
    Complain(context, name) << "interrupted by " << interrupt.SignalName() << "; no file written\n";
    return interrupt.ExitStatus();
  }
  if (result.targetExists) {
    Complain(context, name) << file.string()
                            << " appeared while the build ran and is left as it is; use --force to replace it\n";
    return ExitFailure;
  }
  if (!result.completed) {
    Complain(context, name) << "failed: " << result.error << '\n';
    return ExitFailure;
  }
  ReportFewerThreads(context, name, result.threads);
  std::ostream& out = context.out;
  out << "wrote " << file.string() << " in " << DurationText(result.seconds) << '\n';
  for (std::size_t d = 0; d < result.countPerDistance.size(); ++d)
    out << d << '\t' << result.countPerDistance[d] << '\n';
  out << "max distance " << static_cast<int>(result.countPerDistance.size()) - 1 << ", for example "
      << SquaresText(result.lastPosition) << '\n';
  return ExitOk;
}

// Placements of a batch whose bytes have been asked for and whose answers
// are not written yet, oldest first. Each analysis reads some forty bytes far
// apart in the file; while the oldest is finished, the bytes of the next ones
// are already on their way.
class PendingAnalyses {
 public:
  explicit PendingAnalyses(std::size_t depth) : slots_(depth) {
    for (auto& slot : slots_) slot = std::make_unique<PlacementAnalysis>();
  }

  bool Full() const { return count_ == slots_.size(); }
  bool Empty() const { return count_ == 0; }

  void Add(PlacementSet placement, const MappedStore& store) {
    PlacementAnalysis& analysis = *slots_[(first_ + count_) % slots_.size()];
    analysis.Start(placement);
    store.Prefetch(analysis.Index());
    for (int k = 0; k < analysis.MoveCount(); ++k) store.Prefetch(analysis.SuccessorIndices()[k]);
    ++count_;
  }

  // The oldest, finished and taken off; valid until the next Add.
  const PlacementAnalysis& FinishOldest(const MappedStore& store) {
    PlacementAnalysis& analysis = *slots_[first_];
    analysis.Finish(store);
    first_ = (first_ + 1) % slots_.size();
    --count_;
    return analysis;
  }

 private:
  std::vector<std::unique_ptr<PlacementAnalysis>> slots_;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

// Positions from standard input, one a line, each answered by one line of
// JSON: an analysis, or what is wrong with the line. The answers keep the
// order of the lines; on a terminal each comes as soon as its line is read,
// elsewhere as soon as the input pauses.
int RunAnalyzeBatch(std::string_view name, const Invocation& invocation, Context& context) {
  MappedStore store;
  // A batch reads bytes all over the file: every page the system has cached
  // is mapped at once rather than one fault at a time.
  if (!OpenMappedStore(name, invocation.dir, store, context, MappedFile::Access::Everything)) return ExitFailure;

  constexpr std::size_t FlushAt = std::size_t{1} << 16;
  std::string text;
  text.reserve(FlushAt + 4096);
  const auto flush = [&] {
    context.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
  };
  const auto endAnswer = [&] {
    text += '\n';
    if (text.size() >= FlushAt || context.terminal.outIsTerminal) {
      flush();
      if (context.terminal.outIsTerminal) context.out.flush();
    }
  };
  PendingAnalyses pending(context.terminal.outIsTerminal ? 1 : 8);
  // Writes the oldest pending answer; false, writing nothing, when the
  // analysis read a damaged byte: that is reported below, after the answers
  // before it.
  const auto writeOldest = [&] {
    const PlacementAnalysis& analysis = pending.FinishOldest(store);
    if (store.Damaged()) return false;
    AppendAnalysisJson(text, analysis);
    endAnswer();
    return true;
  };
  const auto writeAll = [&] {
    while (!pending.Empty())
      if (!writeOldest()) return false;
    return true;
  };

  bool anyBad = false;
  std::size_t lineNumber = 0;
  // A reader that has gone away stops the batch, even with SIGPIPE ignored.
  for (std::string line; context.out;) {
    // When the next line is not there yet, the answers so far go out rather
    // than wait for it: a program that writes a line and waits for its
    // answer gets it, and so do the lines before a fault.
    if (context.in.rdbuf()->in_avail() <= 0) {
      if (!writeAll()) break;
      flush();
      context.out.flush();
    }
    if (!std::getline(context.in, line)) break;
    ++lineNumber;
    // A line of separators alone is no position, though "analyze ," shows the board's message.
    const ParsedPosition parsed = line.find_first_not_of(" ,\t\r") == std::string::npos
                                      ? ParsedPosition{.error = "missing POSITION (ten squares or an index)"}
                                      : ParsePosition(line, PieceCountRule::Any);
    const PlacementSet placement = ToPlacementSet(parsed.position);
    if (parsed.ok && std::popcount(placement) == PiecesInPlacement) {
      pending.Add(placement, store);
      if (pending.Full() && !writeOldest()) break;
      continue;
    }
    if (!writeAll()) break;
    if (!parsed.ok) {
      AppendBatchErrorJson(text, lineNumber, line, parsed.error);
      anyBad = true;
    } else {
      AppendWrongPieceCountJson(text, parsed.position);
    }
    endAnswer();
  }
  if (!store.Damaged()) writeAll();
  flush();
  context.out.flush();
  if (ReportDamageRead(name, store, invocation.dir, context)) return ExitFailure;
  if (context.in.bad()) {
    Complain(context, name) << "cannot read standard input after line " << lineNumber << '\n';
    return ExitFailure;
  }
  if (!context.out) {
    Complain(context, name) << "cannot write the answers\n";
    return ExitFailure;
  }
  return anyBad ? ExitBadUsage : ExitOk;
}

// As on the board while it is being edited: a position of other than ten
// pieces is answered with the message alone, no database needed. Returns
// whether it was answered.
bool AnsweredWrongPieceCount(const TPosition& p, bool json, std::ostream& out) {
  if (PieceCount(p) == PiecesInPlacement) return false;
  if (json) {
    std::string text;
    AppendWrongPieceCountJson(text, p);
    out << text << '\n';
  } else {
    out << WrongPieceCountText << '\n';
  }
  return true;
}

int RunAnalyze(std::string_view name, Arguments args, Context& context) {
  Invocation invocation;
  if (!ParseInvocation(name, args, DirOption | JsonOption | BatchOption, context, invocation)) return ExitBadUsage;
  if (invocation.batch) {
    if (!ExpectNoWords(name, invocation, context)) return ExitBadUsage;
    return RunAnalyzeBatch(name, invocation, context);
  }
  TPosition p;
  if (!ReadPosition(name, invocation.words, context.err, p, PieceCountRule::Any)) return ExitBadUsage;
  std::ostream& out = context.out;
  if (AnsweredWrongPieceCount(p, invocation.json, out)) return ExitOk;
  MappedStore store;
  if (!OpenMappedStore(name, invocation.dir, store, context)) return ExitFailure;

  const auto analysis = std::make_unique<PlacementAnalysis>();
  analysis->Start(ToPlacementSet(p));
  analysis->Finish(store);
  if (ReportDamageRead(name, store, invocation.dir, context)) return ExitFailure;
  if (invocation.json) {
    std::string text;
    AppendAnalysisJson(text, *analysis);
    out << text << '\n';
    return ExitOk;
  }
  out << analysis->Distance() << '\n';
  for (int r = 0; r < analysis->MoveCount(); ++r) {
    const MoveSquares move = analysis->RowMove(r);
    out << SquareName(move.from) << SquareName(move.to) << '\t' << analysis->RowTotal(r) << '\n';
  }
  out << "pieces";
  for (int square = 0; square < SquareCount; ++square)
    if (analysis->Best(square) != PlacementAnalysis::NoMove)
      out << ' ' << SquareName(square) << '=' << analysis->Best(square);
  out << '\n';
  return ExitOk;
}

int RunSolve(std::string_view name, Arguments args, Context& context) {
  Invocation invocation;
  if (!ParseInvocation(name, args, DirOption | JsonOption, context, invocation)) return ExitBadUsage;
  TPosition p;
  if (!ReadPosition(name, invocation.words, context.err, p)) return ExitBadUsage;
  MappedStore store;
  if (!OpenMappedStore(name, invocation.dir, store, context)) return ExitFailure;

  const OptimalLineResult line = OptimalLine(p, store);
  if (ReportDamageRead(name, store, invocation.dir, context)) return ExitFailure;
  if (!line.ok) {
    Complain(context, name) << line.error << '\n';
    return ExitFailure;
  }
  if (invocation.json) {
    context.out << JsonText(OptimalLineJson(p, line)) << '\n';
    return ExitOk;
  }
  for (const LineStep& step : line.steps) context.out << step.notation << '\t' << step.distanceLeft << '\n';
  return ExitOk;
}

// Splits the words of `review` into its POSITION (an index, or the square
// names that lead) and the moves that follow.
void SplitPositionAndMoves(const std::vector<std::string>& words, std::string& position,
                           std::vector<std::string>& moves) {
  // The separators of a POSITION.
  constexpr const char* Separators = " ,\t\n\r";
  std::vector<std::string> tokens;
  for (const std::string& word : words) {
    std::size_t at = 0;
    while ((at = word.find_first_not_of(Separators, at)) != std::string::npos) {
      const std::size_t end = word.find_first_of(Separators, at);
      tokens.push_back(word.substr(at, end == std::string::npos ? std::string::npos : end - at));
      at = end;
    }
  }
  std::size_t positionTokens = 0;
  if (!tokens.empty() && LooksLikeIndex(tokens[0])) {
    positionTokens = 1;
  } else {
    while (positionTokens < tokens.size() && tokens[positionTokens].size() == 2) ++positionTokens;
  }
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (k < positionTokens) {
      position += (position.empty() ? "" : " ") + tokens[k];
    } else {
      moves.push_back(tokens[k]);
    }
  }
}

// Why the move cannot be played from p, reached after movesBefore moves.
std::string IllegalMoveReason(const TPosition& p, std::size_t movesBefore, std::string_view text) {
  const std::optional<SquareMove> move = ParseMoveText(text);
  if (!move) return "not a move (a move is two squares, such as d5e5)";
  if (p == GoalPosition())
    return movesBefore == 0 ? "the position is the goal, where the game ends"
                            : "the goal was reached at move " + std::to_string(movesBefore) + ", where the game ends";
  const std::string from(CellNames[static_cast<std::size_t>(move->from)]);
  const std::string to(CellNames[static_cast<std::size_t>(move->to)]);
  if (p[move->from] != Piece) return "no piece on " + from;
  if (p[move->to] == Piece) return to + " is taken";
  return "the piece on " + from + " cannot reach " + to;
}

int RunReview(std::string_view name, Arguments args, Context& context) {
  Invocation invocation;
  if (!ParseInvocation(name, args, DirOption, context, invocation)) return ExitBadUsage;
  std::string positionText;
  std::vector<std::string> moves;
  SplitPositionAndMoves(invocation.words, positionText, moves);
  TPosition start;
  if (!ReadPosition(name, positionText.empty() ? Arguments() : Arguments(&positionText, 1), context.err, start))
    return ExitBadUsage;
  if (moves.empty()) {
    Complain(context, name) << "missing MOVES: the moves played, such as d5e5 f6g6\n";
    return ExitBadUsage;
  }
  // Legal or not is known without the database.
  const LineScore played = ScoreLine(start, moves, [](int32_t) { return 0; });
  if (!played.Legal()) {
    const TPosition& before = played.moves.empty() ? start : played.moves.back().after;
    Complain(context, name) << "move " << played.illegalNumber << ", " << played.illegalText << ": "
                            << IllegalMoveReason(before, played.moves.size(), played.illegalText) << '\n';
    return ExitBadUsage;
  }
  MappedStore store;
  if (!OpenMappedStore(name, invocation.dir, store, context)) return ExitFailure;

  const LineScore score = ScoreLine(start, moves, [&store](int32_t index) { return store.GetValue(index); });
  if (ReportDamageRead(name, store, invocation.dir, context)) return ExitFailure;
  std::ostream& out = context.out;
  for (const ScoredMove& move : score.moves)
    out << move.notation << '\t' << move.distanceAfter << '\t' << move.lost << '\n';
  if (score.solved) {
    out << "solved in " << score.moves.size() << ", optimal " << score.startDistance << '\n';
  } else {
    out << "not solved: distance " << score.FinalDistance() << " left\n";
  }
  return ExitOk;
}

// ---------------------------------------------------------------------------
// Difficulty

int RunDifficulty(std::string_view name, Arguments args, Context& context) {
  Invocation invocation;
  if (!ParseInvocation(name, args, DirOption | JsonOption, context, invocation)) return ExitBadUsage;
  TPosition p;
  if (!ReadPosition(name, invocation.words, context.err, p, PieceCountRule::Any)) return ExitBadUsage;
  std::ostream& out = context.out;
  if (AnsweredWrongPieceCount(p, invocation.json, out)) return ExitOk;
  MappedStore store;
  // The walk reads bytes all over the file: every cached page is mapped at
  // once rather than one fault at a time.
  if (!OpenMappedStore(name, invocation.dir, store, context, MappedFile::Access::Everything)) return ExitFailure;

  const Difficulty difficulty = MeasureDifficulty(p, store);
  if (ReportDamageRead(name, store, invocation.dir, context)) return ExitFailure;
  if (!difficulty.ok) {
    Complain(context, name) << difficulty.error << '\n';
    return ExitFailure;
  }
  if (invocation.json) {
    out << JsonText(DifficultyJson(p, difficulty)) << '\n';
    return ExitOk;
  }
  char measures[96];
  std::snprintf(measures, sizeof measures, "onlyMoves %.2f\nbits %.1f\n", difficulty.onlyMoves, difficulty.bits);
  out << "distance " << difficulty.distance << "\nlines " << LineCountText(difficulty.lines) << '\n'
      << measures << "band " << (difficulty.band == Band::None ? "none" : BandName(difficulty.band)) << '\n';
  for (const DifficultyStep& step : difficulty.steps)
    out << MoveText(step.move) << '\t' << step.optimal << '\t' << step.legal << (step.Only() ? "\tonly" : "") << '\n';
  return ExitOk;
}

int RunRandomInBand(std::string_view name, const Invocation& invocation, Context& context) {
  MappedStore store;
  // Every byte is counted, then the draws walk their optimal lines.
  if (!OpenMappedStore(name, invocation.dir, store, context, MappedFile::Access::Everything)) return ExitFailure;
  uint64_t seed = 0;
  if (invocation.seed) {
    seed = *invocation.seed;
  } else {
    std::random_device entropy;
    seed = (uint64_t{entropy()} << 32) | entropy();
  }
  const BandDrawResult drawn = RandomPlacementInBand(*invocation.distance, *invocation.band, seed, store);
  if (ReportDamageRead(name, store, invocation.dir, context)) return ExitFailure;
  if (!drawn.ok) {
    Complain(context, name) << drawn.error << '\n';
    return ExitFailure;
  }
  context.out << SquaresText(drawn.position) << '\n';
  return ExitOk;
}

int RunRandom(std::string_view name, Arguments args, Context& context) {
  Invocation invocation;
  if (!ParseInvocation(name, args, DirOption | DistanceOption | SeedOption | BandOption, context, invocation))
    return ExitBadUsage;
  if (!ExpectNoWords(name, invocation, context)) return ExitBadUsage;
  if (!invocation.distance) {
    Complain(context, name) << "missing --distance K (0 to " << MaxPackedDistance << ")\n";
    return ExitBadUsage;
  }
  if (invocation.band) {
    if (*invocation.distance < 1 || *invocation.distance > MaxBandDistance) {
      Complain(context, name) << "--band needs --distance from 1 to " << MaxBandDistance
                              << ": the goal has no band, and no placement is farther\n";
      return ExitBadUsage;
    }
    return RunRandomInBand(name, invocation, context);
  }
  MappedStore store;
  if (!OpenMappedStore(name, invocation.dir, store, context, MappedFile::Access::Sequential)) return ExitFailure;

  uint64_t seed = 0;
  if (invocation.seed) {
    seed = *invocation.seed;
  } else {
    std::random_device entropy;
    seed = (uint64_t{entropy()} << 32) | entropy();
  }
  const RandomPlacementResult drawn = RandomPlacementAtDistance(*invocation.distance, seed, store);
  if (ReportDamageRead(name, store, invocation.dir, context)) return ExitFailure;
  if (!drawn.ok) {
    Complain(context, name) << drawn.error << '\n';
    return ExitFailure;
  }
  context.out << SquaresText(drawn.position) << '\n';
  return ExitOk;
}

int RunStats(std::string_view name, Arguments args, Context& context) {
  Invocation invocation;
  if (!ParseInvocation(name, args, DirOption | JsonOption, context, invocation)) return ExitBadUsage;
  if (!ExpectNoWords(name, invocation, context)) return ExitBadUsage;
  const std::unique_ptr<THuf> store = LoadStore(name, invocation.dir, context);
  if (!store) return ExitFailure;

  const std::vector<int64_t> counts = CountPerDistance(*store);
  if (invocation.json) {
    Json document;
    document["counts"] = counts;
    document["maxDistance"] = counts.size() - 1;
    document["placements"] = PositionCount;
    context.out << JsonText(document) << '\n';
    return ExitOk;
  }
  const int64_t largest = *std::max_element(counts.begin(), counts.end());
  constexpr int64_t BarWidth = 50;
  for (std::size_t d = 0; d < counts.size(); ++d) {
    // Every distance that occurs gets at least one mark.
    const int64_t marks = counts[d] == 0 ? 0 : std::max<int64_t>(1, counts[d] * BarWidth / largest);
    char label[40];
    std::snprintf(label, sizeof label, "%2zu %11lld |", d, static_cast<long long>(counts[d]));
    context.out << label << std::string(static_cast<std::size_t>(marks), '#') << '\n';
  }
  context.out << "max distance " << counts.size() - 1 << '\n';
  return ExitOk;
}

int RunVerify(std::string_view name, Arguments args, Context& context) {
  Invocation invocation;
  if (!ParseInvocation(name, args, DirOption | JsonOption, context, invocation)) return ExitBadUsage;
  if (!ExpectNoWords(name, invocation, context)) return ExitBadUsage;
  const fs::path file = DatabasePath(invocation.dir);
  InterruptScope interrupt;
  MappedFile bytes;
  if (const std::string error = bytes.Open(file, MappedFile::Access::Sequential); !error.empty()) {
    if (bytes.Missing())
      Complain(context, name) << MissingDatabaseText(invocation.dir, context) << '\n';
    else
      Complain(context, name) << error << '\n';
    return ExitFailure;
  }
  NoteDatabaseUsed(name, invocation.dir, context);

  ProgressBar bar(context.err);
  VerifyOptions options;
  options.cancel = interrupt.Flag();
  if (context.terminal.errIsTerminal)
    options.onProgress = [&](double fraction) {
      char percent[16];
      std::snprintf(percent, sizeof percent, "%.0f%%", fraction * 100);
      bar.Show(fraction, std::string("verifying ") + percent);
    };
  const VerifyReport report = VerifyDistances(bytes.Data(), bytes.Size(), options);
  bar.Finish();

  if (interrupt.Requested()) {
    Complain(context, name) << "interrupted by " << interrupt.SignalName() << "; the check did not finish\n";
    return interrupt.ExitStatus();
  }
  // What was checked after that was zeros, not the file.
  if (bytes.Changed()) {
    Complain(context, name) << bytes.DescribeChange() << "; the check is void\n";
    return ExitFailure;
  }
  ReportFewerThreads(context, name, report.threads);
  if (invocation.json) {
    Json document;
    document["file"] = file.string();
    document["sound"] = report.ok;
    document["placements"] = report.checked;
    document["maxDistance"] = report.maxDistance;
    document["seconds"] = report.seconds;
    document["counts"] = report.countPerDistance;
    document["faultCount"] = report.faultCount;
    document["faults"] = report.faults;
    context.out << JsonText(document) << '\n';
  }
  if (!report.ok) {
    Complain(context, name) << file.string() << " is not a sound database: " << report.faultCount << " fault(s)";
    if (report.faults.size() < report.faultCount) context.err << ", the first " << report.faults.size();
    context.err << '\n';
    for (const std::string& fault : report.faults) context.err << "  " << fault << '\n';
    return ExitFailure;
  }
  if (invocation.json) return ExitOk;
  std::ostream& out = context.out;
  out << file.string() << " is sound: " << report.checked << " placements checked in " << DurationText(report.seconds)
      << ", max distance " << report.maxDistance << '\n';
  for (std::size_t d = 0; d < report.countPerDistance.size(); ++d)
    out << d << '\t' << report.countPerDistance[d] << '\n';
  return ExitOk;
}

// ---------------------------------------------------------------------------
// The player's record

enum class HistoryFormat { Text, Json, Csv };

// The file: --file PATH, else the user's record; false after reporting.
bool ParseHistoryArguments(std::string_view name, Arguments args, Context& context, HistoryFormat& format,
                           fs::path& file) {
  std::optional<fs::path> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if ((arg == "--json" || arg == "--csv") && format == HistoryFormat::Text) {
      format = arg == "--json" ? HistoryFormat::Json : HistoryFormat::Csv;
    } else if (arg == "--json" || arg == "--csv") {
      Complain(context, name) << "--json and --csv exclude each other\n";
      return false;
    } else if (arg == "--file" || arg.starts_with("--file=")) {
      std::string value = arg == "--file" ? (i + 1 < args.size() ? args[++i] : "") : arg.substr(7);
      if (value.empty()) {
        Complain(context, name) << "--file needs a path\n";
        return false;
      }
      given = value;
    } else if (arg.starts_with("--")) {
      Complain(context, name) << "unknown option '" << arg << "' (see zorventala-cli --help)\n";
      return false;
    } else {
      Complain(context, name) << "unexpected argument '" << arg << "'\n";
      return false;
    }
  }
  if (given) {
    file = *given;
    return true;
  }
  const std::optional<fs::path> user = RecordFilePath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!user) {
    Complain(context, name) << "neither XDG_DATA_HOME nor HOME is an absolute path; give the record with --file\n";
    return false;
  }
  file = *user;
  return true;
}

Json HistoryJson(const PuzzleEntry& puzzle) {
  Json row;
  row["index"] = puzzle.index;
  row["distance"] = puzzle.distance;
  row["band"] = puzzle.band ? Json(*puzzle.band) : Json(nullptr);
  row["bits"] = puzzle.bits ? Json(*puzzle.bits) : Json(nullptr);
  row["started"] = puzzle.started;
  row["ended"] = puzzle.ended ? Json(*puzzle.ended) : Json(nullptr);
  row["seconds"] = puzzle.seconds;
  Json moves = Json::array();
  for (const SquareMove& move : puzzle.moves) moves.push_back(MoveText(move));
  row["moves"] = moves;
  row["solved"] = puzzle.solved;
  row["movesLost"] = puzzle.movesLost;
  row["hints"] = puzzle.hints;
  row["takebacks"] = puzzle.takebacks;
  row["restarts"] = puzzle.restarts;
  return row;
}

// A field as RFC 4180 has it: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

// The JSON row's values as fields: null empty, the moves one field
// separated by spaces; separated by commas or, for the text form, tabs.
std::string HistoryFields(const Json& row, bool csv) {
  std::string line;
  bool first = true;
  for (const auto& [key, value] : row.items()) {
    std::string field;
    if (value.is_null()) {
      field = csv ? "" : "-";
    } else if (value.is_string()) {
      field = value.get<std::string>();
    } else if (value.is_array()) {
      for (const Json& move : value) {
        if (!field.empty()) field += ' ';
        field += move.get<std::string>();
      }
    } else {
      field = JsonText(value);
    }
    line += first ? "" : (csv ? "," : "\t");
    line += csv ? CsvField(field) : field;
    first = false;
  }
  return line;
}

int RunHistory(std::string_view name, Arguments args, Context& context) {
  HistoryFormat format = HistoryFormat::Text;
  fs::path file;
  if (!ParseHistoryArguments(name, args, context, format, file)) return ExitBadUsage;
  TRecord record;
  std::vector<PuzzleEntry> puzzles;
  if (!record.Open(file, {.readOnly = true}) || !record.ReadPuzzles(puzzles)) {
    Complain(context, name) << record.Problem().message << '\n';
    return ExitFailure;
  }
  const std::string header =
      "index,distance,band,bits,started,ended,seconds,moves,solved,movesLost,hints,takebacks,"
      "restarts";
  if (format == HistoryFormat::Csv) context.out << header << '\n';
  if (format == HistoryFormat::Text) {
    std::string tabs = header;
    std::replace(tabs.begin(), tabs.end(), ',', '\t');
    context.out << tabs << '\n';
  }
  for (const PuzzleEntry& puzzle : puzzles) {
    const Json row = HistoryJson(puzzle);
    context.out << (format == HistoryFormat::Json ? JsonText(row) : HistoryFields(row, format == HistoryFormat::Csv))
                << '\n';
  }
  context.out.flush();
  if (!context.out) {
    Complain(context, name) << "cannot write the history\n";
    return ExitFailure;
  }
  return ExitOk;
}

constexpr Command Commands[] = {
    {"index", "index POSITION", "print the index of a placement", RunIndex},
    {"squares", "squares POSITION", "print the ten squares in scan order (c3 first, h8 last)", RunSquares},
    {"moves", "moves POSITION", "print every move in generation order: notation, a tab, the index it leads to",
     RunMoves},
    {"build", "build [--dir DIR | --user-data] [--force]",
     "compute the distance of every placement and write the database (refuses to replace one without --force)",
     RunBuild},
    {"analyze", "analyze [--dir DIR] [--json] POSITION | analyze [--dir DIR] --batch",
     "the distance, every move with its total (best first), the best total of each piece; with --batch, "
     "for each line of standard input, as JSON Lines",
     RunAnalyze},
    {"solve", "solve [--dir DIR] [--json] POSITION", "an optimal line to the goal: each move, a tab, the distance left",
     RunSolve},
    {"review", "review [--dir DIR] POSITION MOVES",
     "score the moves played from a position: each move, its distance after, the moves it lost; then the result",
     RunReview},
    {"random", "random --distance K [--seed S] [--dir DIR] [--band easy|medium|hard]",
     "a random placement at exactly distance K; with --band, one of that third of them by difficulty", RunRandom},
    {"difficulty", "difficulty [--dir DIR] [--json] POSITION",
     "how hard a placement is beyond its distance: lines with distance, lines, onlyMoves, bits and band, "
     "then the choice at each move of solve's line (below)",
     RunDifficulty},
    {"verify", "verify [--dir DIR] [--json]", "check the database against the rules of breadth-first search",
     RunVerify},
    {"stats", "stats [--dir DIR] [--json]", "the number of placements at each distance, as a bar chart", RunStats},
    {"history", "history [--json | --csv] [--file PATH]",
     "every puzzle the window recorded, oldest first: one line each, with a header (tabs), JSON Lines or CSV",
     RunHistory},
};

void PrintHelp(std::ostream& out) {
  out << "Usage: zorventala-cli COMMAND [ARGUMENTS]\n\n"
         "Commands:\n";
  for (const Command& c : Commands) out << "  " << c.synopsis << "\n      " << c.summary << '\n';
  out << "\nOptions:\n"
         "  --dir DIR     the directory that holds "
      << DataFileName
      << "; without it the file is looked\n"
         "                for in the current directory, then in $XDG_DATA_HOME/zorventala\n"
         "                (by default ~/.local/share/zorventala); build writes it to the\n"
         "                current directory\n"
         "  --user-data   build: write to $XDG_DATA_HOME/zorventala, where the menu entry's\n"
         "                window keeps it\n"
         "  --force       build: replace an existing database\n"
         "  --distance K  random: the distance wanted, 0.."
      << MaxPackedDistance
      << "\n"
         "  --seed S      random: the same seed gives the same placement (default: a fresh one)\n"
         "  --band B      random: easy, medium or hard, the third of the placements at the\n"
         "                distance that the placement's bits fall in (distances 1.."
      << MaxBandDistance
      << ")\n"
         "  --json        analyze, solve, difficulty, stats, verify: the answer as one JSON document;\n"
         "                history: one JSON object a line (JSON Lines)\n"
         "  --batch       analyze: positions from standard input, one a line; one JSON object\n"
         "                a line for each (exit status 2 when any line is not a position)\n"
         "  --csv         history: comma-separated values with a header row\n"
         "  --file PATH   history: the record to read (default: record.sqlite in\n"
         "                $XDG_DATA_HOME/zorventala, by default ~/.local/share/zorventala);\n"
         "                opened read-only, it never blocks a window\n"
         "\nA POSITION is ten square names c3..h8 (any order, any case, separated by\n"
         "spaces or commas, as separate arguments or as one) or one index 0.."
      << PositionCount - 1
      << ".\n"
         "analyze and difficulty also take any other number of distinct squares, as the\n"
         "board does, and print its message.\n"
         "MOVES are moves in the table's notation (d5e5: from d5 to e5, however the\n"
         "piece gets there), separated by spaces or commas, as one argument or several.\n"
         "\ndifficulty, for a placement p at distance d > 0 (the goal: lines 1, the rest 0):\n"
         "  moves      the distinct placements p leads to (chains of hops ending on the same\n"
         "             square are one move); legal(p) is their number, and the optimal ones\n"
         "             lead to distance d-1\n"
         "  lines      the distinct optimal lines to the goal: the sum of lines(s) over the\n"
         "             optimal moves s; exact\n"
         "  onlyMoves  the expected number of positions with a single optimal move on an\n"
         "             optimal line drawn with each optimal move equally likely:\n"
         "             [one optimal move] + the mean of onlyMoves(s) over the optimal moves\n"
         "  bits       -log2 P(p), P(p) being the chance that uniform picks among all legal\n"
         "             moves follow an optimal line to the end: the sum of P(s) over the\n"
         "             optimal moves, over legal(p); the rating\n"
         "  band       easy, medium or hard: the third of the placements at distance d\n"
         "             that bits(p) falls in, cut at boundaries drawn from a sample of "
      << BandSampleSize
      << "\n"
         "             placements per distance (every placement up to distance "
      << BandWholeDistance
      << ")\n"
         "  then one line per move of solve's line: the move, a tab, the optimal moves,\n"
         "  a tab, the legal moves, and a tab and 'only' where there was one optimal move.\n"
         "\nzorventala-cli --help prints this text, zorventala-cli --version the version.\n"
         "\nExit status: 0 done, 1 a missing or damaged database or record or a failed check,\n"
         "2 bad arguments, 130 interrupted by Ctrl+C (129 by SIGHUP, 143 by SIGTERM).\n";
}

// A done command whose answer could not be written (a full disk, a closed
// standard output, a reader gone with SIGPIPE ignored) has failed. Failures
// have said so already.
int CheckAnswerWritten(int status, std::ostream& out, std::ostream& err, const std::string& prefix) {
  if (status != ExitOk || out.flush()) return status;
  err << prefix << "cannot write to standard output\n";
  return ExitFailure;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const CliTerminal& terminal) {
  std::istringstream nothing;
  return RunCli(args, nothing, out, err, terminal);
}

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
           const CliTerminal& terminal) {
  if (args.empty()) {
    PrintHelp(err);
    return ExitBadUsage;
  }
  const std::string& name = args[0];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintHelp(out);
    return CheckAnswerWritten(ExitOk, out, err, "zorventala-cli: ");
  }
  if (name == "--version") {
    out << "zorventala-cli " << ProgramVersion << '\n';
    return CheckAnswerWritten(ExitOk, out, err, "zorventala-cli: ");
  }
  Context context{in, out, err, terminal, false, std::nullopt};
  for (const Command& c : Commands) {
    if (name != c.name) continue;
    int status = ExitFailure;
    try {
      status = c.run(c.name, Arguments(args).subspan(1), context);
    } catch (const std::bad_alloc&) {
      Complain(context, name) << "out of memory\n";
    } catch (const std::system_error& e) {  // no thread to be had, and the like
      Complain(context, name) << e.what() << '\n';
    } catch (const std::exception& e) {
      Complain(context, name) << "failed: " << e.what() << '\n';
    }
    return CheckAnswerWritten(status, out, err, "zorventala-cli " + name + ": ");
  }
  err << "zorventala-cli: unknown command '" << name << "' (see zorventala-cli --help)\n";
  return ExitBadUsage;
}

int RunCliProgram(int argc, char** argv) {
  // Only the streams are used, so they need not keep in step with C's stdio;
  // a batch reads and writes far faster without it.
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return RunCli(args, std::cin, std::cout, std::cerr,
                {.errIsTerminal = ::isatty(STDERR_FILENO) == 1, .outIsTerminal = ::isatty(STDOUT_FILENO) == 1});
}

}  // namespace zv
