/*
 * Works out, for one lower pattern, the jump chains that stay inside the lower strip, by the
 * squares reached and by the piece that jumps.
 */
#include "database/strips.h"

namespace zv {

LowerStripChains::LowerStripChains(PlacementSet lower) {
  for (int f = 0; f < BoardFiles; ++f) {
    reachingRank4[std::size_t{1} << f] = PiecesReaching(lower, SquareBit(BoardFiles + f), LowerStrip);
    reachingRank5[std::size_t{1} << f] = PiecesReaching(lower, SquareBit(2 * BoardFiles + f), LowerStrip);
  }
  // A mask of several files unites two smaller entries, already filled: 6 takes those of 2 and 4.
  for (std::size_t m = 1; m < 64; ++m) {
    const std::size_t lowest = m & (~m + 1);
    reachingRank4[m] = reachingRank4[lowest] | reachingRank4[m ^ lowest];
    reachingRank5[m] = reachingRank5[lowest] | reachingRank5[m ^ lowest];
  }
  for (PlacementSet pieces = lower; pieces != 0; pieces &= pieces - 1) {
    const int from = std::countr_zero(pieces);
    within[static_cast<std::size_t>(from)] = JumpLandings(lower, from, LowerStrip);
  }
}

}  // namespace zv
