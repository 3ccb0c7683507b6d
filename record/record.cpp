// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/record.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <vector>

#include "board/position_index.h"
#include "database/file_format.h"
#include "database/file_size_signal.h"
#include "database/posix_file.h"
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

constexpr std::string_view PuzzleColumns =
    "id, start_index, distance, band, bits, started, ended, seconds, moves, replay, solved, moves_lost, hints, "
    "takebacks, restarts, state";

std::string MovesText(const std::vector<SquareMove>& moves) {
  std::string text;
  for (const SquareMove& move : moves) {
    if (!text.empty()) text += ' ';
    text += MoveText(move);
  }
  return text;
}

bool ParseMoves(std::string_view text, std::vector<SquareMove>& moves) {
  moves.clear();
  std::size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string_view::npos) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::optional<SquareMove> move = ParseMoveText(text.substr(at, end - at));
    if (!move) return false;
    moves.push_back(*move);
    at = end;
  }
  return true;
}

// Errors of the system that mean no room: the disk, a quota, a size limit.
bool NoRoom(int systemError) { return systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG; }

RecordFault FaultOfCode(int code, int systemError, RecordFault otherwise) {
  if (NoRoom(systemError)) return RecordFault::WriteFailed;
  switch (code) {
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_DIR_FSYNC:
    case SQLITE_IOERR_TRUNCATE:
    case SQLITE_IOERR_SHMSIZE:
      return RecordFault::WriteFailed;
    default:
      break;
  }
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
    case SQLITE_IOERR:  // a read that failed says nothing of the file's contents
      return RecordFault::CannotOpen;
    default:
      return otherwise;
  }
}

std::string ProblemText(RecordFault fault, const fs::path& file, std::string_view what, std::string_view detail) {
  const std::string name = file.string();
  const std::string because = detail.empty() ? "" : " (" + std::string(detail) + ")";
  switch (fault) {
    case RecordFault::Damaged:
      return "the record " + name + " is damaged" + because + "; it is left as it is and nothing is recorded";
    case RecordFault::Foreign:
      return name + " is not a record of this program" + because + "; it is left as it is and nothing is recorded";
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
      return "cannot write the record " + name + because + ": " + std::string(what) +
             " is not recorded; the next change tries again";
    case RecordFault::ForeignLog:
      return "the record " + name + " has beside it a log that is not its own" + because +
             "; both are left as they are and nothing is recorded";
    case RecordFault::CannotOpen:
    case RecordFault::None:
      break;
  }
  return "cannot open the record " + name + because + "; nothing is recorded";
}

// What a row may hold, column by column: a value written by hand that no
// puzzle can have is not taken (a start past the last placement would be
// another puzzle, a huge time would overflow, an infinite measure print as
// null). Each condition is never NULL.
struct ColumnRule {
  const char* column;
  const char* valid;
};
const ColumnRule ColumnRules[] = {
    {"start_index", "typeof(start_index) = 'integer' AND start_index BETWEEN 0 AND 254186855"},
    {"distance", "typeof(distance) = 'integer' AND distance BETWEEN 0 AND 31"},
    {"band", "band IS NULL OR typeof(band) = 'text'"},
    {"bits", "bits IS NULL OR (typeof(bits) IN ('integer', 'real') AND bits BETWEEN 0 AND 1e6)"},
    {"started", "typeof(started) = 'text'"},
    {"ended", "ended IS NULL OR typeof(ended) = 'text'"},
    {"seconds", "typeof(seconds) IN ('integer', 'real') AND seconds BETWEEN 0 AND 1e9"},
    {"moves", "typeof(moves) = 'text'"},
    {"replay", "typeof(replay) = 'text'"},
    {"solved", "typeof(solved) = 'integer' AND solved IN (0, 1)"},
    {"moves_lost", "typeof(moves_lost) = 'integer' AND moves_lost BETWEEN 0 AND 2147483647"},
    {"hints", "typeof(hints) = 'integer' AND hints BETWEEN 0 AND 2147483647"},
    {"takebacks", "typeof(takebacks) = 'integer' AND takebacks BETWEEN 0 AND 2147483647"},
    {"restarts", "typeof(restarts) = 'integer' AND restarts BETWEEN 0 AND 2147483647"},
    {"state", "typeof(state) = 'integer' AND state IN (0, 1, 2, 3)"},
};

