// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The database file's bytes held in memory, one per placement in index
// order, read with THuf's lookup: what the web page keeps instead of a
// packed store. A byte above the largest distance, or an index past the
// bytes held, reads 0.

#include <cstddef>
#include <cstdint>
#include <span>

#include "database/file_format.h"

namespace zv {

struct DistanceBytes {
  std::span<const uint8_t> bytes;

  int GetValue(int32_t index) const {
    const auto at = static_cast<std::size_t>(index);
    if (at >= bytes.size()) return 0;
    const uint8_t value = bytes[at];
    return value > MaxPackedDistance ? 0 : value;
  }
};

}  // namespace zv
