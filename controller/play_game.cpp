// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/play_game.h"

#include <algorithm>

namespace zv {

// Keeps a game as a list of positions, a list of moves and one index, at_, into both; positions_
// holds one element more than moves_. Play cuts both lists at the index and appends, while
// TakeBack, Replay and Restart only shift the index, so the moves beyond it stay ready to replay.
// Each of these ends in PositionChanged, which drops the selection and the hint, since both belong
// to the old position. The constructor puts the goal in the list so that Position() has something
// to return, and Play refuses there.
TPlayGame::TPlayGame() : positions_{GoalPosition()} {}

void TPlayGame::Start(const TPosition& start, int startDistance) {
  positions_.assign(1, start);
  moves_.clear();
  at_ = 0;
  startDistance_ = startDistance;
  hints_ = takebacks_ = restarts_ = 0;
  // Stays on the first square if the scan finds no piece.
  cursor_ = FirstSquare;
  for (int c = FirstSquare; c <= LastSquare; ++c)
    if (start[c] == Piece) {
      cursor_ = c;
      break;
    }
  PositionChanged();
}

std::vector<SquareMove> TPlayGame::Line() const {
  return {moves_.begin(), moves_.begin() + static_cast<std::ptrdiff_t>(at_)};
}

std::optional<SquareMove> TPlayGame::LastMove() const {
  if (at_ == 0) return std::nullopt;
  return moves_[at_ - 1];
}

std::vector<SquareMove> TPlayGame::Replayable() const {
  return {moves_.begin() + static_cast<std::ptrdiff_t>(at_), moves_.end()};
}

bool TPlayGame::Restore(const TPosition& start, int startDistance, const std::vector<SquareMove>& line,
                        const std::vector<SquareMove>& replay, int hints, int takebacks, int restarts) {
  // The game is rebuilt in a separate object, so an illegal move, or one recorded past the goal,
  // leaves this one untouched.
  TPlayGame restored;
  restored.Start(start, startDistance);
  for (const std::vector<SquareMove>* moves : {&line, &replay})
    for (const SquareMove& move : *moves)
      if (!restored.Play(move)) return false;
  // The moves to replay were played too, to get their positions. Setting the index steps back over
  // them without counting takebacks: with 5 moves in line and 2 in replay, at_ goes from 7 to 5.
  restored.at_ = line.size();
  restored.hints_ = hints;
  restored.takebacks_ = takebacks;
  restored.restarts_ = restarts;
  restored.PositionChanged();
  *this = std::move(restored);
  return true;
}

bool TPlayGame::Play(SquareMove move) {
  if (AtGoal()) return false;
  TPosition after = Position();
  if (!ApplyMove(after, move)) return false;
  // Drops what was taken back. With at_ at 3 of 5 moves, positions_ shrinks from 6 to 4 and moves_
  // to 3, then each gains one.
  positions_.resize(at_ + 1);
  moves_.resize(at_);
  positions_.push_back(after);
  moves_.push_back(move);
  ++at_;
  PositionChanged();
  return true;
}

bool TPlayGame::TakeBack() {
  if (at_ == 0) return false;
  --at_;
  ++takebacks_;
  PositionChanged();
  return true;
}

bool TPlayGame::Replay() {
  if (at_ == moves_.size()) return false;
  ++at_;
  PositionChanged();
  return true;
}

bool TPlayGame::Restart() {
  if (at_ == 0) return false;
  at_ = 0;
  ++restarts_;
  PositionChanged();
  return true;
}

void TPlayGame::PositionChanged() {
  selected_ = 0;
  hintLevel_ = 0;
  hintMove_ = {};
}

CellSet TPlayGame::SelectedTargets() const { return selected_ == 0 ? 0 : ReachableTargets(Position(), selected_); }

bool TPlayGame::Select(int cell) {
  selected_ = IsPlayableCell(cell) && Position()[cell] == Piece ? cell : 0;
  return selected_ != 0;
}

void TPlayGame::SetCursor(int cell) {
  if (IsPlayableCell(cell)) cursor_ = cell;
}

void TPlayGame::MoveCursor(int columns, int ranks) {
  // Ranks are 7 numbers apart but have 6 columns, so both coordinates are clamped before the
  // number is rebuilt. From 13 (column 5, rank 1) a step right stays on 13 and does not reach 14.
  const int column = std::clamp((cursor_ - 1) % 7 + columns, 0, 5);
  const int rank = std::clamp((cursor_ - 1) / 7 + ranks, 0, 5);
  cursor_ = 7 * rank + column + 1;
}

bool TPlayGame::ShowHint(SquareMove optimal) {
  // A different optimal move starts again from its piece. Showing one hint in full adds two to
  // hints_.
  if (hintLevel_ > 0 && !(optimal == hintMove_)) hintLevel_ = 0;
  if (hintLevel_ == 2) return false;
  hintMove_ = optimal;
  ++hintLevel_;
  ++hints_;
  return true;
}

}  // namespace zv
