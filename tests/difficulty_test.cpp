// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/difficulty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "board/moves.h"
#include "board/placement_set.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "database/explore.h"
#include "distance_fixture.h"
#include "squares.h"

namespace zv {
namespace {

// Every optimal line from a placement, enumerated one by one on whole
// records, with the moves made distinct by their index: the measures by
// their definitions, not by the sub-graph's sums.
class LineEnumeration {
 public:
  // Keeps only a view: the bytes, one distance per index of RankPosition, must outlive this
  // object.
  explicit LineEnumeration(std::span<const uint8_t> distances) : distances_(distances) {}

  // The sums are filled at the ends of lines only, one addition per finished line.
  struct Totals {
    uint64_t lines = 0;
    double onlyMoves = 0;   // sum over lines of (chance of the line) * (its positions with one optimal move)
    double uniformHit = 0;  // sum over lines of the product of 1/legal along it
  };

  // Both products start at 1, so the goal itself gives one line, no only moves and a uniformHit of
  // 1.
  Totals From(const TPosition& p) {
    Totals totals;
    Walk(p, 1.0, 1.0, 0, totals);
    return totals;
  }

  // The distinct successors of p, and those among them one closer to the goal.
  void Moves(const TPosition& p, std::vector<TPosition>& all, std::vector<TPosition>& optimal) const {
    auto list = std::make_unique<TMoveList>();
    GenerateSuccessors(p, *list);
    std::set<int32_t> seen;
    // For the goal d is 0 and d - 1 is -1, which no byte equals, so it has no optimal move.
    const int d = distances_[static_cast<std::size_t>(RankPosition(p))];
    for (const TPosition& s : *list) {
      const int32_t index = RankPosition(s);
      // The generator can reach the same placement by more than one move. Counting it twice would
      // raise the number of legal moves and could make an only move look like one of two.
      if (!seen.insert(index).second) continue;
      all.push_back(s);
      if (distances_[static_cast<std::size_t>(index)] == d - 1) optimal.push_back(s);
    }
  }

 private:
  // Goes down depth first, and each optimal move takes an equal share of the chance. With 2
  // optimal moves among 10 legal ones, each branch gets chance / 2 but uniform / 10, since uniform
  // stands for a player who picks among all moves. The depth is bounded because every step lowers
  // the distance by one.
  void Walk(const TPosition& p, double chance, double uniform, int onlySoFar, Totals& totals) {
    if (p == GoalPosition()) {
      ++totals.lines;
      totals.onlyMoves += chance * onlySoFar;
      totals.uniformHit += uniform;
      return;
    }
    std::vector<TPosition> all, optimal;
    Moves(p, all, optimal);
    // A fatal assertion leaves only this call of Walk; the callers go on with their other
    // branches, and the test is still marked as failed.
    ASSERT_FALSE(optimal.empty());
    // Counted for the position being left, so the goal, which is never left, adds nothing.
    const int only = optimal.size() == 1 ? 1 : 0;
    for (const TPosition& s : optimal)
      Walk(s, chance / static_cast<double>(optimal.size()), uniform / static_cast<double>(all.size()), onlySoFar + only,
           totals);
  }

  std::span<const uint8_t> distances_;
};

class DifficultyTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    distances = &SharedNearGoalFile();
    store = new MappedStore;
    ASSERT_TRUE(store->Open(DatabasePath(NearGoalDatabaseDir()), MappedFile::Access::Everything).Clean());
  }
  // Only the store was allocated here; distances points to an object shared beyond this suite and
  // must not be deleted.
  static void TearDownTestSuite() { delete store; }

  static std::vector<int32_t> IndicesAt(int distance) { return distances->IndicesAt(distance); }

  // `count` placements at each distance 1..NearGoalDepth, drawn with a fixed seed.
  static std::vector<int32_t> DrawnNearTheGoal(int count) {
    // The standard fixes the output of this engine, and a plain remainder is used to pick, so the
    // draw is the same with every library; the standard distributions do not promise that.
    std::mt19937_64 generator(2024);
    std::vector<int32_t> drawn;
    for (int d = 1; d <= NearGoalDepth; ++d) {
      const std::vector<int32_t> at = IndicesAt(d);
      // Drawn with replacement, so a distance with few placements can give the same one several
      // times. Each distance needs at least one placement, or the remainder would divide by zero.
      for (int k = 0; k < count; ++k) drawn.push_back(at[generator() % at.size()]);
    }
    return drawn;
  }

  static inline const NearGoalFile* distances = nullptr;
  static inline MappedStore* store = nullptr;
};

