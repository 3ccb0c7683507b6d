// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Breadth-first search from the goal over all 254,186,856 placements. Every
// move can be undone, so the distance from the goal to a placement is the
// distance from that placement to the goal.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board/position.h"
#include "database/message.h"
#include "database/stores.h"

namespace zv {

struct BuildProgress {
  int level = 0;        // the distance being assigned, from 1
  int64_t settled = 0;  // placements with a distance so far, goal included
  double elapsedSeconds = 0;
  std::string caption;  // "Создание базы (3): 0.02%   0:00:01"
};

// "Создание базы (" level "): " percent with two decimals "%   " h:mm:ss
std::string FormatBuildProgress(int level, int64_t settled, double elapsedSeconds);

struct BuildOptions {
  // Called at least once a second while the build runs, from the thread that
  // called BuildDatabase.
  std::function<void(const BuildProgress&)> onProgress;
  // When set to true, the build stops within a second and writes nothing,
  // while it computes or while it writes the file.
  const std::atomic<bool>* cancel = nullptr;
  int threads = 0;  // 0: every core
  // Whether BuildDatabase may replace a file that is already there (or that
  // appeared while it computed); without, it fails with targetExists.
  bool replace = true;
  // Stop after assigning this distance (0: none); the result is then not
  // completed and the placements not reached yet keep UnreachedMark.
  int maxLevel = 0;
};

// How one pass went, for benchmarks and logs.
struct BuildLevel {
  int64_t settled = 0;
  double seconds = 0;
  // How the jump chains across the middle of the board were found: pushed from
  // the frontier (true), or pulled by the unreached placements (false).
  bool expandedFrontier = false;
};

struct BuildResult {
  void Fail(Message message) {
    error = message.English();
    problem = std::move(message);
  }

  bool completed = false;  // every distance computed (and, for BuildDatabase, the file saved)
  bool cancelled = false;
  // BuildDatabase without replace: a file took the name while it computed.
  bool targetExists = false;
  std::string error;  // a failed save, out of memory: problem in English
  Message problem;
  // The fewest threads a pass ran on, 0 for the calling thread alone: fewer
  // than asked when the system refused to start more. -1: no pass ran.
  int threads = -1;
  // The placement with the highest index among those farthest from the goal.
  TPosition lastPosition = EmptyBoard;
  std::vector<int64_t> countPerDistance;  // [d] = placements at distance d
  double seconds = 0;
  std::vector<BuildLevel> levels;  // [d - 1] = the pass that assigned distance d
};

// Fills buf with the distance of every placement. A failure (no memory, no
// thread, an inconsistent table, a progress callback that throws a
// std::logic_error) is returned as the result's error.
BuildResult ComputeDistances(TBuf& buf, const BuildOptions& options);

// Computes the distances and saves them as the database file in baseDir.
BuildResult BuildDatabase(const std::filesystem::path& baseDir, const BuildOptions& options);

}  // namespace zv
