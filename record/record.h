// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The player's record: every puzzle started in play, one row each, kept in
// an SQLite file of the user's ($XDG_DATA_HOME/zorventala/record.sqlite)
// whatever folder the board's database lives in. A row is written whole
// after every change of its puzzle, each time in a transaction of its own,
// so a killed window loses at most the change being made, and two windows
// open at once both record (WAL, a busy timeout).
//
// The record never takes a file it cannot trust: one that is damaged, not
// its own, written by a newer version, locked past the timeout or on a
// read-only disk stays as it is, byte for byte; the record reports why once
// and does nothing more. A failed write (a full disk) loses that write only.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/moves.h"

struct sqlite3;

namespace zv {

inline constexpr int RecordSchemaVersion = 1;  // PRAGMA user_version
inline constexpr const char* RecordFileName = "record.sqlite";

// The record in the user's data directory, the database's (see
// UserDataDirectory): $XDG_DATA_HOME/zorventala/record.sqlite, by default
// under ~/.local/share; nothing without a usable home.
std::optional<std::filesystem::path> RecordFilePath(const char* xdgDataHome, const char* home);

enum class PuzzleState : int {
  InPlay = 0,   // a window plays it, or a window that did was killed
  Closed = 1,   // the window was closed in it: the next start resumes it
  Ended = 2,    // solved, or left for another puzzle or for the board
  GivenUp = 3,  // ended unsolved because the player chose to leave it
};

// One puzzle, as a row holds it.
struct PuzzleEntry {
  int64_t id = 0;  // the row; 0 until the puzzle is first written
  int32_t index = 0;
  int distance = 0;
  std::optional<std::string> band;  // "easy", "medium", "hard" once puzzles have them
  std::optional<double> bits;
  std::string started;               // ISO 8601, UTC: "2026-05-01T18:03:12Z"
  std::optional<std::string> ended;  // none while unfinished
  double seconds = 0;                // the time actually spent (see TActiveTime)
  std::vector<SquareMove> moves;     // from the start to the position on the board
  std::vector<SquareMove> replay;    // taken back and ready to replay, the next first
  bool solved = false;
  // Moves played plus the distance left, less the distance at the start: 0
  // for a puzzle solved optimally.
  int movesLost = 0;
  int hints = 0;
  int takebacks = 0;
  int restarts = 0;
  PuzzleState state = PuzzleState::InPlay;

  bool Optimal() const { return solved && movesLost == 0; }
};

std::string IsoTime(std::chrono::system_clock::time_point time);

enum class RecordFault {
  None,
  Damaged,      // not an SQLite file, or one that fails its check
  Foreign,      // an SQLite file of something else
  Newer,        // written by a newer version of the program
  Locked,       // another program held it past the timeout
  ReadOnly,     // the file or its folder cannot be written
  Missing,      // read-only opening of a file that is not there
  CannotOpen,   // no folder for it, no permission to read it
  WriteFailed,  // a full disk, a file size limit: that write is lost
};

struct RecordProblem {
  RecordFault fault = RecordFault::None;
  std::string message;  // one sentence naming the file, for the window and the command line
};

struct RecordStatistics;

class TRecord {
 public:
  struct Options {
    bool readOnly = false;  // for readers: no file, folder or schema made, nothing written
    std::chrono::milliseconds busyTimeout{2000};
  };

  TRecord();
  TRecord(const TRecord&) = delete;
  TRecord& operator=(const TRecord&) = delete;
  ~TRecord();

  // False, with the problem kept, when the file cannot be used; a file that
  // does not exist is made with its folder unless read-only.
  bool Open(const std::filesystem::path& file, const Options& options);
  bool Open(const std::filesystem::path& file) { return Open(file, Options{}); }
  void Close();

  // Writes can still be made: the file is open and no fault has stopped it.
  bool Recording() const { return db_ != nullptr && !stopped_ && !options_.readOnly; }
  // The first problem met, kept until Close.
  const RecordProblem& Problem() const { return problem_; }
  // A problem not yet returned by this call: the window shows each once.
  std::optional<RecordProblem> TakeNewProblem();

  // Writes the whole puzzle in one transaction: a new row when puzzle.id is
  // 0 (then set), else its row. False, changing nothing, when the write fails
  // or recording has stopped.
  bool Save(PuzzleEntry& puzzle);

  // The latest puzzle a window was closed in, marked in play again so that
  // no other window takes it too.
  std::optional<PuzzleEntry> TakeResumable();

  // Every puzzle, oldest first. False when the file cannot be read.
  bool ReadPuzzles(std::vector<PuzzleEntry>& puzzles);

  // The figures of the statistics window; `recent` puzzles newest first.
  bool ReadStatistics(RecordStatistics& statistics, int recent = 20);

 private:
  bool Fail(RecordFault fault, std::string_view what, int code);
  bool OpenConnection(bool immutable);
  bool Prepare();
  bool Migrate();
  // "SELECT <every column of a puzzle> FROM " + from.
  static std::string SelectPuzzles(std::string_view from);
  bool ReadRows(std::string_view sql, std::vector<PuzzleEntry>& puzzles, int64_t parameter = 0);

  sqlite3* db_ = nullptr;
  std::filesystem::path file_;
  bool hasTables_ = false;  // false for a new file opened read-only: no puzzle yet
  Options options_;
  bool stopped_ = false;
  RecordProblem problem_;
  std::vector<RecordFault> reported_;
};

}  // namespace zv