TEST_F(DifficultyTest, MeasuresEqualTheEnumerationOfEveryOptimalLine) {
  LineEnumeration enumeration(distances->bytes);
  for (const int32_t index : DrawnNearTheGoal(40)) {
    const TPosition p = Unranked(index);
    const Difficulty measured = MeasureDifficulty(p, *store);
    ASSERT_TRUE(measured.ok) << index << ": " << measured.error;
    const LineEnumeration::Totals expected = enumeration.From(p);
    EXPECT_EQ(measured.distance, distances->bytes[static_cast<std::size_t>(index)]) << index;
    EXPECT_TRUE(measured.lines == expected.lines) << index << ": " << LineCountText(measured.lines);
    EXPECT_NEAR(measured.onlyMoves, expected.onlyMoves, 1e-12) << index;
    // The bits are the negative log2 of the chance that uniformly random moves follow some optimal
    // line to the end. One line with 4 and then 8 legal moves has the chance 1/32, which is 5
    // bits.
    EXPECT_NEAR(measured.bits, -std::log2(expected.uniformHit), 1e-9) << index;
    EXPECT_FALSE(store->Damaged());

    // The packed store and the bare bytes give the same.
    const Difficulty fromBytes = MeasureDifficulty(p, distances->bytes);
    EXPECT_TRUE(fromBytes.lines == measured.lines);
    // Compared exactly, without a tolerance: the source of the distances must not change even the
    // rounding of the sums.
    EXPECT_EQ(fromBytes.bits, measured.bits);
    EXPECT_EQ(fromBytes.onlyMoves, measured.onlyMoves);
    EXPECT_EQ(fromBytes.placementsOnLines, measured.placementsOnLines);
  }
}

TEST_F(DifficultyTest, StepsFollowSolvesLineWithTheChoiceAtEachStep) {
  LineEnumeration enumeration(distances->bytes);
  for (const int32_t index : DrawnNearTheGoal(15)) {
    const TPosition p = Unranked(index);
    const Difficulty measured = MeasureDifficulty(p, *store);
    const OptimalLineResult line = OptimalLine(p, *store);
    ASSERT_TRUE(measured.ok && line.ok) << index;
    ASSERT_EQ(measured.steps.size(), line.steps.size()) << index;
    // Holds the position in front of step k; it moves on with the line's own positions, so the
    // choices are counted where the move is really made.
    TPosition before = p;
    for (std::size_t k = 0; k < line.steps.size(); ++k) {
      const DifficultyStep& step = measured.steps[k];
      EXPECT_EQ(MoveText(step.move), line.steps[k].notation) << index << " step " << k;
      std::vector<TPosition> all, optimal;
      enumeration.Moves(before, all, optimal);
      // Legal moves are counted as distinct successors, as the enumeration does.
      EXPECT_EQ(step.legal, static_cast<int>(all.size())) << index << " step " << k;
      EXPECT_EQ(step.optimal, static_cast<int>(optimal.size())) << index << " step " << k;
      EXPECT_EQ(step.Only(), optimal.size() == 1);
      before = line.steps[k].after;
    }
  }
}

TEST_F(DifficultyTest, TheGoalHasOneLineNoBitsAndNoBand) {
  const Difficulty goal = MeasureDifficulty(GoalPosition(), *store);
  ASSERT_TRUE(goal.ok) << goal.error;
  EXPECT_EQ(goal.distance, 0);
  EXPECT_TRUE(goal.lines == 1);
  EXPECT_EQ(goal.onlyMoves, 0.0);
  EXPECT_EQ(goal.bits, 0.0);
  // The negative of log2(1) is -0.0, which compares equal to 0.0 and so passes the check above;
  // only the sign bit tells them apart.
  EXPECT_FALSE(std::signbit(goal.bits));
  EXPECT_EQ(goal.band, Band::None);
  EXPECT_TRUE(goal.steps.empty());
  // The goal counts as a placement on its own line.
  EXPECT_EQ(goal.placementsOnLines, 1);
}

// A placement at distance 1 whose only optimal move is the goal, among
// legal(p) moves: one line, one only move, log2(legal) bits.
TEST_F(DifficultyTest, DistanceOneIsTheLogOfItsMoves) {
  for (const int32_t index : IndicesAt(1)) {
    const TPosition p = Unranked(index);
    const Difficulty measured = MeasureDifficulty(p, *store);
    ASSERT_TRUE(measured.ok);
    ASSERT_EQ(measured.steps.size(), 1u);
    EXPECT_TRUE(measured.lines == 1);
    EXPECT_EQ(measured.onlyMoves, 1.0);
    // With 8 legal moves, for example, the chance to hit the goal is 1/8, which makes 3 bits.
    EXPECT_DOUBLE_EQ(measured.bits, std::log2(measured.steps[0].legal));
    EXPECT_TRUE(measured.steps[0].Only());
  }
}

