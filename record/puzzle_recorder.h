// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The puzzle in play as the record keeps it: the window tells it what
// happened (a puzzle started, a change, play left, the window closed) and it
// writes the puzzle's row after each, with the time actually spent. Nothing
// here knows Qt; a write that fails leaves play as it is.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "board/moves.h"
#include "record/active_time.h"
#include "record/record.h"

namespace zv {

struct RecordClock {
  std::chrono::system_clock::time_point wall;  // for the row's start and end
  TActiveTime::Clock::time_point steady;       // for the time spent

  static RecordClock Now() { return {std::chrono::system_clock::now(), TActiveTime::Clock::now()}; }
};

// The game after a change: a move played, taken back or replayed, a hint,
// a restart.
struct PuzzleProgress {
  std::vector<SquareMove> moves;   // from the start to the position on the board
  std::vector<SquareMove> replay;  // taken back and ready to replay, the next first
  int distanceLeft = 0;            // of the position on the board; 0 at the goal
  int hints = 0;
  int takebacks = 0;
  int restarts = 0;
};

class TPuzzleRecorder {
 public:
  explicit TPuzzleRecorder(TRecord& record) : record_(record) {}

  // The window came to the front, went behind, or the player did something.
  TActiveTime& Time() { return time_; }

  // A new puzzle in play; a puzzle still in play before it ends unsolved.
  void Started(int32_t index, int distance, std::optional<std::string> band, std::optional<double> bits,
               const RecordClock& now, bool windowActive);
  // At the goal the puzzle is solved and ended; a solved puzzle keeps its
  // result whatever is done after it.
  void Changed(const PuzzleProgress& progress, const RecordClock& now);
  // Play left for the board, or for another puzzle: ended unsolved.
  void Left(const RecordClock& now);
  // The player said to leave the puzzle unsolved: ended, given up.
  void GaveUp(const RecordClock& now);
  // The window closes in play: the next start resumes the puzzle.
  void Closed(const RecordClock& now);
  // The puzzle the window was last closed in, in play again with its time
  // counting on; nothing when there is none.
  std::optional<PuzzleEntry> Resume(const RecordClock& now, bool windowActive);

  // A puzzle started or resumed and not yet ended.
  bool InPlay() const { return inPlay_; }
  const PuzzleEntry& Current() const { return current_; }

 private:
  void Save(const RecordClock& now);

  TRecord& record_;
  TActiveTime time_;
  PuzzleEntry current_;
  bool inPlay_ = false;
};

}  // namespace zv
