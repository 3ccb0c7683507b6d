#pragma once

// The build's view of the board: cut between its fifth and sixth ranks into
// two strips of 18 squares, the lower one (ranks 3-5) and the upper one (ranks
// 6-8). A placement is a pair of strip patterns; the placements with k pieces
// in the lower strip form block k. Also where the jump chains that cross the
// cut end.

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "board/placement_set.h"

namespace zv {

inline constexpr int StripSquares = 3 * BoardFiles;
inline constexpr uint32_t StripPatternCount = uint32_t{1} << StripSquares;
inline constexpr PlacementSet LowerStrip = (PlacementSet{1} << StripSquares) - 1;
inline constexpr PlacementSet UpperStrip = AllSquaresSet & ~LowerStrip;
inline constexpr int Blocks = PiecesInPlacement + 1;  // k = 0..10 pieces in the lower strip

constexpr uint32_t LowerPattern(PlacementSet s) { return static_cast<uint32_t>(s & LowerStrip); }
// Without a popcount instruction in the baseline instruction set, three
// lookups are cheaper than the library call.
constexpr int BlockOf(PlacementSet s) {
  return RowPieceCount[RowPattern(s, 0)] + RowPieceCount[RowPattern(s, 1)] + RowPieceCount[RowPattern(s, 2)];
}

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

  // The parts of the four classes' keys that one strip gives ([2 * phase +
  // 0 for the odd ranks, 1 for the even]): the whole key is the two strips'
  // parts ORed. A row's lower part is worked out once for all its columns.
  struct Keys {
    std::array<unsigned, 4> of{};
  };
  Keys LowerKeys(uint32_t lower) const {
    Keys keys;
    for (std::size_t phase = 0; phase < 2; ++phase) {
      const auto& key = rowKey_[phase];
      const auto& node = nodeBits_[phase];
      // Odd ranks: S on rank 4 over rank 5. Even ranks: G on ranks 5 and 3.
      keys.of[2 * phase] = (key[lower >> BoardFiles & 63u] | unsigned{node[lower >> (2 * BoardFiles) & 63u]} << 5)
                           << 13;
      keys.of[2 * phase + 1] = key[lower >> (2 * BoardFiles) & 63u] | unsigned{key[lower & 63u]} << 5 |
                               unsigned{node[lower >> BoardFiles & 63u]} << 10;
    }
    return keys;
  }
  Keys UpperKeys(uint32_t upper) const {
    Keys keys;
    for (std::size_t phase = 0; phase < 2; ++phase) {
      const auto& key = rowKey_[phase];
      const auto& node = nodeBits_[phase];
      // Odd ranks: G on ranks 6 and 8. Even ranks: S on rank 7 over rank 6.
      keys.of[2 * phase] = key[upper & 63u] | unsigned{key[upper >> (2 * BoardFiles) & 63u]} << 5 |
                           unsigned{node[upper >> BoardFiles & 63u]} << 10;
      keys.of[2 * phase + 1] = (key[upper >> BoardFiles & 63u] | unsigned{node[upper & 63u]} << 5) << 13;
    }
    return keys;
  }

  // Calls visit(neighbour) for the jump chain ends a piece reaches only by
  // crossing the cut, except single hops over the fifth or sixth rank. Stops
  // and returns true when visit does. `lower` and `upper` are the keys of
  // s's strips.
  template <class Visit>
  bool ForEachEnd(PlacementSet s, const Keys& lower, const Keys& upper, Visit&& visit) const {
    for (std::size_t c = 0; c < 4; ++c) {
      const unsigned list = lists_[lower.of[c] | upper.of[c]];
      if (list == 0) continue;
      const auto& square = squares_[c];
      for (unsigned m = listStart_[list]; m < listStart_[list + 1]; ++m) {
        const unsigned move = moves_[m];
        if (visit(s ^ SquareBit(square[move >> 4]) ^ SquareBit(square[move & 15u]))) return true;
      }
    }
    return false;
  }
  template <class Visit>
  bool ForEachEnd(PlacementSet s, Visit&& visit) const {
    return ForEachEnd(s, LowerKeys(LowerPattern(s)), UpperKeys(static_cast<uint32_t>(s >> StripSquares)), visit);
  }

  // For tests: the number of kinds of move lists.
  std::size_t ListKinds() const { return listStart_.size() - 2; }

 private:
  // rowKey_[phase][rank pattern]: bits 0-2 the class's squares of the rank
  // (files phase, phase + 2, phase + 4), bits 3-4 the squares between them;
  // nodeBits_: bits 0-2 alone.
  std::array<std::array<uint8_t, 64>, 2> rowKey_{};
  std::array<std::array<uint8_t, 64>, 2> nodeBits_{};
  // [S key << 13 | G key]: the list's number, 0 for none.
  std::vector<uint16_t> lists_;
  std::vector<uint16_t> listStart_;  // list n: moves_[listStart_[n], listStart_[n + 1])
  std::vector<uint8_t> moves_;       // from << 4 | to: S_j = j, N_j = 3 + j, F_j = 6 + j
  // [2 * phase + (0 odd ranks, 1 even)][the class's square 0-8]: the board's square.
  std::array<std::array<uint8_t, 9>, 4> squares_{};
};

}  // namespace zv