// Two columns: the first column of the row that breaks its rule, and its
// value as SQL writes it; both NULL for a sound row.
std::string FaultColumns() {
  std::string name = "CASE";
  std::string value = "CASE";
  for (const ColumnRule& rule : ColumnRules) {
    const std::string broken = " WHEN NOT coalesce((" + std::string(rule.valid) + "), 0) THEN ";
    name += broken + "'" + rule.column + "'";
    value += broken + "quote(" + rule.column + ")";
  }
  return name + " END AS fault_column, " + value + " END AS fault_value";
}

std::string BadValueText(int64_t id, const std::string& column, const std::string& value) {
  return "puzzle " + std::to_string(id) + " holds " + column + " = " + value + ", which no puzzle can have";
}

// The row's columns in PuzzleColumns' order, then FaultColumns().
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
  entry.state = static_cast<PuzzleState>(row.Int(15));
  return entry;
}

// The first 100 bytes of an SQLite file, as far as the record reads them.
constexpr std::size_t HeaderSize = 100;
struct FileHeader {
  uint32_t pageSize = 0;
  bool walMode = false;  // bytes 18 and 19: 2 for WAL
  int32_t userVersion = 0;
  int32_t applicationId = 0;
};

uint32_t BigEndian32(const uint8_t* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

// Nothing when the bytes are not an SQLite file's.
std::optional<FileHeader> ParseHeader(const uint8_t* bytes) {
  if (std::memcmp(bytes, "SQLite format 3", 16) != 0) return std::nullopt;
  FileHeader header;
  header.pageSize = (uint32_t{bytes[16]} << 8) | bytes[17];
  if (header.pageSize == 1) header.pageSize = 65536;
  if (header.pageSize < 512 || header.pageSize > 65536 || (header.pageSize & (header.pageSize - 1)) != 0)
    return std::nullopt;
  header.walMode = bytes[18] == 2 && bytes[19] == 2;
  header.userVersion = static_cast<int32_t>(BigEndian32(bytes + 60));
  header.applicationId = static_cast<int32_t>(BigEndian32(bytes + 68));
  return header;
}

// What the header says of the file: None when it may be a record of this
// version (or an empty SQLite file), else the fault with its detail.
RecordFault JudgeHeader(const FileHeader& header, std::string& detail) {
  if (header.applicationId != 0 && header.applicationId != RecordApplicationId) {
    detail = "application_id " + std::to_string(header.applicationId);
    return RecordFault::Foreign;
  }
  if (header.userVersion < 0) {
    detail = "user_version " + std::to_string(header.userVersion);
    return RecordFault::Foreign;
  }
  if (header.userVersion > RecordSchemaVersion) {
    detail = "schema " + std::to_string(header.userVersion) + ", this version reads up to " +
             std::to_string(RecordSchemaVersion);
    return RecordFault::Newer;
  }
  return RecordFault::None;
}

// SQLite's checksum of a log's header and frames: pairs of 32-bit words in
// the byte order the log's magic names, summed on from the last values.
void LogChecksum(const uint8_t* bytes, std::size_t size, bool bigEndian, uint32_t& s0, uint32_t& s1) {
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    uint32_t x0 = 0;
    uint32_t x1 = 0;
    if (bigEndian) {
      x0 = BigEndian32(bytes + i);
      x1 = BigEndian32(bytes + i + 4);
    } else {
      std::memcpy(&x0, bytes + i, 4);
      std::memcpy(&x1, bytes + i + 4, 4);
    }
    s0 += x0 + s1;
    s1 += x1 + s0;
  }
}

