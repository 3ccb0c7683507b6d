// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/position_index.h"
#include "board/position_text.h"
#include "squares.h"

namespace zv {
namespace {

std::vector<std::string> Notations(const TPosition& p, const TMoveList& moves) {
  std::vector<std::string> texts;
  for (const TPosition& m : moves) texts.push_back(MoveText(p, m));
  return texts;
}

class MovesTest : public testing::Test {
 protected:
  std::vector<std::string> Generate(std::string_view squares) {
    position = Squares(squares);
    GenerateSuccessors(position, *moves);
    return Notations(position, *moves);
  }

  TPosition position;
  std::unique_ptr<TMoveList> moves = std::make_unique<TMoveList>();
};

using Texts = std::vector<std::string>;

TEST_F(MovesTest, GoalHasFourteenEntriesStepsThenJumps) {
  EXPECT_EQ(Generate("h5 g6 h6 f7 g7 h7 e8 f8 g8 h8"), (Texts{"h5g5", "h5h4", "g6f6", "g6g5", "f7e7", "f7f6", "e8d8",
                                                              "e8e7", "h6f6", "h6h4", "g7e7", "g7g5", "f8d8", "f8f6"}));
}

TEST_F(MovesTest, SmallCases) {
  struct Case {
    const char* squares;
    Texts expected;
  };
  const Case cases[] = {
      {"c3", {"c3d3", "c3c4"}},
      {"c3 d3", {"c3c4", "d3e3", "d3d4", "c3e3"}},
      // e3 taken: no c3e3, but d3 hops over e3.
      {"c3 d3 e3", {"c3c4", "d3d4", "e3f3", "e3e4", "d3f3"}},
      // c3 hops d3 to e3, then e4 to e5: one entry per hop, pre-order.
      {"c3 d3 e4", {"c3c4", "d3e3", "d3d4", "e4f4", "e4d4", "e4e5", "e4e3", "c3e3", "c3e5"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Generate(c.squares), c.expected) << c.squares;
}

TEST_F(MovesTest, ChainsEndingOnTheSameSquareAreKeptAsEqualEntries) {
  // From c3 the piece reaches e5 both by e3 and by c5.
  const Texts texts = Generate("c3 d3 c4 e4 d5");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "c3e5"), 2);
}

TEST_F(MovesTest, ChainsAreSimplePathsAndLeaveNoMarks) {
  // A ring of hurdles around e5: the piece on c3 could circle back to c3.
  const TPosition p = Squares("c3 d3 e4 d5 c4 f5 e6 d7 c6");
  GenerateSuccessors(p, *moves);
  for (const TPosition& m : *moves) {
    EXPECT_EQ(PieceCount(m), PieceCount(p));
    for (int c = FirstCell; c <= LastCell; ++c) {
      EXPECT_NE(m[c], Vacated) << "cell " << c;
      if (!IsPlayableCell(c)) {
        EXPECT_EQ(m[c], OffBoard);
      }
    }
    EXPECT_NE(m, p) << "a chain returned to its start square";
  }
}

TEST_F(MovesTest, TenPiecesNeverFillTheList) {
  // Hurdles on every square of one parity class, jumpers on another: many chains.
  EXPECT_LE(Generate("d3 f3 h3 c4 e4 g4 d5 f5 h5 c6").size(), 820u);
}

TEST_F(MovesTest, MoveTextOfEqualPositionsIsUnknown) {
  EXPECT_EQ(MoveText(GoalPosition(), GoalPosition()), "??");
  EXPECT_EQ(MoveText(EmptyBoard, GoalPosition()), "??");
}

TEST_F(MovesTest, AppendBeyondCapacityIsRefused) {
  const TPosition goal = GoalPosition();
  moves->MoveCount = TMoveList::Capacity - 10;  // room for the 8 steps and 2 jumps
  GenerateSteps(goal, *moves);
  GenerateJumps(goal, *moves);
  EXPECT_EQ(moves->MoveCount, TMoveList::Capacity);
  EXPECT_EQ(MoveText(goal, (*moves)[TMoveList::Capacity - 1]), "h6h4");
  EXPECT_EQ(moves->Append(goal), nullptr);
}

// The distinct end squares of each piece's moves, as move generation lists them.
std::map<int, CellSet> GeneratedTargets(const TPosition& p, TMoveList& moves) {
  std::map<int, CellSet> targets;
  GenerateSuccessors(p, moves);
  for (const TPosition& m : moves) {
    const std::optional<SquareMove> move = ParseMoveText(MoveText(p, m));
    if (move) targets[move->from] |= CellBit(move->to);
  }
  return targets;
}

TEST_F(MovesTest, ReachableTargetsAreTheGeneratorsDistinctTargets) {
  std::mt19937_64 random(20261216);
  std::uniform_int_distribution<int32_t> anyIndex(0, PositionCount - 1);
  std::uniform_int_distribution<int> pieceCount(1, 12);  // 12 pieces still fit the list
  std::uniform_int_distribution<int> anySquare(0, SquareCount - 1);
  int jumpTargets = 0;
  for (int round = 0; round < 20000; ++round) {
    TPosition p;
    if (round % 2 == 0) {
      UnrankPosition(anyIndex(random), p);
    } else {
      p = EmptyBoard;
      for (int n = pieceCount(random); PieceCount(p) < n;) p[CellOfPlayableIndex(anySquare(random))] = Piece;
    }
    const std::map<int, CellSet> expected = GeneratedTargets(p, *moves);
    for (int c = FirstCell; c <= LastCell; ++c) {
      const auto found = expected.find(c);
      const CellSet reachable = ReachableTargets(p, c);
      ASSERT_EQ(reachable, found == expected.end() ? 0 : found->second) << SquaresText(p) << ", piece on " << c;
      for (int d : {1, -1, 7, -7}) jumpTargets += IsPlayableCell(c + 2 * d) && HasCell(reachable, c + 2 * d) ? 1 : 0;
    }
  }
  EXPECT_GT(jumpTargets, 1000);  // the draws do exercise chains
}

TEST_F(MovesTest, ReachableTargetsOfChainsThatMeet) {
  // c3 has no step (d3 and c4 are taken). It hops to e3 and c5, from either
  // of them on to e5 (one target), and from e5 on to g5 and e7.
  const TPosition p = Squares("c3 d3 c4 e4 d5 f5 e6");
  EXPECT_EQ(ReachableTargets(p, CellOfSquareName("c3")),
            CellBit(CellOfSquareName("e3")) | CellBit(CellOfSquareName("c5")) | CellBit(CellOfSquareName("e5")) |
                CellBit(CellOfSquareName("g5")) | CellBit(CellOfSquareName("e7")));
  EXPECT_EQ(ReachableTargets(p, CellOfSquareName("d4")), 0u) << "no piece there";
  EXPECT_EQ(ReachableTargets(p, 7), 0u) << "off the board";
}

TEST_F(MovesTest, ApplyMoveGivenByItsSquares) {
  const TPosition start = Squares("c3 d3 c4 e4 d5 f5 e6");
  struct Case {
    const char* move;
    const char* after;  // empty: illegal, nothing changes
  };
  const Case cases[] = {
      {"c3e7", "d3 c4 e4 d5 f5 e6 e7"},  // a chain of three hops, given by its ends
      {"c3e5", "d3 c4 e4 d5 f5 e6 e5"},  // two chains end here: one move
      {"d3d4", "c3 d4 c4 e4 d5 f5 e6"},  // a step
      {"c3d4", ""},                      // not reachable
      {"c3c3", ""},                      // onto itself
      {"d4e4", ""},                      // no piece to move
      {"c3d3", ""},                      // onto a piece
      {"h8h7", ""},                      // no piece at all
  };
  for (const Case& c : cases) {
    const std::optional<SquareMove> move = ParseMoveText(c.move);
    ASSERT_TRUE(move) << c.move;
    EXPECT_EQ(MoveText(*move), c.move);
    TPosition p = start;
    const bool legal = *c.after != '\0';
    EXPECT_EQ(ApplyMove(p, *move), legal) << c.move;
    EXPECT_EQ(p, legal ? Squares(c.after) : start) << c.move;
  }
  for (const char* text : {"", "c3", "c3e", "c3e55", "b3c3", "c3c9", "c3 e5"})
    EXPECT_FALSE(ParseMoveText(text)) << text;
  EXPECT_EQ(ParseMoveText("C3E5"), (SquareMove{CellOfSquareName("c3"), CellOfSquareName("e5")}));
}

}  // namespace
}  // namespace zv
