// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The build's view of the board: cut between its fifth and sixth ranks into
// two strips of 18 squares, the lower one (ranks 3-5) and the upper one (ranks
// 6-8). A placement is a pair of strip patterns; the placements with k pieces
// in the lower strip form block k. The jump chains that cross the cut are in
// cross_chains.h.

#include <cstdint>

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

}  // namespace zv
