// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/record.h"

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include "database/file_size_signal.h"
#include "database/user_data_directory.h"
#include "record/journal_mode.h"
#include "record/record_stats.h"
#include "record/sqlite_statement.h"

namespace zv {

namespace {

namespace fs = std::filesystem;

// PRAGMA application_id: "ZVRC", so that no other program's SQLite file is
// taken for a record and written to.
constexpr int64_t RecordApplicationId = 0x5A565243;

// Step k brings a file from version k to k + 1; a new file takes them all.
constexpr const char* SchemaSteps[RecordSchemaVersion] = {
    R"sql(
CREATE TABLE puzzle (
  id INTEGER PRIMARY KEY,
  start_index INTEGER NOT NULL,
  distance INTEGER NOT NULL,
  band TEXT,
  bits REAL,
  started TEXT NOT NULL,
  ended TEXT,
  seconds REAL NOT NULL DEFAULT 0,
  moves TEXT NOT NULL DEFAULT '',
  replay TEXT NOT NULL DEFAULT '',
  solved INTEGER NOT NULL DEFAULT 0,
  moves_lost INTEGER NOT NULL DEFAULT 0,
  hints INTEGER NOT NULL DEFAULT 0,
  takebacks INTEGER NOT NULL DEFAULT 0,
  restarts INTEGER NOT NULL DEFAULT 0,
  state INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX puzzle_closed ON puzzle(id) WHERE state = 1;
)sql",
};

// The order is the one ReadEntry counts on, from 0 for id to 15 for state. A column added in the
// middle shifts every number after it there.
constexpr std::string_view PuzzleColumns =
    "id, start_index, distance, band, bits, started, ended, seconds, moves, replay, solved, moves_lost, hints, "
    "takebacks, restarts, state";

// No moves give an empty text, which ParseMoves reads back as no moves.
std::string MovesText(const std::vector<SquareMove>& moves) {
  std::string text;
  for (const SquareMove& move : moves) {
    if (!text.empty()) text += ' ';
    text += MoveText(move);
  }
  return text;
}

// False at the first word that is not a move, with the moves before it left in `moves`; the caller
// has to drop them. Extra spaces are skipped.
bool ParseMoves(std::string_view text, std::vector<SquareMove>& moves) {
  moves.clear();
  std::size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string_view::npos) {
    // The last word has no space after it, so find gives npos and min turns that into the end of
    // the text. The next search then starts at the end, finds nothing and stops the loop.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::optional<SquareMove> move = ParseMoveText(text.substr(at, end - at));
    if (!move) return false;
    moves.push_back(*move);
    at = end;
  }
  return true;
}

// The connection gives extended codes, whose low byte is the primary one: SQLITE_BUSY_SNAPSHOT,
// 517, masks to 5, SQLITE_BUSY. A code not listed, SQLITE_OK among them, leaves the caller's own
// choice of fault.
RecordFault FaultOfCode(int code, RecordFault otherwise) {
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return RecordFault::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return RecordFault::Locked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return RecordFault::ReadOnly;
    case SQLITE_FULL:
      return RecordFault::WriteFailed;
    case SQLITE_CANTOPEN:
      return RecordFault::CannotOpen;
    default:
      return otherwise;
  }
}

// Only a failed write names `what` was lost; the other faults ignore it. CannotOpen leaves the
// switch for the sentence at the end.
std::string ProblemText(RecordFault fault, const fs::path& file, std::string_view what, std::string_view detail) {
  const std::string name = file.string();
  const std::string because = detail.empty() ? "" : " (" + std::string(detail) + ")";
  switch (fault) {
    case RecordFault::Damaged:
      return "the record " + name + " is damaged" + because + "; it is left as it is and nothing is recorded";
    case RecordFault::Foreign:
      return name + " is not a record of this program; it is left as it is and nothing is recorded";
    case RecordFault::Newer:
      return "the record " + name + " was written by a newer version of the program" + because +
             "; it is left as it is and nothing is recorded";
    case RecordFault::Locked:
      return "the record " + name + " is locked by another program" + because + "; nothing is recorded";
    case RecordFault::ReadOnly:
      return "the record " + name + " cannot be written" + because + "; nothing is recorded";
    case RecordFault::Missing:
      return "no record at " + name + ": no puzzle has been played yet";
    case RecordFault::WriteFailed:
      return "cannot write the record " + name + because + ": " + std::string(what) + " is not recorded";
    case RecordFault::CannotOpen:
    case RecordFault::None:
      break;
  }
  return "cannot open the record " + name + because + "; nothing is recorded";
}