// Whether the log beside the file can be its own: SQLite takes any log whose
// frames are sound in themselves and would fold another database's pages into
// the record. Empty when it can; why not, otherwise. The log is read as
// SQLite reads it: the frames whose salts and running checksum hold, up to
// the last that ends a transaction.
std::string LogNotOwn(int logFd, uint64_t logSize, const FileHeader& main, uint64_t mainSize) {
  if (!main.walMode) return "the record is not in WAL mode";
  uint8_t header[32];
  int error = 0;
  if (logSize < sizeof header || !ReadFully(logFd, 0, header, sizeof header, error))
    return error != 0 ? SystemReason(error) : "too short for a log";
  const uint32_t magic = BigEndian32(header);
  if ((magic & 0xFFFFFFFEu) != 0x377F0682u || BigEndian32(header + 4) != 3007000) return "not a log";
  const bool bigEndian = (magic & 1) != 0;
  if (BigEndian32(header + 8) != main.pageSize) return "its pages are not of the record's size";
  uint32_t s0 = 0;
  uint32_t s1 = 0;
  LogChecksum(header, 24, bigEndian, s0, s1);
  if (s0 != BigEndian32(header + 24) || s1 != BigEndian32(header + 28)) return "its header is damaged";

  const std::size_t frameSize = 24 + std::size_t{main.pageSize};
  std::vector<uint8_t> frame(frameSize);
  std::vector<uint8_t> firstPage;  // page 1 as the last transaction left it
  std::vector<uint8_t> pendingFirstPage;
  uint32_t committedPages = 0;  // the database's size after the last transaction, in pages
  for (uint64_t at = sizeof header; at + frameSize <= logSize; at += frameSize) {
    if (!ReadFully(logFd, at, frame.data(), frameSize, error)) break;
    if (std::memcmp(frame.data() + 8, header + 16, 8) != 0) break;  // another generation's salts
    LogChecksum(frame.data(), 8, bigEndian, s0, s1);
    LogChecksum(frame.data() + 24, main.pageSize, bigEndian, s0, s1);
    if (s0 != BigEndian32(frame.data() + 16) || s1 != BigEndian32(frame.data() + 20)) break;
    if (BigEndian32(frame.data()) == 1) pendingFirstPage.assign(frame.begin() + 24, frame.end());
    if (const uint32_t pages = BigEndian32(frame.data() + 4); pages != 0) {
      committedPages = pages;
      if (!pendingFirstPage.empty()) firstPage = pendingFirstPage;
    }
  }
  if (committedPages == 0) return {};  // nothing SQLite would take from it
  // The record only grows: a log that leaves it smaller is another file's.
  if (uint64_t{committedPages} * main.pageSize < mainSize) return "it would cut the record short";
  if (!firstPage.empty()) {
    const std::optional<FileHeader> first = ParseHeader(firstPage.data());
    if (!first || first->applicationId != RecordApplicationId) return "it holds another file's first page";
  }
  return {};
}

// The same name with a suffix, as SQLite names the files beside a database.
fs::path WithSuffix(const fs::path& file, const char* suffix) { return fs::path(file.string() + suffix); }

// Copies the open file to target; false with the errno when it fails.
bool CopyFile(int from, uint64_t size, const fs::path& target, int& error) {
  FileDescriptor to(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (to.fd < 0) {
    error = errno;
    return false;
  }
  std::vector<char> buffer(1 << 16);
  for (uint64_t at = 0; at < size;) {
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), size - at));
    if (!ReadFully(from, at, buffer.data(), want, error)) {
      if (error == 0) error = EIO;  // cut short meanwhile
      return false;
    }
    for (std::size_t done = 0; done < want;) {
      const ssize_t wrote = ::write(to.fd, buffer.data() + done, want - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        error = wrote < 0 ? errno : EIO;
        return false;
      }
      done += static_cast<std::size_t>(wrote);
    }
    at += want;
  }
  return true;
}

}  // namespace

std::optional<fs::path> RecordFilePath(const char* xdgDataHome, const char* home) {
  const std::optional<fs::path> folder = UserDataDirectory(xdgDataHome, home);
  if (!folder) return std::nullopt;
  return *folder / RecordFileName;
}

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

void TRecord::CloseConnection() {
  // Closing folds the log into the file: it may grow it.
  FileSizeSignalBlocked sizeSignal;
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
  hasTables_ = false;
  if (!privateCopy_.empty()) {
    std::error_code ignored;
    fs::remove_all(privateCopy_, ignored);
    privateCopy_.clear();
  }
}

void TRecord::Close() {
  CloseConnection();
  reopen_ = false;
  stopped_ = false;
  problem_ = {};
  reported_.clear();
}

