// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/placement_set.h"

#include "board/bits.h"

namespace zv {

// Converts a placement between its record, its 36-bit set and its index, and gathers its successor
// sets, with the playable index 0..35 as the common coordinate.
PlacementSet ToPlacementSet(const TPosition& p) {
  // Without a branch on each square, as RankPosition gathers them.
  PlacementSet s = 0;
  for (int rank = 0; rank < BoardRanks; ++rank)
    for (int file = 0; file < BoardFiles; ++file)
      s |= PlacementSet{p[7 * rank + file + FirstSquare] == Piece} << (BoardFiles * rank + file);
  return s;
}

TPosition ToPosition(PlacementSet s) {
  TPosition p = EmptyBoard;
  for (PlacementSet rest = s & AllSquaresSet; rest != 0;) p[CellOfPlayableIndex(PopLowestBit(rest))] = Piece;
  return p;
}

PlacementSet UnrankPlacement(int32_t index) {
  PlacementSet s = 0;
  int e = SquareCount;
  // Each turn finds the largest e below the last one with C(e, k) <= index, which puts a piece on
  // 35 - e. Index 0 gives e = 9, 8, ..., 1, so squares 26..34, and the leftover gap 0 puts the
  // tenth on 35.
  for (int k = PiecesInPlacement; k >= 2; --k) {
    do --e;
    while (Binom[static_cast<std::size_t>(e)][static_cast<std::size_t>(k)] > index);
    index -= Binom[static_cast<std::size_t>(e)][static_cast<std::size_t>(k)];
    s |= SquareBit(35 - e);
  }
  return s | SquareBit(35 - e + 1 + index);
}

SuccessorSets DistinctSuccessors(PlacementSet s) {
  SuccessorSets out;
  ForEachSuccessorSet(s, [&out](PlacementSet next) {
    out.sets[static_cast<std::size_t>(out.count++)] = next;
    // Returning true would end the walk early.
    return false;
  });
  return out;
}

}  // namespace zv
