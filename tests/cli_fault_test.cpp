// SPDX-License-Identifier: GPL-3.0-or-later
// The command line as a program of its own under faults: resource limits,
// signals, files cut short while it reads them, answers it cannot write,
// leftover and appearing files, paths that are not regular files. Each case
// runs zorventala-cli in a child that starts with every signal at its default
// action (or ignored, as a shell's trap '' leaves it, where the case says so),
// so the program must handle them itself.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "database/stores.h"
#include "distance_fixture.h"
#include "record_files.h"
#include "temp_dir.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

#ifdef ZV_SANITIZED_BUILD
constexpr bool UnderSanitizers = true;
#else
constexpr bool UnderSanitizers = false;
#endif

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

bool HasTemporaryFile(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().find(".tmp") != std::string::npos) return true;
  return false;
}

// Waits until the build writes its temporary file: the write phase.
bool WaitForTheWrite(const fs::path& dir) {
  for (int i = 0; i < 120'000; ++i) {  // at most 20 minutes: the build itself comes first
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename().string().find(".tmp") != std::string::npos && entry.file_size(error) > 0 && !error)
        return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A line of `text` that starts with `prefix` and holds `message`.
bool HasLine(const std::string& text, const std::string& prefix, const std::string& message) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(prefix) && line.find(message) != std::string::npos) return true;
  return false;
}

// The suite's complete database, computed once per CTest run by the
// fixture complete_database; none in a sanitized build, where it takes minutes.
fs::path CompleteDatabaseDir() {
  const char* dir = std::getenv("ZV_COMPLETE_DATABASE_DIR");
  return dir != nullptr ? fs::path(dir) : fs::path();
}

enum class Input {
  Empty,
  Pipe,     // the case's `during` writes it
  Endless,  // inputText over and over, as from `yes`
};

enum class Output {
  File,
  Full,        // /dev/full
  Closed,      // no standard output at all
  ReaderGone,  // a pipe whose reader has ended
};

struct FaultCase {
  const char* name;  // the test's name
  // "DIR" stands for the database's directory.
  std::vector<std::string> args;
  // Sets up the database directory; returns what should stay under the
  // file's name ("" when nothing is expected there).
  std::function<std::string(const fs::path& dir)> prepare;
  int status;
  // A line of standard error holds it, after "zorventala-cli COMMAND: ".
  std::string message;
  // Why the case cannot be arranged here; empty when it can.
  std::function<std::string(const fs::path& dir)> cannotArrange = {};
  std::function<void(ChildLimits&)> limit = {};
  // Runs in the test while the program runs; input is the test's end of a
  // Pipe input, else -1.
  std::function<void(pid_t, const fs::path& dir, int input)> during = {};
  std::vector<std::string> environment = {};
  bool pausePoints = false;  // run the build held up at pause points (cli_with_pause_points.cpp)
  Input input = Input::Empty;
  std::string inputText = {};
  Output output = Output::File;
  std::function<void(const std::string& out)> checkOut = {};
  bool fileWritten = false;      // a complete database is expected under the name
  bool sweeps = false;           // computes or checks the whole database: minutes under the sanitizers
  bool folderUntouched = false;  // every file of the directory stays byte for byte as it was
};

struct CliEnd {
  ChildEnd end;
  bool timedOut = false;
  std::string out;
  std::string err;
};

// Kills the child should it outlive the deadline: a program that never
// ends fails its case instead of hanging the suite.
class Deadline {
 public:
  Deadline(pid_t pid, std::chrono::seconds limit)
      : watcher_([this, pid, limit] {
          std::unique_lock lock(mutex_);
          if (!ended_.wait_for(lock, limit, [this] { return done_; })) {
            expired_ = true;
            ::kill(pid, SIGKILL);
          }
        }) {}
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  ~Deadline() { Stop(); }
  // Called once the child has ended; true when the deadline killed it.
  bool Stop() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    if (watcher_.joinable()) watcher_.join();
    return expired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  bool expired_ = false;
  std::thread watcher_;
};

