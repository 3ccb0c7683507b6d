// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The figures the statistics window shows, read from the record. A puzzle
// is solved optimally when it reached the goal with no move lost, whatever
// help was taken; the means of moves lost and of time are over the puzzles
// solved, as an unsolved puzzle has no result yet.

#include <optional>
#include <string>
#include <vector>

#include "record/record.h"

namespace zv {

struct GroupFigures {
  int distance = 0;  // the group's distance (per distance)
  std::string band;  // the group's band (per band)
  int played = 0;
  int solved = 0;
  int optimal = 0;
  double meanMovesLost = 0;  // over the puzzles solved; 0 when none is
  double meanSeconds = 0;
};

struct LostPoint {
  int64_t id = 0;  // the puzzle's row
  int movesLost = 0;
  double runningMean = 0;  // of the moves lost over the puzzles solved up to this one
};

struct RecordStatistics {
  int played = 0;
  int solved = 0;
  int optimal = 0;
  int givenUp = 0;                        // left unsolved when the player chose to
  std::vector<GroupFigures> perDistance;  // ascending
  std::vector<GroupFigures> perBand;      // easy, medium, hard, then any other, alphabetically
  // Optimal solutions in a row among the puzzles ended, in the order they
  // were started: a puzzle solved with a move lost, or left unsolved, ends
  // a streak; one still in play neither ends nor extends it.
  int currentStreak = 0;
  int bestStreak = 0;
  // The greatest distance solved optimally; of those, the most bits, then
  // the first.
  std::optional<PuzzleEntry> hardestOptimal;
  std::vector<PuzzleEntry> fastestPerDistance;  // the least time among the solved, ascending by distance
  std::vector<PuzzleEntry> recent;              // newest first
  std::vector<LostPoint> movesLost;             // each puzzle solved, oldest first
};

}  // namespace zv
