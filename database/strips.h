#pragma once

// The build's view of the board: cut between its fifth and sixth ranks into
// two strips of 18 squares, the lower one (ranks 3-5) and the upper one (ranks
// 6-8). A placement is a pair of strip patterns; the placements with k pieces
// in the lower strip form block k. Also what the jump chains that cross the
// cut need: which pieces reach a hop across, and where such chains end.

#include <array>
#include <bit>
#include <cstdint>

#include "board/placement_set.h"

namespace zv {

inline constexpr int StripSquares = 3 * BoardFiles;
inline constexpr uint32_t StripPatternCount = uint32_t{1} << StripSquares;
inline constexpr PlacementSet LowerStrip = (PlacementSet{1} << StripSquares) - 1;
inline constexpr PlacementSet UpperStrip = AllSquaresSet & ~LowerStrip;
inline constexpr PlacementSet Ranks4And5 = PlacementSet{07777} << BoardFiles;
inline constexpr PlacementSet Ranks6And7 = PlacementSet{07777} << (3 * BoardFiles);
inline constexpr int Blocks = PiecesInPlacement + 1;  // k = 0..10 pieces in the lower strip

constexpr uint32_t LowerPattern(PlacementSet s) { return static_cast<uint32_t>(s & LowerStrip); }
// Without a popcount instruction in the baseline instruction set, three
// lookups are cheaper than the library call.
constexpr int BlockOf(PlacementSet s) {
  return RowPieceCount[RowPattern(s, 0)] + RowPieceCount[RowPattern(s, 1)] + RowPieceCount[RowPattern(s, 2)];
}

// The pieces of `strip` that reach, by jump chains inside it, one of the
// squares `hopsAcross` from which a hop crosses the cut, or stand on one.
constexpr PlacementSet PiecesReaching(PlacementSet s, PlacementSet hopsAcross, PlacementSet strip) {
  const PlacementSet pieces = s & strip;
  const PlacementSet empty = strip & ~s;
  PlacementSet reach = hopsAcross & empty;
  for (PlacementSet frontier = reach; frontier != 0;) {
    frontier = HopTargets(frontier, pieces, empty) & ~reach;
    reach |= frontier;
  }
  return pieces & (hopsAcross | HopTargets(reach, pieces, pieces));
}

// Squares of the fourth and fifth ranks with a hop up across the cut, and of
// the sixth and seventh with a hop down across it.
constexpr PlacementSet HopsUpAcross(PlacementSet s) {
  return Ranks4And5 & (s >> BoardFiles) & ~(s >> (2 * BoardFiles)) & (AllSquaresSet >> (2 * BoardFiles));
}
constexpr PlacementSet HopsDownAcross(PlacementSet s) {
  return Ranks6And7 & (s << BoardFiles) & ~(s << (2 * BoardFiles));
}

// What the jump chains across the cut need of a lower strip pattern, worked
// out once for the whole row of placements that share it: which pieces reach
// a hop across from each square of the fourth and fifth ranks (as tables over
// those ranks' six-square patterns), and each piece's chain ends inside the
// strip. (The upper strip's patterns change along a row; theirs are searched
// placement by placement.)
struct LowerStripChains {
  std::array<PlacementSet, 64> reachingRank4{};
  std::array<PlacementSet, 64> reachingRank5{};
  std::array<PlacementSet, StripSquares> within{};

  explicit LowerStripChains(PlacementSet lower);
  // The pieces with a chain to one of the squares `across`.
  PlacementSet Reaching(PlacementSet across) const {
    return reachingRank4[(across >> BoardFiles) & 63] | reachingRank5[(across >> (2 * BoardFiles)) & 63];
  }
};

// Calls visit(neighbour) for the jump chain ends a piece reaches only by
// crossing the cut, except single hops over the fifth or sixth rank, which go
// with the steps across the cut to whole rows (CrossRuns, HopsOverRank6).
// Stops and returns true when visit does.
template <class Visit>
bool ForEachCrossingChainEnd(PlacementSet s, const LowerStripChains& lowerChains, Visit&& visit) {
  const auto visitEnds = [&](int from, PlacementSet inside) {
    const PlacementSet start = SquareBit(from);
    PlacementSet ends = JumpLandings(s, from, AllSquaresSet, inside);
    // Single hops over the fifth or sixth rank go to whole rows.
    if (start & Ranks4And5) ends &= ~((start << BoardFiles & s) << BoardFiles);
    if (start & Ranks6And7) ends &= ~((start >> BoardFiles & s) >> BoardFiles);
    const PlacementSet without = s ^ start;
    for (; ends != 0; ends &= ends - 1)
      if (visit(without | (ends & (~ends + 1)))) return true;
    return false;
  };
  // A piece whose only way across is a single hop has no chain across unless
  // it can hop on from where it lands.
  PlacementSet up = HopsUpAcross(s);
  PlacementSet down = HopsDownAcross(s);
  const PlacementSet singleUp = up & s;
  const PlacementSet singleDown = down & s;
  if ((singleUp | singleDown) != 0) {
    const PlacementSet hopsFrom = HopStarts(s);
    up &= ~(singleUp & ~(hopsFrom >> (2 * BoardFiles)));
    down &= ~(singleDown & ~(hopsFrom << (2 * BoardFiles)));
  }
  for (PlacementSet movers = lowerChains.Reaching(up); movers != 0; movers &= movers - 1) {
    const int from = std::countr_zero(movers);
    if (visitEnds(from, lowerChains.within[static_cast<std::size_t>(from)])) return true;
  }
  if (down == 0) return false;
  for (PlacementSet movers = PiecesReaching(s, down, UpperStrip); movers != 0; movers &= movers - 1) {
    const int from = std::countr_zero(movers);
    if (visitEnds(from, JumpLandings(s, from, UpperStrip))) return true;
  }
  return false;
}

}  // namespace zv
