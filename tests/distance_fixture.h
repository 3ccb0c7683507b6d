#pragma once

// Databases small enough to make in a test: the true distances of every
// placement up to a few moves from the goal, and one background value for all
// others. Within that radius the data is what a complete build gives, so
// optimal lines and analysis behave as on the real database.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "board/position_index.h"
#include "database/stores.h"
#include "plain_search.h"
#include "temp_dir.h"

namespace zv {

struct NearGoalDistances {
  std::vector<uint8_t> bytes;          // one per placement, in index order
  std::vector<int64_t> countPerLevel;  // [d] = placements at distance d, d = 0..depth
};

inline NearGoalDistances MakeNearGoalDistances(int depth, uint8_t background) {
  PlainSearch search = PlainLevels(depth, background);
  return {std::move(search.bytes), std::move(search.countPerLevel)};
}

inline void WriteDatabaseFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The suite's shared small database: true distances up to four moves from the
// goal, 31 everywhere else.
inline constexpr int NearGoalDepth = 4;
inline constexpr uint8_t NearGoalBackground = 31;

// The directory that holds it. CTest's fixture near_goal_database writes it
// once for the whole suite and names it in ZV_NEAR_GOAL_DIR; a test program
// run on its own makes it in a temporary directory of its own.
inline std::filesystem::path NearGoalDatabaseDir() {
  static const std::filesystem::path dir = [] {
    if (const char* shared = std::getenv("ZV_NEAR_GOAL_DIR"); shared != nullptr && *shared != '\0')
      return std::filesystem::path(shared);
    static const TempDir own;
    WriteDatabaseFile(DatabasePath(own.path()), MakeNearGoalDistances(NearGoalDepth, NearGoalBackground).bytes);
    return own.path();
  }();
  return dir;
}

// Its bytes, read back from the file, and the count of each level.
inline NearGoalDistances LoadNearGoalDistances() {
  NearGoalDistances result;
  std::ifstream in(DatabasePath(NearGoalDatabaseDir()), std::ios::binary);
  result.bytes.assign(std::istreambuf_iterator<char>(in), {});
  std::vector<int64_t> counts(256);
  for (const uint8_t b : result.bytes) ++counts[b];
  for (int d = 0; d <= NearGoalDepth; ++d) result.countPerLevel.push_back(counts[static_cast<std::size_t>(d)]);
  return result;
}

}  // namespace zv
