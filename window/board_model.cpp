/*
 * Edits the position and keeps the shown results in step with it: an edit drops the numbers on the
 * pieces, and Analyze brings them back when the position is a placement.
 */
#include "window/board_model.h"

namespace zv {

void TBoardModel::SetPosition(const TPosition& p) {
  position_ = p;
  pieceNumbers_.clear();
}

TBoardModel::ToggleOutcome TBoardModel::ToggleSquare(int cell) {
  if (!IsPlayableCell(cell)) return ToggleOutcome::Refused;
  int32_t& square = position_[cell];
  if (square == EmptySquare) {
    square = Piece;
  } else if (square == Piece) {
    square = EmptySquare;
  } else {
    // Returns before the clearing below, so a refused click leaves the numbers on the pieces.
    return ToggleOutcome::Refused;
  }
  pieceNumbers_.clear();
  return ToggleOutcome::Toggled;
}

const Analysis& TBoardModel::Analyze() {
  analysis_ = AnalyzePosition(position_, huf_.get());
  if (analysis_.isPlacement) {
    table_ = analysis_.rows;
    pieceNumbers_ = analysis_.pieceBests;
  }
  return analysis_;
}

}  // namespace zv
