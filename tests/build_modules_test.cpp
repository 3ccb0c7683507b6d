// SPDX-License-Identifier: GPL-3.0-or-later
// The build's modules, each against its own claim: the bit operations against
// plain loops, the strip tables' numbering against the index, and the moves
// the passes apply — rows, columns, runs across the cut, hops over the sixth
// rank, chains across the cut — against the board's successors.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "board/placement_set.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "database/bit_runs.h"
#include "database/cross_chains.h"
#include "database/strip_tables.h"
#include "database/strips.h"
#include "squares.h"

namespace zv {
namespace {

bool Bit(const uint64_t* bits, int64_t i) { return (bits[i >> 6] >> (i & 63) & 1) != 0; }

TEST(BitRuns, Transpose64MovesBitJOfWordIToBitIOfWordJ) {
  std::mt19937_64 random(1);
  for (int round = 0; round < 20; ++round) {
    std::array<uint64_t, 64> a;
    for (uint64_t& w : a) w = round == 0 ? 0 : round == 1 ? ~uint64_t{0} : random() & random();
    std::array<uint64_t, 64> t = a;
    Transpose64(t.data());
    for (int i = 0; i < 64; ++i)
      for (int j = 0; j < 64; ++j)
        ASSERT_EQ(t[static_cast<std::size_t>(j)] >> i & 1, a[static_cast<std::size_t>(i)] >> j & 1)
            << round << " " << i << " " << j;
  }
}

TEST(BitRuns, BitsFromBytesEqualOrRowAndOrBitRunAgreeWithPlainLoops) {
  std::mt19937_64 random(2);
  std::vector<uint64_t> bits(40);
  for (uint64_t& w : bits) w = random();
  for (int64_t first = 0; first < 64 * 38; first += 1 + static_cast<int64_t>(random() % 7)) {
    const uint64_t got = BitsFrom(bits.data(), first);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(got >> i & 1, Bit(bits.data(), first + i) ? 1u : 0u) << first << " " << i;
  }

  std::vector<uint8_t> bytes(64 + 8);
  for (int round = 0; round < 2000; ++round) {
    const auto value = static_cast<uint8_t>(random() % 4 == 0 ? 0x99 : random() % 4);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random() % 3 == 0 ? value : random() % 256);
    const int count = static_cast<int>(random() % 65);
    const int offset = static_cast<int>(random() % 8);
    const uint64_t got = BytesEqual(bytes.data() + offset, count, value);
    for (int i = 0; i < 64; ++i)
      ASSERT_EQ(got >> i & 1, i < count && bytes[static_cast<std::size_t>(offset + i)] == value ? 1u : 0u)
          << "count " << count << " bit " << i;
  }

  for (int round = 0; round < 2000; ++round) {
    std::vector<uint64_t> out(20);
    for (uint64_t& w : out) w = random() & random();
    std::vector<uint64_t> expected = out;
    const int64_t from = static_cast<int64_t>(random() % (64 * 18));
    const std::size_t words = 1 + random() % 19;
    const uint64_t lastMask = random() % 3 == 0 ? ~uint64_t{0} : (uint64_t{1} << (random() % 64)) - 1;
    for (std::size_t w = 0; w < words; ++w)
      expected[w] |=
          BitsFrom(bits.data(), from + 64 * static_cast<int64_t>(w)) & (w + 1 == words ? lastMask : ~uint64_t{0});
    OrRow(out.data(), bits.data(), from, words, lastMask);
    ASSERT_EQ(out, expected) << "from " << from << " words " << words;
  }