// The entry is filled even when its moves cannot be read, so the caller must look at movesRead
// before using it.
PuzzleEntry ReadEntry(const TSqliteStatement& row, bool& movesRead) {
  PuzzleEntry entry;
  entry.id = row.Int(0);
  entry.index = static_cast<int32_t>(row.Int(1));
  entry.distance = static_cast<int>(row.Int(2));
  entry.band = row.OptionalText(3);
  entry.bits = row.OptionalReal(4);
  entry.started = row.Text(5);
  entry.ended = row.OptionalText(6);
  entry.seconds = row.Real(7);
  movesRead = ParseMoves(row.Text(8), entry.moves) && ParseMoves(row.Text(9), entry.replay);
  entry.solved = row.Int(10) != 0;
  entry.movesLost = static_cast<int>(row.Int(11));
  entry.hints = static_cast<int>(row.Int(12));
  entry.takebacks = static_cast<int>(row.Int(13));
  entry.restarts = static_cast<int>(row.Int(14));
  // A number outside the enum is brought to its nearest end: 7 is read as GivenUp, -1 as InPlay.
  entry.state = static_cast<PuzzleState>(std::clamp<int64_t>(row.Int(15), 0, 3));
  return entry;
}

}  // namespace

std::optional<fs::path> RecordFilePath(const char* xdgDataHome, const char* home) {
  const std::optional<fs::path> folder = UserDataDirectory(xdgDataHome, home);
  if (!folder) return std::nullopt;
  return *folder / RecordFileName;
}

// Whole seconds in UTC, at a fixed width for four-digit years, so that such texts sort in the
// order of time whatever the user's time zone.
std::string IsoTime(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

TRecord::TRecord() = default;
TRecord::~TRecord() { Close(); }

// Clears the problem and the list of those reported as well, so the next file opened starts afresh
// and can report the same kind of fault again.
void TRecord::Close() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
  hasTables_ = false;
  stopped_ = false;
  problem_ = {};
  reported_.clear();
}

// Told apart by the kind of fault, not the message: a second failed write is not returned, but a
// Locked after a WriteFailed is.
std::optional<RecordProblem> TRecord::TakeNewProblem() {
  if (problem_.fault == RecordFault::None) return std::nullopt;
  if (std::find(reported_.begin(), reported_.end(), problem_.fault) != reported_.end()) return std::nullopt;
  reported_.push_back(problem_.fault);
  return problem_;
}

// Every fault but a failed write stops the record: the file is not one to
// write to. A failed write loses that write; the next may find room again.
bool TRecord::Fail(RecordFault fault, std::string_view what, int code) {
  // SQLite's code outranks the fault passed in. A Save that meets SQLITE_BUSY passes WriteFailed
  // but ends as Locked, and so stops the record.
  fault = FaultOfCode(code, fault);
  const int systemError = db_ != nullptr ? sqlite3_system_errno(db_) : 0;
  if ((code & 0xff) == SQLITE_CANTOPEN && (systemError == EROFS || systemError == EACCES))
    fault = RecordFault::ReadOnly;
  std::string detail;
  if (db_ != nullptr && code != SQLITE_OK) {
    detail = sqlite3_errmsg(db_);
    // For a failed write the system's own reason, when there is one, says more than SQLite's
    // general message.
    if (systemError != 0 && fault == RecordFault::WriteFailed) detail = std::system_category().message(systemError);
  } else if (code != SQLITE_OK) {
    detail = sqlite3_errstr(code);
  }
  if (fault != RecordFault::WriteFailed) stopped_ = true;
  // The first lasting fault stays, since later ones tend to follow from it. A failed write is not
  // lasting, so whatever comes next replaces it.
  if (problem_.fault == RecordFault::None || problem_.fault == RecordFault::WriteFailed)
    problem_ = {fault, ProblemText(fault, file_, what, detail)};
  return false;
}

