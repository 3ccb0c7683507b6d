// SPDX-License-Identifier: GPL-3.0-or-later
// The record under faults, each met in a child process that starts with
// every signal at its default action: a damaged file, a file of another
// program or of a newer version, a lock held past the timeout, a read-only
// disk, a file size limit. A file the record cannot trust is left byte for
// byte as it was; each fault is reported once, in words that name the file.

#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/cli.h"
#include "child_process.h"
#include "record/record.h"
#include "record_files.h"
#include "temp_dir.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void Sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

PuzzleEntry SomePuzzle(int index, int moves = 4) {
  PuzzleEntry puzzle = StartedPuzzle(index, 9);
  for (int k = 0; k < moves; ++k) puzzle.moves.push_back(*ParseMoveText(k % 2 == 0 ? "d5e5" : "e5d5"));
  return puzzle;
}

// A record with `count` puzzles, closed (its log folded into the file).
void MakeRecord(const fs::path& file, int count, int moves = 4) {
  TRecord record;
  ASSERT_TRUE(record.Open(file)) << record.Problem().message;
  for (int k = 0; k < count; ++k) {
    PuzzleEntry puzzle = SomePuzzle(k, moves);
    ASSERT_TRUE(record.Save(puzzle));
  }
}

// The child's verdict as its exit status: the fault the window would be
// told of, or 100 + the number of a check that failed in the child.
constexpr int CheckFailed = 100;

// Opens the record as the window does, with a short busy timeout; the
// fault, which must be reported exactly once and stop all writing.
int OpenAsTheWindow(const fs::path& file) {
  TRecord record;
  if (record.Open(file, {.busyTimeout = 200ms})) return 0;
  const std::optional<RecordProblem> shown = record.TakeNewProblem();
  if (!shown || record.TakeNewProblem()) return CheckFailed + 1;
  if (shown->message.find(file.string()) == std::string::npos) return CheckFailed + 2;
  PuzzleEntry puzzle = SomePuzzle(1);
  if (record.Recording() || record.Save(puzzle)) return CheckFailed + 3;
  return static_cast<int>(shown->fault);
}

class RecordFaultTest : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path file = dir.path() / RecordFileName;

  // The window's opening fails with `fault` and leaves every file as it was.
  void ExpectRefusedAndUntouched(RecordFault fault, const std::string& what) {
    const auto before = FolderBytes(dir.path());
    const ChildEnd end = RunInChild({}, [&] { return OpenAsTheWindow(file); });
    EXPECT_EQ(end.signal, 0) << what;
    EXPECT_EQ(end.status, static_cast<int>(fault)) << what;
    EXPECT_EQ(FolderBytes(dir.path()), before) << what << ": the files changed";
  }
};

TEST_F(RecordFaultTest, DamagedForeignAndNewerFilesAreLeftAsTheyAre) {
  {
    std::ofstream out(file, std::ios::binary);
    out << std::string(5000, 'x');
  }
  ExpectRefusedAndUntouched(RecordFault::Damaged, "not an SQLite file");

  fs::remove(file);
  MakeRecord(file, 300, 40);
  {  // a page in the middle of the table overwritten
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(3 * 4096 + 100);
    io << std::string(2000, '\xA5');
  }
  ExpectRefusedAndUntouched(RecordFault::Damaged, "a page overwritten");

  fs::remove(file);
  Sql(file, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')");
  ExpectRefusedAndUntouched(RecordFault::Foreign, "another program's SQLite file");

  fs::remove(file);
  MakeRecord(file, 2);
  Sql(file, "PRAGMA user_version = " + std::to_string(RecordSchemaVersion + 1));
  ExpectRefusedAndUntouched(RecordFault::Newer, "a newer version's file");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunCli({"history", "--file", file.string()}, out, err), ExitFailure);
  EXPECT_NE(err.str().find("newer version"), std::string::npos) << err.str();
}