std::optional<RecordProblem> TRecord::TakeNewProblem() {
  if (problem_.fault == RecordFault::None) return std::nullopt;
  if (std::find(reported_.begin(), reported_.end(), problem_.fault) != reported_.end()) return std::nullopt;
  reported_.push_back(problem_.fault);
  return problem_;
}

// Every fault but a failed write stops the record: the file is not one to
// write to. A failed write loses that write; the next may find room again.
bool TRecord::Fail(RecordFault fault, std::string_view what, int code) {
  const int systemError = db_ != nullptr ? sqlite3_system_errno(db_) : 0;
  fault = FaultOfCode(code, code == SQLITE_OK ? 0 : systemError, fault);
  if ((code & 0xff) == SQLITE_CANTOPEN && (systemError == EROFS || systemError == EACCES))
    fault = RecordFault::ReadOnly;
  std::string detail;
  if (db_ != nullptr && code != SQLITE_OK) {
    detail = sqlite3_errmsg(db_);
    if (systemError != 0 && fault == RecordFault::WriteFailed) detail = SystemReason(systemError);
  } else if (code != SQLITE_OK) {
    detail = sqlite3_errstr(code);
  }
  if (fault != RecordFault::WriteFailed) stopped_ = true;
  if (problem_.fault == RecordFault::None || problem_.fault == RecordFault::WriteFailed)
    problem_ = {fault, ProblemText(fault, file_, what, detail)};
  return false;
}

// A fault found by the record itself, before or besides SQLite.
bool TRecord::Refuse(RecordFault fault, const std::string& detail) {
  stopped_ = true;
  if (problem_.fault == RecordFault::None || problem_.fault == RecordFault::WriteFailed)
    problem_ = {fault, ProblemText(fault, file_, "", detail)};
  return false;
}

bool TRecord::Open(const fs::path& file, const Options& options) {
  Close();
  file_ = file;
  resolved_ = file;
  options_ = options;
  FileSizeSignalBlocked sizeSignal;
  if (OpenFile()) return true;
  CloseConnection();
  return false;
}

bool TRecord::Reopen() {
  if (db_ != nullptr || !reopen_ || stopped_) return db_ != nullptr;
  reopen_ = false;
  if (OpenFile()) return true;
  CloseConnection();
  return false;
}

bool TRecord::OpenFile() {
  RegularFile main = OpenRegularFile(file_);
  if (main.missing) {
    std::error_code error;
    // A link to nowhere: SQLite would make its target.
    if (fs::is_symlink(fs::symlink_status(file_, error)))
      return Refuse(RecordFault::CannotOpen, "a symbolic link to nothing");
    if (options_.readOnly) {
      problem_ = {RecordFault::Missing, ProblemText(RecordFault::Missing, file_, "", "")};
      stopped_ = true;
      return false;
    }
    return OpenNew();
  }
  // Anything but a regular file (a FIFO, a directory, /dev/null or
  // /dev/full behind a link) is refused without waiting on it.
  if (main.NotRegular()) return Refuse(RecordFault::Foreign, "not a regular file but " + FileTypeText(main.mode));
  if (!main.Opened()) {
    const int error = main.problem.systemError;
    return Refuse(error == EACCES ? RecordFault::ReadOnly : RecordFault::CannotOpen, SystemReason(error));
  }
  std::error_code error;
  resolved_ = fs::canonical(file_, error);
  if (error) resolved_ = file_;

  FileHeader header;
  if (main.size > 0) {
    uint8_t bytes[HeaderSize];
    int readError = 0;
    if (main.size < HeaderSize || !ReadFully(main.file.fd, 0, bytes, HeaderSize, readError))
      return readError != 0 ? Refuse(RecordFault::CannotOpen, SystemReason(readError))
                            : Refuse(RecordFault::Damaged, "not an SQLite file");
    const std::optional<FileHeader> parsed = ParseHeader(bytes);
    if (!parsed) return Refuse(RecordFault::Damaged, "not an SQLite file");
    header = *parsed;
    std::string detail;
    if (const RecordFault fault = JudgeHeader(header, detail); fault != RecordFault::None) return Refuse(fault, detail);
  }

  // The files SQLite keeps beside it: each must be a regular file, and what
  // SQLite would fold into the record must be the record's own.
  RegularFile log = OpenRegularFile(WithSuffix(resolved_, "-wal"));
  RegularFile index = OpenRegularFile(WithSuffix(resolved_, "-shm"));
  RegularFile journal = OpenRegularFile(WithSuffix(resolved_, "-journal"));
  for (const RegularFile* side : {&log, &index, &journal})
    if (!side->missing && !side->Opened()) return Refuse(RecordFault::ForeignLog, side->problem.English());
  if (journal.Opened() && journal.size > 0)
    return Refuse(RecordFault::ForeignLog, WithSuffix(resolved_, "-journal").string() + " is a journal left there");
  const bool logHolds = log.Opened() && log.size > 0;
  if (logHolds) {
    const std::string why =
        main.size == 0 ? std::string("the record is empty") : LogNotOwn(log.file.fd, log.size, header, main.size);
    if (!why.empty()) return Refuse(RecordFault::ForeignLog, WithSuffix(resolved_, "-wal").string() + ": " + why);
  }

  if (main.size == 0) {  // an empty file: a record with nothing in it yet
    if (options_.readOnly) {
      hasTables_ = false;
      return OpenReader(false, false);
    }
    return OpenWriter() && Migrate();
  }
  if (!OpenReader(logHolds, index.Opened()) || !CheckContents()) return false;
  if (options_.readOnly) return true;
  CloseConnection();
  return OpenWriter() && Migrate();
}

