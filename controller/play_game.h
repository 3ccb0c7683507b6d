// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A puzzle being played on the board: the line of moves from its start, the
// moves taken back and ready to replay, the selected piece and the keyboard's
// square cursor, the hint being shown, and how often the player took help.
// The window shows this object in play; nothing here knows Qt.

#include <cstddef>
#include <optional>
#include <vector>

#include "board/moves.h"
#include "board/position.h"

namespace zv {

class TPlayGame {
 public:
  TPlayGame();

  // A new puzzle from `start`, a placement at `startDistance` from the goal:
  // no moves, no help taken, the cursor on the first piece in scan order.
  void Start(const TPosition& start, int startDistance);

  const TPosition& StartPosition() const { return positions_.front(); }
  int StartDistance() const { return startDistance_; }
  const TPosition& Position() const { return positions_[at_]; }
  bool AtGoal() const { return Position() == GoalPosition(); }

  // The moves from the start to the position on the board, in order.
  std::vector<SquareMove> Line() const;
  int MovesPlayed() const { return static_cast<int>(at_); }
  // The move that led to the position on the board.
  std::optional<SquareMove> LastMove() const;
  // The moves taken back and ready to replay, the next first.
  std::vector<SquareMove> Replayable() const;

  // The game as it was left in an earlier session: the line played, the
  // moves to replay and the help taken, without counting the line's
  // rebuilding as takebacks. False, changing nothing, when a move is not legal.
  bool Restore(const TPosition& start, int startDistance, const std::vector<SquareMove>& line,
               const std::vector<SquareMove>& replay, int hints, int takebacks, int restarts);

  // Plays a legal move; a move after a takeback drops the moves taken back.
  // False, changing nothing, for a move that is not legal and at the goal.
  bool Play(SquareMove move);
  // False when there is nothing to take back, replay or restart.
  bool TakeBack();
  bool Replay();
  // Back to the start; the moves can then be replayed.
  bool Restart();

  // Help taken: hints shown (a piece and a target count one each), moves
  // taken back, restarts.
  int Hints() const { return hints_; }
  int Takebacks() const { return takebacks_; }
  int Restarts() const { return restarts_; }

  // The piece picked up to move, 0 for none, and the squares it can reach.
  int Selected() const { return selected_; }
  CellSet SelectedTargets() const;
  // False, clearing the selection, when no piece is on cell.
  bool Select(int cell);
  void ClearSelection() { selected_ = 0; }

  // The keyboard's square cursor.
  int Cursor() const { return cursor_; }
  void SetCursor(int cell);
  // By whole squares; stops at the board's edges.
  void MoveCursor(int columns, int ranks);

  // The hint for the position on the board: an optimal move, shown first by
  // its piece (level 1), at the next request with its target too (level 2).
  // False, counting nothing, when the hint is already shown in full.
  bool ShowHint(SquareMove optimal);
  int HintLevel() const { return hintLevel_; }
  SquareMove HintMove() const { return hintMove_; }

 private:
  void PositionChanged();

  std::vector<TPosition> positions_;  // the start, then after each move
  std::vector<SquareMove> moves_;     // moves_[k] leads from positions_[k] to positions_[k + 1]
  std::size_t at_ = 0;
  int startDistance_ = 0;
  int hints_ = 0;
  int takebacks_ = 0;
  int restarts_ = 0;
  int selected_ = 0;
  int cursor_ = FirstSquare;
  int hintLevel_ = 0;
  SquareMove hintMove_;
};

}  // namespace zv
