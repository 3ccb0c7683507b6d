// SPDX-License-Identifier: GPL-3.0-or-later
// Times the database build.
//
//   build_bench full [threads]     the whole build, per pass and in total
//   build_bench verify [threads]   the same, then the verification of the result
//   build_bench upto N             the build stopped after level N
//   build_bench levels [N]         the first N levels (default 12): the plain
//                                  single-threaded search on position records
//                                  (tests/plain_search.h), then the real build
//                                  stopped after the same level; checks that
//                                  both give the same bytes

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/position_index.h"
#include "database/build.h"
#include "database/stores.h"
#include "database/verify.h"
#include "plain_search.h"

namespace zv {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// levels has no entry for distance 0, so levels[0] is printed as level 1. countPerDistance does
// start at distance 0: 22 entries mean a maximum distance of 21. It must not be empty, because
// size() - 1 is unsigned and would wrap.
void PrintBuild(const BuildResult& result) {
  for (std::size_t d = 0; d < result.levels.size(); ++d)
    std::printf("  level %2zu  %-5s %10.3f s  %11lld placements\n", d + 1,
                result.levels[d].expandedFrontier ? "push" : "pull", result.levels[d].seconds,
                static_cast<long long>(result.levels[d].settled));
  std::printf("  total %.3f s, max distance %zu, completed %s%s%s\n", result.seconds,
              result.countPerDistance.size() - 1, result.completed ? "yes" : "no", result.error.empty() ? "" : ", ",
              result.error.c_str());
}

// The buffer is allocated before the clock starts, so the wall time covers ComputeDistances alone.
// A build that did not complete returns 1 before any verification; otherwise the status follows
// the verifier's verdict.
int Full(int threads, bool verify) {
  auto buf = std::make_unique<TBuf>();
  BuildOptions options;
  options.threads = threads;
  const auto start = Clock::now();
  const BuildResult result = ComputeDistances(*buf, options);
  std::printf("full build, %d thread(s) (0: every core): %.3f s wall\n", threads, SecondsSince(start));
  PrintBuild(result);
  if (!result.completed) return 1;
  if (!verify) return 0;
  VerifyOptions verifyOptions;
  verifyOptions.threads = threads;
  const VerifyReport report = VerifyDistances(buf->Data(), static_cast<uint64_t>(PositionCount), verifyOptions);
  std::printf("verify: %s in %.3f s, max distance %d, %llu fault(s)\n", report.ok ? "ok" : "FAILED", report.seconds,
              report.maxDistance, static_cast<unsigned long long>(report.faultCount));
  for (const std::string& fault : report.faults) std::printf("  %s\n", fault.c_str());
  return report.ok ? 0 : 1;
}

// Runs the two searches one after the other, so neither competes with the other for cores or
// memory bandwidth. Only the byte comparison decides the status; the times are for reading.
int Levels(int maxLevel) {
  const auto plainStart = Clock::now();
  // The plain search is handed the mark for unreached placements because the final comparison also
  // covers the placements that lie beyond maxLevel.
  const PlainSearch plain = PlainLevels(maxLevel, UnreachedMark);
  const double plainTotal = SecondsSince(plainStart);

  auto fast = std::make_unique<TBuf>();
  BuildOptions options;
  options.maxLevel = maxLevel;
  const auto fastStart = Clock::now();
  const BuildResult result = ComputeDistances(*fast, options);
  const double fastTotal = SecondsSince(fastStart);

  std::printf("first %d levels            plain (1 thread)        build\n", maxLevel);
  // countPerLevel is indexed by the level itself, the two time lists by level minus one: level 1
  // reads countPerLevel[1], secondsPerLevel[0] and levels[0]. The second condition ends the table
  // early when the plain search has fewer levels: with 5 counts, the last row is level 4 even if
  // 12 were asked for.
  for (int d = 1; d <= maxLevel && d < static_cast<int>(plain.countPerLevel.size()); ++d)
    std::printf("  level %2d  %11lld  %8.3f s   %8.3f s %s\n", d,
                static_cast<long long>(plain.countPerLevel[static_cast<std::size_t>(d)]),
                plain.secondsPerLevel[static_cast<std::size_t>(d - 1)],
                result.levels[static_cast<std::size_t>(d - 1)].seconds,
                result.levels[static_cast<std::size_t>(d - 1)].expandedFrontier ? "push" : "pull");
  std::printf("  total (with the initial fill)  %8.3f s   %8.3f s\n", plainTotal, fastTotal);
  // Compares one byte for each of the PositionCount placements, so a single differing distance or
  // mark makes the result "NO" and the status 1.
  const bool same = std::memcmp(plain.bytes.data(), fast->Data(), static_cast<std::size_t>(PositionCount)) == 0;
  std::printf("  same bytes: %s\n", same ? "yes" : "NO");
  return same ? 0 : 1;
}

}  // namespace
}  // namespace zv

// Without arguments this runs the full build. atoi turns text that is not a number into 0, which
// as a thread count is the same as leaving it out. Status 2 means wrong usage.
int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "full";
  if (mode == "full" || mode == "verify") return zv::Full(argc > 2 ? std::atoi(argv[2]) : 0, mode == "verify");
  if (mode == "upto") {
    if (argc < 3) return 2;
    auto buf = std::make_unique<zv::TBuf>();
    zv::BuildOptions options;
    options.maxLevel = std::atoi(argv[2]);
    // The status here is 0 however the build ended; the printed summary carries the outcome.
    zv::PrintBuild(zv::ComputeDistances(*buf, options));
    return 0;
  }
  if (mode == "levels") return zv::Levels(argc > 2 ? std::atoi(argv[2]) : 12);
  std::fprintf(stderr, "usage: build_bench full|verify [threads] | levels [N] | upto N\n");
  return 2;
}