bool TRecord::OpenNew() {
  // No log of another file may lie where the new one's will.
  if (!OpenRegularFile(WithSuffix(file_, "-wal")).missing || !OpenRegularFile(WithSuffix(file_, "-journal")).missing)
    return Refuse(RecordFault::ForeignLog, "left where the record is missing");
  std::error_code error;
  if (file_.has_parent_path()) {
    fs::create_directories(file_.parent_path(), error);
    if (error) return Refuse(RecordFault::CannotOpen, error.message());
  }
  const fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
  if (::access(folder.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES))
    return Refuse(RecordFault::ReadOnly, std::strerror(errno));
  return OpenWriter() && Migrate();
}

// A connection that cannot write to the file nor make one beside it: the
// file alone, immutable, when no log holds anything; through the log and its
// index when both are there (a window may be writing); and when a log lies
// there without its index (a window was killed, the index removed), through a
// private copy of the two, since reading it in place would make the index.
bool TRecord::OpenReader(bool logHolds, bool logIndex) {
  std::string name;
  int flags = SQLITE_OPEN_READONLY;
  if (!logHolds) {
    flags |= SQLITE_OPEN_URI;
    std::string uri = "file:";
    for (const char c : resolved_.string()) {
      if (c == '?' || c == '#' || c == '%') {
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
        uri += escaped;
      } else {
        uri += c;
      }
    }
    name = uri + "?immutable=1";
  } else if (logIndex) {
    name = resolved_.string();
  } else {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = (temporary != nullptr && temporary[0] == '/' ? std::string(temporary) : std::string("/tmp")) +
                          "/zorventala-record-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
      return Refuse(RecordFault::CannotOpen, "its log can be read only from a copy, and " + SystemReason(errno));
    privateCopy_ = pattern;
    const fs::path copy = privateCopy_ / RecordFileName;
    int error = 0;
    RegularFile main = OpenRegularFile(resolved_);
    RegularFile log = OpenRegularFile(WithSuffix(resolved_, "-wal"));
    if (!main.Opened() || !log.Opened()) return Refuse(RecordFault::CannotOpen, "it changed while it was opened");
    if (!CopyFile(main.file.fd, main.size, copy, error) ||
        !CopyFile(log.file.fd, log.size, WithSuffix(copy, "-wal"), error))
      return Refuse(RecordFault::CannotOpen,
                    "its log can be read only from a copy, which failed: " + SystemReason(error));
    name = copy.string();
  }
  const int opened = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
  if (opened != SQLITE_OK) return Fail(RecordFault::CannotOpen, "", opened);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, static_cast<int>(options_.busyTimeout.count()));
  return true;
}

