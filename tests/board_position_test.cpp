// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "board/position.h"

namespace zv {
namespace {

// Pins the numbering of the board's cells and the goal set on it. Each rank takes seven cells, six
// squares and one frame cell, so c3 is 1, c4 is 8 and h8 is 41, and multiples of 7 are off the
// board. The other tests rest on this layout when they turn names, cells and playable indices into
// one another.
TEST(BoardPosition, EmptyBoardHasFrameOfOffBoardCellsAroundEmptySquares) {
  int squares = 0;
  for (int c = FirstCell; c <= LastCell; ++c) {
    const bool frame = c <= 0 || c >= 42 || c % 7 == 0;
    EXPECT_EQ(EmptyBoard[c], frame ? OffBoard : EmptySquare) << "cell " << c;
    squares += frame ? 0 : 1;
  }
  EXPECT_EQ(squares, SquareCount);
}

TEST(BoardPosition, CellNamesAndPlayableIndices) {
  EXPECT_EQ(CellNames[1], "c3");
  EXPECT_EQ(CellNames[6], "h3");
  EXPECT_EQ(CellNames[8], "c4");
  EXPECT_EQ(CellNames[20], "h5");
  EXPECT_EQ(CellNames[36], "c8");
  EXPECT_EQ(CellNames[41], "h8");
  EXPECT_EQ(CellNames[7], "  ");
  EXPECT_EQ(PlayableIndex(41), 35);
  EXPECT_EQ(PlayableIndex(36), 30);
  // The playable index leaves out the frame: cell 8 has one frame cell, 7, before it, so 8 - 1 - 1
  // = 6.
  EXPECT_EQ(PlayableIndex(8), 6);
  for (int c = FirstSquare; c <= LastSquare; ++c) {
    if (!IsPlayableCell(c)) continue;
    EXPECT_EQ(CellOfPlayableIndex(PlayableIndex(c)), c);
    EXPECT_EQ(CellOfSquareName(CellNames[static_cast<std::size_t>(c)]), c);
  }
  EXPECT_EQ(CellOfSquareName("H8"), 41);
  // A bad name gives 0, which is a frame cell and so cannot be mistaken for a square.
  for (const char* bad : {"", "b3", "i3", "c2", "c9", "c", "c33", "  "}) EXPECT_EQ(CellOfSquareName(bad), 0) << bad;
}

TEST(BoardPosition, GoalIsTheStaircaseOfTenPieces) {
  const TPosition goal = GoalPosition();
  EXPECT_EQ(PieceCount(goal), 10);
  for (int c = FirstSquare; c <= LastSquare; ++c) {
    if (!IsPlayableCell(c)) continue;
    const std::string_view name = CellNames[static_cast<std::size_t>(c)];
    const char file = name[0];
    const int rank = name[1] - '0';
    // e8..h8, f7..h7, g6, h6, h5: a file at or right of 'e' + (8 - rank).
    const bool inStaircase = rank >= 5 && file >= 'e' + (8 - rank);
    EXPECT_EQ(goal[c], inStaircase ? Piece : EmptySquare) << name;
  }
}

}  // namespace
}  // namespace zv
