// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/explore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/moves.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "database/analysis.h"
#include "distance_fixture.h"
#include "squares.h"
#include "temp_dir.h"

namespace zv {
namespace {

// Checks the optimal line, the count per distance and the random draws on the small database,
// where only placements up to four moves from the goal have true distances. The same file is read
// in two ways: mapped as plain bytes, which supply the expected values, and loaded into the store
// that the queries under test read. All tests share that one store, so a test that changes a value
// in it must put it back.
constexpr int Depth = NearGoalDepth;
constexpr uint8_t Background = NearGoalBackground;

// True distances up to Depth moves from the goal, Background elsewhere; the
// suite's shared small database.
class ExploreTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    distances = &SharedNearGoalFile();
    store = new THuf;
    ASSERT_TRUE(store->LoadFromFile(DatabasePath(NearGoalDatabaseDir())).Clean());
  }
  // Only the store is owned here; distances points to a static object that lives until the process
  // ends.
  static void TearDownTestSuite() { delete store; }

  static std::vector<int32_t> IndicesAt(int distance) { return distances->IndicesAt(distance); }
  static int32_t FirstIndexAt(int distance) { return distances->FirstIndexAt(distance); }

  static inline const NearGoalFile* distances = nullptr;
  static inline THuf* store = nullptr;
};

// The reference for each step is the analysis of the position reached so far: the line must take
// its first row, so a tie between equally good moves is settled the same way in both.
TEST_F(ExploreTest, OptimalLineFollowsTheTopRowDownToTheGoal) {
  std::vector<int32_t> starts = IndicesAt(3);
  const std::vector<int32_t> farthest = IndicesAt(Depth);
  // Level 3 is taken whole, level 4 only by its 200 lowest indices; the range is valid only while
  // that level holds at least 200 placements.
  starts.insert(starts.end(), farthest.begin(), farthest.begin() + 200);
  for (const int32_t start : starts) {
    const int distance = store->GetValue(start);
    const OptimalLineResult line = OptimalLine(Unranked(start), *store);
    ASSERT_TRUE(line.ok) << start << ": " << line.error;
    ASSERT_EQ(line.steps.size(), static_cast<std::size_t>(distance)) << start;
    TPosition current = Unranked(start);
    for (std::size_t k = 0; k < line.steps.size(); ++k) {
      const LineStep& step = line.steps[k];
      const Analysis analysis = AnalyzePosition(current, store);
      ASSERT_FALSE(analysis.rows.empty());
      EXPECT_EQ(step.notation, analysis.rows.front().notation) << start << " step " << k;
      EXPECT_EQ(step.after, analysis.rows.front().after) << start << " step " << k;
      // From distance 3 the steps k = 0, 1, 2 must leave 2, 1 and 0.
      EXPECT_EQ(step.distanceLeft, distance - 1 - static_cast<int>(k));
      EXPECT_EQ(store->GetValue(RankPosition(step.after)), step.distanceLeft);
      current = step.after;
    }
    EXPECT_EQ(current, GoalPosition()) << start;
  }
}

TEST_F(ExploreTest, OptimalLineOfTheGoalIsEmpty) {
  const OptimalLineResult line = OptimalLine(GoalPosition(), *store);
  EXPECT_TRUE(line.ok);
  EXPECT_TRUE(line.steps.empty());
}

TEST_F(ExploreTest, OptimalLineRefusesWhatItCannotFollow) {
  const int32_t atOne = FirstIndexAt(1);
  const int32_t atThree = FirstIndexAt(3);
  // The file holds only 0 to 4 and 31, so no move from here can reach the 30 that a line from 31
  // would need next.
  const int32_t beyond = FirstIndexAt(Background);
  auto empty = std::make_unique<THuf>();

  struct Case {
    const char* name;
    TPosition start;
    const THuf* store;
    std::vector<std::string> expected;  // parts of the error
    // -1 leaves the store as it is; otherwise this is the index whose value is replaced.
    int32_t changed = -1;               // a byte of the shared store given another value for the case
    int value = 0;
  };
  // The last two cases alter the value of their own start. A placement at 3 made to read 5 would
  // need a move to 4, but its best one reaches 2. A placement one move from the goal made to read
  // 0 claims to be finished without being the goal.
  const Case cases[] = {
      {"nine pieces", Squares("g6 h6 f7 g7 h7 e8 f8 g8 h8"), store, {"not a placement: 9 pieces"}},
      {"eleven pieces", Squares("h5 g6 h6 f7 g7 h7 e8 f8 g8 h8 c3"), store, {"not a placement: 11 pieces"}},
      {"no database", Unranked(0), empty.get(), {"reads 0 for e7 f7 g7 h7 c8 d8 e8 f8 g8 h8 (index 0)"}},
      {"best move two levels up", Unranked(beyond), store, {"at distance 31: its best move"}},
      {"claims 5 where its best move reaches 2",
       Unranked(atThree),
       store,
       {"at distance 5: its best move", "leads to distance 2"},
       atThree,
       5},
      {"a move down to a 0 that is not the goal", Unranked(atOne), store, {"which is not the goal"}, atOne, 0},
  };
  for (const Case& c : cases) {
    const int kept = c.changed < 0 ? 0 : store->GetValue(c.changed);
    if (c.changed >= 0) store->SetValue(c.changed, c.value);
    const OptimalLineResult line = OptimalLine(c.start, *c.store);
    // Restored straight after the query and before the checks, so later cases and tests see the
    // true value even when this case fails.
    if (c.changed >= 0) store->SetValue(c.changed, kept);
    EXPECT_FALSE(line.ok) << c.name;
    for (const std::string& part : c.expected)
      EXPECT_NE(line.error.find(part), std::string::npos) << c.name << ": " << line.error;
  }
}

