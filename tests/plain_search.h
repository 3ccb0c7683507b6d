// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The plain breadth-first search, the reference for the build in the tests
// and the benchmark: level by level from the goal on position records, each
// placement of the previous level unranked, its successors generated as
// records and ranked one by one.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "board/moves.h"
#include "board/position_index.h"

namespace zv {

struct PlainSearch {
  std::vector<uint8_t> bytes;           // one per placement, in index order
  std::vector<int64_t> countPerLevel;   // [d] = placements at distance d
  std::vector<double> secondsPerLevel;  // [d - 1] = the level that assigned d
};

// The distances up to `depth` (or until a level is empty); `unreached` for
// the placements beyond.
inline PlainSearch PlainLevels(int depth, uint8_t unreached) {
  PlainSearch result;
  result.bytes.assign(static_cast<std::size_t>(PositionCount), unreached);
  result.bytes[GoalIndex] = 0;
  result.countPerLevel.push_back(1);
  std::vector<int32_t> frontier = {GoalIndex};
  auto moves = std::make_unique<TMoveList>();
  TPosition p;
  for (int level = 1; level <= depth; ++level) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<int32_t> next;
    for (const int32_t index : frontier) {
      UnrankPosition(index, p);
      GenerateSuccessors(p, *moves);
      for (const TPosition& successor : *moves) {
        const auto r = static_cast<std::size_t>(RankPosition(successor));
        if (r == static_cast<std::size_t>(GoalIndex) || result.bytes[r] != unreached) continue;
        result.bytes[r] = static_cast<uint8_t>(level);
        next.push_back(static_cast<int32_t>(r));
      }
    }
    result.secondsPerLevel.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (next.empty()) break;
    result.countPerLevel.push_back(static_cast<int64_t>(next.size()));
    frontier = std::move(next);
  }
  return result;
}

}  // namespace zv
