// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The database file has one byte per placement of ten pieces, in the order of
// this index and without keys, so the rule below is part of the file format.
//
// With p0 < p1 < ... < p9 the playable indices of the pieces,
//   index = C(35-p0,10) + C(35-p1,9) + ... + C(35-p8,2) + (p9 - p8 - 1).
// The last term is the gap before the tenth piece, not C(35-p9,1): it covers
// the same range in the opposite order, so the map stays a bijection onto
// 0..C(36,10)-1 but differs from the textbook combinatorial number system.

#include <array>
#include <cstdint>

#include "board/position.h"

namespace zv {

inline constexpr int32_t PositionCount = 254186856;
inline constexpr int32_t GoalIndex = 44989;
// RankPosition's answer for a record with fewer than ten pieces.
inline constexpr int32_t NotAPlacement = -1;

// Binom[n][k] = C(n, k) for n = 0..35, k = 0..10 (column 0 is unused).
inline constexpr auto Binom = [] {
  std::array<std::array<int32_t, PiecesInPlacement + 1>, SquareCount> t{};
  for (int n = 0; n < SquareCount; ++n) {
    t[static_cast<std::size_t>(n)][0] = 1;
    for (int k = 1; k <= PiecesInPlacement; ++k) {
      const auto un = static_cast<std::size_t>(n);
      const auto uk = static_cast<std::size_t>(k);
      t[un][uk] = n == 0 ? 0 : t[un - 1][uk - 1] + t[un - 1][uk];
    }
  }
  return t;
}();
static_assert(Binom[35][10] == 183579396);
static_assert(Binom[35][10] + Binom[35][9] == PositionCount, "C(36,10) must fit the index range");

// Index of the first ten pieces in scan order. With fewer than ten pieces the
// record is not a placement and the result is NotAPlacement; the scan never
// reads past cell 41.
int32_t RankPosition(const TPosition& p);

// Overwrites p with the placement of an index in 0..PositionCount-1.
void UnrankPosition(int32_t index, TPosition& p);

}  // namespace zv
