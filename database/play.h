// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A line of moves played from a placement, scored against the distances: how
// far from the goal each move left the pieces and how many moves it cost
// against the best play. Shared by the window's play and the command line's
// review.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/moves.h"
#include "board/position.h"

namespace zv {

// The distance to the goal of the placement with that index.
using DistanceOfIndex = std::function<int(int32_t index)>;

struct ScoredMove {
  SquareMove move;
  std::string notation;  // "d5e5"
  TPosition after;
  int distanceAfter = 0;
  // Moves this one added to the game: the distance after it, plus the move
  // itself, less the distance before it. 0 for an optimal move.
  int lost = 0;
};

struct LineScore {
  int startDistance = 0;
  std::vector<ScoredMove> moves;  // the moves played, up to the first illegal one
  // The first move that could not be played: its number counted from 1 and
  // its text as given. 0 when every move was legal.
  int illegalNumber = 0;
  std::string illegalText;

  // The line ends on the goal.
  bool solved = false;

  bool Legal() const { return illegalNumber == 0; }
  int FinalDistance() const { return moves.empty() ? startDistance : moves.back().distanceAfter; }
};

// Plays the moves, each given by its start and end squares, from `start` (a
// placement). Stops at the first move that is not legal: no piece on its
// start square, an end square the piece cannot reach, or any move at all
// once the pieces are on the goal, where the game ends.
LineScore ScoreLine(const TPosition& start, std::span<const SquareMove> moves, const DistanceOfIndex& distanceOf);

// The same for moves in the table's notation ("d5e5"); text that names no
// two squares counts as an illegal move.
LineScore ScoreLine(const TPosition& start, std::span<const std::string> moves, const DistanceOfIndex& distanceOf);

}  // namespace zv