  for (int round = 0; round < 2000; ++round) {
    std::vector<uint64_t> out(20);
    for (uint64_t& w : out) w = random() & random() & random();
    const std::vector<uint64_t> before = out;
    const int to = static_cast<int>(random() % 600);
    const int64_t from = static_cast<int64_t>(random() % 1200);
    const int length = static_cast<int>(random() % std::min<int64_t>(64 * 20 - to, 64 * 39 - from));
    OrBitRun(out.data(), to, bits.data(), from, length);
    for (int i = 0; i < 64 * 20; ++i) {
      const bool inRun = i >= to && i < to + length;
      ASSERT_EQ(Bit(out.data(), i), Bit(before.data(), i) || (inRun && Bit(bits.data(), from + (i - to))))
          << "to " << to << " from " << from << " length " << length << " bit " << i;
    }
  }
}

const StripTables& Tables() {
  static const StripTables tables;
  return tables;
}

uint32_t LowerOf(PlacementSet s) { return static_cast<uint32_t>(s & LowerStrip); }
uint32_t UpperOf(PlacementSet s) { return static_cast<uint32_t>(s >> StripSquares); }

// The offset of a placement in its row is its upper pattern's number; the
// rows of a block are numbered by their lower patterns the same way.
TEST(StripTables, NumbersArePatternOrderAndOffsetsInTheRow) {
  const StripTables& strips = Tables();
  int32_t total = 0;
  for (int k = 0; k < Blocks; ++k) {
    const int count = strips.Count(k);
    EXPECT_EQ(count, Binom[StripSquares][static_cast<std::size_t>(k)]) << k;
    for (int n = 0; n < count; ++n) {
      ASSERT_EQ(std::popcount(strips.Pattern(k, n)), k);
      ASSERT_EQ(strips.Number(strips.Pattern(k, n)), n);
    }
    total += count * strips.Count(PiecesInPlacement - k);
  }
  EXPECT_EQ(total, PositionCount);

  std::mt19937_64 random(3);
  for (int i = 0; i < 20000; ++i) {
    const PlacementSet s = UnrankPlacement(static_cast<int32_t>(random() % PositionCount));
    const int k = BlockOf(s);
    const PlacementSet rowStart = LowerOf(s) | PlacementSet{strips.Pattern(PiecesInPlacement - k, 0)} << StripSquares;
    ASSERT_EQ(RankPlacement(s), RankPlacement(rowStart) + strips.Number(UpperOf(s))) << SquaresText(ToPosition(s));
  }
}

// The neighbours of s that each kind of move the passes apply gives, as the
// passes find them: for the placement s that is reached, the placements of
// the frontier that reach it. Every move can be undone, so these are its
// successors.
struct Kinds {
  std::vector<PlacementSet> rows, columns, crossRuns, hopsOverRank6, chainsAcross;
};

Kinds NeighboursByKind(PlacementSet s, const StripTables& strips, const CrossRuns& crossRuns,
                       const HopsOverRank6& hopsOverRank6) {
  Kinds kinds;
  const uint32_t lower = LowerOf(s);
  const uint32_t upper = UpperOf(s);
  const int k = std::popcount(lower);
  const int upperPieces = PiecesInPlacement - k;
  const int column = strips.Number(upper);
  const auto place = [](uint32_t lowerPattern, uint32_t upperPattern) {
    return PlacementSet{lowerPattern} | PlacementSet{upperPattern} << StripSquares;
  };
  // Moves inside the lower strip: row to row.
  for (auto [n, end] = strips.Neighbours(k, strips.Number(lower)); n != end; ++n)
    kinds.rows.push_back(place(strips.Pattern(k, *n), upper));
  // Inside the upper strip: column to column.
  for (auto [n, end] = strips.Neighbours(upperPieces, column); n != end; ++n)
    kinds.columns.push_back(place(lower, strips.Pattern(upperPieces, *n)));
  for (int f = 0; f < BoardFiles; ++f) {
    const int step = 2 * BoardFiles + f;
    const int hop = BoardFiles + f;
    // A piece came up to square f of the upper strip: a step from the fifth
    // rank or a hop over it from the fourth.
    if (upperPieces > 0) {
      const int from = (lower >> step & 1) == 0 ? step : (lower >> hop & 1) == 0 ? hop : -1;
      if (from >= 0)
        for (const CrossRun& run : crossRuns.Of(f, upperPieces - 1))
          if (column >= run.with && column < run.with + run.length)
            kinds.crossRuns.push_back(
                place(lower | 1u << from, strips.Pattern(upperPieces - 1, run.without + (column - run.with))));
    }
    // A piece came down from f: a step to the fifth rank, or a hop over it.
    if (upperPieces < PiecesInPlacement && (lower >> step & 1) != 0)
      for (const int landing : {step, hop}) {
        if ((lower >> landing & 1) == 0) continue;
        for (const CrossRun& run : crossRuns.Of(f, upperPieces))
          if (column >= run.without && column < run.without + run.length)
            kinds.crossRuns.push_back(
                place(lower ^ 1u << landing, strips.Pattern(upperPieces + 1, run.with + (column - run.without))));
      }
    // Single hops over the sixth rank, between the fifth rank and the seventh.
    // For the first files as runs of numbers, for the others by the bitsets
    // of the patterns that make them.
    const uint32_t rank7 = 1u << (BoardFiles + f);
    const bool inRuns = f < HopsOverRank6::RunFiles;
    if (upperPieces > 0 && (lower >> step & 1) == 0 && (upper & rank7) != 0) {
      const uint32_t source = upper ^ rank7;
      const int n = strips.Number(source);
      if (inRuns) {
        for (const CrossRun& run : hopsOverRank6.Runs(f, upperPieces - 1))
          if (column >= run.with && column < run.with + run.length)
            kinds.hopsOverRank6.push_back(
                place(lower | 1u << step, strips.Pattern(upperPieces - 1, run.without + (column - run.with))));
      } else if (hopsOverRank6.Up(upperPieces - 1, f)[n / 64] >> (n % 64) & 1) {
        kinds.hopsOverRank6.push_back(place(lower | 1u << step, source));
      }
    }
    if (upperPieces < PiecesInPlacement && (lower >> step & 1) != 0 && (upper & rank7) == 0) {
      const uint32_t source = upper | rank7;
      const int n = strips.Number(source);
      if (inRuns) {
        for (const CrossRun& run : hopsOverRank6.Runs(f, upperPieces))
          if (column >= run.without && column < run.without + run.length)
            kinds.hopsOverRank6.push_back(
                place(lower ^ 1u << step, strips.Pattern(upperPieces + 1, run.with + (column - run.without))));
      } else if (hopsOverRank6.Down(upperPieces + 1, f)[n / 64] >> (n % 64) & 1) {
        kinds.hopsOverRank6.push_back(place(lower ^ 1u << step, source));
      }
    }
  }
  static const CrossChains crossChains;
  crossChains.ForEachEnd(s, [&](PlacementSet next) {
    kinds.chainsAcross.push_back(next);
    return false;
  });
  return kinds;
}

void ExpectKindsMakeTheSuccessors(PlacementSet s, const StripTables& strips, const CrossRuns& crossRuns,
                                  const HopsOverRank6& hopsOverRank6) {
  const std::string where = SquaresText(ToPosition(s));
  const Kinds kinds = NeighboursByKind(s, strips, crossRuns, hopsOverRank6);
  std::vector<PlacementSet> all;
  for (const auto* kind : {&kinds.rows, &kinds.columns, &kinds.crossRuns, &kinds.hopsOverRank6, &kinds.chainsAcross})
    all.insert(all.end(), kind->begin(), kind->end());
  const SuccessorSets successors = DistinctSuccessors(s);
  std::vector<PlacementSet> expected(successors.begin(), successors.end());
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  // Every successor exactly once: no kind repeats one, and no two kinds
  // share one.
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << where;
  ASSERT_EQ(all, expected) << where << ": rows " << kinds.rows.size() << ", columns " << kinds.columns.size()
                           << ", runs " << kinds.crossRuns.size() << ", hops over rank 6 " << kinds.hopsOverRank6.size()
                           << ", chains across " << kinds.chainsAcross.size();
}

TEST(StripMoves, TheKindsTogetherAreTheBoardsSuccessorsEachOnce) {
  const StripTables& strips = Tables();
  const CrossRuns crossRuns(strips);
  const HopsOverRank6 hopsOverRank6(strips);
  const char* const edgeCases[] = {
      "h5 g6 h6 f7 g7 h7 e8 f8 g8 h8",  // the goal
      "c3 d3 e3 f3 g3 h3 c4 d4 c6 c8",  // the farthest
      "c3 d3 e3 f3 g3 h3 c4 d4 e4 f4",  // all ten in the lower strip
      "c6 d6 e6 f6 g6 h6 c7 d7 e7 f7",  // all ten in the upper strip
      "c4 e4 g4 d5 f5 h5 c6 e6 g6 d7",  // a lattice of hops across the cut
      "c3 e3 g3 c5 e5 g5 c7 e7 g7 d8",  // long chains both ways
      "d4 d5 d6 d7 e5 e6 e7 f6 f7 f5",  // a packed block across the cut
      "c5 d5 e5 f5 g5 h5 c6 d6 e6 f6",  // the fifth and sixth ranks full
  };
  for (const char* squares : edgeCases)
    ExpectKindsMakeTheSuccessors(ToPlacementSet(Squares(squares)), strips, crossRuns, hopsOverRank6);
  for (const int32_t index : {0, 1, GoalIndex, PositionCount - 1})
    ExpectKindsMakeTheSuccessors(UnrankPlacement(index), strips, crossRuns, hopsOverRank6);
  std::mt19937_64 random(4);
  for (int i = 0; i < 30000; ++i)
    ExpectKindsMakeTheSuccessors(UnrankPlacement(static_cast<int32_t>(random() % PositionCount)), strips, crossRuns,
                                 hopsOverRank6);
}

// The chains across the cut, piece by piece, against the board's whole jump
// reach: a piece's ends are those it reaches, less those it reaches inside its
// strip and the single hop across from its square; the visit stops at the
// first true.
TEST(CrossChains, EachPiecesEndsAreItsReachLessItsStripAndItsSingleHopAcross) {
  const CrossChains crossChains;
  const auto check = [&](PlacementSet s) {
    const std::string where = SquaresText(ToPosition(s));
    std::vector<PlacementSet> got;
    crossChains.ForEachEnd(s, [&](PlacementSet next) {
      got.push_back(next);
      return false;
    });
    std::vector<PlacementSet> expected;
    for (PlacementSet pieces = s; pieces != 0; pieces &= pieces - 1) {
      const int from = std::countr_zero(pieces);
      const bool lower = (SquareBit(from) & LowerStrip) != 0;
      PlacementSet ends = JumpLandings(s, from) & ~JumpLandings(s, from, lower ? LowerStrip : UpperStrip);
      const int across = lower ? from + 2 * BoardFiles : from - 2 * BoardFiles;
      const int over = lower ? from + BoardFiles : from - BoardFiles;
      if (across >= 0 && across < SquareCount &&
          ((SquareBit(from) & LowerStrip) != 0) != ((SquareBit(across) & LowerStrip) != 0) && (s >> over & 1) != 0)
        ends &= ~SquareBit(across);
      for (; ends != 0; ends &= ends - 1) expected.push_back((s ^ SquareBit(from)) | (ends & (~ends + 1)));
    }
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(got, expected) << where;
    if (expected.empty()) return;
    int visits = 0;
    EXPECT_TRUE(crossChains.ForEachEnd(s, [&](PlacementSet) { return ++visits == 1; })) << where;
    EXPECT_EQ(visits, 1) << where;
  };
  for (const char* squares :
       {"c4 e4 g4 d5 f5 h5 c6 e6 g6 d7", "c3 e3 g3 c5 e5 g5 c7 e7 g7 d8", "d4 d5 d6 d7 e5 e6 e7 f6 f7 f5",
        "c4 c5 c7 e5 e7 g5 g7 d6 f6 h6", "c3 c4 c6 c8 e4 e6 e8 g4 g6 g8"})
    check(ToPlacementSet(Squares(squares)));
  std::mt19937_64 random(6);
  for (int i = 0; i < 200000; ++i) check(UnrankPlacement(static_cast<int32_t>(random() % PositionCount)));
}

// The one jump-chain reach: with a mask it keeps to the mask, and going on
// from what the mask allowed adds exactly the rest.
TEST(StripMoves, JumpLandingsWithAMaskAndGoingOnFromItMakeTheWhole) {
  std::mt19937_64 random(5);
  for (int i = 0; i < 20000; ++i) {
    const PlacementSet s = UnrankPlacement(static_cast<int32_t>(random() % PositionCount));
    for (PlacementSet pieces = s; pieces != 0; pieces &= pieces - 1) {
      const int from = std::countr_zero(pieces);
      const PlacementSet strip = (SquareBit(from) & LowerStrip) != 0 ? LowerStrip : UpperStrip;
      const PlacementSet inside = JumpLandings(s, from, strip);
      const PlacementSet whole = JumpLandings(s, from);
      ASSERT_EQ(inside & ~strip, 0u);
      ASSERT_EQ(inside & ~whole, 0u);
      ASSERT_EQ(JumpLandings(s, from, AllSquaresSet, inside), whole & ~inside);
      // Inside the strip the reach is that of the strip's pieces alone.
      ASSERT_EQ(inside, JumpLandings(s & strip, from, strip));
    }
  }
}

}  // namespace
}  // namespace zv
