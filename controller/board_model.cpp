// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/board_model.h"

#include <algorithm>
#include <utility>

#include "board/position_index.h"

namespace zv {

// Keeps the position on the board as an entry in a list of positions and derives the shown table,
// piece numbers and hints from it. at_ selects the current entry of history_, which is never empty
// because the constructor puts the empty board in it. Changes of the position end in
// PositionChanged, which drops numbers and hints; the table stays, and TableIsCurrent tells by
// comparison whether it still fits. After a change, Analyze has to run before PlayRow,
// PlayBestMove or ShowHint accept the table. No method here tests locked_: the callers do.
TBoardModel::TBoardModel() : history_{EmptyBoard} {}

TBoardModel::~TBoardModel() = default;

void TBoardModel::SetPosition(const TPosition& p) {
  history_.assign(1, p);
  at_ = 0;
  PositionChanged();
}

TBoardModel::ToggleOutcome TBoardModel::ToggleSquare(int cell) {
  if (!IsPlayableCell(cell)) return ToggleOutcome::Refused;
  TPosition p = Position();
  int32_t& square = p[cell];
  if (square == EmptySquare) {
    square = Piece;
  } else if (square == Piece) {
    square = EmptySquare;
  } else {
    return ToggleOutcome::Refused;
  }
  // p is a copy, so the history still holds the position before the toggle and Undo can return to
  // it.
  ChangePosition(p);
  return ToggleOutcome::Toggled;
}

bool TBoardModel::ChangePosition(const TPosition& p) {
  if (p == Position()) return false;
  // Cuts off what was undone: with five positions and at_ 2, three stay, p becomes the fourth and
  // at_ moves to 3.
  history_.resize(at_ + 1);
  history_.push_back(p);
  ++at_;
  PositionChanged();
  return true;
}

bool TBoardModel::PutLiftedPiece(int from, int to) {
  if (at_ == 0 || !IsPlayableCell(from) || !IsPlayableCell(to) || from == to) return false;
  // Rebuilds the drag from the step before the last: that position without the piece on from must
  // equal the present board, or the last step was not this removal.
  TPosition lifted = history_[at_ - 1];
  if (lifted[from] != Piece) return false;
  lifted[from] = EmptySquare;
  if (!(lifted == Position()) || lifted[to] != EmptySquare) return false;
  lifted[to] = Piece;
  // Overwrites the removal instead of appending, so one Undo puts the piece back on from.
  history_[at_] = lifted;
  PositionChanged();
  return true;
}

Refusal TBoardModel::Undo() {
  if (!CanUndo()) return Refusal::NothingToUndo;
  --at_;
  PositionChanged();
  return Refusal::None;
}

Refusal TBoardModel::Redo() {
  if (!CanRedo()) return Refusal::NothingToRedo;
  ++at_;
  PositionChanged();
  return Refusal::None;
}

void TBoardModel::PositionChanged() {
  pieceNumbers_.clear();
  hintCells_.clear();
}

void TBoardModel::AttachStore(std::unique_ptr<TDistances> store, bool loadedFromFile) {
  huf_ = std::move(store);
  loadedFromFile_ = loadedFromFile;
  // The counts belong to the former store; LargestDistance counts again when the list is empty.
  countPerDistance_.clear();
}

const Analysis& TBoardModel::Analyze() {
  analysis_ =
      huf_ != nullptr ? huf_->Analyze(Position()) : AnalyzePosition(Position(), static_cast<const THuf*>(nullptr));
  // A board without ten pieces leaves table_ and its position as they were, so TableIsCurrent
  // turns false by itself.
  if (analysis_.isPlacement) {
    table_ = analysis_.rows;
    pieceNumbers_ = analysis_.pieceBests;
    tablePosition_ = Position();
    tableDistance_ = analysis_.distance;
    tableValid_ = true;
  }
  return analysis_;
}

TBoardModel::RowKind TBoardModel::KindOfRow(std::size_t row) const {
  if (!DatabaseLoaded() || !tableValid_ || row >= table_.size()) return RowKind::Unknown;
  // With a table distance of 12, totals of 12, 13 and 14 give Optimal, LosesOne and LosesMore.
  const int lost = table_[row].total - tableDistance_;
  if (lost == 0) return RowKind::Optimal;
  if (lost == 1) return RowKind::LosesOne;
  if (lost > 1) return RowKind::LosesMore;
  return RowKind::Unknown;  // a damaged database: a move cannot gain more than one
}

Refusal TBoardModel::NeedCurrentPlacement() const {
  if (PieceCount(Position()) != PiecesInPlacement) return Refusal::NotAPlacement;
  if (!TableIsCurrent()) return Refusal::TableOutOfDate;
  return Refusal::None;
}

Refusal TBoardModel::PlayRow(std::size_t row) {
  if (const Refusal r = NeedCurrentPlacement(); r != Refusal::None) return r;
  if (row >= table_.size()) return Refusal::NoSuchRow;
  ChangePosition(table_[row].after);
  return Refusal::None;
}

Refusal TBoardModel::PlayBestMove() {
  if (!DatabaseLoaded()) return Refusal::NoDatabase;
  if (const Refusal r = NeedCurrentPlacement(); r != Refusal::None) return r;
  // Tested before playing because the goal also has moves in its table, and any of them would lead
  // away from it.
  if (RankPosition(Position()) == GoalIndex) return Refusal::AtGoal;
  return PlayRow(0);
}

Refusal TBoardModel::ShowHint() {
  if (!DatabaseLoaded()) return Refusal::NoDatabase;
  if (const Refusal r = NeedCurrentPlacement(); r != Refusal::None) return r;
  if (RankPosition(Position()) == GoalIndex) return Refusal::AtGoal;
  std::vector<int> cells;
  for (std::size_t row = 0; row < table_.size(); ++row)
    if (KindOfRow(row) == RowKind::Optimal) cells.push_back(CellOfSquareName(table_[row].notation.substr(0, 2)));
  std::sort(cells.begin(), cells.end());
  // Several optimal moves can start from one piece; unique removes neighbours only, hence the sort
  // before it.
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  if (cells.empty()) return Refusal::NoOptimalMove;
  hintCells_ = std::move(cells);
  return Refusal::None;
}

Refusal TBoardModel::OptimalLineFromHere(OptimalLineResult& line) const {
  if (!DatabaseLoaded()) return Refusal::NoDatabase;
  if (PieceCount(Position()) != PiecesInPlacement) return Refusal::NotAPlacement;
  if (RankPosition(Position()) == GoalIndex) return Refusal::AtGoal;
  line = huf_->Line(Position());
  return Refusal::None;
}

Refusal TBoardModel::LargestDistance(int& largest) {
  if (!DatabaseLoaded()) return Refusal::NoDatabase;
  if (countPerDistance_.empty()) countPerDistance_ = huf_->CountPerDistance();
  largest = static_cast<int>(countPerDistance_.size()) - 1;
  // The list has one entry per distance from 0, so a size of 1 means that distance 0 alone is
  // present.
  if (largest < 1) return Refusal::NoFartherPlacement;
  return Refusal::None;
}

Refusal TBoardModel::NewPuzzle(int distance, Band band, uint64_t seed) {
  if (!DatabaseLoaded()) return Refusal::NoDatabase;
  if (huf_->CountAt(distance) == 0) return Refusal::NoPlacementAtDistance;
  const std::optional<TPosition> drawn = huf_->Draw(distance, band, seed);
  if (!drawn) return band == Band::None ? Refusal::NoPlacementAtDistance : Refusal::NoPlacementInBand;
  ChangePosition(*drawn);
  return Refusal::None;
}

}  // namespace zv
