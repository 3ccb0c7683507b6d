// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The distance of every placement, in three forms:
//  - the database file: one byte per placement, in index order, no header;
//  - TBuf: the same bytes in memory, while the database is built;
//  - THuf: five bits per placement (distances 0..31), eight entries to a
//    five-byte group, kept for analysis. 159 MB instead of 254 MB.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "board/position_index.h"
#include "database/atomic_save.h"
#include "database/file_format.h"
#include "database/zeroed_bytes.h"

namespace zv {

// One byte per placement; zero-filled on creation.
class TBuf {
 public:
  TBuf();
  uint8_t* Data() { return data_.get(); }
  const uint8_t* Data() const { return data_.get(); }
  uint8_t& operator[](int32_t index) { return data_[static_cast<std::size_t>(index)]; }
  uint8_t operator[](int32_t index) const { return data_[static_cast<std::size_t>(index)]; }

  // Through SaveBytesAtomically: the target is either the old file or the
  // complete new one.
  SaveResult SaveToFile(const std::filesystem::path& fileName, const SaveOptions& options = {}) const;

 private:
  ZeroedBytes data_;
};

class THuf {
 public:
  static constexpr std::size_t GroupEntries = 8;
  static constexpr std::size_t GroupBytes = 5;
  static constexpr std::size_t GroupCount = (static_cast<std::size_t>(PositionCount) + 7) / 8;  // 31773357
  static constexpr std::size_t ByteCount = GroupCount * GroupBytes;                             // 158866785

  THuf();

  int GetValue(int32_t index) const {
    const uint8_t* group = bytes_.get() + static_cast<std::size_t>(index / 8) * GroupBytes;
    return SlotValue(GroupBits(group), static_cast<std::size_t>(index % 8));
  }

  void SetValue(int32_t index, int value);

  // A missing file leaves every entry as it was (0 on a new store). A short
  // file fills its entries; bytes past the last placement are not read. A
  // path that is not a regular file (a directory, a FIFO, a device) is not
  // read, nor waited for: readError says what it is.
  LoadResult LoadFromFile(const std::filesystem::path& fileName);

  const uint8_t* Bytes() const { return bytes_.get(); }

  // A group's 40 bits, its first byte most significant; slot 0 is the top five.
  static uint64_t GroupBits(const uint8_t* group) {
    return (uint64_t{group[0]} << 32) | (uint64_t{group[1]} << 24) | (uint64_t{group[2]} << 16) |
           (uint64_t{group[3]} << 8) | uint64_t{group[4]};
  }
  static int SlotValue(uint64_t bits, std::size_t slot) { return static_cast<int>((bits >> (35 - 5 * slot)) & 31u); }

 private:
  ZeroedBytes bytes_;
};

}  // namespace zv