bool TRecord::Open(const fs::path& file, const Options& options) {
  Close();
  file_ = file;
  options_ = options;
  std::error_code error;
  const bool exists = fs::exists(file, error);
  // When the check itself fails, exists is false too but the file may well be there. Only a clean
  // "not there" counts as Missing; otherwise the opening below finds the reason.
  if (options.readOnly && !exists && !error) return Fail(RecordFault::Missing, "", SQLITE_OK);
  if (!options.readOnly && !exists && file.has_parent_path()) {
    fs::create_directories(file.parent_path(), error);
    if (error) {
      // Set here and not through Fail, because the reason is a system error with no SQLite code to
      // derive it from.
      problem_ = {RecordFault::CannotOpen, ProblemText(RecordFault::CannotOpen, file, "", error.message())};
      stopped_ = true;
      return false;
    }
  }
  if (!options.readOnly && !exists) {
    // A bare file name has no parent path, and the file would be made in the current folder.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (::access(folder.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES)) {
      problem_ = {RecordFault::ReadOnly, ProblemText(RecordFault::ReadOnly, file, "", std::strerror(errno))};
      stopped_ = true;
      return false;
    }
  }
  if (OpenConnection(false) && Prepare()) return true;
  // A record on a read-only disk that nothing can change: read as it is,
  // without the shared-memory file that WAL mode would make beside it.
  if (options.readOnly && problem_.fault == RecordFault::CannotOpen) {
    // Fail keeps the first lasting problem, so without this the second attempt would be refused
    // for the first one's reason, or succeed with a problem still standing.
    problem_ = {};
    stopped_ = false;
    if (OpenConnection(true) && Prepare()) return true;
  }
  // Only the connection is closed. Close() would also wipe problem_, which the caller reads after
  // a false. A null db_ does no harm here.
  sqlite3_close_v2(db_);
  db_ = nullptr;
  return false;
}

bool TRecord::OpenConnection(bool immutable) {
  // On the second attempt the first connection may still be open, when it was Prepare that failed.
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
  int flags = options_.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  std::string name = file_.string();
  if (immutable) {
    flags |= SQLITE_OPEN_URI;
    std::string uri = "file:";
    for (const char c : name) {
      // These three have a meaning of their own in a URI, so a file named "50%?.sqlite" goes in as
      // "50%25%3F.sqlite". The buffer holds the percent sign, two digits and the closing null.
      if (c == '?' || c == '#' || c == '%') {
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
        uri += escaped;
      } else {
        uri += c;
      }
    }
    // With immutable set SQLite takes no locks and looks for no changes, which holds only for a
    // file that nobody writes meanwhile.
    name = uri + "?immutable=1";
  }
  const int opened = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
  if (opened == SQLITE_OK) {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, static_cast<int>(options_.busyTimeout.count()));
    return true;
  }
  // Fail comes before the close: SQLite usually hands back a connection even when opening fails,
  // and the message is read from it.
  Fail(RecordFault::CannotOpen, "", opened);
  sqlite3_close_v2(db_);
  db_ = nullptr;
  return false;
}

// The order matters: everything that only reads comes first, so a file refused as foreign, newer
// or damaged is turned down before the journal mode or the schema is touched. A read-only opening
// ends before the first write.
bool TRecord::Prepare() {
  // A file that cannot be opened for writing is opened read-only by SQLite.
  if (!options_.readOnly && sqlite3_db_readonly(db_, "main") == 1)
    return Fail(RecordFault::ReadOnly, "", SQLITE_READONLY);

  int64_t applicationId = 0;
  int64_t version = 0;
  int64_t objects = 0;
  {  // the statements end here: WAL cannot be set with a read still open
    TSqliteStatement header(db_,
                            "SELECT (SELECT application_id FROM pragma_application_id), "
                            "(SELECT user_version FROM pragma_user_version), "
                            "(SELECT count(*) FROM sqlite_schema)");
    // The first read of the file's contents, so this is where a file that is not SQLite's shows
    // itself. A locked one still comes out as Locked, by its code.
    if (const int step = header.Step(); step != SQLITE_ROW) return Fail(RecordFault::Damaged, "", step);
    applicationId = header.Int(0);
    version = header.Int(1);
    objects = header.Int(2);
  }
  if (applicationId != 0 && applicationId != RecordApplicationId) return Fail(RecordFault::Foreign, "", SQLITE_OK);
  // No id and no objects is a new, empty file, free to be taken. No id but some tables means that
  // the file belongs to something else.
  if (applicationId == 0 && objects > 0) return Fail(RecordFault::Foreign, "", SQLITE_OK);
  if (version > RecordSchemaVersion) {
    stopped_ = true;
    problem_ = {RecordFault::Newer, ProblemText(RecordFault::Newer, file_, "",
                                                "schema " + std::to_string(version) + ", this version reads up to " +
                                                    std::to_string(RecordSchemaVersion))};
    return false;
  }
  if (objects > 0) {
    // Only the first line: "ok", or the first thing wrong.
    TSqliteStatement check(db_, "PRAGMA quick_check(1)");
    const int step = check.Step();
    if (step != SQLITE_ROW) return Fail(RecordFault::Damaged, "", step);
    if (check.Text(0) != "ok") {
      stopped_ = true;
      problem_ = {RecordFault::Damaged, ProblemText(RecordFault::Damaged, file_, "", check.Text(0))};
      return false;
    }
  }
  hasTables_ = objects > 0;
  if (options_.readOnly) return true;
  FileSizeSignalBlocked sizeSignal;
  {
    TSqliteStatement wal(db_, std::string("PRAGMA journal_mode=") + RecordJournalMode());
    if (const int step = wal.Step(); step != SQLITE_ROW) return Fail(RecordFault::CannotOpen, "", step);
    // SQLite answers with the mode now in force and raises no error when it could not change it,
    // so the answer has to be compared.
    if (wal.Text(0) != RecordJournalMode()) return Fail(RecordFault::CannotOpen, "", SQLITE_OK);
  }
  // In WAL mode a commit survives the process however it ends; only a
  // power cut may lose the last ones, never the file.
  sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  return Migrate();
}