TEST_F(ExploreTest, CountPerDistanceCountsEveryEntry) {
  std::vector<int64_t> expected(Background + 1, 0);
  int64_t near = 0;
  for (int d = 0; d <= Depth; ++d) {
    expected[static_cast<std::size_t>(d)] = distances->CountPerLevel()[static_cast<std::size_t>(d)];
    near += expected[static_cast<std::size_t>(d)];
  }
  // Everything outside the near levels is background, so entries 5 to 30 stay 0 and the result
  // must have exactly 32 entries.
  expected[Background] = PositionCount - near;
  EXPECT_EQ(CountPerDistance(*store), expected);
  // The goal has 14 moves, each to a different placement, and moves can be taken back, so 14
  // placements are one move away.
  EXPECT_EQ(distances->CountPerLevel()[1], 14);

  // Trailing distances that never occur are left off; the last entry counts.
  auto sparse = std::make_unique<THuf>();
  // The two values sit at the last and the first index, so a scan that misses either end fails.
  // The result stops at entry 7, with the zeros between 2 and 7 kept.
  sparse->SetValue(PositionCount - 1, 7);
  sparse->SetValue(0, 2);
  EXPECT_EQ(CountPerDistance(*sparse), (std::vector<int64_t>{PositionCount - 2, 0, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(CountPerDistance(THuf()), (std::vector<int64_t>{PositionCount}));
}

TEST_F(ExploreTest, SamplerFindsEveryPlacementOfTheDistanceInIndexOrder) {
  for (const int distance : {0, 1, 2, Depth}) {
    const DistanceSampler sampler(*store, distance);
    const std::vector<int32_t> expected = IndicesAt(distance);
    ASSERT_EQ(sampler.Count(), static_cast<int64_t>(expected.size())) << distance;
    for (std::size_t n = 0; n < expected.size(); ++n)
      ASSERT_EQ(sampler.NthIndex(static_cast<int64_t>(n)), expected[n]) << distance << " #" << n;
  }
  // Only the goal is at distance 0, so the seed cannot matter.
  EXPECT_EQ(DistanceSampler(*store, 0).Draw(12345).position, GoalPosition());
}

TEST_F(ExploreTest, DrawsAreUniformAndRepeatableBySeed) {
  const DistanceSampler sampler(*store, 1);
  ASSERT_EQ(sampler.Count(), 14);
  constexpr int PerPlacement = 200;
  std::map<int32_t, int> hits;
  // Seeds 0 to 2799 give 14 * 200 draws. They are fixed, so the counts are the same on every run
  // and the limits below cannot fail by chance.
  for (uint64_t seed = 0; seed < 14 * PerPlacement; ++seed) {
    const RandomPlacementResult drawn = sampler.Draw(seed);
    ASSERT_TRUE(drawn.ok);
    ++hits[RankPosition(drawn.position)];
  }
  ASSERT_EQ(hits.size(), 14u);
  for (const auto& [index, count] : hits) {
    EXPECT_EQ(store->GetValue(index), 1);
    // The limits 100 and 300 lie about seven deviations from the expected count.
    EXPECT_GT(count, PerPlacement / 2) << index;  // expected 200, deviation about 14
    EXPECT_LT(count, PerPlacement * 3 / 2) << index;
  }

  const RandomPlacementResult first = RandomPlacementAtDistance(Depth, 42, *store);
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_EQ(store->GetValue(RankPosition(first.position)), Depth);
  EXPECT_EQ(RandomPlacementAtDistance(Depth, 42, *store).position, first.position);
  // Ten seeds must give at least six different placements, which a draw that ignored its seed
  // would not.
  std::set<int32_t> seen;
  for (uint64_t seed = 0; seed < 10; ++seed)
    seen.insert(RankPosition(RandomPlacementAtDistance(Depth, seed, *store).position));
  EXPECT_GT(seen.size(), 5u);
}

TEST_F(ExploreTest, DrawFailsWhenNoPlacementHasTheDistance) {
  // 5 and 30 are possible distances that no placement here has; -1 and 32 lie outside the stored
  // range of 0 to 31. All four must give the same kind of error.
  for (const int distance : {Depth + 1, 30, -1, 32}) {
    const RandomPlacementResult drawn = RandomPlacementAtDistance(distance, 1, *store);
    EXPECT_FALSE(drawn.ok) << distance;
    EXPECT_EQ(drawn.error, "no placement is at distance " + std::to_string(distance));
  }
}

}  // namespace
}  // namespace zv