bool SendAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Runs the case's program with args in a child; `during(pid, input)` runs in
// the test meanwhile.
CliEnd RunCliProgram(const FaultCase& c, const std::vector<std::string>& args, const ChildLimits& limits,
                     const fs::path& outputs, const std::function<void(pid_t, int input)>& during) {
  const fs::path outFile = outputs / "out";
  const fs::path errFile = outputs / "err";
  std::vector<std::string> argv = {c.pausePoints ? ZV_CLI_TEST_PROGRAM : ZV_CLI_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argvPointers;
  for (std::string& a : argv) argvPointers.push_back(a.data());
  argvPointers.push_back(nullptr);
  // Sanitizers need a thread of their own at exit to look for leaks.
  std::vector<std::string> env = {"ASAN_OPTIONS=detect_leaks=0"};
  env.insert(env.end(), c.environment.begin(), c.environment.end());
  std::vector<char*> envPointers;
  for (std::string& e : env) envPointers.push_back(e.data());
  envPointers.push_back(nullptr);

  int inputPair[2] = {-1, -1};
  if (c.input != Input::Empty && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inputPair) != 0) return {};
  const int in = c.input == Input::Empty ? ::open("/dev/null", O_RDONLY | O_CLOEXEC) : inputPair[1];
  int outPipe[2] = {-1, -1};
  if (c.output == Output::ReaderGone && ::pipe2(outPipe, O_CLOEXEC) != 0) return {};
  const int out = c.output == Output::Full ? ::open("/dev/full", O_WRONLY | O_CLOEXEC)
                  : c.output == Output::ReaderGone
                      ? outPipe[1]
                      : ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

  const pid_t pid = ::fork();
  if (pid == 0) {
    PrepareChild(limits);
    if (::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(126);
    if (c.output == Output::Closed) ::close(STDOUT_FILENO);
    ::execve(argvPointers[0], argvPointers.data(), envPointers.data());
    ::_exit(127);
  }
  // The program's ends are its own now: a pipe's reader is gone once it is closed here.
  for (const int fd : {in, out, err, outPipe[0]})
    if (fd >= 0) ::close(fd);
  CliEnd result;
  if (pid < 0) return result;
  const int input = inputPair[0];
  std::atomic<bool> ended{false};
  std::thread feeder;
  if (c.input == Input::Endless)
    feeder = std::thread([&] {
      std::string block;
      while (block.size() < 65536) block += c.inputText;
      while (!ended.load() && SendAll(input, block)) {
      }
    });
  Deadline deadline(pid, c.sweeps ? std::chrono::minutes(20) : std::chrono::minutes(5));
  if (during) during(pid, c.input == Input::Pipe ? input : -1);
  if (c.input == Input::Pipe) ::shutdown(input, SHUT_WR);  // the end of the input
  result.end = WaitForChild(pid);
  result.timedOut = deadline.Stop();
  ended = true;
  if (input >= 0) ::shutdown(input, SHUT_RDWR);
  if (feeder.joinable()) feeder.join();
  if (input >= 0) ::close(input);
  result.out = ReadText(outFile);
  result.err = ReadText(errFile);
  return result;
}

// A user with no other process, so that a process limit of 1 leaves it no thread.
constexpr uid_t LoneUser = 4'000'000'000u;

// Whether that user can run the program and write in dir: not in a checkout
// under a directory closed to others (a clone in /root or in mktemp -d).
bool UserCanRunThere(uid_t user, const char* program, const fs::path& dir) {
  ChildLimits limits;
  limits.user = user;
  const ChildEnd end = RunInChild(
      limits, [&] { return ::access(program, X_OK) == 0 && ::access(dir.c_str(), W_OK | X_OK) == 0 ? 0 : 1; });
  return end.status == 0;
}

std::string OlderFile(const fs::path& dir) {
  WriteText(DatabasePath(dir), "older");
  return "older";
}

std::string FifoUnderTheName(const fs::path& dir) {
  ::mkfifo(DatabasePath(dir).c_str(), 0600);
  return {};
}

std::string DirectoryUnderTheName(const fs::path& dir) {
  fs::create_directory(DatabasePath(dir));
  return {};
}

// A file of the right size, every byte 0 (holes on disk) but those that the
// spot check at opening reads: read all through, it is damaged everywhere but
// the goal, yet every command can read it.
std::string ZeroDatabase(const fs::path& dir) {
  WriteZeroDatabasePassingTheSpotCheck(DatabasePath(dir));
  return {};
}

// Every byte 0, as `truncate -s` leaves a file.
std::string AllZeroDatabase(const fs::path& dir) {
  std::ofstream(DatabasePath(dir));
  fs::resize_file(DatabasePath(dir), static_cast<uintmax_t>(PositionCount));
  return {};
}

// The suite's complete database, by a link.
std::string CompleteDatabase(const fs::path& dir) {
  fs::create_symlink(DatabasePath(CompleteDatabaseDir()), DatabasePath(dir));
  return {};
}

std::string NoCompleteDatabase(const fs::path&) {
  return CompleteDatabaseDir().empty() ? "needs the suite's complete database, which a sanitized build does not compute"
                                       : "";
}

// Waits until the stopped child (ZV_STOP_AT) has stopped; false if it ended
// first. The child stays there to be waited for.
bool WaitUntilStopped(pid_t pid) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WEXITED | WNOWAIT) != 0)
    if (errno != EINTR) return false;
  return info.si_code == CLD_STOPPED;
}

