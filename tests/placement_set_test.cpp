// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/placement_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/moves.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "squares.h"

namespace zv {
namespace {

// Checks the compact form against the record form on one placement: the
// conversions both ways, the rank, the unrank, the successors as sets, and
// the move list entry by entry.
class PlacementSetAgreement {
 public:
  // A failed ASSERT returns from this function only, so a caller that loops over placements goes
  // on to the next one unless it tests HasFatalFailure itself.
  void Check(const TPosition& p) {
    const std::string where = SquaresText(p);
    const PlacementSet s = ToPlacementSet(p);
    ASSERT_EQ(std::popcount(s), PiecesInPlacement) << where;
    ASSERT_EQ(ToPosition(s), p) << where;
    const int32_t index = RankPosition(p);
    ASSERT_EQ(RankPlacement(s), index) << where;
    ASSERT_EQ(UnrankPlacement(index), s) << where;

    // The records in moves_ are used twice: as a set here, where moves leading to the same
    // placement merge, and entry by entry further down. Nothing may refill moves_ in between.
    GenerateSuccessors(p, *moves_);
    std::set<PlacementSet> expected;
    for (const TPosition& next : *moves_) expected.insert(ToPlacementSet(next));
    const SuccessorSets successors = DistinctSuccessors(s);
    const std::set<PlacementSet> actual(successors.begin(), successors.end());
    // A set hides repeats, so its size is held against the count first; the set comparison that
    // follows would pass even if one successor came twice.
    ASSERT_EQ(actual.size(), static_cast<std::size_t>(successors.count)) << "duplicate successor of " << where;
    ASSERT_EQ(actual, expected) << where;
    for (PlacementSet next : successors) ASSERT_EQ(std::popcount(next), PiecesInPlacement) << where;

    // The move list as squares: the same entries, in the same order, repeats included.
    GenerateMoveSquares(s, *squares_);
    ASSERT_EQ(squares_->count, moves_->MoveCount) << where;
    for (int k = 0; k < moves_->MoveCount; ++k) {
      const MoveSquares move = (*squares_).entries[static_cast<std::size_t>(k)];
      const TPosition& entry = (*moves_)[k];
      ASSERT_EQ(MoveText({CellOfPlayableIndex(move.from), CellOfPlayableIndex(move.to)}), MoveText(p, entry))
          << where << ", entry " << k;
      // XOR with two bits moves one piece: the from bit is set in s and is cleared, the to bit is
      // clear and is set. For h5 to g5 from the goal, h5 goes, g5 comes and the other nine stay.
      ASSERT_EQ(s ^ SquareBit(move.from) ^ SquareBit(move.to), ToPlacementSet(entry)) << where << ", entry " << k;
    }
  }

 private:
  // Both lists are allocated once per object and refilled by each Check, so a long sample does not
  // allocate them anew for every placement.
  std::unique_ptr<TMoveList> moves_ = std::make_unique<TMoveList>();
  std::unique_ptr<MoveSquaresList> squares_ = std::make_unique<MoveSquaresList>();
};

TEST(PlacementSet, AgreesWithTheRecordFormOnEdgeCases) {
  const char* cases[] = {
      "h5 g6 h6 f7 g7 h7 e8 f8 g8 h8",  // the goal
      "e7 f7 g7 h7 c8 d8 e8 f8 g8 h8",  // index 0
      "c3 d3 e3 f3 g3 h3 c4 d4 e4 h8",  // the last index
      "c3 d3 e3 f3 c4 d4 e4 c5 d5 c6",  // bottom-left corner crowded
      "c3 e3 g3 c5 e5 g5 c7 e7 g7 h8",  // a lattice of holes: long chains
      "c3 d4 e3 f4 g3 h4 c5 e5 g5 h8",
      "c3 h3 c8 h8 d4 g4 d7 g7 e5 f6",  // all four corners
      "d3 c4 e4 d5 f5 e6 g6 f7 h7 g8",  // a diagonal of hop-overs
      "c3 d3 c4 e5 f5 e6 f6 g7 h8 h7",
      "e5 f5 g5 e6 g6 e7 f7 g7 c3 h8",  // a ring around f6
  };
  PlacementSetAgreement agreement;
  for (const char* squares : cases) agreement.Check(Squares(squares));
}

TEST(PlacementSet, AgreesWithTheRecordFormOnARandomSample) {
  std::mt19937 random(20240611);
  // Both bounds are inclusive, hence PositionCount - 1; the fixed seed makes a failure repeatable.
  std::uniform_int_distribution<int32_t> pick(0, PositionCount - 1);
  PlacementSetAgreement agreement;
  for (int n = 0; n < 100000; ++n) {
    TPosition p;
    UnrankPosition(pick(random), p);
    agreement.Check(p);
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(PlacementSet, RankAgreesOnConsecutiveRunsAtBothEndsAndAcrossTheLastTerm) {
  // Each start opens a run of up to 2000 indices. The third ends exactly on PositionCount - 1, and
  // the fourth covers 183578396 to 183580395, so it crosses 183579396 with 1000 indices below it.
  std::vector<int32_t> starts = {0, GoalIndex - 100, PositionCount - 2000, 183579396 - 1000, 100000000};
  for (int32_t start : starts) {
    for (int32_t index = start; index < start + 2000 && index < PositionCount; ++index) {
      TPosition p;
      UnrankPosition(index, p);
      const PlacementSet s = ToPlacementSet(p);
      ASSERT_EQ(RankPlacement(s), index);
      ASSERT_EQ(UnrankPlacement(index), s);
    }
  }
}

TEST(PlacementSet, VisitingStopsAtTheFirstTrue) {
  const PlacementSet goal = ToPlacementSet(GoalPosition());
  EXPECT_EQ(DistinctSuccessors(goal).count, 14);
  int visited = 0;
  // The visitor returns true on its third call; a count still at 3 afterwards shows that the walk
  // ended there, with 11 of the 14 successors unvisited.
  EXPECT_TRUE(ForEachSuccessorSet(goal, [&visited](PlacementSet) { return ++visited == 3; }));
  EXPECT_EQ(visited, 3);
  EXPECT_FALSE(ForEachSuccessorSet(goal, [](PlacementSet) { return false; }));
}

}  // namespace
}  // namespace zv
