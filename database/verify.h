// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An independent check of a database against the rules of breadth-first
// search, for the command line's verify.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zv {

struct VerifyOptions {
  // Called now and then with the fraction done, 0..1, from the calling thread.
  std::function<void(double fraction)> onProgress;
  const std::atomic<bool>* cancel = nullptr;
  int threads = 0;     // 0: every core
  int maxFaults = 10;  // faults listed in the report; counting goes on
  // When not empty, only these placements are checked (each against all its
  // neighbours), and the counts cover only them: for looking at a few.
  std::vector<int32_t> only;
};

struct VerifyReport {
  bool ok = false;
  std::vector<std::string> faults;  // the first few, in English, each naming an index and squares
  uint64_t faultCount = 0;
  // The placements checked: every one, 254,186,856, for a complete check,
  // and no report is ok with fewer.
  uint64_t checked = 0;
  std::vector<int64_t> countPerDistance;  // [d] = placements at distance d
  int maxDistance = -1;
  double seconds = 0;
  bool cancelled = false;  // stopped by the cancel flag; ok is then false
  // The threads the check ran on, 0 for the calling thread alone: fewer than
  // asked when the system refused to start more. -1: it did not run.
  int threads = -1;
};

// bytes holds a database file's content, size its length. Checks the size,
// that every byte is at most 31, that the goal is 0 and the only 0, and that
// every other placement at distance d has a successor at d - 1 and none below.
VerifyReport VerifyDistances(const uint8_t* bytes, uint64_t size, const VerifyOptions& options);

}  // namespace zv
