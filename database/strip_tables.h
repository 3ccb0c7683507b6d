// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Tables the build computes once: the numbering of the strip patterns, the
// moves that stay inside a strip, and the moves across the cut that map whole
// rows of a block onto rows of its neighbour blocks.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "board/position_index.h"
#include "database/strips.h"

namespace zv {

// The patterns of one strip, numbered within each piece count in the order
// the index gives them as the upper strip: the number of an upper pattern is
// its placement's offset in the row. The lower strip's rows use the same
// numbers. Also the moves that stay inside a strip, as lists of numbers.
class StripTables {
 public:
  // The numbers of one piece count's patterns fit 16 bits, as the
  // neighbour lists and a row's bits (one per upper pattern) hold them.
  static_assert(Binom[StripSquares][StripSquares / 2] <= int32_t{1} << 16);

  StripTables();

  int Count(int pieces) const { return static_cast<int>(patterns_[static_cast<std::size_t>(pieces)].size()); }
  uint32_t Pattern(int pieces, int number) const {
    return patterns_[static_cast<std::size_t>(pieces)][static_cast<std::size_t>(number)];
  }
  // The numbers of the patterns one in-strip move away.
  int Number(uint32_t pattern) const { return number_[pattern]; }
  std::pair<const uint16_t*, const uint16_t*> Neighbours(int pieces, int number) const {
    const auto& first = firstNeighbour_[static_cast<std::size_t>(pieces)];
    const uint16_t* base = neighbours_[static_cast<std::size_t>(pieces)].data();
    return {base + first[static_cast<std::size_t>(number)], base + first[static_cast<std::size_t>(number) + 1]};
  }

 private:
  std::vector<uint16_t> number_;  // [pattern]
  std::array<std::vector<uint32_t>, Blocks> patterns_;
  std::array<std::vector<uint32_t>, Blocks> firstNeighbour_;
  std::array<std::vector<uint16_t>, Blocks> neighbours_;
};

// Steps across the cut and single hops over the fifth rank, applied to whole
// rows: a piece leaves the lower strip for square f of the upper strip's
// first rank, or comes back. The upper patterns without f and with f pair up
// one to one, and for a fixed part below f each side is a run of consecutive
// numbers of the same length: the move copies runs of bits between rows.
struct CrossRun {
  int32_t without = 0;  // first number of the run on the side without f
  int32_t with = 0;
  int32_t length = 0;
};

class CrossRuns {
 public:
  explicit CrossRuns(const StripTables& strips);
  // The runs of upper patterns with `piecesWithout` pieces and without f.
  const std::vector<CrossRun>& Of(int f, int piecesWithout) const {
    return runs_[static_cast<std::size_t>(f)][static_cast<std::size_t>(piecesWithout)];
  }

 private:
  std::array<std::array<std::vector<CrossRun>, PiecesInPlacement>, BoardFiles> runs_;
};

// Single hops over the sixth rank, between square 12 + f of the lower strip
// (fifth rank) and square 6 + f of the upper strip (seventh rank), over its
// square f: the upper patterns, as bitsets over their numbers, from which
// the hop goes up (f taken, 6 + f free) or comes down (both taken). For a
// fixed part below 6 + f the patterns pair up in runs of C(11 - f, n)
// numbers: long enough to copy as runs for the first files (Runs), while
// the others go bit by bit, only for the frontier's placements that make
// them (Up and Down, for f >= RunFiles).
class HopsOverRank6 {
 public:
  static constexpr int RunFiles = 4;

  explicit HopsOverRank6(const StripTables& strips);
  const uint64_t* Up(int pieces, int f) const {
    return up_[static_cast<std::size_t>(pieces)][static_cast<std::size_t>(f)].data();
  }
  const uint64_t* Down(int pieces, int f) const {
    return down_[static_cast<std::size_t>(pieces)][static_cast<std::size_t>(f)].data();
  }
  // For f < RunFiles: the runs of upper patterns with `piecesWithout`
  // pieces, f taken and 6 + f free, paired with those with 6 + f taken.
  const std::vector<CrossRun>& Runs(int f, int piecesWithout) const {
    return runs_[static_cast<std::size_t>(f)][static_cast<std::size_t>(piecesWithout)];
  }

 private:
  std::array<std::array<std::vector<uint64_t>, BoardFiles>, Blocks> up_;
  std::array<std::array<std::vector<uint64_t>, BoardFiles>, Blocks> down_;
  std::array<std::array<std::vector<CrossRun>, PiecesInPlacement>, RunFiles> runs_;
};

// A block: the placements with `pieces` pieces in the lower strip.
struct Block {
  int pieces = 0;
  int rows = 0;     // lower patterns
  int columns = 0;  // upper patterns
  int rowWords = 0;
  int columnWords = 0;  // words of a row of the transposed block
  std::vector<int32_t> rowStart;
  // Cleared once no placement of the row is unreached; the last levels skip
  // those rows.
  std::vector<uint8_t> rowHasUnreached;
  uint64_t lastWordMask = 0;  // the valid bits of a row's last word
};

}  // namespace zv
