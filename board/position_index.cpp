// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/position_index.h"

#include <bit>

#include "board/bits.h"
#include "board/placement_set.h"

namespace zv {

namespace {

constexpr int32_t C(int n, int k) { return Binom[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)]; }

}  // namespace

int32_t RankPosition(const TPosition& p) {
  // The occupied squares as bits by playable index, gathered without a branch
  // on each square, then the pieces taken lowest first.
  uint64_t occupied = 0;
  for (int rank = 0; rank < 6; ++rank)
    for (int file = 0; file < 6; ++file)
      occupied |= uint64_t{p[7 * rank + file + FirstSquare] == Piece} << (6 * rank + file);
  int32_t index = 0;
  int previous = -1;
  for (int found = 0; found < PiecesInPlacement - 1; ++found) {
    if (occupied == 0) return NotAPlacement;
    const int playable = PopLowestBit(occupied);
    index += C(35 - playable, PiecesInPlacement - found);
    previous = playable;
  }
  if (occupied == 0) return NotAPlacement;
  return index + (LowestBit(occupied) - previous - 1);
}

void UnrankPosition(int32_t index, TPosition& p) { p = ToPosition(UnrankPlacement(index)); }

}  // namespace zv
