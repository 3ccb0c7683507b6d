// Checks a database against the rules of breadth-first search, with its own
// walk over the placements (the compact form of board/placement_set.h, whose
// rank and successors are tested against the record form), not the build's.
//
// If the goal is 0, and every other placement at distance d has a neighbour
// at d - 1 and none below d - 1, then every byte is the true distance: the
// neighbours at d - 1 give a path of d moves to the goal, and along any path
// from the goal the bytes grow by at most one per move (moves can be undone,
// so each move is seen from both ends).

#include "database/verify.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

#include "board/placement_set.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "database/stores.h"
#include "database/worker_threads.h"

namespace zv {

namespace {

using Clock = std::chrono::steady_clock;

std::string Describe(int32_t index) {
  return "index " + std::to_string(index) + " (" + SquaresText(ToPosition(UnrankPlacement(index))) + ")";
}

struct Fault {
  int32_t index = 0;
  std::string text;
};

// What one thread found; merged at the end.
struct Findings {
  std::array<uint64_t, 256> countPerValue{};
  std::vector<Fault> faults;  // the first few of this thread's ranges
  uint64_t faultCount = 0;
};

class Checker {
 public:
  Checker(const uint8_t* bytes, std::size_t maxFaults, Findings& findings)
      : bytes_(bytes), maxFaults_(maxFaults), findings_(findings) {}

  void CheckRange(int32_t first, int32_t end) {
    PlacementSet s = UnrankPlacement(first);
    for (int32_t index = first; index < end; ++index, s = NextPlacementInIndexOrder(s)) Check(s, index);
  }

 private:
  void AddFault(int32_t index, std::string text) {
    ++findings_.faultCount;
    // A sorted merge needs each thread's first faults by index; ranges are
    // claimed in increasing order, so the first found are the lowest.
    if (findings_.faults.size() < maxFaults_) findings_.faults.push_back({index, std::move(text)});
  }

  void Check(PlacementSet s, int32_t index) {
    const int d = bytes_[index];
    ++findings_.countPerValue[static_cast<std::size_t>(d)];
    if (d > MaxPackedDistance) {
      AddFault(index, Describe(index) + ": distance " + std::to_string(d) + " is above 31");
      return;
    }
    if (index == GoalIndex) {
      if (d != 0) AddFault(index, "the goal, " + Describe(index) + ", has distance " + std::to_string(d) + ", not 0");
      return;
    }
    if (d == 0) {
      AddFault(index, Describe(index) + ": distance 0, but only the goal is at distance 0");
      return;
    }
    bool previousFound = false;
    int32_t lowest = -1;
    int lowestDistance = 256;
    ForEachSuccessorSet(s, [&](PlacementSet next) {
      const int32_t nextIndex = RankPlacement(next);
      const int nd = bytes_[nextIndex];
      previousFound |= nd == d - 1;
      if (nd < lowestDistance) {
        lowestDistance = nd;
        lowest = nextIndex;
      }
      return false;
    });
    if (lowestDistance < d - 1)
      AddFault(index, Describe(index) + ": distance " + std::to_string(d) + ", but its neighbour " + Describe(lowest) +
                          " has distance " + std::to_string(lowestDistance));
    else if (!previousFound)
      AddFault(index, Describe(index) + ": distance " + std::to_string(d) + ", but no neighbour has distance " +
                          std::to_string(d - 1));
  }

  const uint8_t* bytes_;
  std::size_t maxFaults_;
  Findings& findings_;
};

}  // namespace

VerifyReport VerifyDistances(const uint8_t* bytes, uint64_t size, const VerifyOptions& options) {
  VerifyReport report;
  const auto start = Clock::now();
  const auto maxFaults = static_cast<std::size_t>(std::max(options.maxFaults, 0));
  if (size != static_cast<uint64_t>(PositionCount)) {
    report.faults.push_back("the data has " + std::to_string(size) + " bytes instead of " +
                            std::to_string(PositionCount) + ", one per placement");
    report.faultCount = 1;
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return report;
  }

  const int threads = WorkerCount(options.threads);
  constexpr int32_t RangeSize = 1 << 20;
  const int32_t ranges = (PositionCount + RangeSize - 1) / RangeSize;
  std::atomic<int32_t> nextRange{0};
  std::atomic<int32_t> rangesDone{0};
  const auto cancelled = [&] { return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed); };

  std::vector<Findings> findings(static_cast<std::size_t>(threads));
  RunOnWorkers(
      threads, std::chrono::milliseconds(250),
      [&](int t) {
        Checker checker(bytes, maxFaults, findings[static_cast<std::size_t>(t)]);
        for (int32_t k; !cancelled() && (k = nextRange.fetch_add(1)) < ranges;) {
          const int32_t first = k * RangeSize;
          checker.CheckRange(first, std::min(PositionCount, first + RangeSize));
          rangesDone.fetch_add(1);
        }
      },
      [&] {
        if (options.onProgress) options.onProgress(static_cast<double>(rangesDone.load()) / ranges);
      });

  std::array<uint64_t, 256> countPerValue{};
  std::vector<Fault> faults;
  for (const Findings& f : findings) {
    for (std::size_t v = 0; v < countPerValue.size(); ++v) countPerValue[v] += f.countPerValue[v];
    faults.insert(faults.end(), f.faults.begin(), f.faults.end());
    report.faultCount += f.faultCount;
  }
  std::sort(faults.begin(), faults.end(), [](const Fault& a, const Fault& b) { return a.index < b.index; });
  for (std::size_t i = 0; i < faults.size() && i < maxFaults; ++i) report.faults.push_back(faults[i].text);
  for (int d = 0; d <= MaxPackedDistance; ++d)
    if (countPerValue[static_cast<std::size_t>(d)] > 0) report.maxDistance = d;
  for (int d = 0; d <= report.maxDistance; ++d)
    report.countPerDistance.push_back(static_cast<int64_t>(countPerValue[static_cast<std::size_t>(d)]));
  report.cancelled = cancelled();
  report.ok = report.faultCount == 0 && !report.cancelled;
  report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return report;
}

}  // namespace zv
