// SPDX-License-Identifier: GPL-3.0-or-later
// The jump chains across the cut pushed from the frontier's placements, at
// the levels whose frontier is smaller than what is left unreached.

#include "database/moves_across_cut.h"

#include <cstdint>

#include "database/bit_runs.h"

namespace zv::level_search {

void LevelSearch::PushAcross(const Block& block, std::size_t item, uint8_t level, ThreadState& state) {
  const int k = block.pieces;
  const auto [first, end] = RowsOf(block, item);
  Claimer claimer(bytes_, nextFlags_, level, state);
  for (std::size_t row = first; row < end; ++row) {
    const uint32_t lower = strips_.Pattern(k, static_cast<int>(row));
    const int64_t start = block.rowStart[row];
    if (!FrontierIn(start, block.columns)) continue;
    const CrossChains::Row chains = crossChains_->RowOf(lower);
    for (int w = 0; w < block.rowWords; ++w) {
      uint64_t bits = BitsFrom(frontier_, start + 64 * int64_t{w});
      if (w == block.rowWords - 1) bits &= block.lastWordMask;
      ForEachChainEnd(chains, k, lower, 64 * w, bits, [&](int32_t index, int to, int) { claimer.Add(index, to); });
    }
  }
}

}  // namespace zv::level_search