TEST_F(DifficultyTest, WhatIsNotAnAnswerIsAnError) {
  const Difficulty nine = MeasureDifficulty(Squares("g6 h6 f7 g7 h7 e8 f8 g8 h8"), *store);
  EXPECT_FALSE(nine.ok);
  EXPECT_EQ(nine.error, "not a placement: 9 pieces instead of 10");

  // Beyond the small database's radius every placement reads 31: no way down.
  const auto far =
      static_cast<int32_t>(std::find(distances->bytes.begin(), distances->bytes.end(), 31) - distances->bytes.begin());
  const Difficulty lost = MeasureDifficulty(Unranked(far), *store);
  EXPECT_FALSE(lost.ok);
  EXPECT_NE(lost.error.find("the database has no way down from"), std::string::npos) << lost.error;

  // A copy with a move of a placement at distance 3 made 0, and then a move
  // at distance 2 of a placement at distance 1: both are named.
  std::vector<uint8_t> damaged(distances->bytes.begin(), distances->bytes.end());
  const int32_t three = IndicesAt(3).front();
  const SuccessorSets successors = DistinctSuccessors(UnrankPlacement(three));
  // Any successor serves here: a placement at distance 3 cannot have a move to distance 0, or it
  // would itself be at distance 1.
  const int32_t neighbour = RankPlacement(successors.sets[0]);
  damaged[static_cast<std::size_t>(neighbour)] = 0;
  const Difficulty below = MeasureDifficulty(Unranked(three), damaged);
  EXPECT_FALSE(below.ok);
  EXPECT_NE(below.error.find("has a move to distance 0"), std::string::npos) << below.error;
  // Put back before the next case, so that only one byte is wrong at a time and the error can come
  // from that byte alone.
  damaged[static_cast<std::size_t>(neighbour)] = distances->bytes[static_cast<std::size_t>(neighbour)];

  const int32_t one = IndicesAt(1).front();
  // Looks for a neighbour one step farther away; NotAPlacement says there is none, and the
  // assertion below stops the test before that value is used as an index.
  const int32_t two = [&] {
    for (const PlacementSet s : DistinctSuccessors(UnrankPlacement(one)))
      if (distances->bytes[static_cast<std::size_t>(RankPlacement(s))] == 2) return RankPlacement(s);
    return NotAPlacement;
  }();
  ASSERT_NE(two, NotAPlacement);
  // Here 0 is exactly one less than the distance 1, so the step looks like a proper way down. Only
  // the placement itself shows that it is not the goal.
  damaged[static_cast<std::size_t>(two)] = 0;
  const Difficulty zero = MeasureDifficulty(Unranked(one), damaged);
  EXPECT_FALSE(zero.ok);
  EXPECT_NE(zero.error.find("reads 0 for " + SquaresText(Unranked(two))), std::string::npos) << zero.error;
}

TEST(LineCountText, PrintsEveryDigitPast64Bits) {
  // The shift is made in LineCount, not in int, where a shift by 64 would be undefined. The cases
  // around this value show the carry from 64 bits to 65, and the last one is 2^128 - 1, the
  // largest count.
  const LineCount two64 = LineCount{1} << 64;
  const struct {
    LineCount value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {398682630, "398682630"},
      {two64 - 1, "18446744073709551615"},
      {two64, "18446744073709551616"},
      {~LineCount{0}, "340282366920938463463374607431768211455"},
  };
  for (const auto& c : cases) EXPECT_EQ(LineCountText(c.value), c.text);
}

