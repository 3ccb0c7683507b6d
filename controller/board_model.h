// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window shows, in one place: the position on the board and its
// history, the store of distances, the last analysis and what of it stays on
// screen. The widgets display this object and report what the user did;
// nothing here knows Qt.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/position.h"
#include "controller/distances.h"
#include "database/analysis.h"
#include "database/difficulty.h"
#include "database/explore.h"
#include "database/stores.h"

namespace zv {

// Why the model did not do what was asked.
enum class Refusal {
  None,                // done
  NoDatabase,          // the feature needs distances and no database file was loaded
  NotAPlacement,       // the board does not hold exactly ten pieces
  TableOutOfDate,      // the table lists the moves of another position
  NoSuchRow,           // no move in that row
  AtGoal,              // nothing to do: the pieces are on the goal
  NoOptimalMove,       // the database shows no move that keeps the distance
  NothingToUndo,       //
  NothingToRedo,       //
  NoFartherPlacement,  // the database holds no placement above distance 0
  NoPlacementAtDistance,
  NoPlacementInBand,  // the band is unknown at that distance, or no draw fell in it
};

class TBoardModel {
 public:
  TBoardModel();
  ~TBoardModel();

  const TPosition& Position() const { return history_[at_]; }

  // A new position set by the window itself (the empty board at start, a
  // finished build's last placement): the history starts anew from it. The
  // numbers on the pieces go; the table stays until the next analysis of a
  // placement.
  void SetPosition(const TPosition& p);

  enum class ToggleOutcome { Toggled, Refused };
  // Adds or removes the piece on cell, as a step of the history; a cell
  // holding anything else is left as it is and the answer is Refused.
  ToggleOutcome ToggleSquare(int cell);

  // The user's changes of the position: each is a step that can be undone.
  // A step after an undo drops the steps that were undone. Returns false,
  // recording nothing, when p is the position already on the board.
  bool ChangePosition(const TPosition& p);
  // The second half of a piece dragged on the board: the press took it off
  // `from`, the release puts it on the empty square `to`. The move replaces
  // the removal, so that the drag is one step of the history. False,
  // changing nothing, when the last step was not the removal of the piece on
  // from or to is not empty.
  bool PutLiftedPiece(int from, int to);
  Refusal Undo();
  Refusal Redo();
  bool CanUndo() const { return at_ > 0; }
  bool CanRedo() const { return at_ + 1 < history_.size(); }
  // Every position of the history, the first one included.
  const std::vector<TPosition>& History() const { return history_; }

  // Distances for the analysis; nullptr while there is none (before start-up
  // has loaded the database, or when creating it failed): every distance reads 0.
  const TDistances* Distances() const { return huf_.get(); }
  TDistances* Distances() { return huf_.get(); }
  // The packed store behind the distances, when they are kept packed.
  const THuf* Huf() const { return huf_ != nullptr ? huf_->Packed() : nullptr; }
  // The model owns the store: changing its distances (as tests do) is the
  // model's to allow.
  THuf* Huf() { return const_cast<THuf*>(std::as_const(*this).Huf()); }
  // loadedFromFile: a database file was read into the store, completely or
  // not. A store without one holds zeros, which are no distances.
  void AttachStore(std::unique_ptr<TDistances> store, bool loadedFromFile);
  void AttachStore(std::unique_ptr<THuf> store, bool loadedFromFile) {
    AttachStore(PackedDistances(std::move(store)), loadedFromFile);
  }
  bool DatabaseLoaded() const { return huf_ != nullptr && loadedFromFile_; }

  // Analyses the position. A placement's table and per-piece bests replace
  // the shown ones; otherwise only the caption changes.
  const Analysis& Analyze();

  // The moves the grid lists, row by row: the last placement's table.
  const std::vector<MoveRow>& Table() const { return table_; }
  // The table lists the moves of the position on the board.
  bool TableIsCurrent() const { return tableValid_ && tablePosition_ == Position(); }
  // The numbers written on the pieces; empty once the board has changed.
  const std::vector<PieceBest>& PieceNumbers() const { return pieceNumbers_; }

  // What a row's move does to the game's length, against the distance of
  // the position the table belongs to. Unknown without a database.
  enum class RowKind { Unknown, Optimal, LosesOne, LosesMore };
  RowKind KindOfRow(std::size_t row) const;

  // Plays the move in that row of the table.
  Refusal PlayRow(std::size_t row);
  // Plays the top row: an optimal move whenever the database is complete.
  Refusal PlayBestMove();

  // Marks the pieces that start an optimal move; they stay marked until the
  // board changes.
  Refusal ShowHint();
  const std::vector<int>& HintCells() const { return hintCells_; }

  // The line the command line's `solve` prints, from the position on the
  // board. With Refusal::None, line.ok tells whether the database led the way
  // to the goal; when not, line.steps holds the moves it found.
  Refusal OptimalLineFromHere(OptimalLineResult& line) const;

  // The largest distance in the database, counted over the whole store on
  // the first call.
  Refusal LargestDistance(int& largest);
  // A placement drawn among those at exactly `distance` in `band` (Band::None:
  // any), as the next step of the history. The placements at each distance
  // are counted once.
  Refusal NewPuzzle(int distance, Band band, uint64_t seed);

  // While the database is being built, the board belongs to the build: edits
  // are refused without any effect.
  bool Locked() const { return locked_; }
  void SetLocked(bool locked) { locked_ = locked; }

 private:
  void PositionChanged();
  Refusal NeedCurrentPlacement() const;

  std::vector<TPosition> history_;
  std::size_t at_ = 0;
  std::unique_ptr<TDistances> huf_;
  bool loadedFromFile_ = false;
  Analysis analysis_;
  std::vector<MoveRow> table_;
  TPosition tablePosition_ = EmptyBoard;
  int tableDistance_ = 0;
  bool tableValid_ = false;
  std::vector<PieceBest> pieceNumbers_;
  std::vector<int> hintCells_;
  std::vector<int64_t> countPerDistance_;  // empty until first needed
  bool locked_ = false;
};

}  // namespace zv
