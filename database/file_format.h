// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The database file: one byte per placement, in index order, no header; the
// byte is the placement's distance, 0..31.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/position_index.h"
#include "database/message.h"

namespace zv {

// UTF-8 on Linux, as every file name here.
inline constexpr std::string_view DataFileName = "Зорвентала.dat";
inline constexpr uint8_t UnreachedMark = 99;
inline constexpr int MaxPackedDistance = 31;

std::filesystem::path DatabasePath(const std::filesystem::path& baseDir);

// What loading found, for the caller to show. Problems in the file are
// reported, never fatal: what could be read is loaded.
struct LoadResult {
  bool found = false;     // a file existed under that name
  uint64_t fileSize = 0;  // its size in bytes
  // Entries of bytes above 31 read 0; the first such entry and how many.
  int64_t firstDamagedIndex = -1;
  int firstDamagedValue = 0;
  uint64_t damagedCount = 0;
  std::string readError;  // non-empty when reading failed part-way: readProblem in English
  Message readProblem;

  void FailToRead(Message problem) {
    readError = problem.English();
    readProblem = std::move(problem);
  }

  bool Incomplete() const { return found && fileSize < static_cast<uint64_t>(PositionCount); }
  bool TooLong() const { return found && fileSize > static_cast<uint64_t>(PositionCount); }
  bool Damaged() const { return damagedCount > 0; }
  bool Clean() const { return found && !Incomplete() && !TooLong() && !Damaged() && readError.empty(); }
};

// What is wrong with the file's contents: too short, too long, damaged bytes;
// empty when nothing is.
std::vector<Message> FileProblems(const LoadResult& result);

// English sentences for each problem LoadResult records, the read error
// first, one per line; empty when the file is clean or missing.
std::string DescribeLoadProblems(const LoadResult& result);

}  // namespace zv