bool TRecord::Migrate() {
  // IMMEDIATE takes the write lock at once. Of two windows making the same file, the second waits
  // here, then reads version 1 below and creates nothing.
  if (const int begun = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); begun != SQLITE_OK)
    return Fail(RecordFault::CannotOpen, "", begun);
  const auto rollBack = [this](RecordFault fault, int code) {
    // Fail goes first, as the ROLLBACK would replace the error message it reads.
    Fail(fault, "", code);
    // After some errors SQLite has already rolled back by itself; autocommit is 0 only while the
    // transaction is still open.
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // A full disk gives WriteFailed, which Fail lets pass, but without its tables the file cannot
    // take any row.
    stopped_ = true;
    return false;
  };
  // Read again inside the transaction: another window may have just made it.
  int64_t version = 0;
  {
    TSqliteStatement versionRow(db_, "PRAGMA user_version");
    if (const int step = versionRow.Step(); step != SQLITE_ROW) return rollBack(RecordFault::Damaged, step);
    version = versionRow.Int(0);
  }
  // A file at version 0 runs step 0 and ends at 1; one already at 1 runs nothing.
  for (int64_t step = version; step < RecordSchemaVersion; ++step)
    if (const int done = sqlite3_exec(db_, SchemaSteps[step], nullptr, nullptr, nullptr); done != SQLITE_OK)
      return rollBack(RecordFault::CannotOpen, done);
  // Stamped in the same transaction as the tables, so a process killed on the way never leaves
  // tables without the id, which the next Prepare would take for a foreign file.
  if (version < RecordSchemaVersion) {
    const std::string stamp = "PRAGMA application_id=" + std::to_string(RecordApplicationId) +
                              "; PRAGMA user_version=" + std::to_string(RecordSchemaVersion);
    if (const int done = sqlite3_exec(db_, stamp.c_str(), nullptr, nullptr, nullptr); done != SQLITE_OK)
      return rollBack(RecordFault::CannotOpen, done);
  }
  if (const int done = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); done != SQLITE_OK)
    return rollBack(RecordFault::CannotOpen, done);
  hasTables_ = true;
  return true;
}

bool TRecord::Save(PuzzleEntry& puzzle) {
  if (!Recording()) return false;
  FileSizeSignalBlocked sizeSignal;
  const auto failed = [&](int code) {
    Fail(RecordFault::WriteFailed, "the last change", code);
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  if (const int begun = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); begun != SQLITE_OK)
    return failed(begun);
  // A copy until the COMMIT: if the write fails puzzle.id stays as it was, and a new puzzle is
  // still inserted by the next Save.
  int64_t id = puzzle.id;
  // Shared by both statements, so 1 to 15 must mean the same column in each; the UPDATE adds the
  // row's id as 16.
  const auto bindFields = [&](TSqliteStatement& s) {
    s.Bind(1, int64_t{puzzle.index});
    s.Bind(2, int64_t{puzzle.distance});
    s.Bind(3, puzzle.band);
    s.Bind(4, puzzle.bits);
    s.Bind(5, std::string_view(puzzle.started));
    s.Bind(6, puzzle.ended);
    // Kept to the millisecond: 12.34567 is stored as 12.346.
    s.Bind(7, std::round(puzzle.seconds * 1000) / 1000);
    s.Bind(8, std::string_view(MovesText(puzzle.moves)));
    s.Bind(9, std::string_view(MovesText(puzzle.replay)));
    s.Bind(10, int64_t{puzzle.solved});
    s.Bind(11, int64_t{puzzle.movesLost});
    s.Bind(12, int64_t{puzzle.hints});
    s.Bind(13, int64_t{puzzle.takebacks});
    s.Bind(14, int64_t{puzzle.restarts});
    s.Bind(15, int64_t{static_cast<int>(puzzle.state)});
  };
  bool written = false;
  if (id != 0) {
    TSqliteStatement update(db_,
                            "UPDATE puzzle SET start_index=?1, distance=?2, band=?3, bits=?4, started=?5, ended=?6, "
                            "seconds=?7, moves=?8, replay=?9, solved=?10, moves_lost=?11, hints=?12, takebacks=?13, "
                            "restarts=?14, state=?15 WHERE id=?16");
    bindFields(update);
    update.Bind(16, id);
    if (const int step = update.Step(); step != SQLITE_DONE) return failed(step);
    // SQLite counts the rows matched, even when no value differs, so 0 means that the row is gone.
    // The puzzle is then inserted as a new row below and takes its id.
    written = sqlite3_changes(db_) == 1;
  }
  if (!written) {
    TSqliteStatement insert(db_,
                            "INSERT INTO puzzle (start_index, distance, band, bits, started, ended, seconds, moves, "
                            "replay, solved, moves_lost, hints, takebacks, restarts, state) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
    bindFields(insert);
    if (const int step = insert.Step(); step != SQLITE_DONE) return failed(step);
    id = sqlite3_last_insert_rowid(db_);
  }
  if (const int done = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); done != SQLITE_OK) return failed(done);
  puzzle.id = id;
  return true;
}

