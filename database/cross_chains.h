// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the jump chains that cross the cut between the strips end, from a
// table made once (see strips.h for the strips).

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "board/bits.h"
#include "board/placement_set.h"
#include "database/strips.h"

namespace zv {

// The jump chains that cross the cut. A hop keeps the parities of a piece's
// rank and file, so a chain stays in one of four classes of nine squares, a
// 3x3 lattice: the odd ranks (4, 6, 8) or the even ones (3, 5, 7), times the
// files c, e, g or d, f, h; the squares it hops over lie outside its class.
// Every class is the same small graph seen from the cut: one side of it is a
// single rank of three squares (rank 4 below, or rank 7 above), "S", where a
// chain can only move along the rank; the other side is two ranks of three,
// "G": the near one N (rank 6, or rank 5) and the far one F (rank 8, or rank
// 3), with hops along both and between them. Hop i across the cut joins S_i
// and N_i over a square "mu_i" of S's strip (rank 5, or rank 6).
//
// What the chains of a class do depends on 21 bits of the placement: the
// class's nine squares, the seven squares hopped over inside G, the two along
// S and the three mu. A table over those keys, made once, lists each key's
// chain ends across the cut as moves between the nine squares; about half of
// the keys have none, and the lists come in some five thousand kinds. The
// ends across the cut are those a piece does not reach inside its strip, less
// the single hop across from where it stands (which go to whole rows with the
// steps across, CrossRuns and HopsOverRank6).
class CrossChains {
 public:
  CrossChains();

  // What a row (a lower pattern) fixes of the four classes' keys: for each
  // class, the part of the table its other strip picks from, so that a
  // column's list is one load from a window of at most 16 kB.
  struct Row {
    std::array<const uint16_t*, 4> lists{};
  };
  Row RowOf(uint32_t lower) const {
    Row row;
    for (std::size_t phase = 0; phase < 2; ++phase) {
      const auto& key = rowKey_[phase];
      const auto& node = nodeBits_[phase];
      // Odd ranks: S on rank 4 over rank 5. Even ranks: G on ranks 5 and 3.
      const unsigned s = key[lower >> BoardFiles & 63u] | unsigned{node[lower >> (2 * BoardFiles) & 63u]} << 5;
      const unsigned g = key[lower & 63u] | unsigned{key[lower >> (2 * BoardFiles) & 63u]} << 5 |
                         unsigned{node[lower >> BoardFiles & 63u]} << 10;
      row.lists[2 * phase] = lists_.data() + (std::size_t{s} << 13);
      row.lists[2 * phase + 1] = listsByG_.data() + (std::size_t{g} << 8);
    }
    return row;
  }
  // A column's (an upper pattern's) parts of the four keys: bits 0-12 and
  // 13-25 index the odd-rank classes' windows (G's far rank first), 32-39
  // and 40-47 the even ones'.
  uint64_t UpperParts(uint32_t upper) const {
    return upperParts_[0][upper & 63u] | upperParts_[1][upper >> BoardFiles & 63u] |
           upperParts_[2][upper >> (2 * BoardFiles) & 63u];
  }

  // A chain across the cut as what it changes: the squares it toggles in each
  // strip, and how the number of pieces in the lower strip changes (-1, 0 or
  // +1).
  struct Change {
    uint32_t lower = 0;
    uint32_t upper = 0;
    int blockStep = 0;
  };
  // The chains of a placement come in two steps, so that a caller can first
  // find the lists of many columns without a branch and then walk only those
  // that have any. Lists packs the four classes' list numbers (0: none),
  // sixteen bits each.
  uint64_t Lists(const Row& row, uint64_t parts) const {
    return uint64_t{row.lists[0][parts & 0x1FFFu]} | uint64_t{row.lists[1][parts >> 32 & 0xFFu]} << 16 |
           uint64_t{row.lists[2][parts >> 13 & 0x1FFFu]} << 32 | uint64_t{row.lists[3][parts >> 40 & 0xFFu]} << 48;
  }
  // Calls visit(change) for the jump chain ends a piece reaches only by
  // crossing the cut, except single hops over the fifth or sixth rank. Stops
  // and returns true when visit does.
  template <class Visit>
  bool ForEachChangeIn(uint64_t lists, Visit&& visit) const {
    while (lists != 0) {
      const int c = LowestBit(lists) / 16;
      const unsigned list = static_cast<unsigned>(lists >> (16 * c) & 0xFFFFu);
      lists &= ~(uint64_t{0xFFFF} << (16 * c));
      const auto& changes = changes_[static_cast<std::size_t>(c)];
      for (unsigned m = listStart_[list]; m < listStart_[list + 1]; ++m)
        if (visit(changes[moves_[m]])) return true;
    }
    return false;
  }
  // The same for a whole placement: visit(neighbour).
  template <class Visit>
  bool ForEachEnd(PlacementSet s, Visit&& visit) const {
    return ForEachChangeIn(
        Lists(RowOf(LowerPattern(s)), UpperParts(static_cast<uint32_t>(s >> StripSquares))),
        [&](const Change& change) { return visit(s ^ change.lower ^ PlacementSet{change.upper} << StripSquares); });
  }

 private:
  // rowKey_[phase][rank pattern]: bits 0-2 the class's squares of the rank
  // (files phase, phase + 2, phase + 4), bits 3-4 the squares between them;
  // nodeBits_: bits 0-2 alone.
  std::array<std::array<uint8_t, 64>, 2> rowKey_{};
  std::array<std::array<uint8_t, 64>, 2> nodeBits_{};
  // [S key << 13 | G key, its far rank's bits first]: the list's number, 0
  // for none; and the same
  // numbers as [G key << 8 | S key], for the classes whose G is the lower
  // strip.
  std::vector<uint16_t> lists_;
  std::vector<uint16_t> listsByG_;
  std::vector<uint16_t> listStart_;  // list n: moves_[listStart_[n], listStart_[n + 1])
  std::vector<uint8_t> moves_;       // from << 4 | to: S_j = j, N_j = 3 + j, F_j = 6 + j
  // [upper rank 0-2][rank pattern]: that rank's bits of UpperParts.
  std::array<std::array<uint64_t, 64>, 3> upperParts_{};
  // [2 * phase + (0 odd ranks, 1 even)][move]: the move as a change.
  std::array<std::array<Change, 256>, 4> changes_{};
};

}  // namespace zv
