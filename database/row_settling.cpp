// SPDX-License-Identifier: GPL-3.0-or-later
// A row's moves, and the placements they settle: the moves inside the lower
// strip, added to those the upper strip's made, and the moves across the cut
// that go to whole rows, written as the level into the row's unreached bytes.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "board/bits.h"
#include "database/bit_runs.h"
#include "database/level_search_state.h"
#include "database/moves_across_cut.h"

namespace zv::level_search {

// Where a block's frontier is sparse, the moves inside the upper strip go
// from each of a row's placements to its neighbours in the same row, instead
// of through the transposed block.
void LevelSearch::MoveColumnsOfRow(const Block& block, std::size_t row, uint64_t* reached) const {
  std::fill(reached, reached + block.rowWords, uint64_t{0});
  if (rowHasFrontier_[row] == 0) return;
  const int upperPieces = PiecesInPlacement - block.pieces;
  const int64_t start = block.rowStart[row];
  for (int w = 0; w < block.rowWords; ++w) {
    uint64_t bits = BitsFrom(frontier_, start + 64 * int64_t{w});
    if (w == block.rowWords - 1) bits &= block.lastWordMask;
    while (bits != 0) {
      const auto [begin, stop] = strips_.Neighbours(upperPieces, 64 * w + PopLowestBit(bits));
      for (const uint16_t* n = begin; n != stop; ++n) reached[*n / 64] |= uint64_t{1} << (*n % 64);
    }
  }
}

// The rows of the blocks above and below that the moves across the cut of
// row `lower` read, for each square f of the upper strip's first rank: up
// onto f, a step from the fifth rank or a hop over it from the fourth; down
// from f, a step to the fifth rank or a hop over it. The step's row also
// serves the single hops over the sixth rank from or onto the fifth rank.
void LevelSearch::FindSourcesAcross(uint32_t lower, const Block* above, const Block* below, SourcesAcross& out) const {
  out.count = 0;
  const auto add = [&](const Block& from, uint32_t sourceLower, int f, bool up, bool hopsOverRank6) {
    out.of[static_cast<std::size_t>(out.count++)] = {
        &from, from.rowStart[static_cast<std::size_t>(strips_.Number(sourceLower))], f, up, hopsOverRank6};
  };
  for (int f = 0; f < BoardFiles; ++f) {
    const int step = 2 * BoardFiles + f;
    const int hop = BoardFiles + f;
    if (above != nullptr) {
      if ((lower >> step & 1) == 0)
        add(*above, lower | 1u << step, f, true, true);
      else if ((lower >> hop & 1) == 0)
        add(*above, lower | 1u << hop, f, true, false);
    }
    if (below != nullptr && (lower >> step & 1) != 0) {
      add(*below, lower ^ 1u << step, f, false, true);
      if ((lower >> hop & 1) != 0) add(*below, lower ^ 1u << hop, f, false, false);
    }
  }
}

// Moves inside the lower strip, added to those of the upper strip, and the
// moves across the cut that whole rows can make; the unreached placements
// they reach get the level.
//
// When `pull`, also the chains across the cut, pulled into the placements
// the other moves leave unreached.
void LevelSearch::MoveRowsAndSettle(Block& block, std::size_t item, uint8_t level, bool pull, ThreadState& state) {
  const std::size_t words = static_cast<std::size_t>(block.rowWords);
  const auto [first, end] = RowsOf(block, item);
  const int k = block.pieces;
  const int upperPieces = PiecesInPlacement - k;
  const bool inStrips = frontierInBlock_[static_cast<std::size_t>(k)] != 0;
  const Block* above = k + 1 < Blocks && frontierInBlock_[static_cast<std::size_t>(k + 1)] != 0
                           ? &blocks_[static_cast<std::size_t>(k + 1)]
                           : nullptr;
  const Block* below = k > 0 && frontierInBlock_[static_cast<std::size_t>(k - 1)] != 0
                           ? &blocks_[static_cast<std::size_t>(k - 1)]
                           : nullptr;
  std::array<uint64_t, (1 << 16) / 64> reached;
  const auto orRuns = [&](const std::vector<CrossRun>& runs, int64_t source, bool up) {
    for (const CrossRun& run : runs) {
      if (up)
        OrBitRun(reached.data(), run.with, frontier_, source + run.without, run.length);
      else
        OrBitRun(reached.data(), run.without, frontier_, source + run.with, run.length);
    }
  };
  // Single hops over the sixth rank for the last files, bit by bit.
  const auto orHopsOverRank6 = [&](const SourceAcross& source) {
    const Block& from = *source.from;
    const int sourceUpperPieces = source.up ? upperPieces - 1 : upperPieces + 1;
    const uint64_t* which =
        source.up ? hopsOverRank6_.Up(sourceUpperPieces, source.f) : hopsOverRank6_.Down(sourceUpperPieces, source.f);
    for (int w = 0; w < from.rowWords; ++w) {
      uint64_t bits = BitsFrom(frontier_, source.start + 64 * int64_t{w}) & which[w];
      if (w == from.rowWords - 1) bits &= from.lastWordMask;
      while (bits != 0) {
        const uint32_t upper = strips_.Pattern(sourceUpperPieces, 64 * w + PopLowestBit(bits));
        const int column = strips_.Number(upper ^ 1u << (BoardFiles + source.f));
        reached[static_cast<std::size_t>(column) / 64] |= uint64_t{1} << (column % 64);
      }
    }
  };
  SourcesAcross sources;
  SourcesAcross nextSources;  // those of row nextSourcesRow
  std::size_t nextSourcesRow = end;
  int64_t settled = 0;
  for (std::size_t row = first; row < end; ++row) {
    if (block.rowHasUnreached[row] == 0) continue;
    const uint32_t lower = strips_.Pattern(k, static_cast<int>(row));
    if (nextSourcesRow == row)
      std::swap(sources, nextSources);
    else
      FindSourcesAcross(lower, above, below, sources);
    // The rows the next row's moves read lie all over the frontier: they are
    // requested while this row's are read.
    if (row + 1 < end) {
      const auto request = [&](const uint64_t* rowBits, int lines) {
        for (int line = 0; line < lines; ++line) __builtin_prefetch(rowBits + 8 * line);
      };
      if (inStrips) {
        const auto [nextBegin, nextStop] = strips_.Neighbours(k, static_cast<int>(row + 1));
        for (const uint16_t* n = nextBegin; n != nextStop; ++n) request(frontier_ + (block.rowStart[*n] >> 6), 8);
      }
      FindSourcesAcross(strips_.Pattern(k, static_cast<int>(row + 1)), above, below, nextSources);
      nextSourcesRow = row + 1;
      for (int i = 0; i < nextSources.count; ++i) request(frontier_ + (nextSources.of[i].start >> 6), 4);
    }
    if (inStrips) {
      if (columnsByTranspose_[static_cast<std::size_t>(k)]) {
        const uint64_t* moved = transposed_ + row * words;
        std::copy(moved, moved + words, reached.begin());
      } else {
        MoveColumnsOfRow(block, row, reached.data());
      }
      const auto [begin, stop] = strips_.Neighbours(k, static_cast<int>(row));
      for (const uint16_t* n = begin; n != stop; ++n) {
        if (rowHasFrontier_[*n] == 0) continue;
        OrRow(reached.data(), frontier_, block.rowStart[*n], words, block.lastWordMask);
      }
    } else {
      std::fill(reached.begin(), reached.begin() + static_cast<std::ptrdiff_t>(words), uint64_t{0});
    }
    for (int i = 0; i < sources.count; ++i) {
      const SourceAcross& source = sources.of[i];
      if (!FrontierIn(source.start, source.from->columns)) continue;
      const int piecesWithout = source.up ? upperPieces - 1 : upperPieces;
      orRuns(crossRuns_.Of(source.f, piecesWithout), source.start, source.up);
      if (!source.hopsOverRank6) continue;
      if (source.f < HopsOverRank6::RunFiles)
        orRuns(hopsOverRank6_.Runs(source.f, piecesWithout), source.start, source.up);
      else
        orHopsOverRank6(source);
    }
    const int64_t start = block.rowStart[row];
    const CrossChains::Row chains = pull ? crossChains_->RowOf(lower) : CrossChains::Row{};
    bool stillUnreached = false;
    for (std::size_t w = 0; w < words; ++w) {
      if (reached[w] == 0 && !pull) continue;
      const int64_t at = start + 64 * static_cast<int64_t>(w);
      const int count = std::min(64, block.columns - 64 * static_cast<int>(w));
      const uint64_t unreached = BytesEqual(bytes_ + at, count, UnreachedMark);
      uint64_t fresh = reached[w] & unreached;
      if (pull) {
        if (const uint64_t left = unreached & ~fresh; left != 0)
          fresh |= PulledInWord(chains, k, lower, 64 * static_cast<int>(w), left);
        if ((unreached & ~fresh) != 0) stillUnreached = true;
      }
      if (fresh == 0) continue;
      for (; fresh != 0; ++settled) bytes_[at + PopLowestBit(fresh)] = level;
      RaiseFlag(nextFlags_[at >> FlagBytesShift]);
      RaiseFlag(nextFlags_[(at + count - 1) >> FlagBytesShift]);
    }
    if (pull && !stillUnreached) block.rowHasUnreached[row] = 0;
  }
  state.nextInBlock[static_cast<std::size_t>(block.pieces)] += settled;
  state.settled.fetch_add(settled, std::memory_order_relaxed);
}

}  // namespace zv::level_search