// Another program holds the write lock: shorter than the timeout the write
// waits for it; longer, at opening or at a save, recording stops and says
// so once, and what was written before stays.
TEST_F(RecordFaultTest, ALockIsWaitedForUpToTheTimeout) {
  MakeRecord(file, 3);
  const ChildEnd end = RunInChild({}, [&] {
    TRecord record;
    if (!record.Open(file, {.busyTimeout = 300ms})) return CheckFailed + 1;
    sqlite3* other = nullptr;
    sqlite3_open(file.c_str(), &other);
    if (sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) return CheckFailed + 2;
    std::thread release([other] {
      std::this_thread::sleep_for(100ms);
      sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    PuzzleEntry waited = SomePuzzle(10);
    const bool saved = record.Save(waited);
    release.join();
    if (!saved || record.Problem().fault != RecordFault::None) return CheckFailed + 3;

    sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    PuzzleEntry blocked = SomePuzzle(11);
    if (record.Save(blocked)) return CheckFailed + 4;
    const std::optional<RecordProblem> shown = record.TakeNewProblem();
    if (!shown || record.TakeNewProblem() || record.Recording()) return CheckFailed + 5;
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    if (record.Save(blocked) || record.TakeNewProblem()) return CheckFailed + 6;  // stopped, said once
    sqlite3_close(other);
    return static_cast<int>(shown->fault);
  });
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.status, static_cast<int>(RecordFault::Locked));
  EXPECT_EQ(QueryText(file, "SELECT group_concat(start_index) FROM puzzle"), "0,1,2,10");

  // Held by another process from before the window opens.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const ChildEnd atOpen = RunInChild({}, [&] { return OpenAsTheWindow(file); });
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_EQ(atOpen.status, static_cast<int>(RecordFault::Locked));
}

// A read-only disk: a read-only bind mount in a mount namespace of the
// child's own where the system allows one (root ignores file permissions),
// else the permissions themselves.
int MakeFolderReadOnly(const fs::path& dir) {
  if (::getuid() != 0) {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    return 0;
  }
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    return 77;
  return 0;
}

TEST_F(RecordFaultTest, AReadOnlyDiskIsReportedAndStillRead) {
  MakeRecord(file, 2);
  const auto before = FolderBytes(dir.path());
  const ChildEnd end = RunInChild({}, [&] {
    if (const int made = MakeFolderReadOnly(dir.path()); made != 0) return made;
    const int fault = OpenAsTheWindow(file);
    // history reads it all the same.
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli({"history", "--csv", "--file", file.string()}, out, err);
    const std::string lines = out.str();
    if (status != ExitOk || std::count(lines.begin(), lines.end(), '\n') != 3) {
      std::fputs(err.str().c_str(), stderr);
      return CheckFailed + 10;
    }
    // No record yet on a read-only disk: nothing is made.
    const int none = OpenAsTheWindow(dir.path() / "new.sqlite");
    return fault == none ? fault : CheckFailed + 11;
  });
  if (end.status == 77) GTEST_SKIP() << "no read-only bind mount here: root ignores permissions, and unshare failed";
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.status, static_cast<int>(RecordFault::ReadOnly));
  EXPECT_EQ(FolderBytes(dir.path()), before);
}