std::string TRecord::SelectPuzzles(std::string_view from) {
  return "SELECT " + std::string(PuzzleColumns) + " FROM " + std::string(from);
}

// A file without tables yet reads as no puzzles and true; without a connection it is false. On any
// failure `puzzles` is left empty, never half filled.
bool TRecord::ReadRows(std::string_view sql, std::vector<PuzzleEntry>& puzzles, int64_t parameter) {
  puzzles.clear();
  if (db_ == nullptr) return false;
  if (!hasTables_) return true;
  TSqliteStatement rows(db_, sql);
  rows.Bind(1, parameter);  // for the statements that take one
  int step = SQLITE_OK;
  while ((step = rows.Step()) == SQLITE_ROW) {
    bool movesRead = true;
    puzzles.push_back(ReadEntry(rows, movesRead));
    if (!movesRead) {
      // One row with unreadable moves stops the whole record, so nothing more is written to a file
      // whose contents are in doubt.
      stopped_ = true;
      problem_ = {RecordFault::Damaged,
                  ProblemText(RecordFault::Damaged, file_, "",
                              "puzzle " + std::to_string(puzzles.back().id) + " holds moves that are not moves")};
      puzzles.clear();
      return false;
    }
  }
  // The loop also ends on an error, and the rows read before it are dropped so as not to pass for
  // the full list.
  if (step != SQLITE_DONE) {
    puzzles.clear();
    return Fail(RecordFault::Damaged, "", step);
  }
  return true;
}

bool TRecord::ReadPuzzles(std::vector<PuzzleEntry>& puzzles) {
  return ReadRows(SelectPuzzles("puzzle ORDER BY id"), puzzles);
}

std::optional<PuzzleEntry> TRecord::TakeResumable() {
  if (!Recording()) return std::nullopt;
  FileSizeSignalBlocked sizeSignal;
  const auto failed = [&](int code) -> std::optional<PuzzleEntry> {
    Fail(RecordFault::WriteFailed, "the puzzle resumed", code);
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return std::nullopt;
  };
  // The lock is taken before the search. Of two windows starting together, the second waits, then
  // finds the row already at state 0 and takes an older closed puzzle or none.
  if (const int begun = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); begun != SQLITE_OK)
    return failed(begun);
  std::vector<PuzzleEntry> closed;
  // The 1 is PuzzleState::Closed, and the index puzzle_closed holds just such rows. The latest is
  // the one with the highest id, so the last started, not the last closed.
  if (!ReadRows(SelectPuzzles("puzzle WHERE state = 1 ORDER BY id DESC LIMIT 1"), closed)) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return std::nullopt;
  }
  if (closed.empty()) {
    // Nothing was changed; this gives up the write lock, which would keep other windows from
    // saving.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return std::nullopt;
  }
  PuzzleEntry puzzle = closed.front();
  puzzle.state = PuzzleState::InPlay;
  TSqliteStatement claim(db_, "UPDATE puzzle SET state = 0 WHERE id = ?1");
  claim.Bind(1, puzzle.id);
  if (const int step = claim.Step(); step != SQLITE_DONE) return failed(step);
  // The puzzle is handed out only once the claim is committed; if that fails nothing is returned,
  // and the failed write is reported.
  if (const int done = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); done != SQLITE_OK) return failed(done);
  return puzzle;
}

}  // namespace zv
