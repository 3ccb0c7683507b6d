#include "board/moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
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

TEST_F(MovesTest, AppendBeyondCapacityIsRefusedAndReported) {
  struct Reports {
    std::vector<int32_t> indices;
    static void Record(void* self, int32_t index) { static_cast<Reports*>(self)->indices.push_back(index); }
  } reports;
  const MoveOverflowHandler handler{&Reports::Record, &reports};
  const TPosition goal = GoalPosition();
  moves->MoveCount = TMoveList::Capacity - 10;  // room for the 8 steps and 2 jumps
  GenerateSteps(goal, *moves, handler);
  GenerateJumps(goal, *moves, handler);
  EXPECT_EQ(moves->MoveCount, TMoveList::Capacity);
  EXPECT_EQ(reports.indices, (std::vector<int32_t>(4, GoalIndex)));
  EXPECT_EQ(MoveText(goal, (*moves)[TMoveList::Capacity - 1]), "h6h4");
}

}  // namespace
}  // namespace zv