// A file size limit stands for a full disk: the write that meets it is lost,
// reported once, and everything before it stays; recording goes on.
TEST_F(RecordFaultTest, AFullDiskLosesTheRowBeingWrittenOnly) {
  MakeRecord(file, 5);
  ChildLimits limits;
  limits.resources = {{RLIMIT_FSIZE, rlim_t{96} << 10}};
  const ChildEnd end = RunInChild(limits, [&] {
    TRecord record;
    if (!record.Open(file)) return CheckFailed + 1;
    int saved = 0;
    for (int k = 0; k < 60; ++k) {
      PuzzleEntry puzzle = SomePuzzle(100 + k, 400);
      if (!record.Save(puzzle)) break;
      ++saved;
    }
    const std::optional<RecordProblem> shown = record.TakeNewProblem();
    if (!shown || shown->fault != RecordFault::WriteFailed || record.TakeNewProblem()) return CheckFailed + 2;
    if (!record.Recording()) return CheckFailed + 3;
    return saved;
  });
  EXPECT_EQ(end.signal, 0) << "a file size limit must not end the program";
  ASSERT_GT(end.status, 0);
  ASSERT_LT(end.status, 60) << "the limit was never met";
  EXPECT_EQ(QueryText(file, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(QueryText(file, "SELECT count(*) FROM puzzle"), std::to_string(5 + end.status));
  EXPECT_EQ(QueryText(file, "SELECT group_concat(start_index) FROM (SELECT start_index FROM puzzle LIMIT 5)"),
            "0,1,2,3,4");
}

// What lies where the record should be, and the files beside it, as a
// reader meets them: the window's opening or `history`, each in a child with
// default signal settings and, where the case says, a file size limit or a
// folder it cannot write.
enum class Reader { Window, History };

struct RecordCase {
  const char* name;
  // Sets up dir/record.sqlite; false when the case cannot be arranged.
  std::function<bool(const fs::path& file)> prepare;
  Reader reader;
  int expected;         // the window's fault, or history's exit status
  std::string message;  // in the window's problem, or in history's standard error
  rlim_t fileSizeLimit = 0;
  bool readOnlyFolder = false;
  bool untouched = true;  // every file of the folder stays byte for byte
  int historyLines = -1;  // history's lines on standard output, header included; -1: not checked
};

// The file a link names, for the cases of links to devices.
bool LinkTo(const fs::path& file, const char* target) {
  std::error_code error;
  fs::create_symlink(target, file, error);
  return !error;
}

bool SetUserVersion(const fs::path& file, int version) {
  return MakeClosedRecord(file, 3) && RunSql(file, "PRAGMA user_version = " + std::to_string(version));
}

bool EditRow(const fs::path& file, const std::string& assignment) {
  return MakeClosedRecord(file, 3) && RunSql(file, "UPDATE puzzle SET " + assignment + " WHERE id = 2");
}

const RecordCase RecordCases[] = {
    // A log of another database beside the record: SQLite would fold it in.
    {"AForeignLogWindow", [](const fs::path& f) { return MakeClosedRecord(f, 300) && PutAForeignLogBeside(f); },
     Reader::Window, static_cast<int>(RecordFault::ForeignLog), "a log that is not its own"},
    {"AForeignLogHistory", [](const fs::path& f) { return MakeClosedRecord(f, 300) && PutAForeignLogBeside(f); },
     Reader::History, ExitFailure, "a log that is not its own"},
    // The log of the record's own last window, killed, is its own.
    {"ItsOwnLogWindow", [](const fs::path& f) { return MakeClosedRecord(f, 30) && AddRowsOfAKilledWindow(f, 5, 30); },
     Reader::Window, static_cast<int>(RecordFault::None), "", 0, false, false},
    // A full disk's stand-in at start, with nothing there yet: the window
    // must not die of SIGXFSZ while it makes the file, its log and index.
    {"FileSizeLimitAtStart", [](const fs::path&) { return true; }, Reader::Window,
     static_cast<int>(RecordFault::WriteFailed), "cannot write the record", 16 << 10, false, false},
    {"FileSizeLimitHistory", [](const fs::path& f) { return MakeClosedRecord(f, 300); }, Reader::History, ExitOk, "",
     16 << 10, false, true, 301},
    // history on a closed record makes no log nor index beside it.
    {"HistoryWritesNothing", [](const fs::path& f) { return MakeClosedRecord(f, 300); }, Reader::History, ExitOk, "", 0,
     false, true, 301},
    // Rows left in the log of a killed window, its index gone, in a folder
    // history cannot write: read all the same, from a private copy.
    {"HistoryReadsALogWithoutItsIndex",
     [](const fs::path& f) {
       return MakeClosedRecord(f, 300) && AddRowsOfAKilledWindow(f, 5, 300) && fs::remove(f.string() + "-shm");
     },
     Reader::History, ExitOk, "", 0, true, true, 306},
    {"AFifoWindow", [](const fs::path& f) { return ::mkfifo(f.c_str(), 0600) == 0; }, Reader::Window,
     static_cast<int>(RecordFault::Foreign), "not a regular file but a FIFO"},
    {"AFifoHistory", [](const fs::path& f) { return ::mkfifo(f.c_str(), 0600) == 0; }, Reader::History, ExitFailure,
     "is not a record of this program (not a regular file but a FIFO)"},
    {"ADirectoryHistory", [](const fs::path& f) { return fs::create_directory(f); }, Reader::History, ExitFailure,
     "not a regular file but a directory"},
    {"ALinkToDevNullHistory", [](const fs::path& f) { return LinkTo(f, "/dev/null"); }, Reader::History, ExitFailure,
     "is not a record of this program (not a regular file but a character device)"},
    {"ALinkToDevFullHistory", [](const fs::path& f) { return LinkTo(f, "/dev/full"); }, Reader::History, ExitFailure,
     "is not a record of this program (not a regular file but a character device)"},
    {"ALinkToDevFullWindow", [](const fs::path& f) { return LinkTo(f, "/dev/full"); }, Reader::Window,
     static_cast<int>(RecordFault::Foreign), "not a regular file but a character device"},
    {"ANegativeVersionWindow", [](const fs::path& f) { return SetUserVersion(f, -1); }, Reader::Window,
     static_cast<int>(RecordFault::Foreign), "user_version -1"},
    {"ANegativeVersionHistory", [](const fs::path& f) { return SetUserVersion(f, -2147483647 - 1); }, Reader::History,
     ExitFailure, "user_version -2147483648"},
    // Values written by hand that no puzzle can have.
    {"AStartPastTheLastPlacement", [](const fs::path& f) { return EditRow(f, "start_index = 4294967301"); },
     Reader::History, ExitFailure, "puzzle 2 holds start_index = 4294967301, which no puzzle can have"},
    {"AHugeCount", [](const fs::path& f) { return EditRow(f, "hints = 9999999999"); }, Reader::History, ExitFailure,
     "puzzle 2 holds hints = 9999999999"},
    {"AHugeTime", [](const fs::path& f) { return EditRow(f, "seconds = 1e300"); }, Reader::Window,
     static_cast<int>(RecordFault::None), ""},
    {"AHugeTimeHistory", [](const fs::path& f) { return EditRow(f, "seconds = 1e300"); }, Reader::History, ExitFailure,
     "puzzle 2 holds seconds = 1.0e+300"},
    {"AnInfiniteMeasure", [](const fs::path& f) { return EditRow(f, "bits = 9e999"); }, Reader::History, ExitFailure,
     "puzzle 2 holds bits = Inf"},
};

void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

class RecordFaults : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordFaults, EndWithTheirMessageAndLeaveTheFilesAsTheyWere) {
  const RecordCase& c = GetParam();
  const TempDir dir;
  const TempDir outputs;
  const fs::path file = dir.path() / RecordFileName;
  if (!c.prepare(file)) GTEST_SKIP() << "cannot be arranged here";
  const auto before = FolderBytes(dir.path());
  ChildLimits limits;
  if (c.fileSizeLimit != 0) limits.resources = {{RLIMIT_FSIZE, c.fileSizeLimit}};
  const fs::path said = outputs.path() / "said";
  const fs::path printed = outputs.path() / "printed";
  const ChildEnd end = RunInChild(limits, [&] {
    if (c.readOnlyFolder)
      if (const int made = MakeFolderReadOnly(dir.path()); made != 0) return made;
    std::ofstream message(said);
    if (c.reader == Reader::History) {
      std::ostringstream out;
      std::ostringstream err;
      const int status = RunCli({"history", "--file", file.string()}, out, err);
      message << err.str();  // short: the file size limit allows it
      const std::string lines = out.str();
      std::ofstream(printed) << std::count(lines.begin(), lines.end(), '\n');
      return status;
    }
    TRecord record;
    const bool opened = record.Open(file, {.busyTimeout = 200ms});
    const std::optional<RecordProblem> shown = record.TakeNewProblem();
    if (shown) message << shown->message;
    if (opened != !shown || record.TakeNewProblem()) return CheckFailed + 1;
    if (shown && shown->message.find(file.string()) == std::string::npos) return CheckFailed + 2;
    if (shown && shown->fault != RecordFault::WriteFailed && record.Recording()) return CheckFailed + 3;
    return shown ? static_cast<int>(shown->fault) : 0;
  });
  if (end.status == 77) GTEST_SKIP() << "no read-only bind mount here: root ignores permissions, and unshare failed";
  std::ifstream in(said);
  const std::string message{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(end.signal, 0) << message;
  EXPECT_EQ(end.status, c.expected) << message;
  if (c.message.empty()) {
    EXPECT_EQ(message, "");
  } else {
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
  if (c.historyLines >= 0) {
    int lines = -1;
    std::ifstream(printed) >> lines;
    EXPECT_EQ(lines, c.historyLines);
  }
  if (c.untouched) {
    EXPECT_EQ(FolderBytes(dir.path()), before) << "the files changed";
  }
  EXPECT_FALSE(fs::exists("/dev/full-journal"));
}

INSTANTIATE_TEST_SUITE_P(Each, RecordFaults, testing::ValuesIn(RecordCases),
                         [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// A full disk, a tmpfs filled up (root, in a mount namespace of the child's
// own): the window says it cannot write, not that the record is damaged,
// and records again once there is room.
TEST_F(RecordFaultTest, AFullDiskIsCannotWriteAndTheNextChangeTriesAgain) {
  ASSERT_TRUE(MakeClosedRecord(file, 300));
  const std::string record = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
  }();
  const ChildEnd end = RunInChild({}, [&] {
    if (::getuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=128k") != 0)
      return 77;
    std::ofstream(file, std::ios::binary) << record;
    const fs::path filler = dir.path() / "filler";
    {
      std::ofstream out(filler, std::ios::binary);
      const std::string block(4096, 'x');
      while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      }
    }
    TRecord window;
    const bool opened = window.Open(file);
    PuzzleEntry puzzle = StartedPuzzle(7, 9);
    const bool savedWhenFull = window.Save(puzzle);
    const std::optional<RecordProblem> shown = window.TakeNewProblem();
    if (opened && savedWhenFull) return CheckFailed + 1;  // the disk was not full after all
    if (!shown || shown->fault != RecordFault::WriteFailed) {
      if (shown) std::fputs(shown->message.c_str(), stderr);
      return CheckFailed + 2;
    }
    if (shown->message.find("No space left on device") == std::string::npos) return CheckFailed + 3;
    fs::remove(filler);
    if (!window.Save(puzzle)) return CheckFailed + 4;
    window.Close();
    return QueryText(file, "SELECT count(*) FROM puzzle") == "301" ? 0 : CheckFailed + 5;
  });
  if (end.status == 77) GTEST_SKIP() << "no tmpfs of the child's own here (needs root and a mount namespace)";
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.status, 0);
}

// A file size limit met when the window closes, as its log is folded into a
// record larger than the limit: the window ends normally, and what it wrote
// is in the file or its log.
TEST_F(RecordFaultTest, AFileSizeLimitAtCloseDoesNotEndTheWindow) {
  ASSERT_TRUE(MakeClosedRecord(file, 800));
  ASSERT_GT(fs::file_size(file), uintmax_t{40} << 10);
  ChildLimits limits;
  limits.resources = {{RLIMIT_FSIZE, rlim_t{40} << 10}};
  const ChildEnd end = RunInChild(limits, [&] {
    TRecord record;
    if (!record.Open(file)) return CheckFailed + 1;
    PuzzleEntry puzzle = StartedPuzzle(7, 9);
    record.Save(puzzle);
    record.Close();
    return 0;
  });
  EXPECT_EQ(end.signal, 0) << "SIGXFSZ ended it";
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(QueryText(file, "PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace zv
