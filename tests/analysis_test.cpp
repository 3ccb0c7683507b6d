// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "board/moves.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "squares.h"

namespace zv {
namespace {

// Checks what AnalyzePosition reports for a position: the caption, the rows of moves with their
// totals, and the best total of each piece that can move. The fixture holds a store of distances,
// which the tests fill by ranking successor positions, so expected totals follow as the
// successor's distance plus one. The order of the rows is checked through this helper, and the
// sort behind it is also compared directly with a plain version on random keys.
std::vector<std::string> NotationsOf(const Analysis& a) {
  std::vector<std::string> texts;
  for (const MoveRow& row : a.rows) texts.push_back(row.notation);
  return texts;
}

class AnalysisTest : public testing::Test {
 protected:
  // Distances as a finished database gives them around the goal: its
  // successors at 1.
  void SetUp() override {
    auto moves = std::make_unique<TMoveList>();
    GenerateSuccessors(GoalPosition(), *moves);
    for (const TPosition& m : *moves) huf->SetValue(RankPosition(m), 1);
  }
  std::unique_ptr<THuf> huf = std::make_unique<THuf>();
};

// Each total is the move itself plus the successor's distance of 1. Only seven of the ten pieces
// have a best: g8, h7 and h8 have no move. The bests come in ascending order of cell.
TEST_F(AnalysisTest, GoalShowsZeroFourteenMovesOfTotalTwoInGenerationOrder) {
  const Analysis a = AnalyzePosition(GoalPosition(), huf.get());
  EXPECT_TRUE(a.isPlacement);
  EXPECT_EQ(a.caption, "0");
  EXPECT_EQ(NotationsOf(a), (std::vector<std::string>{"h5g5", "h5h4", "g6f6", "g6g5", "f7e7", "f7f6", "e8d8", "e8e7",
                                                      "h6f6", "h6h4", "g7e7", "g7g5", "f8d8", "f8f6"}));
  for (const MoveRow& row : a.rows) EXPECT_EQ(row.total, 2) << row.notation;
  std::vector<std::pair<std::string, int>> bests;
  for (const PieceBest& b : a.pieceBests) bests.emplace_back(CellNames[static_cast<std::size_t>(b.cell)], b.best);
  EXPECT_EQ(bests, (std::vector<std::pair<std::string, int>>{
                       {"h5", 2}, {"g6", 2}, {"h6", 2}, {"f7", 2}, {"g7", 2}, {"e8", 2}, {"f8", 2}}));
}

TEST_F(AnalysisTest, ExchangeSortIsNotStable) {
  const TPosition start = Squares("c3 e3 d4 e4 c5 e5 f6 d7 f7 g8");
  auto moves = std::make_unique<TMoveList>();
  GenerateSuccessors(start, *moves);
  ASSERT_GE(moves->MoveCount, 3);
  // Distances 2, 2, 0 become totals 3, 3, 1. The first pass swaps the 1 with the row at the front,
  // which puts the first 3 behind the second; a stable sort would keep them in order.
  huf->SetValue(RankPosition((*moves)[0]), 2);
  huf->SetValue(RankPosition((*moves)[1]), 2);
  huf->SetValue(RankPosition((*moves)[2]), 0);
  // The rest total 6, above the first three, so they never change places with them.
  for (int k = 3; k < moves->MoveCount; ++k) huf->SetValue(RankPosition((*moves)[k]), 5);
  const Analysis a = AnalyzePosition(start, huf.get());
  ASSERT_GE(a.rows.size(), 3u);
  // Totals 3, 3, 1, 6, ...: the 1 moves to the front, then the second 3, then the first.
  EXPECT_EQ(a.rows[0].notation, MoveText(start, (*moves)[2]));
  EXPECT_EQ(a.rows[1].notation, MoveText(start, (*moves)[1]));
  EXPECT_EQ(a.rows[2].notation, MoveText(start, (*moves)[0]));
  EXPECT_EQ(a.rows[0].total, 1);
  EXPECT_EQ(a.rows[1].total, 3);
}

// The exchange sort as written for the table first: every pair, one swap at a time.
void ExchangeSortByDefinition(std::vector<uint32_t>& keys) {
  // Written as r + 1 < size because size - 1 would wrap round for an empty list. Only the total
  // above bit 16 is compared, and with a strict >, so equal totals are not swapped with each
  // other.
  for (std::size_t r = 0; r + 1 < keys.size(); ++r)
    for (std::size_t s = r + 1; s < keys.size(); ++s)
      if ((keys[r] >> 16) > (keys[s] >> 16)) std::swap(keys[r], keys[s]);
}

TEST(ExchangeSort, LeavesTheOrderOfItsDefinition) {
  std::mt19937 random(20261216);
  struct Range {
    uint32_t lowest, highest;
  };
  // Totals within one of a distance, as a sound file gives; spread over all
  // distances, as a damaged one may; and beyond, which the sort still takes.
  const Range ranges[] = {{1, 1}, {5, 7}, {20, 22}, {1, 32}, {0, 1000}};
  for (int round = 0; round < 3000; ++round) {
    const Range range = ranges[static_cast<std::size_t>(round) % std::size(ranges)];
    const std::size_t n = std::uniform_int_distribution<std::size_t>(0, round % 10 == 0 ? 200 : 64)(random);
    std::uniform_int_distribution<uint32_t> total(range.lowest, range.highest);
    std::vector<uint32_t> keys(n);
    // The low 16 bits hold the starting place, at most 199, so comparing whole keys also checks
    // the order among equal totals.
    for (std::size_t k = 0; k < n; ++k) keys[k] = total(random) << 16 | static_cast<uint32_t>(k);
    std::vector<uint32_t> expected = keys;
    ExchangeSortByDefinition(expected);
    ExchangeSortByTotal(keys.data(), keys.size());
    ASSERT_EQ(keys, expected) << "round " << round << ", " << n << " keys";
  }
}

TEST_F(AnalysisTest, WrongPieceCountGivesOnlyTheMessage) {
  // Nine pieces, eleven, and none.
  for (const char* squares : {"h5 g6 h6 f7 g7 h7 e8 f8 g8", "c3 h5 g6 h6 f7 g7 h7 e8 f8 g8 h8", ""}) {
    const Analysis a = AnalyzePosition(Squares(squares), huf.get());
    EXPECT_FALSE(a.isPlacement);
    EXPECT_EQ(a.caption, "Число фишек не равно 10");
    EXPECT_TRUE(a.rows.empty() && a.pieceBests.empty());
  }
}

TEST_F(AnalysisTest, WithoutAStoreEveryDistanceReadsZero) {
  const Analysis a = AnalyzePosition(Squares("c3 e3 d4 e4 c5 e5 f6 d7 f7 g8"), nullptr);
  EXPECT_EQ(a.caption, "0");
  ASSERT_FALSE(a.rows.empty());
  // One move plus a distance read as 0.
  for (const MoveRow& row : a.rows) EXPECT_EQ(row.total, 1);
}

TEST_F(AnalysisTest, ChainsToTheSameSquareAreTwoRowsAndAStuckPieceGetsNoNumber) {
  // c3 reaches e5 by e3 and by c5; h8 is boxed in by g8 and h7.
  const Analysis a = AnalyzePosition(Squares("c3 d3 c4 e4 d5 g8 h7 g7 f8 h6"), huf.get());
  const std::vector<std::string> notations = NotationsOf(a);
  EXPECT_EQ(std::count(notations.begin(), notations.end(), "c3e5"), 2);
  for (const PieceBest& b : a.pieceBests) EXPECT_NE(b.cell, CellOfSquareName("h8"));
}

}  // namespace
}  // namespace zv