TEST(Bands, NamesAndTheTableCutAtItsBoundaries) {
  EXPECT_EQ(ParseBand("easy"), Band::Easy);
  EXPECT_EQ(ParseBand("medium"), Band::Medium);
  EXPECT_EQ(ParseBand("hard"), Band::Hard);
  // Names are matched with their case, and a name that is not known gives no value rather than
  // Band::None.
  EXPECT_EQ(ParseBand("Hard"), std::nullopt);
  EXPECT_EQ(ParseBand(""), std::nullopt);
  EXPECT_EQ(BandName(Band::None), "");

  // Starts at 1 because distance 0 is the goal, which has no band.
  for (int d = 1; d <= MaxBandDistance; ++d) {
    const BandBoundaries& b = BandBoundaryTable[static_cast<std::size_t>(d)];
    ASSERT_LT(b.mediumFrom, b.hardFrom) << d;
    // nextafter gives the closest double below the boundary, so these four checks show that a
    // boundary belongs to the harder of its two bands.
    EXPECT_EQ(BandOf(d, std::nextafter(b.mediumFrom, 0.0)), Band::Easy) << d;
    EXPECT_EQ(BandOf(d, b.mediumFrom), Band::Medium) << d;
    EXPECT_EQ(BandOf(d, std::nextafter(b.hardFrom, 0.0)), Band::Medium) << d;
    EXPECT_EQ(BandOf(d, b.hardFrom), Band::Hard) << d;
    // More moves to go never make the thirds easier.
    if (d > 1) {
      EXPECT_GT(b.mediumFrom, BandBoundaryTable[static_cast<std::size_t>(d - 1)].mediumFrom) << d;
    }
  }
  // Outside 1 to MaxBandDistance the answer is None whatever the bits are, so no row past the
  // table is consulted for a band.
  EXPECT_EQ(BandOf(0, 0.0), Band::None);
  EXPECT_EQ(BandOf(MaxBandDistance + 1, 100.0), Band::None);
}

TEST(Bands, BoundariesCutNearestAThirdWithoutSplittingEqualBits) {
  constexpr double Inf = std::numeric_limits<double>::infinity();
  // A cut can fall only between different values, and the one nearest to a third of the count is
  // taken. In the third case 9 values ask for a cut after 3, but the four 1s stay together, so it
  // falls after 4 and medium starts at 2. In the fourth the cuts possible inside are after 1 and
  // after 8, which gives 2 and 3. Infinity means that no value reaches the band.
  const struct {
    std::vector<double> bits;
    double mediumFrom, hardFrom;
  } cases[] = {
      {{1, 2, 3, 4, 5, 6}, 3, 5},
      {{1, 2, 3, 4, 5, 6, 7}, 3, 6},  // 2, 3 and 2
      {{1, 1, 1, 1, 2, 2, 3, 3, 3}, 2, 3},
      {{1, 2, 2, 2, 2, 2, 2, 2, 3}, 2, 3},
      {{5, 5, 5}, 5, Inf},  // one value: all medium
      {{1}, 1, Inf},
      {{}, Inf, Inf},
  };
  for (const auto& c : cases) {
    const BandBoundaries b = BoundariesOfSample(c.bits);
    EXPECT_EQ(b.mediumFrom, c.mediumFrom) << testing::PrintToString(c.bits);
    EXPECT_EQ(b.hardFrom, c.hardFrom) << testing::PrintToString(c.bits);
  }
}

TEST_F(DifficultyTest, RandomInBandDrawsUniformlyUntilThePlacementIsInTheBand) {
  THuf packed;
  ASSERT_TRUE(packed.LoadFromFile(DatabasePath(NearGoalDatabaseDir())).Clean());
  const DistanceSampler sampler(packed, NearGoalDepth);
  // Started at the opposite ends, so that the first draw of each band replaces them.
  double mostEasyBits = 0, leastHardBits = std::numeric_limits<double>::infinity();
  for (const Band band : {Band::Easy, Band::Medium, Band::Hard}) {
    for (uint64_t seed = 1; seed <= 8; ++seed) {
      const BandDrawResult drawn = RandomPlacementInBand(sampler, band, seed, packed);
      ASSERT_TRUE(drawn.ok) << drawn.error;
      EXPECT_EQ(distances->bytes[static_cast<std::size_t>(RankPosition(drawn.position))], NearGoalDepth);
      // Measured again through the mapped store, so the band and bits returned with the draw are
      // checked against a second source.
      const Difficulty again = MeasureDifficulty(drawn.position, *store);
      EXPECT_EQ(again.band, band);
      EXPECT_EQ(drawn.difficulty.bits, again.bits);
      if (band == Band::Easy) mostEasyBits = std::max(mostEasyBits, again.bits);
      if (band == Band::Hard) leastHardBits = std::min(leastHardBits, again.bits);
    }
    // The mapped file, as the command line draws, gives the same placement.
    EXPECT_EQ(RandomPlacementInBand(NearGoalDepth, band, 3, *store).position,
              RandomPlacementInBand(sampler, band, 3, packed).position);
  }
  // All draws have the same distance, so the bits alone separate the bands: the hardest easy one
  // must lie below the easiest hard one.
  EXPECT_LT(mostEasyBits, leastHardBits);

  // The first draw of a seed is the placement random --distance gives; it is
  // kept when its band is asked for.
  const RandomPlacementResult plain = sampler.Draw(5);
  const Band plainBand = MeasureDifficulty(plain.position, *store).band;
  // Asking for the band of the first draw makes that draw acceptable at once, so the result must
  // be the same placement.
  EXPECT_EQ(RandomPlacementInBand(sampler, plainBand, 5, packed).position, plain.position);

  for (const int distance : {0, MaxBandDistance + 1}) {
    const BandDrawResult none = RandomPlacementInBand(distance, Band::Easy, 1, *store);
    EXPECT_FALSE(none.ok);
    EXPECT_NE(none.error.find("bands are known for distances 1 to 21"), std::string::npos) << none.error;
  }
  // Placements at 20 are not in the small database.
  const BandDrawResult absent = RandomPlacementInBand(DistanceSampler(packed, 20), Band::Hard, 1, packed);
  EXPECT_FALSE(absent.ok);
  EXPECT_EQ(absent.error, "no placement is at distance 20");
}

