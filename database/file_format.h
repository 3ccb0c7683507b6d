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
  // The first placement the spot check at opening found at a distance it
  // cannot have (see SpotCheckDistances), and what it read; -1 for none.
  int64_t spotCheckIndex = -1;
  int spotCheckValue = 0;

  void FailToRead(Message problem) {
    readError = problem.English();
    readProblem = std::move(problem);
  }

  bool Incomplete() const { return found && fileSize < static_cast<uint64_t>(PositionCount); }
  bool TooLong() const { return found && fileSize > static_cast<uint64_t>(PositionCount); }
  bool Damaged() const { return damagedCount > 0; }
  bool SpotCheckFailed() const { return spotCheckIndex >= 0; }
  bool Clean() const {
    return found && !Incomplete() && !TooLong() && !Damaged() && readError.empty() && !SpotCheckFailed();
  }
};

// A file of the right size whose bytes were zeroed, in whole or in long
// runs, would read as distances. Only the goal is at distance 0, so every
// reader checks, when it opens the file, that the goal reads 0 and that no
// placement of SpotRunCount runs of SpotRunLength placements, spread evenly
// over the file, reads 0: a zeroed stretch of a thirty-second of the file or
// more cannot pass. It costs a few reads; checking every placement is the job
// of verify.
inline constexpr int SpotRunCount = 32;
inline constexpr int SpotRunLength = 64;

// The first placement of run k, 0 <= k < SpotRunCount; no run holds the goal.
constexpr int32_t SpotRunStart(int k) {
  constexpr int32_t Spacing = PositionCount / SpotRunCount;
  return k * Spacing + Spacing / 2;
}

// read(first, count, distances) puts the distances of count placements from
// first into distances (ints), false when they cannot be read (the reader
// notes why). The first placement found wrong is noted in result.
template <class ReadRun>
void SpotCheckDistances(ReadRun&& read, LoadResult& result) {
  const auto wrong = [&result](int64_t index, int distance) {
    result.spotCheckIndex = index;
    result.spotCheckValue = distance;
  };
  int distances[SpotRunLength];
  if (!read(GoalIndex, 1, distances)) return;
  if (distances[0] != 0) return wrong(GoalIndex, distances[0]);
  for (int k = 0; k < SpotRunCount; ++k) {
    if (!read(SpotRunStart(k), SpotRunLength, distances)) return;
    for (int i = 0; i < SpotRunLength; ++i)
      if (distances[i] == 0) return wrong(SpotRunStart(k) + i, 0);
  }
}

// What is wrong with the file's contents: too short, too long, damaged bytes;
// empty when nothing is.
std::vector<Message> FileProblems(const LoadResult& result);

// English sentences for each problem LoadResult records, the read error
// first, one per line; empty when the file is clean or missing.
std::string DescribeLoadProblems(const LoadResult& result);

}  // namespace zv
