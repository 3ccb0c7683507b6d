#pragma once

// The distance of every placement, in three forms:
//  - the database file: one byte per placement, in index order, no header;
//  - TBuf: the same bytes in memory, while the database is built;
//  - THuf: five bits per placement (distances 0..31), eight entries to a
//    five-byte group, kept for analysis. 159 MB instead of 254 MB.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/position_index.h"

namespace zv {

// UTF-8 on Linux, as every file name here.
inline constexpr std::string_view DataFileName = "Зорвентала.dat";
inline constexpr uint8_t UnreachedMark = 99;
inline constexpr int MaxPackedDistance = 31;

std::filesystem::path DatabasePath(const std::filesystem::path& baseDir);

// A large zero-filled block, mapped from the system: zeroed page by page as it
// is first touched instead of cleared up front, and in 2 MB pages where the
// system allows, since faulting in 159 MB by 4 kB pages costs more than
// filling it.
struct FreeZeroedBytes {
  std::size_t mappedSize = 0;
  void operator()(uint8_t* p) const;
};
using ZeroedBytes = std::unique_ptr<uint8_t[], FreeZeroedBytes>;
ZeroedBytes AllocateZeroedBytes(std::size_t size);  // throws std::bad_alloc

struct SaveOptions {
  // Whether the file may replace one already under its name. Without, the
  // final rename refuses atomically, and the file found there stays as it is.
  bool replace = true;
  // Checked after each part written: when true, the save stops and removes
  // what it wrote.
  const std::atomic<bool>* cancel = nullptr;
};

struct SaveResult {
  bool ok = false;
  bool cancelled = false;
  bool targetExists = false;  // without replace: a file had the name
  std::string error;          // for the user: what failed, with the system's reason
};

// Empty when a file can be made in dir, otherwise why not ("cannot write to
// DIR: " and the system's reason): found out before a build rather than after
// it. The system is asked by making a file no one sees, since a permission
// check alone passes for root in a folder root cannot write either.
std::string DirectoryWriteProblem(const std::filesystem::path& dir);

// The temporary files of saves to `fileName` that no live process writes
// any more (left by a killed program) are removed; returns their paths.
std::vector<std::filesystem::path> RemoveStaleTemporaryFiles(const std::filesystem::path& fileName);

// Removes the temporary file of a save in progress in this process, if any.
// Async-signal-safe: for a signal handler that is about to end the program.
void RemoveUnfinishedSaveFile() noexcept;

// "a directory", "a FIFO", …: what a path that is not a regular file is,
// for messages.
std::string FileTypeText(unsigned mode);

// One byte per placement; zero-filled on creation.
class TBuf {
 public:
  TBuf();
  uint8_t* Data() { return data_.get(); }
  const uint8_t* Data() const { return data_.get(); }
  uint8_t& operator[](int32_t index) { return data_[static_cast<std::size_t>(index)]; }
  uint8_t operator[](int32_t index) const { return data_[static_cast<std::size_t>(index)]; }

  // Writes a temporary file beside the target, syncs it and renames it over
  // the target, so the target is either the old file or the complete new one.
  // On failure or cancel the temporary file is removed. A file-size limit
  // fails the write instead of ending the program.
  SaveResult SaveToFile(const std::filesystem::path& fileName, const SaveOptions& options = {}) const;

 private:
  ZeroedBytes data_;
};

// What loading found, for the caller to show. Problems in the file are
// reported, never fatal: what could be read is loaded.
struct LoadResult {
  bool found = false;     // a file existed under that name
  uint64_t fileSize = 0;  // its size in bytes
  // Entries of bytes above 31 read 0; the first such entry and how many.
  int64_t firstDamagedIndex = -1;
  int firstDamagedValue = 0;
  uint64_t damagedCount = 0;
  std::string readError;  // non-empty when reading failed part-way

  bool Incomplete() const { return found && fileSize < static_cast<uint64_t>(PositionCount); }
  bool TooLong() const { return found && fileSize > static_cast<uint64_t>(PositionCount); }
  bool Damaged() const { return damagedCount > 0; }
  bool Clean() const { return found && !Incomplete() && !TooLong() && !Damaged() && readError.empty(); }
};

// English sentences for each problem LoadResult records, one per line; empty
// when the file is clean or missing.
std::string DescribeLoadProblems(const LoadResult& result);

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
