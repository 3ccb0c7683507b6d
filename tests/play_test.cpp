// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/play.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/position_index.h"
#include "distance_fixture.h"
#include "squares.h"

namespace zv {
namespace {

// The suite's small database: true distances up to four moves from the goal.
class ScoreLineTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { distances = &SharedNearGoalFile(); }

  static int Distance(int32_t index) { return distances->bytes[static_cast<std::size_t>(index)]; }
  static int Distance(const TPosition& p) { return Distance(RankPosition(p)); }

  static LineScore Score(const TPosition& start, std::vector<std::string> moves) {
    return ScoreLine(start, moves, [](int32_t index) { return Distance(index); });
  }

  static inline const NearGoalFile* distances = nullptr;
};

// The goal with h5 stepped to g5: one move from the goal.
const char* const OneOut = "g5 g6 h6 f7 g7 h7 e8 f8 g8 h8";

struct Expected {
  const char* notation;
  int distanceAfter;
  int lost;
};

void ExpectMoves(const LineScore& score, const std::vector<Expected>& expected) {
  ASSERT_EQ(score.moves.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(score.moves[k].notation, expected[k].notation) << "move " << k + 1;
    EXPECT_EQ(score.moves[k].distanceAfter, expected[k].distanceAfter) << "move " << k + 1;
    EXPECT_EQ(score.moves[k].lost, expected[k].lost) << "move " << k + 1;
  }
}

TEST_F(ScoreLineTest, ALineWithLossesThatReachesTheGoal) {
  const TPosition start = Squares(OneOut);
  ASSERT_EQ(Distance(start), 1);
  // Away from h5 twice (two moves lost each time), back, home.
  const LineScore score = Score(start, {"g5g4", "g4f4", "f4g4", "g4g5", "G5H5"});
  EXPECT_TRUE(score.Legal());
  EXPECT_EQ(score.startDistance, 1);
  ExpectMoves(score, {{"g5g4", 2, 2}, {"g4f4", 3, 2}, {"f4g4", 2, 0}, {"g4g5", 1, 0}, {"g5h5", 0, 0}});
  EXPECT_TRUE(score.solved);
  EXPECT_EQ(score.FinalDistance(), 0);
  EXPECT_EQ(score.moves.back().after, GoalPosition());

  // The same moves given by their squares score the same.
  std::vector<SquareMove> squares;
  for (const ScoredMove& m : score.moves) squares.push_back(m.move);
  const LineScore again = ScoreLine(start, squares, [](int32_t index) { return Distance(index); });
  ExpectMoves(again, {{"g5g4", 2, 2}, {"g4f4", 3, 2}, {"f4g4", 2, 0}, {"g4g5", 1, 0}, {"g5h5", 0, 0}});
  EXPECT_TRUE(again.solved);
}

TEST_F(ScoreLineTest, AHopIsAMoveByItsEnds) {
  // f8 has hopped over f7 to f6; hopping back solves it.
  const TPosition start = Squares("h5 g6 h6 f6 g7 h7 e8 g8 h8 f7");
  ASSERT_EQ(Distance(start), 1);
  const LineScore score = Score(start, {"f6f8"});
  ExpectMoves(score, {{"f6f8", 0, 0}});
  EXPECT_TRUE(score.solved);
}

TEST_F(ScoreLineTest, NotSolvedAndEmptyLines) {
  const LineScore away = Score(Squares(OneOut), {"g5g4"});
  EXPECT_TRUE(away.Legal());
  EXPECT_FALSE(away.solved);
  EXPECT_EQ(away.FinalDistance(), 2);

  const LineScore none = Score(Squares(OneOut), {});
  EXPECT_TRUE(none.Legal());
  EXPECT_FALSE(none.solved);
  EXPECT_EQ(none.FinalDistance(), 1);
  EXPECT_TRUE(Score(GoalPosition(), {}).solved);
}

TEST_F(ScoreLineTest, TheFirstIllegalMoveStopsTheLine) {
  struct Case {
    std::vector<std::string> moves;
    int number;
    const char* text;
  };
  const Case cases[] = {
      {{"g5g4", "d4d5"}, 2, "d4d5"},          // no piece on d4
      {{"g5g4", "g4c3", "g4g5"}, 2, "g4c3"},  // c3 is out of reach
      {{"g5h5", "h5h5"}, 2, "h5h5"},          // onto its own square
      {{"g5g6"}, 1, "g5g6"},                  // onto a piece
      {{"g5g4", "g4"}, 2, "g4"},              // not a move
      {{"x1y2"}, 1, "x1y2"},
  };
  for (const Case& c : cases) {
    const LineScore score = Score(Squares(OneOut), c.moves);
    EXPECT_FALSE(score.Legal());
    EXPECT_EQ(score.illegalNumber, c.number) << c.text;
    EXPECT_EQ(score.illegalText, c.text);
    EXPECT_EQ(score.moves.size(), static_cast<std::size_t>(c.number - 1)) << c.text;
  }
}

}  // namespace
}  // namespace zv