bool TRecord::CheckContents() {
  int64_t applicationId = 0;
  int64_t version = 0;
  int64_t objects = 0;
  {
    TSqliteStatement header(db_,
                            "SELECT (SELECT application_id FROM pragma_application_id), "
                            "(SELECT user_version FROM pragma_user_version), "
                            "(SELECT count(*) FROM sqlite_schema)");
    if (const int step = header.Step(); step != SQLITE_ROW) return Fail(RecordFault::Damaged, "", step);
    applicationId = header.Int(0);
    version = header.Int(1);
    objects = header.Int(2);
  }
  if (applicationId != 0 && applicationId != RecordApplicationId) return Fail(RecordFault::Foreign, "", SQLITE_OK);
  if (applicationId == 0 && objects > 0) return Fail(RecordFault::Foreign, "", SQLITE_OK);
  if (version < 0) return Refuse(RecordFault::Foreign, "user_version " + std::to_string(version));
  if (version > RecordSchemaVersion)
    return Refuse(RecordFault::Newer, "schema " + std::to_string(version) + ", this version reads up to " +
                                          std::to_string(RecordSchemaVersion));
  if (objects > 0) {
    // Only the first line: "ok", or the first thing wrong.
    TSqliteStatement check(db_, "PRAGMA quick_check(1)");
    const int step = check.Step();
    if (step != SQLITE_ROW) return Fail(RecordFault::Damaged, "", step);
    if (check.Text(0) != "ok") return Refuse(RecordFault::Damaged, check.Text(0));
  }
  hasTables_ = objects > 0;
  return true;
}

// The file judged the record's own, or none yet: opened for writing, in WAL
// mode, at this version's schema.
bool TRecord::OpenWriter() {
  const int opened = sqlite3_open_v2(resolved_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (opened != SQLITE_OK) {
    Fail(RecordFault::CannotOpen, "nothing", opened);
    if (problem_.fault == RecordFault::WriteFailed) reopen_ = true;
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, static_cast<int>(options_.busyTimeout.count()));
  // A file that cannot be opened for writing is opened read-only by SQLite.
  if (sqlite3_db_readonly(db_, "main") == 1) return Fail(RecordFault::ReadOnly, "", SQLITE_READONLY);
  const auto failed = [this](int code) {
    Fail(RecordFault::CannotOpen, "nothing", code);
    // No room for the log or its index: the next change tries again.
    if (problem_.fault == RecordFault::WriteFailed) reopen_ = true;
    return false;
  };
  {
    TSqliteStatement wal(db_, std::string("PRAGMA journal_mode=") + RecordJournalMode());
    if (const int step = wal.Step(); step != SQLITE_ROW) return failed(step);
    if (wal.Text(0) != RecordJournalMode()) return failed(SQLITE_OK);
  }
  // In WAL mode a commit survives the process however it ends; only a
  // power cut may lose the last ones, never the file.
  sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  return true;
}

bool TRecord::Migrate() {
  if (const int begun = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); begun != SQLITE_OK) {
    Fail(RecordFault::CannotOpen, "nothing", begun);
    if (problem_.fault == RecordFault::WriteFailed) reopen_ = true;
    return false;
  }
  const auto rollBack = [this](RecordFault fault, int code) {
    Fail(fault, "nothing", code);
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (problem_.fault == RecordFault::WriteFailed) {
      reopen_ = true;
    } else {
      stopped_ = true;
    }
    return false;
  };
  // Read again inside the transaction: another window may have just made
  // it, or something else replaced it since it was checked.
  int64_t version = 0;
  int64_t applicationId = 0;
  {
    TSqliteStatement versionRow(db_,
                                "SELECT (SELECT user_version FROM pragma_user_version), "
                                "(SELECT application_id FROM pragma_application_id)");
    if (const int step = versionRow.Step(); step != SQLITE_ROW) return rollBack(RecordFault::Damaged, step);
    version = versionRow.Int(0);
    applicationId = versionRow.Int(1);
  }
  if ((applicationId != 0 && applicationId != RecordApplicationId) || version < 0 || version > RecordSchemaVersion) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return Refuse(version > RecordSchemaVersion ? RecordFault::Newer : RecordFault::Foreign,
                  "it changed while it was opened");
  }
  for (int64_t step = version; step < RecordSchemaVersion; ++step)
    if (const int done = sqlite3_exec(db_, SchemaSteps[step], nullptr, nullptr, nullptr); done != SQLITE_OK)
      return rollBack(RecordFault::CannotOpen, done);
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
  if (!Reopen()) return false;
  const auto failed = [&](int code) {
    Fail(RecordFault::WriteFailed, "the last change", code);
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  if (const int begun = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); begun != SQLITE_OK)
    return failed(begun);
  int64_t id = puzzle.id;
  const auto bindFields = [&](TSqliteStatement& s) {
    s.Bind(1, int64_t{puzzle.index});
    s.Bind(2, int64_t{puzzle.distance});
    s.Bind(3, puzzle.band);
    s.Bind(4, puzzle.bits);
    s.Bind(5, std::string_view(puzzle.started));
    s.Bind(6, puzzle.ended);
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
  return "SELECT " + std::string(PuzzleColumns) + ", " + FaultColumns() + " FROM " + std::string(from);
}

