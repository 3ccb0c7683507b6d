// The command line as a program of its own under faults: resource limits,
// signals, leftover and appearing files, paths that are not regular files.
// Each case runs zorventala-cli in a child that starts with every signal at
// its default action, so the program must handle them itself.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "database/stores.h"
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

struct CliEnd {
  ChildEnd end;
  std::string out;
  std::string err;
};

// Runs the program with args in a child under limits; `during(pid)` runs in
// the test meanwhile.
CliEnd RunCliProgram(const std::vector<std::string>& args, const ChildLimits& limits,
                     const std::vector<std::string>& environment, const fs::path& outputs,
                     const std::function<void(pid_t)>& during) {
  const fs::path outFile = outputs / "out";
  const fs::path errFile = outputs / "err";
  std::vector<std::string> argv = {ZV_CLI_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argvPointers;
  for (std::string& a : argv) argvPointers.push_back(a.data());
  argvPointers.push_back(nullptr);
  std::vector<std::string> env = environment;
  std::vector<char*> envPointers;
  for (std::string& e : env) envPointers.push_back(e.data());
  envPointers.push_back(nullptr);
  const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

  const pid_t pid = ::fork();
  if (pid == 0) {
    PrepareChild(limits);
    if (::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(126);
    ::execve(argvPointers[0], argvPointers.data(), envPointers.data());
    ::_exit(127);
  }
  ::close(out);
  ::close(err);
  CliEnd result;
  if (pid < 0) return result;
  if (during) during(pid);
  result.end = WaitForChild(pid);
  result.out = ReadText(outFile);
  result.err = ReadText(errFile);
  return result;
}

struct FaultCase {
  const char* name;
  std::string command;
  std::vector<std::string> options;
  // Sets up the database directory; returns what should stay under the
  // file's name ("" when nothing is expected there).
  std::function<std::string(const fs::path& dir)> prepare;
  std::function<void(ChildLimits&, const fs::path& dir)> limit;
  std::function<void(pid_t, const fs::path& dir)> during;
  int status;
  std::string message;       // a line of standard error, after "zorventala-cli COMMAND: ", holds it
  bool fileWritten = false;  // a complete database is expected under the name
  bool computes = false;     // computes the whole database first
};

// A user with no other process, so that a process limit of 1 leaves it no thread.
constexpr uid_t LoneUser = 4'000'000'000u;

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

TEST(CliFaults, EachFaultEndsWithItsStatusAMessageAndNoTemporaryFile) {
  const std::string pause = "ZORVENTALA_TEST_WRITE_PAUSE_MS=50";
  const FaultCase cases[] = {
      {"threads refused",
       "build",
       {},
       [](const fs::path& dir) {
         fs::permissions(dir, fs::perms::all);  // for the other user
         return std::string();
       },
       [](ChildLimits& limits, const fs::path&) {
         if (::geteuid() == 0) limits.user = LoneUser;  // root is not held to the process limit
         limits.resources.push_back({RLIMIT_NPROC, 1});
       },
       nullptr,
       0,
       "the system refused threads: the work ran on the main thread",
       true,
       true},
      {"file-size limit",
       "build",
       {"--force"},
       OlderFile,
       [](ChildLimits& limits, const fs::path&) {
         limits.resources.push_back({RLIMIT_FSIZE, rlim_t{100} << 20});
       },
       nullptr,
       1,
       "cannot write",
       false,
       true},
      {"SIGTERM during the write",
       "build",
       {"--force"},
       OlderFile,
       nullptr,
       [](pid_t pid, const fs::path& dir) {
         ASSERT_TRUE(WaitForTheWrite(dir));
         ::kill(pid, SIGTERM);
       },
       128 + SIGTERM,
       "interrupted by SIGTERM; no file written",
       false,
       true},
      {"a stale temporary file",
       "build",
       {},
       [](const fs::path& dir) {
         fs::path stale = DatabasePath(dir);
         stale += ".tmp00c0ffee00c0ffee";
         WriteText(stale, "left by a killed build");
         return OlderFile(dir);
       },
       nullptr,
       nullptr,
       1,
       "removed 1 temporary file(s) left by an interrupted build: "},
      {"a file appearing during the build",
       "build",
       {},
       [](const fs::path&) { return std::string("mine"); },
       nullptr,
       [](pid_t, const fs::path& dir) {
         ASSERT_TRUE(WaitForTheWrite(dir));
         WriteText(DatabasePath(dir), "mine");
       },
       1,
       "appeared while the build ran and is left as it is",
       false,
       true},
      {"a FIFO, analyze",
       "analyze",
       {"h5", "g6", "h6", "f7", "g7", "h7", "e8", "f8", "g8", "h8"},
       FifoUnderTheName,
       nullptr,
       nullptr,
       1,
       "not a regular file but a FIFO"},
      {"a FIFO, analyze --batch",
       "analyze",
       {"--batch"},
       FifoUnderTheName,
       nullptr,
       nullptr,
       1,
       "not a regular file but a FIFO"},
      {"a FIFO, stats", "stats", {}, FifoUnderTheName, nullptr, nullptr, 1, "not a regular file but a FIFO"},
      {"a FIFO, verify", "verify", {}, FifoUnderTheName, nullptr, nullptr, 1, "not a regular file but a FIFO"},
      {"a directory, stats",
       "stats",
       {},
       DirectoryUnderTheName,
       nullptr,
       nullptr,
       1,
       "not a regular file but a directory"},
      {"a directory, build --force",
       "build",
       {"--force"},
       DirectoryUnderTheName,
       nullptr,
       nullptr,
       1,
       "is not a regular file but a directory; it cannot be replaced"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    // There the whole build takes minutes; the save's own tests still run.
    if (UnderSanitizers && c.computes) continue;
    const TempDir dir, outputs;
    const std::string kept = c.prepare(dir.path());
    ChildLimits limits;
    if (c.limit) c.limit(limits, dir.path());
    const std::vector<std::string> args = [&] {
      std::vector<std::string> a = {c.command, "--dir", dir.path().string()};
      a.insert(a.end(), c.options.begin(), c.options.end());
      return a;
    }();
    // Sanitizers need a thread of their own at exit to look for leaks.
    const CliEnd run =
        RunCliProgram(args, limits, {pause, "ASAN_OPTIONS=detect_leaks=0"}, outputs.path(), [&](pid_t pid) {
          if (c.during) c.during(pid, dir.path());
        });
    EXPECT_EQ(run.end.signal, 0) << run.err;
    EXPECT_EQ(run.end.status, c.status) << run.err;
    EXPECT_TRUE(HasLine(run.err, "zorventala-cli " + c.command + ": ", c.message)) << run.err;
    EXPECT_FALSE(HasTemporaryFile(dir.path()));
    const fs::path file = DatabasePath(dir.path());
    if (c.fileWritten) {
      EXPECT_EQ(fs::file_size(file), static_cast<uintmax_t>(PositionCount));
    } else if (!kept.empty()) {
      EXPECT_EQ(ReadText(file), kept);
    }
  }
}

}  // namespace
}  // namespace zv
