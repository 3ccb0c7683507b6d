// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The database file's bytes, one per placement in index order, read with
// THuf's lookup: what the web page keeps instead of a packed store. They are
// in this program's memory, or kept outside it and read through
// OutsideBytes (the web page holds them in a buffer of the browser's, which
// its Worker fills, so that the module's heap does not grow by the file).
// A byte above the largest distance, or an index past the bytes held, reads 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "database/file_format.h"

namespace zv {

class OutsideBytes {
 public:
  virtual ~OutsideBytes() = default;
  virtual std::size_t Size() const = 0;
  // index < Size().
  virtual uint8_t At(std::size_t index) const = 0;
  // How many of the bytes hold each value.
  virtual std::array<int64_t, 256> CountValues() const = 0;
  // The index of the nth (from 0) byte that holds value; -1 when fewer do.
  virtual int64_t NthIndexOf(uint8_t value, int64_t nth) const = 0;
};

struct DistanceBytes {
  std::span<const uint8_t> bytes;
  const OutsideBytes* outside = nullptr;

  std::size_t Size() const { return outside != nullptr ? outside->Size() : bytes.size(); }

  int GetValue(int32_t index) const {
    const auto at = static_cast<std::size_t>(index);
    if (at >= Size()) return 0;
    const uint8_t value = outside != nullptr ? outside->At(at) : bytes[at];
    return value > MaxPackedDistance ? 0 : value;
  }
};

}  // namespace zv