bool TRecord::ReadRows(std::string_view sql, std::vector<PuzzleEntry>& puzzles, int64_t parameter) {
  puzzles.clear();
  if (db_ == nullptr) return false;
  if (!hasTables_) return true;
  FileSizeSignalBlocked sizeSignal;
  TSqliteStatement rows(db_, sql);
  rows.Bind(1, parameter);  // for the statements that take one
  int step = SQLITE_OK;
  while ((step = rows.Step()) == SQLITE_ROW) {
    if (!rows.IsNull(16)) {
      puzzles.clear();
      return Refuse(RecordFault::Damaged, BadValueText(rows.Int(0), rows.Text(16), rows.Text(17)));
    }
    bool movesRead = true;
    puzzles.push_back(ReadEntry(rows, movesRead));
    if (!movesRead) {
      const int64_t id = puzzles.back().id;
      puzzles.clear();
      return Refuse(RecordFault::Damaged, "puzzle " + std::to_string(id) + " holds moves that are not moves");
    }
  }
  if (step != SQLITE_DONE) {
    puzzles.clear();
    return Fail(RecordFault::Damaged, "", step);
  }
  return true;
}

bool TRecord::CheckRows() {
  TSqliteStatement bad(
      db_, "SELECT * FROM (SELECT id, " + FaultColumns() + " FROM puzzle) WHERE fault_column IS NOT NULL LIMIT 1");
  const int step = bad.Step();
  if (step == SQLITE_ROW) return Refuse(RecordFault::Damaged, BadValueText(bad.Int(0), bad.Text(1), bad.Text(2)));
  return step == SQLITE_DONE || Fail(RecordFault::Damaged, "", step);
}

bool TRecord::ReadPuzzles(std::vector<PuzzleEntry>& puzzles) {
  return ReadRows(SelectPuzzles("puzzle ORDER BY id"), puzzles);
}

std::optional<PuzzleEntry> TRecord::TakeResumable() {
  if (!Recording()) return std::nullopt;
  FileSizeSignalBlocked sizeSignal;
  if (!Reopen()) return std::nullopt;
  const auto failed = [&](int code) -> std::optional<PuzzleEntry> {
    Fail(RecordFault::WriteFailed, "the puzzle resumed", code);
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return std::nullopt;
  };
  if (const int begun = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); begun != SQLITE_OK)
    return failed(begun);
  std::vector<PuzzleEntry> closed;
  if (!ReadRows(SelectPuzzles("puzzle WHERE state = 1 ORDER BY id DESC LIMIT 1"), closed)) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return std::nullopt;
  }
  if (closed.empty()) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return std::nullopt;
  }
  PuzzleEntry puzzle = closed.front();
  puzzle.state = PuzzleState::InPlay;
  TSqliteStatement claim(db_, "UPDATE puzzle SET state = 0 WHERE id = ?1");
  claim.Bind(1, puzzle.id);
  if (const int step = claim.Step(); step != SQLITE_DONE) return failed(step);
  if (const int done = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); done != SQLITE_OK) return failed(done);
  return puzzle;
}

}  // namespace zv
