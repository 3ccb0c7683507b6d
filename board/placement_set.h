// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A compact form of a placement for the hot loops of the build and the
// verification: the set of occupied squares as 36 bits of a 64-bit word, bit
// p = 6 * rank + file being the square with playable index p. The rank agrees
// with RankPosition and the successors with GenerateSuccessors, except that
// equal successors (jump chains ending on the same square) appear once.
//
// The rank is table-driven: the board splits into six rows of six squares,
// and the part of the index a row contributes depends only on the row's
// pattern and on the number of pieces below it, so an index is six lookups.

#include <array>
#include <bit>
#include <cstdint>

#include "board/bits.h"
#include "board/position.h"
#include "board/position_index.h"

namespace zv {

using PlacementSet = uint64_t;

inline constexpr int BoardFiles = 6;
inline constexpr int BoardRanks = 6;
inline constexpr int RowPatterns = 64;
inline constexpr PlacementSet AllSquaresSet = (PlacementSet{1} << SquareCount) - 1;

constexpr PlacementSet SquareBit(int playable) { return PlacementSet{1} << playable; }

// RowRankTable[r][pattern][before]: what the pieces of row r, with that 6-bit
// pattern, add to the index when `before` pieces lie on lower squares. The
// ninth and tenth pieces carry the index's last term, the gap between them:
// the ninth adds C(35-p, 2) - p - 1 and the tenth adds p.
inline constexpr auto RowRankTable = [] {
  std::array<std::array<std::array<int32_t, PiecesInPlacement + 1>, RowPatterns>, BoardRanks> table{};
  for (int r = 0; r < BoardRanks; ++r)
    for (int pattern = 0; pattern < RowPatterns; ++pattern)
      for (int before = 0; before <= PiecesInPlacement; ++before) {
        int32_t sum = 0;
        int ordinal = before;
        for (int f = 0; f < BoardFiles; ++f) {
          if ((pattern >> f & 1) == 0) continue;
          const int p = BoardFiles * r + f;
          if (ordinal < PiecesInPlacement - 2)
            sum += Binom[static_cast<std::size_t>(35 - p)][static_cast<std::size_t>(PiecesInPlacement - ordinal)];
          else if (ordinal == PiecesInPlacement - 2)
            sum += Binom[static_cast<std::size_t>(35 - p)][2] - p - 1;
          else if (ordinal == PiecesInPlacement - 1)
            sum += p;
          ++ordinal;
        }
        table[static_cast<std::size_t>(r)][static_cast<std::size_t>(pattern)][static_cast<std::size_t>(before)] = sum;
      }
  return table;
}();

constexpr int32_t RowRank(int row, unsigned pattern, int before) {
  return RowRankTable[static_cast<std::size_t>(row)][pattern][static_cast<std::size_t>(before)];
}

inline constexpr auto RowPieceCount = [] {
  std::array<int8_t, RowPatterns> table{};
  for (int pattern = 0; pattern < RowPatterns; ++pattern)
    for (int f = 0; f < BoardFiles; ++f)
      table[static_cast<std::size_t>(pattern)] += static_cast<int8_t>(pattern >> f & 1);
  return table;
}();

constexpr unsigned RowPattern(PlacementSet s, int row) { return static_cast<unsigned>(s >> (BoardFiles * row)) & 63u; }

// Index of a set of exactly ten squares; equal to RankPosition of its record.
constexpr int32_t RankPlacement(PlacementSet s) {
  int32_t index = 0;
  int before = 0;
  for (int r = 0; r < BoardRanks; ++r) {
    const unsigned pattern = RowPattern(s, r);
    index += RowRank(r, pattern, before);
    before += RowPieceCount[pattern];
  }
  return index;
}

PlacementSet ToPlacementSet(const TPosition& p);
TPosition ToPosition(PlacementSet s);
PlacementSet UnrankPlacement(int32_t index);

inline constexpr PlacementSet FileCSet = 0x041041041ull;  // c3, c4, ..., c8
inline constexpr PlacementSet FileHSet = FileCSet << 5;
inline constexpr PlacementSet FilesCDSet = FileCSet | (FileCSet << 1);
inline constexpr PlacementSet FilesGHSet = FileHSet | (FileHSet >> 1);

// Squares a piece of `from` reaches by one hop over a piece of `over` onto a
// square of `onto`, in each of the four directions.
constexpr PlacementSet HopTargets(PlacementSet from, PlacementSet over, PlacementSet onto) {
  const PlacementSet right = ((((from & ~FilesGHSet) << 1) & over) << 1);
  const PlacementSet left = ((((from & ~FilesCDSet) >> 1) & over) >> 1);
  const PlacementSet up = (((from << BoardFiles) & over) << BoardFiles);
  const PlacementSet down = (((from >> BoardFiles) & over) >> BoardFiles);
  return (right | left | up | down) & onto;
}

// Squares from which a piece would have a hop over a piece of s onto an
// empty square.
constexpr PlacementSet HopStarts(PlacementSet s) {
  const PlacementSet empty = AllSquaresSet & ~s;
  const PlacementSet right = ~FilesGHSet & (s >> 1) & (empty >> 2);
  const PlacementSet left = ~FilesCDSet & (s << 1) & (empty << 2);
  const PlacementSet up = (s >> BoardFiles) & (empty >> (2 * BoardFiles));
  const PlacementSet down = (s << BoardFiles) & (empty << (2 * BoardFiles));
  return right | left | up | down;
}

// Pieces of s that can make at least one hop.
constexpr PlacementSet PiecesThatCanHop(PlacementSet s) { return s & HopStarts(s); }

// Every square where a jump chain of the piece on `from` can end: the squares
// reachable from it over the hop graph, in which the piece hops over the other
// pieces onto empty squares. The squares it leaves are empty and hence can
// never be hopped over, so the reachable squares are exactly the ends of the
// simple chains that move generation walks.
//
// With `within`, only hops over and onto squares of that mask count (the
// chains that stay inside part of the board). `known` holds chain ends already
// found (reached with that mask, say): the search goes on from them too, and
// neither they nor `from` are in the answer, which then holds the ends that
// need hops beyond them.
constexpr PlacementSet JumpLandings(PlacementSet s, int from, PlacementSet within = AllSquaresSet,
                                    PlacementSet known = 0) {
  const PlacementSet start = SquareBit(from) | known;
  const PlacementSet over = s & ~SquareBit(from) & within;
  const PlacementSet onto = within & ~s;
  PlacementSet reached = start;
  for (PlacementSet frontier = start; frontier != 0;) {
    frontier = HopTargets(frontier, over, onto) & ~reached;
    reached |= frontier;
  }
  return reached & ~start;
}

// Calls visit(successor) once for every distinct placement one move away:
// steps, then the ends of each piece's jump chains. Stops early and returns
// true as soon as visit returns true.
template <class Visit>
constexpr bool ForEachSuccessorSet(PlacementSet s, Visit&& visit) {
  const PlacementSet empty = AllSquaresSet & ~s;
  struct Direction {
    PlacementSet movers;
    int shift;  // positive: towards higher squares
  };
  const Direction steps[] = {
      {s & ~FileHSet & (empty >> 1), 1},
      {s & ~FileCSet & (empty << 1), -1},
      {s & (empty >> BoardFiles), BoardFiles},
      {s & (empty << BoardFiles), -BoardFiles},
  };
  for (const Direction& d : steps) {
    for (PlacementSet movers = d.movers; movers != 0;) {
      const int from = PopLowestBit(movers);
      if (visit(s ^ SquareBit(from) ^ SquareBit(from + d.shift))) return true;
    }
  }
  for (PlacementSet jumpers = PiecesThatCanHop(s); jumpers != 0;) {
    const int from = PopLowestBit(jumpers);
    for (PlacementSet landings = JumpLandings(s, from); landings != 0;) {
      if (visit(s ^ SquareBit(from) ^ SquareBit(PopLowestBit(landings)))) return true;
    }
  }
  return false;
}

// At most four steps per piece and eight jump landings (the other squares of
// its 3x3 lattice of equal parities) per piece.
inline constexpr int MaxDistinctSuccessors = 4 * PiecesInPlacement + 8 * PiecesInPlacement;

struct SuccessorSets {
  std::array<PlacementSet, MaxDistinctSuccessors> sets{};
  int count = 0;
  const PlacementSet* begin() const { return sets.data(); }
  const PlacementSet* end() const { return sets.data() + count; }
};

SuccessorSets DistinctSuccessors(PlacementSet s);

}  // namespace zv
