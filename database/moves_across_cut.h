// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The jump chains across the cut that go placement by placement: pushed from
// the frontier's placements (PushAcross, in moves_across_cut.cpp), or pulled
// into the unreached ones while a row is settled (PulledInWord, here so that
// it is compiled into row_settling.cpp's loop over a row's words).

#include <array>
#include <cstdint>

#include "board/bits.h"
#include "database/level_search_state.h"

namespace zv::level_search {

// The index of the placement a chain across the cut leads to from (lower,
// upper) in block k.
inline int32_t LevelSearch::IndexAfter(const CrossChains::Change& change, int k, uint32_t lower, uint32_t upper) const {
  const Block& to = blocks_[static_cast<std::size_t>(k + change.blockStep)];
  return to.rowStart[static_cast<std::size_t>(strips_.Number(lower ^ change.lower))] +
         strips_.Number(upper ^ change.upper);
}

// Calls visit(index, block, column) for the ends of the chains across the
// cut of the placements `bits` of one word of row `lower` of block k, from
// column firstColumn on: first the lists of every placement, without a
// branch, then the changes of those that have any.
template <class Visit>
inline void LevelSearch::ForEachChainEnd(const CrossChains::Row& chains, int k, uint32_t lower, int firstColumn,
                                         uint64_t bits, Visit&& visit) const {
  struct Entry {
    uint64_t lists;
    uint32_t upper;
    int column;
  };
  std::array<Entry, 64> entries;
  int count = 0;
  while (bits != 0) {
    const int column = PopLowestBit(bits);
    const uint32_t upper = strips_.Pattern(PiecesInPlacement - k, firstColumn + column);
    const uint64_t lists = crossChains_->Lists(chains, crossChains_->UpperParts(upper));
    entries[static_cast<std::size_t>(count)] = {lists, upper, column};
    count += lists != 0 ? 1 : 0;
  }
  for (int e = 0; e < count; ++e) {
    const Entry& entry = entries[static_cast<std::size_t>(e)];
    crossChains_->ForEachChangeIn(entry.lists, [&](const CrossChains::Change& change) {
      visit(IndexAfter(change, k, lower, entry.upper), k + change.blockStep, entry.column);
      return false;
    });
  }
}

// The placements of `unreached` (in the word of row `lower` of block k from
// column firstColumn on) that a chain across the cut leads to from the
// frontier: the chains of them all first, their frontier words requested,
// then tested, so that the tests mostly hit the cache.
inline uint64_t LevelSearch::PulledInWord(const CrossChains::Row& chains, int k, uint32_t lower, int firstColumn,
                                          uint64_t unreached) const {
  struct Candidate {
    int32_t index;
    int column;
  };
  // At most four lists of 15 chains for each of 64 placements.
  std::array<Candidate, 64 * 4 * 15> candidate;
  std::size_t candidates = 0;
  ForEachChainEnd(chains, k, lower, firstColumn, unreached, [&](int32_t index, int, int column) {
    __builtin_prefetch(frontier_ + (index >> 6));
    candidate[candidates++] = {index, column};
  });
  uint64_t found = 0;
  for (std::size_t c = 0; c < candidates; ++c)
    found |= (frontier_[candidate[c].index >> 6] >> (candidate[c].index & 63) & 1) << candidate[c].column;
  return found;
}

}  // namespace zv::level_search