TEST_F(DifficultyTest, OnlyMovesOnThePlayersPathAreFoundOrMissed) {
  // Needs no capture, because distances is a static member of the fixture.
  const DistanceOfIndex distanceOf = [](int32_t index) { return distances->bytes[static_cast<std::size_t>(index)]; };
  LineEnumeration enumeration(distances->bytes);
  int checked = 0;
  for (const int32_t index : IndicesAt(NearGoalDepth)) {
    const TPosition start = Unranked(index);
    const Difficulty measured = MeasureDifficulty(start, *store);
    const auto first =
        std::find_if(measured.steps.begin(), measured.steps.end(), [](const DifficultyStep& s) { return s.Only(); });
    // A line without an only move has nothing to miss, so it does not count towards the 20.
    if (first == measured.steps.end()) continue;
    // solve's line finds every only move on it.
    std::vector<SquareMove> line;
    for (const DifficultyStep& step : measured.steps) line.push_back(step.move);
    const OnlyMovesOnPath followed = FindOnlyMovesOnPath(start, line, distanceOf);
    int onLine = 0;
    for (std::size_t k = 0; k < measured.steps.size(); ++k) {
      if (!measured.steps[k].Only()) continue;
      // Checked before the access below, so that a path with too few positions fails instead of
      // reading past the end.
      ASSERT_LT(static_cast<std::size_t>(onLine), followed.positions.size());
      // Move numbers start at 1 while k starts at 0: an only move at k = 2 is move number 3.
      EXPECT_EQ(followed.positions[static_cast<std::size_t>(onLine)].moveNumber, static_cast<int>(k) + 1);
      ++onLine;
    }
    EXPECT_EQ(followed.Count(), onLine);
    EXPECT_EQ(followed.Found(), onLine);

    // At the first only move the player plays another: missed.
    TPosition before = start;
    // Plays the moves before the first only move and stops in front of it, where the player has to
    // choose.
    for (auto s = measured.steps.begin(); s != first; ++s) ApplyMove(before, s->move);
    std::vector<TPosition> all, optimal;
    enumeration.Moves(before, all, optimal);
    // This position has exactly one optimal move, so any successor other than optimal[0] is a
    // wrong choice.
    const auto other = std::find_if(all.begin(), all.end(), [&](const TPosition& t) { return !(t == optimal[0]); });
    ASSERT_NE(other, all.end());
    // Takes the moves up to the first only move but not that move itself. If it is at index 2, the
    // detour has 2 moves plus the wrong one, and the miss is reported at move number 3.
    std::vector<SquareMove> detour(line.begin(), line.begin() + (first - measured.steps.begin()));
    const std::string otherText = MoveText(before, *other);
    detour.push_back(*ParseMoveText(otherText));
    const OnlyMovesOnPath missed = FindOnlyMovesOnPath(start, detour, distanceOf);
    ASSERT_FALSE(missed.positions.empty());
    EXPECT_EQ(missed.positions.back().moveNumber, static_cast<int>(detour.size()));
    EXPECT_FALSE(missed.positions.back().found);
    // The wrong move is the last one played, so it can be the only miss on the path.
    EXPECT_EQ(missed.Found(), missed.Count() - 1);

    // An illegal move ends the path, as in ScoreLine.
    std::vector<SquareMove> illegal = {SquareMove{CellOfSquareName("h8"), CellOfSquareName("c3")}};
    // The full line follows the illegal move, so a count of 0 shows both that the move is not
    // taken as a miss and that nothing after it is looked at.
    illegal.insert(illegal.end(), line.begin(), line.end());
    EXPECT_EQ(FindOnlyMovesOnPath(start, illegal, distanceOf).Count(), 0);
    if (++checked == 20) break;
  }
  // Without this the test could pass with too few placements, or none, having an only move to
  // check.
  EXPECT_EQ(checked, 20);
}

}  // namespace
}  // namespace zv