// Cuts the database short while the stopped child holds it, then lets it go on.
void CutShortAndContinue(pid_t pid, const fs::path& dir, uintmax_t size) {
  EXPECT_TRUE(WaitUntilStopped(pid));
  fs::resize_file(DatabasePath(dir), size);
  ::kill(pid, SIGCONT);
}

// Waits until the child is blocked reading its standard input: every line
// sent so far has been read and answered.
bool WaitUntilReadingInput(pid_t pid) {
  const std::string expected = std::to_string(SYS_read) + " 0x0 ";
  for (int i = 0; i < 60'000; ++i) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    std::string line;
    if (std::getline(syscall, line) && line.starts_with(expected)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::string Goal = "h5 g6 h6 f7 g7 h7 e8 f8 g8 h8";

// The player's record as `history --file RECORD` meets it ("RECORD" stands
// for DIR/record.sqlite): the command reads and never writes, so the
// directory stays as it was.
FaultCase History(const char* name, std::function<bool(const fs::path& record)> make, int status, std::string message,
                  std::function<void(ChildLimits&)> limit = {},
                  std::function<void(const std::string& out)> checkOut = {}) {
  return {.name = name,
          .args = {"history", "--file", "RECORD"},
          .prepare =
              [make](const fs::path& dir) {
                EXPECT_TRUE(make(dir / RecordFileName));
                return std::string();
              },
          .status = status,
          .message = std::move(message),
          .limit = std::move(limit),
          .checkOut = std::move(checkOut),
          .folderUntouched = true};
}

// History's lines on standard output: the header and one per puzzle.
std::function<void(const std::string&)> HistoryLines(std::size_t lines) {
  return [lines](const std::string& out) { EXPECT_EQ(Lines(out).size(), lines); };
}

// A command's answer cannot be written: the command fails and says so.
FaultCase UnwritableAnswer(const char* name, std::vector<std::string> args, Output output) {
  const bool needsDatabase = std::find(args.begin(), args.end(), "DIR") != args.end();
  const bool sweeps = args.front() == "verify";
  return {.name = name,
          .args = std::move(args),
          .prepare = needsDatabase ? CompleteDatabase : [](const fs::path&) { return std::string(); },
          .status = 1,
          .message = "cannot write to standard output",
          .cannotArrange = needsDatabase ? NoCompleteDatabase : [](const fs::path&) { return std::string(); },
          .output = output,
          .sweeps = sweeps};
}

// What lies under the database's name is not a regular file: the command
// refuses it and leaves it there.
FaultCase NotARegularFile(const char* name, std::vector<std::string> args, std::string (*prepare)(const fs::path& dir),
                          const char* what) {
  return {.name = name,
          .args = std::move(args),
          .prepare = prepare,
          .status = 1,
          .message = std::string("not a regular file but ") + what};
}

// The file cut to `size` bytes while the command is stopped at the pause
// point `stopAt`: the change is reported and nothing is answered.
FaultCase CutShortWhileStopped(const char* name, std::vector<std::string> args, const char* stopAt, uintmax_t size,
                               const char* message, bool sweeps = false) {
  return {.name = name,
          .args = std::move(args),
          .prepare = ZeroDatabase,
          .status = 1,
          .message = message,
          .during = [size](pid_t pid, const fs::path& dir, int) { CutShortAndContinue(pid, dir, size); },
          .environment = {std::string("ZV_STOP_AT=") + stopAt},
          .pausePoints = true,
          .checkOut = [](const std::string& out) { EXPECT_EQ(out, ""); },
          .sweeps = sweeps};
}

// A zero-filled database: every reader refuses it at opening, as only the
// goal is at distance 0, and answers nothing.
FaultCase ZeroFilled(const char* name, std::vector<std::string> args) {
  return {.name = name,
          .args = std::move(args),
          .prepare = AllZeroDatabase,
          .status = 1,
          .message = "the database is damaged: placement 3971669 reads distance 0, which only the goal has",
          .checkOut = [](const std::string& out) { EXPECT_EQ(out, ""); }};
}

// A variable that verify once read changes nothing: every placement is
// checked, and an all-zero file is not sound.
FaultCase VerifyIgnores(const char* name, const char* variable) {
  return {.name = name,
          .args = {"verify", "--dir", "DIR"},
          .prepare = ZeroDatabase,
          .status = 1,
          .message = "is not a sound database",
          .environment = {variable},
          .checkOut = [](const std::string& out) { EXPECT_EQ(out, ""); },
          .sweeps = true};
}

const FaultCase Cases[] = {
    {.name = "ThreadsRefused",
     .args = {"build", "--dir", "DIR"},
     .prepare =
         [](const fs::path& dir) {
           fs::permissions(dir, fs::perms::all);  // for the other user
           return std::string();
         },
     .status = 0,
     .message = "the system refused threads: the work ran on the main thread",
     .cannotArrange =
         [](const fs::path& dir) {
           return ::geteuid() == 0 && !UserCanRunThere(LoneUser, ZV_CLI_PROGRAM, dir)
                      ? "root is not held to the process limit, and the user it would run as cannot run " +
                            std::string(ZV_CLI_PROGRAM) + " or write in " + dir.string() +
                            " (a directory on the way is closed to other users)"
                      : std::string();
         },
     .limit =
         [](ChildLimits& limits) {
           if (::geteuid() == 0) limits.user = LoneUser;  // root is not held to the process limit
           limits.resources.push_back({RLIMIT_NPROC, 1});
         },
     .fileWritten = true,
     .sweeps = true},
    {.name = "FileSizeLimit",
     .args = {"build", "--dir", "DIR", "--force"},
     .prepare = OlderFile,
     .status = 1,
     .message = "cannot write",
     .limit =
         [](ChildLimits& limits) {
           limits.resources.push_back({RLIMIT_FSIZE, rlim_t{100} << 20});
         },
     .sweeps = true},
    {.name = "SigtermDuringTheWrite",
     .args = {"build", "--dir", "DIR", "--force"},
     .prepare = OlderFile,
     .status = 128 + SIGTERM,
     .message = "interrupted by SIGTERM; no file written",
     .during =
         [](pid_t pid, const fs::path& dir, int) {
           ASSERT_TRUE(WaitForTheWrite(dir));
           ::kill(pid, SIGTERM);
         },
     .environment = {"ZV_PAUSE_AFTER_WRITE_MS=50"},
     .pausePoints = true,
     .sweeps = true},
    {.name = "AStaleTemporaryFile",
     .args = {"build", "--dir", "DIR"},
     .prepare =
         [](const fs::path& dir) {
           fs::path stale = DatabasePath(dir);
           stale += ".tmp00c0ffee00c0ffee";
           WriteText(stale, "left by a killed build");
           return OlderFile(dir);
         },
     .status = 1,
     .message = "removed 1 temporary file(s) left by an interrupted build: "},
    {.name = "AFileAppearingDuringTheBuild",
     .args = {"build", "--dir", "DIR"},
     .prepare = [](const fs::path&) { return std::string("mine"); },
     .status = 1,
     .message = "appeared while the build ran and is left as it is",
     .during =
         [](pid_t, const fs::path& dir, int) {
           ASSERT_TRUE(WaitForTheWrite(dir));
           WriteText(DatabasePath(dir), "mine");
         },
     .environment = {"ZV_PAUSE_AFTER_WRITE_MS=50"},
     .pausePoints = true,
     .sweeps = true},
    NotARegularFile("AFifoAnalyze", {"analyze", "--dir", "DIR", Goal}, FifoUnderTheName, "a FIFO"),
    NotARegularFile("AFifoAnalyzeBatch", {"analyze", "--dir", "DIR", "--batch"}, FifoUnderTheName, "a FIFO"),
    NotARegularFile("AFifoStats", {"stats", "--dir", "DIR"}, FifoUnderTheName, "a FIFO"),
    NotARegularFile("AFifoVerify", {"verify", "--dir", "DIR"}, FifoUnderTheName, "a FIFO"),
    NotARegularFile("ADirectoryStats", {"stats", "--dir", "DIR"}, DirectoryUnderTheName, "a directory"),
    NotARegularFile("ADirectoryBuildForce", {"build", "--dir", "DIR", "--force"}, DirectoryUnderTheName,
                    "a directory; it cannot be replaced"),

    History(
        "HistoryOfAForeignLog", [](const fs::path& r) { return MakeClosedRecord(r, 300) && PutAForeignLogBeside(r); },
        1, "has beside it a log that is not its own"),
    History(
        "HistoryOfAFifo", [](const fs::path& r) { return ::mkfifo(r.c_str(), 0600) == 0; }, 1,
        "is not a record of this program (not a regular file but a FIFO)"),
    History(
        "HistoryOfALinkToDevFull",
        [](const fs::path& r) {
          fs::create_symlink("/dev/full", r);
          return true;
        },
        1, "is not a record of this program (not a regular file but a character device)"),
    History(
        "HistoryOfANegativeVersion",
        [](const fs::path& r) { return MakeClosedRecord(r, 3) && RunSql(r, "PRAGMA user_version = -1"); }, 1,
        "is not a record of this program (user_version -1)"),
    History(
        "HistoryWritesNothing", [](const fs::path& r) { return MakeClosedRecord(r, 300); }, 0, "", {},
        HistoryLines(301)),
    // Below the limit, its index (32 KB) is not: history makes none.
    History(
        "HistoryUnderAFileSizeLimit", [](const fs::path& r) { return MakeClosedRecord(r, 100); }, 0, "",
        [](ChildLimits& limits) {
          limits.resources.push_back({RLIMIT_FSIZE, rlim_t{16} << 10});
        },
        HistoryLines(101)),
    History(
        "HistoryOfALogWithoutItsIndex",
        [](const fs::path& r) {
          return MakeClosedRecord(r, 300) && AddRowsOfAKilledWindow(r, 5, 300) && fs::remove(r.string() + "-shm");
        },
        0, "", {}, HistoryLines(306)),
    ZeroFilled("ZeroFilledRandom", {"random", "--dir", "DIR", "--distance", "0", "--seed", "1"}),
    ZeroFilled("ZeroFilledRandomInBand", {"random", "--dir", "DIR", "--distance", "3", "--band", "easy"}),
    ZeroFilled("ZeroFilledAnalyze", {"analyze", "--dir", "DIR", "5"}),
    ZeroFilled("ZeroFilledAnalyzeBatch", {"analyze", "--dir", "DIR", "--batch"}),
    ZeroFilled("ZeroFilledReview", {"review", "--dir", "DIR", "5", "f7f6"}),
    ZeroFilled("ZeroFilledSolve", {"solve", "--dir", "DIR", "h5 f6 g6 h6 g7 h7 c8 e8 g8 h8"}),
    ZeroFilled("ZeroFilledDifficulty", {"difficulty", "--dir", "DIR", "h5 f6 g6 h6 g7 h7 c8 e8 g8 h8"}),
    ZeroFilled("ZeroFilledStats", {"stats", "--dir", "DIR"}),
    {.name = "ZeroFilledButTheGoal",
     .args = {"analyze", "--dir", "DIR", Goal},
     .prepare =
         [](const fs::path& dir) {
           WriteZeroDatabasePassingTheSpotCheck(DatabasePath(dir));
           std::fstream(DatabasePath(dir), std::ios::binary | std::ios::in | std::ios::out).seekp(GoalIndex).put(3);
           return std::string();
         },
     .status = 1,
     .message = "the database is damaged: the goal reads distance 3 instead of 0",
     .checkOut = [](const std::string& out) { EXPECT_EQ(out, ""); }},
    VerifyIgnores("VerifyIgnoresZV_EXP_T", "ZV_EXP_T=0"),
    VerifyIgnores("VerifyIgnoresZV_EXP_ITEMS", "ZV_EXP_ITEMS=0"),
    {.name = "VerifyIgnoresZV_EXP_FROM",
     .args = {"verify", "--dir", "DIR", "--json"},
     .prepare = ZeroDatabase,
     .status = 1,
     .message = "is not a sound database",
     .environment = {"ZV_EXP_FROM=300"},
     .checkOut =
         [](const std::string& out) {
           EXPECT_NE(out.find("\"sound\":false"), std::string::npos) << out;
           EXPECT_NE(out.find("\"placements\":254186856"), std::string::npos) << out;
         },
     .sweeps = true},
    {.name = "VerifyInterruptedClaimsNothing",
     .args = {"verify", "--dir", "DIR", "--json"},
     .prepare = ZeroDatabase,
     .status = 128 + SIGINT,
     .message = "interrupted by Ctrl+C; the check did not finish",
     .during =
         [](pid_t pid, const fs::path&, int) {
           ASSERT_TRUE(WaitUntilStopped(pid));
           ::kill(pid, SIGINT);
           ::kill(pid, SIGCONT);
         },
     .environment = {"ZV_STOP_AT=mapped"},
     .pausePoints = true,
     .checkOut = [](const std::string& out) { EXPECT_EQ(out, ""); }},

    // The file cut short while mapped: the answers made before it are
    // written, then the change is reported.
    {.name = "CutShortDuringABatch",
     .args = {"analyze", "--dir", "DIR", "--batch"},
     .prepare = ZeroDatabase,
     .status = 1,
     .message = "changed while it was being read: it has 1000 bytes now",
     .during =
         [](pid_t pid, const fs::path& dir, int input) {
           std::string lines;
           for (int k = 0; k < 20; ++k) lines += "44989\n";
           ASSERT_TRUE(SendAll(input, lines));
           ASSERT_TRUE(WaitUntilReadingInput(pid));
           fs::resize_file(DatabasePath(dir), 1000);
           SendAll(input, lines);
         },
     .input = Input::Pipe,
     .checkOut =
         [](const std::string& out) {
           // Every line sent before the cut, and none after it.
           const std::vector<std::string> lines = Lines(out);
           EXPECT_EQ(lines.size(), 20u) << out;
           for (const std::string& line : lines) EXPECT_TRUE(line.starts_with("{\"squares\":")) << line;
         }},
    CutShortWhileStopped("CutShortDuringVerify", {"verify", "--dir", "DIR"}, "mapped", 1000,
                         "changed while it was being read: it has 1000 bytes now", true),
    CutShortWhileStopped("CutShortDuringRandom", {"random", "--dir", "DIR", "--distance", "0", "--seed", "1"}, "mapped",
                         1000, "changed while it was being read: it has 1000 bytes now"),
    // Read, not mapped: a short read is an error.
    CutShortWhileStopped("CutShortDuringStats", {"stats", "--dir", "DIR"}, "read", 100'000'000,
                         "it changed while it was being read"),

    {.name = "BatchReaderGoneWithSigpipeIgnored",
     .args = {"analyze", "--dir", "DIR", "--batch"},
     .prepare = ZeroDatabase,
     .status = 1,
     .message = "cannot write the answers",
     .limit = [](ChildLimits& limits) { limits.ignoredSignals.push_back(SIGPIPE); },
     .input = Input::Endless,
     .inputText = "44989\n",
     .output = Output::ReaderGone},
    UnwritableAnswer("AnalyzeToDevFull", {"analyze", "--dir", "DIR", Goal}, Output::Full),
    UnwritableAnswer("AnalyzeJsonToDevFull", {"analyze", "--dir", "DIR", "--json", Goal}, Output::Full),
    UnwritableAnswer("AnalyzeOutputClosed", {"analyze", "--dir", "DIR", Goal}, Output::Closed),
    UnwritableAnswer("SolveToDevFull", {"solve", "--dir", "DIR", "h5 f6 g6 h6 g7 h7 c8 e8 g8 h8"}, Output::Full),
    UnwritableAnswer("ReviewToDevFull", {"review", "--dir", "DIR", "h5 f6 g6 h6 g7 h7 c8 e8 g8 h8", "f6f7"},
                     Output::Full),
    UnwritableAnswer("RandomToDevFull", {"random", "--dir", "DIR", "--distance", "5"}, Output::Full),
    UnwritableAnswer("StatsJsonToDevFull", {"stats", "--dir", "DIR", "--json"}, Output::Full),
    UnwritableAnswer("VerifyToDevFull", {"verify", "--dir", "DIR"}, Output::Full),
    UnwritableAnswer("IndexToDevFull", {"index", Goal}, Output::Full),
    UnwritableAnswer("SquaresToDevFull", {"squares", "0"}, Output::Full),
    UnwritableAnswer("MovesToDevFull", {"moves", Goal}, Output::Full),
    UnwritableAnswer("HelpToDevFull", {"--help"}, Output::Full),
    UnwritableAnswer("VersionOutputClosed", {"--version"}, Output::Closed),

    // The position as every command takes it; the game ends at the goal.
    {.name = "ReviewOfASignedIndex",
     .args = {"review", "--dir", "DIR", "+47858", "f6f7"},  // h5 f6 g6 h6 g7 h7 c8 e8 g8 h8
     .prepare = CompleteDatabase,
     .status = 0,
     .message = "",
     .cannotArrange = NoCompleteDatabase,
     .checkOut = [](const std::string& out) { EXPECT_EQ(out, "f6f7\t2\t0\nnot solved: distance 2 left\n"); }},
    {.name = "ReviewFromTheGoal",
     .args = {"review", "--dir", "DIR", "+44989", "h5g5"},
     .prepare = [](const fs::path&) { return std::string(); },
     .status = 2,
     .message = "move 1, h5g5: the position is the goal, where the game ends"},
    {.name = "ReviewOfMovesAfterTheGoal",
     .args = {"review", "--dir", "DIR", "h5", "f6", "g6", "h6", "g7", "h7", "c8", "e8", "g8", "h8", "f6f7", "c8d8",
              "d8f8", "h5g5", "g5h5"},
     .prepare = [](const fs::path&) { return std::string(); },  // found before the database is read
     .status = 2,
     .message = "move 4, h5g5: the goal was reached at move 3, where the game ends",
     .checkOut = [](const std::string& out) { EXPECT_EQ(out, ""); }},
};

// For the test's report: the case's name rather than its bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class CliFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(CliFaults, EndsWithItsStatusAMessageAndNoTemporaryFile) {
  const FaultCase& c = GetParam();
  // The save's own tests and verify's on a few placements still run there.
  if (UnderSanitizers && c.sweeps) GTEST_SKIP() << "works through the whole database, which takes minutes here";
  const TempDir dir, outputs;
  const std::string kept = c.prepare(dir.path());
  if (c.cannotArrange)
    if (const std::string why = c.cannotArrange(dir.path()); !why.empty()) GTEST_SKIP() << why;
  ChildLimits limits;
  if (c.limit) c.limit(limits);
  std::vector<std::string> args = c.args;
  for (std::string& a : args) {
    if (a == "DIR") a = dir.path().string();
    if (a == "RECORD") a = (dir.path() / RecordFileName).string();
  }
  const auto before = c.folderUntouched ? FolderBytes(dir.path()) : std::map<std::string, std::string>();
  const CliEnd run = RunCliProgram(c, args, limits, outputs.path(), [&](pid_t pid, int input) {
    if (c.during) c.during(pid, dir.path(), input);
  });
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.end.signal, 0) << run.err;
  EXPECT_EQ(run.end.status, c.status) << run.err;
  const std::string prefix = c.args[0].starts_with("--") ? "zorventala-cli: " : "zorventala-cli " + c.args[0] + ": ";
  if (c.message.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_TRUE(HasLine(run.err, prefix, c.message)) << run.err;
  }
  if (c.checkOut) c.checkOut(run.out);
  if (c.folderUntouched) {
    EXPECT_EQ(FolderBytes(dir.path()), before) << "the files changed";
  }
  EXPECT_FALSE(HasTemporaryFile(dir.path()));
  const fs::path file = DatabasePath(dir.path());
  if (c.fileWritten) {
    std::error_code error;
    EXPECT_EQ(fs::file_size(file, error), static_cast<uintmax_t>(PositionCount)) << error.message();
  } else if (!kept.empty()) {
    EXPECT_EQ(ReadText(file), kept);
  }
}

INSTANTIATE_TEST_SUITE_P(Each, CliFaults, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zv
