// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The few bit operations the board and the build spell everywhere, named
// once. Squares and placements are bits of 64-bit words (placement_set.h).

#include <bit>
#include <cstdint>

namespace zv {

// The number of the lowest set bit of x; x must not be 0.
constexpr int LowestBit(uint64_t x) { return std::countr_zero(x); }

// The number of the highest set bit of x; x must not be 0.
constexpr int HighestBit(uint64_t x) { return 63 - std::countl_zero(x); }

// Clears the lowest set bit of x and returns its number; x must not be 0.
// `while (x != 0) Use(PopLowestBit(x));` visits the set bits from the lowest.
constexpr int PopLowestBit(uint64_t& x) {
  const int bit = LowestBit(x);
  x &= x - 1;
  return bit;
}

}  // namespace zv
