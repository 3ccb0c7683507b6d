// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "board/position_index.h"
#include "board/position_text.h"
#include "database/difficulty.h"
#include "full_build.h"
#include "squares.h"

namespace zv {
namespace {

// Checks the difficulty measures against the complete database that the base fixture supplies as
// build->file. One test measures three placements and compares each figure, and for the farthest
// also the printed line of moves, with pinned values. The other draws the band sample again,
// derives the boundaries from it and compares them with the table compiled into the code. Both
// only read the build, so they can run in either order.
class DifficultyOnFullBuild : public OnFullBuild {};

// The worked figures of a placement at distance 8, one at 12 (each the draw
// of random --seed 1) and the farthest, 254186625.
TEST_F(DifficultyOnFullBuild, WorkedFiguresArePinned) {
  const struct {
    const char* squares;
    int distance;
    uint64_t lines;
    double onlyMoves, bits;
    Band band;
    int64_t placementsOnLines;
  } cases[] = {
      {"h3 h4 f5 f6 e7 g7 h7 c8 d8 e8", 8, 566, 2.237987075617284, 29.671235149301868, Band::Medium, 53},
      {"d4 h4 c5 e5 f5 c6 g6 c7 f7 h8", 12, 228, 7.320453559027777, 52.377295442401824, Band::Hard, 52},
      {"c3 d3 e3 f3 g3 h3 c4 d4 c6 c8", 21, 398682630, 9.572792964696687, 73.2016256859561, Band::Hard, 7214},
  };
  for (const auto& c : cases) {
    const Difficulty measured = MeasureDifficulty(Squares(c.squares), build->file);
    ASSERT_TRUE(measured.ok) << c.squares << ": " << measured.error;
    EXPECT_EQ(measured.distance, c.distance) << c.squares;
    EXPECT_EQ(LineCountText(measured.lines), std::to_string(c.lines)) << c.squares;
    EXPECT_NEAR(measured.onlyMoves, c.onlyMoves, 1e-12) << c.squares;
    EXPECT_NEAR(measured.bits, c.bits, 1e-12) << c.squares;
    EXPECT_EQ(measured.band, c.band) << c.squares;
    EXPECT_EQ(measured.placementsOnLines, c.placementsOnLines) << c.squares;

    // One step is recorded per move, so a placement at distance 8 has 8 steps; the goal adds none.
    EXPECT_EQ(measured.steps.size(), static_cast<std::size_t>(c.distance));
  }
  const Difficulty farthest = MeasureDifficulty(Squares(cases[2].squares), build->file);
  std::string line;
  for (const DifficultyStep& step : farthest.steps) line += MoveText(step.move) + (step.Only() ? "!" : "") + " ";
  // solve's line, with its only moves marked.
  EXPECT_EQ(line,
            "e3e4 c6d6 c8d8 d8e8 c3e5! e4e6! c4e4 d6f6! d3f7! e5f5! g3g5 h3g3! g3g7! e6g8! f6h8! d4f8! f3f4! e4g6! "
            "f4h6! f5h7! g5h5! ");
  // 13 of the 16 moves are optimal here, so e3e4, the first move above, carries no mark.
  EXPECT_EQ(farthest.steps.front().optimal, 13);
  EXPECT_EQ(farthest.steps.front().legal, 16);
}

// The table in the code is what the sample gives: drawn again with the same
// size and seed, every boundary comes out the same.
TEST_F(DifficultyOnFullBuild, BandBoundariesAreThoseOfTheSample) {
  if (UnderSanitizers) GTEST_SKIP() << "some ten thousand walks take many minutes under the sanitizers";
  const std::vector<DistanceSample> samples =
      DrawBandSample(build->file, BandSampleSize, BandWholeDistance, BandSampleSeed);
  ASSERT_EQ(samples.size(), static_cast<std::size_t>(MaxBandDistance));
  std::string table;
  bool same = true;
  for (const DistanceSample& sample : samples) {
    EXPECT_EQ(sample.population, build->result.countPerDistance[static_cast<std::size_t>(sample.distance)]);
    // A distance is measured in full when it is near enough or has no more placements than the
    // sample size; otherwise exactly BandSampleSize values are drawn.
    EXPECT_EQ(sample.Whole(), sample.distance <= BandWholeDistance || sample.population <= BandSampleSize);
    if (!sample.Whole()) {
      EXPECT_EQ(sample.bits.size(), static_cast<std::size_t>(BandSampleSize));
    }
    const BandBoundaries found = BoundariesOfSample(sample.bits);
    const BandBoundaries& kept = BandBoundaryTable[static_cast<std::size_t>(sample.distance)];
    // Differences are gathered in one flag instead of failing row by row, so that the loop
    // finishes and the failure message holds the complete table.
    same =
        same && std::abs(found.mediumFrom - kept.mediumFrom) < 1e-9 && std::abs(found.hardFrom - kept.hardFrom) < 1e-9;
    char row[96];
    // 17 significant digits bring a double back exactly, so a printed row can replace a row of the
    // table without moving its boundaries.
    std::snprintf(row, sizeof row, "    {%.17g, %.17g},  // %d\n", found.mediumFrom, found.hardFrom, sample.distance);
    table += row;
  }
  EXPECT_TRUE(same) << "the sample gives this table:\n" << table;
}

}  // namespace
}  // namespace zv
