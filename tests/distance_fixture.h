#pragma once

// Databases small enough to make in a test: the true distances of every
// placement up to a few moves from the goal, and one background value for all
// others. Within that radius the data is what a complete build gives, so
// optimal lines and analysis behave as on the real database.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "board/moves.h"
#include "board/position_index.h"
#include "database/stores.h"

namespace zv {

struct NearGoalDistances {
  std::vector<uint8_t> bytes;          // one per placement, in index order
  std::vector<int64_t> countPerLevel;  // [d] = placements at distance d, d = 0..depth
};

inline NearGoalDistances MakeNearGoalDistances(int depth, uint8_t background) {
  NearGoalDistances result;
  result.bytes.assign(static_cast<std::size_t>(PositionCount), background);
  result.bytes[GoalIndex] = 0;
  result.countPerLevel.push_back(1);
  std::vector<int32_t> frontier = {GoalIndex};
  auto moves = std::make_unique<TMoveList>();
  TPosition p;
  for (int level = 1; level <= depth; ++level) {
    std::vector<int32_t> next;
    for (const int32_t index : frontier) {
      UnrankPosition(index, p);
      GenerateSuccessors(p, *moves);
      for (const TPosition& successor : *moves) {
        const auto r = static_cast<std::size_t>(RankPosition(successor));
        if (r == static_cast<std::size_t>(GoalIndex) || result.bytes[r] != background) continue;
        result.bytes[r] = static_cast<uint8_t>(level);
        next.push_back(static_cast<int32_t>(r));
      }
    }
    result.countPerLevel.push_back(static_cast<int64_t>(next.size()));
    frontier = std::move(next);
  }
  return result;
}

inline void WriteDatabaseFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace zv
