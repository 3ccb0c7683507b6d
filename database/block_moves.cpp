// SPDX-License-Identifier: GPL-3.0-or-later
// The moves inside the upper strip for a whole block: the frontier's rows
// transposed into columns in 64x64 tiles, each column ORed with the columns
// one move away, and the result transposed back into rows.

#include <algorithm>
#include <cstdint>

#include "database/bit_runs.h"
#include "database/level_search_state.h"

namespace zv::level_search {

namespace {

// Transposes the 64 lines [64 * strip, 64 * strip + lines) of a bit matrix
// whose lines are `words` words long: bit j of word w of line i, read by
// word(i, w), becomes bit i of word `strip` of line 64 * w + j of `out`, a
// matrix of outLines lines of outWords words each.
template <class Word>
void TransposeStrip(int lines, int words, Word&& word, uint64_t* out, int outLines, int outWords, std::size_t strip) {
  uint64_t tile[64];
  for (int w = 0; w < words; ++w) {
    uint64_t all = 0;
    for (int i = 0; i < 64; ++i) {
      tile[i] = i < lines ? word(i, w) : 0;
      all |= tile[i];
    }
    if (all != 0) Transpose64(tile);
    const int outHere = std::min(64, outLines - w * 64);
    for (int j = 0; j < outHere; ++j)
      out[static_cast<std::size_t>(w * 64 + j) * static_cast<std::size_t>(outWords) + strip] = all != 0 ? tile[j] : 0;
  }
}

}  // namespace

// Rows 64 * strip .. of the block's frontier into its columns.
void LevelSearch::TransposeRows(const Block& block, std::size_t strip) {
  const int firstRow = static_cast<int>(strip) * 64;
  const int rowsHere = std::min(64, block.rows - firstRow);
  uint64_t any[64] = {};
  const auto rowWord = [&](int r, int w) {
    const uint64_t mask = w == block.rowWords - 1 ? block.lastWordMask : ~uint64_t{0};
    const uint64_t bits =
        BitsFrom(frontier_, block.rowStart[static_cast<std::size_t>(firstRow + r)] + int64_t{64} * w) & mask;
    any[r] |= bits;
    return bits;
  };
  TransposeStrip(rowsHere, block.rowWords, rowWord, transposed_, block.columns, block.columnWords, strip);
  for (int r = 0; r < rowsHere; ++r) rowHasFrontier_[static_cast<std::size_t>(firstRow + r)] = any[r] != 0;
}

// Moves inside the upper strip: column h of the result is the OR of the
// frontier's columns one such move away.
void LevelSearch::MoveColumns(const Block& block, std::size_t item) {
  const int upperPieces = PiecesInPlacement - block.pieces;
  const std::size_t words = static_cast<std::size_t>(block.columnWords);
  const int first = static_cast<int>(item) * 64;
  const int end = std::min(block.columns, first + 64);
  for (int h = first; h < end; ++h) {
    uint64_t* out = movedColumns_ + static_cast<std::size_t>(h) * words;
    std::fill(out, out + words, uint64_t{0});
    const auto [begin, stop] = strips_.Neighbours(upperPieces, h);
    for (const uint16_t* n = begin; n != stop; ++n) {
      const uint64_t* in = transposed_ + static_cast<std::size_t>(*n) * words;
      for (std::size_t w = 0; w < words; ++w) out[w] |= in[w];
    }
  }
}

// Columns 64 * strip .. of the moved columns back into rows.
void LevelSearch::TransposeColumnsBack(const Block& block, std::size_t strip) {
  const int firstColumn = static_cast<int>(strip) * 64;
  const int columnsHere = std::min(64, block.columns - firstColumn);
  const auto words = static_cast<std::size_t>(block.columnWords);
  const auto columnWord = [&](int c, int w) {
    return movedColumns_[static_cast<std::size_t>(firstColumn + c) * words + static_cast<std::size_t>(w)];
  };
  TransposeStrip(columnsHere, block.columnWords, columnWord, transposed_, block.rows, block.rowWords, strip);
}

void LevelSearch::MarkRowsWithFrontier(const Block& block, std::size_t item) {
  const auto [first, end] = RowsOf(block, item);
  for (std::size_t row = first; row < end; ++row) {
    const int64_t start = block.rowStart[row];
    bool any = false;
    if (FrontierIn(start, block.columns))
      for (int w = 0; w < block.rowWords && !any; ++w)
        any = (BitsFrom(frontier_, start + 64 * int64_t{w}) &
               (w == block.rowWords - 1 ? block.lastWordMask : ~uint64_t{0})) != 0;
    rowHasFrontier_[row] = any ? 1 : 0;
  }
}

}  // namespace zv::level_search
