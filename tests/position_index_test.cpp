// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/position_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "board/position_text.h"
#include "squares.h"

namespace zv {
namespace {

struct WorkedValue {
  const char* squares;
  int32_t index;
};

// The second and third rows pin the two ends of the range: the last ten playable squares in scan
// order rank 0, and the highest index has nine pieces on the first nine squares and one on h8.
constexpr WorkedValue WorkedValues[] = {
    {"h5 g6 h6 f7 g7 h7 e8 f8 g8 h8", 44989},
    {"e7 f7 g7 h7 c8 d8 e8 f8 g8 h8", 0},
    {"c3 d3 e3 f3 g3 h3 c4 d4 e4 h8", 254186855},
    {"c3 d3 e3 f3 c4 d4 e4 c5 d5 c6", 253873520},
};

TEST(PositionIndex, WorkedValuesRankAndUnrank) {
  for (const WorkedValue& v : WorkedValues) {
    const TPosition p = Squares(v.squares);
    EXPECT_EQ(RankPosition(p), v.index) << v.squares;
    TPosition back;
    UnrankPosition(v.index, back);
    EXPECT_EQ(back, p) << v.squares;
  }
  EXPECT_EQ(RankPosition(GoalPosition()), GoalIndex);
}

// The pieces sit on the first and last playable squares at once, so the round trip covers both
// limits of the scan in one placement.
TEST(PositionIndex, FirstPieceOnC3AndLastOnH8RoundTrips) {
  const TPosition p = Squares("c3 h8 d5 e5 f5 g5 h5 c6 d6 e6");
  TPosition back;
  UnrankPosition(RankPosition(p), back);
  EXPECT_EQ(back, p);
}

TEST(PositionIndex, OnlyTheFirstTenPiecesInScanOrderCount) {
  TPosition full = EmptyBoard;
  for (int c = FirstSquare; c <= LastSquare; ++c)
    if (IsPlayableCell(c)) full[c] = Piece;
  // The ten that count are c3 to h3 and c4 to f4. The last index differs only in its tenth piece,
  // on h8 instead of f4, which is 26 playable squares further on: 254186855 - 26 = 254186829.
  EXPECT_EQ(RankPosition(full), 254186829);

  TPosition eleven = Squares("e7 f7 g7 h7 c8 d8 e8 f8 g8 h8");
  eleven[CellOfSquareName("c3")] = Piece;  // first in scan order, so h8 drops out
  EXPECT_EQ(RankPosition(eleven), RankPosition(Squares("c3 e7 f7 g7 h7 c8 d8 e8 f8 g8")));
}

TEST(PositionIndex, FewerThanTenPiecesIsNotAPlacement) {
  EXPECT_EQ(RankPosition(EmptyBoard), NotAPlacement);
  EXPECT_EQ(RankPosition(Squares("c3 d3 e3 f3 g3 h3 c4 d4 h8")), NotAPlacement);
}

TEST(PositionIndex, RandomPlacementsRoundTrip) {
  std::mt19937 random(20261215);
  std::vector<int> cells;
  for (int c = FirstSquare; c <= LastSquare; ++c)
    if (IsPlayableCell(c)) cells.push_back(c);
  for (int trial = 0; trial < 200000; ++trial) {
    // The first ten cells of a shuffled list are distinct, so each trial has exactly ten pieces.
    // This starts from a placement, where the test of both ends starts from an index.
    std::shuffle(cells.begin(), cells.end(), random);
    TPosition p = EmptyBoard;
    for (int k = 0; k < PiecesInPlacement; ++k) p[cells[static_cast<std::size_t>(k)]] = Piece;
    const int32_t index = RankPosition(p);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, PositionCount);
    TPosition back;
    UnrankPosition(index, back);
    ASSERT_EQ(back, p) << SquaresText(p);
  }
}

// The full range takes some 15 s here, so the tests take both ends and a
// fixed-seed sample; bench/board_bench's IndexRoundTripSweep covers every index.
TEST(PositionIndex, IndicesAtBothEndsAndASampleRoundTrip) {
  std::vector<int32_t> indices;
  for (int32_t i = 0; i < 1'000'000; ++i) {
    indices.push_back(i);
    indices.push_back(PositionCount - 1 - i);
  }
  std::mt19937 random(44989);
  std::uniform_int_distribution<int32_t> pick(0, PositionCount - 1);
  for (int i = 0; i < 2'000'000; ++i) indices.push_back(pick(random));
  // One record serves all indices, so UnrankPosition has to clear what the previous index left in
  // it.
  TPosition p;
  for (int32_t index : indices) {
    UnrankPosition(index, p);
    ASSERT_EQ(RankPosition(p), index);
    // The rank looks at the first ten pieces only, so a leftover eleventh behind them would pass
    // the check above; the piece count catches it.
    ASSERT_EQ(PieceCount(p), PiecesInPlacement) << index;
  }
}

}  // namespace
}  // namespace zv
