#pragma once

// What the window shows, in one place: the position on the board, the store
// of distances, the last analysis and what of it stays on screen. The widgets
// display this object and report what the user did; nothing here knows Qt.

#include <memory>
#include <string>
#include <vector>

#include "board/position.h"
#include "database/analysis.h"
#include "database/stores.h"

namespace zv {

class TBoardModel {
 public:
  const TPosition& Position() const { return position_; }

  // A new position (the empty board at start, a finished build's last
  // placement). The numbers on the pieces go; the table stays until the next
  // analysis of a placement.
  void SetPosition(const TPosition& p);

  enum class ToggleOutcome { Toggled, Refused };
  // Adds or removes the piece on cell; a cell holding anything else is left
  // as it is and the answer is Refused.
  ToggleOutcome ToggleSquare(int cell);

  // Distances for the analysis; nullptr while there is none (before start-up
  // has loaded the database, or when creating it failed): every distance reads 0.
  const THuf* Huf() const { return huf_.get(); }
  THuf* Huf() { return huf_.get(); }
  void AttachStore(std::unique_ptr<THuf> store) { huf_ = std::move(store); }

  // Analyses the position. A placement's table and per-piece bests replace
  // the shown ones; otherwise only the caption changes.
  const Analysis& Analyze();

  const Analysis& LastAnalysis() const { return analysis_; }
  // The moves the grid lists, row by row: the last placement's table.
  const std::vector<MoveRow>& Table() const { return table_; }
  // The numbers written on the pieces; empty once the board has changed.
  const std::vector<PieceBest>& PieceNumbers() const { return pieceNumbers_; }

  // While the database is being built, the board belongs to the build: edits
  // are refused without any effect.
  bool Locked() const { return locked_; }
  void SetLocked(bool locked) { locked_ = locked; }

 private:
  TPosition position_ = EmptyBoard;
  std::unique_ptr<THuf> huf_;
  Analysis analysis_;
  std::vector<MoveRow> table_;
  std::vector<PieceBest> pieceNumbers_;
  bool locked_ = false;
};

}  // namespace zv
