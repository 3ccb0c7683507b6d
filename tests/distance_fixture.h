// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Databases small enough to make in a test: the true distances of every
// placement up to a few moves from the goal, and one background value for all
// others. Within that radius the data is what a complete build gives, so
// optimal lines and analysis behave as on the real database.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/position_index.h"
#include "database/mapped_store.h"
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

// A file of full length whose every byte is 0 (holes on disk, so it costs
// nothing to make) but those the spot check at opening reads: 1, the goal 0.
// Every reader takes it, and its answers are those of zeros.
inline void WriteZeroDatabasePassingTheSpotCheck(const std::filesystem::path& file) {
  std::ofstream(file, std::ios::binary).close();
  std::filesystem::resize_file(file, static_cast<std::uintmax_t>(PositionCount));
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  const std::string ones(SpotRunLength, '\1');
  for (int k = 0; k < SpotRunCount; ++k) {
    out.seekp(SpotRunStart(k));
    out.write(ones.data(), SpotRunLength);
  }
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

// Its bytes, mapped read-only from the file (a process holds no copy of
// its 254 MB), and the count of each level.
class NearGoalFile {
 public:
  NearGoalFile() {
    const std::string error = file_.Open(DatabasePath(NearGoalDatabaseDir()), MappedFile::Access::Everything);
    if (!error.empty()) throw std::runtime_error(error);
    bytes = {file_.Data(), file_.Size()};
  }
  NearGoalFile(const NearGoalFile&) = delete;
  NearGoalFile& operator=(const NearGoalFile&) = delete;

  // Every placement at that distance, in index order.
  std::vector<int32_t> IndicesAt(int distance) const {
    std::vector<int32_t> indices;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i] == distance) indices.push_back(static_cast<int32_t>(i));
    return indices;
  }
  // The lowest index at that distance (PositionCount when none is).
  int32_t FirstIndexAt(int distance) const {
    return static_cast<int32_t>(std::find(bytes.begin(), bytes.end(), distance) - bytes.begin());
  }

  // [d] = placements at distance d, d = 0..NearGoalDepth: counted when first
  // asked for, since reading all 254 MB costs each test's process a quarter
  // of a second and most never ask.
  const std::vector<int64_t>& CountPerLevel() const {
    if (countPerLevel_.empty()) {
      std::vector<int64_t> counts(256);
      for (const uint8_t b : bytes) ++counts[b];
      countPerLevel_.assign(counts.begin(), counts.begin() + NearGoalDepth + 1);
    }
    return countPerLevel_;
  }

  std::span<const uint8_t> bytes;  // one per placement, in index order

 private:
  MappedFile file_;
  mutable std::vector<int64_t> countPerLevel_;
};

// One per process, opened when first asked for.
inline const NearGoalFile& SharedNearGoalFile() {
  static const NearGoalFile file;
  return file;
}

}  // namespace zv
