// Checks a database against the rules of breadth-first search, with its own
// walk over the placements (the compact form of board/placement_set.h, whose
// rank and successors are tested against the record form), not the build's.
//
// If the goal is 0, and every other placement at distance d has a neighbour
// at d - 1 and none below d - 1, then every byte is the true distance: the
// neighbours at d - 1 give a path of d moves to the goal, and along any path
// from the goal the bytes grow by at most one per move (moves can be undone,
// so each move is seen from both ends). Both conditions need only the lowest
// distance among a placement's neighbours: it must be exactly d - 1.
//
// The walk goes run by run. The placements whose seven lowest squares are the
// same set F form one contiguous run of the index, C(35 - f, 3) long with f
// the highest square of F, and a placement's offset in its run depends only on
// its three highest squares t. A move of a piece of F whose path (the squares
// it passes over and lands on) stays below the lowest square q of t does not
// depend on t at all and leads to the same offset in the run of F': for each
// such move the run's neighbours are a whole prefix of another run, the
// prefix of the offsets whose q lies above the path. Those moves are applied
// as a byte-wise minimum of two arrays. The remaining moves — those of the
// three highest pieces and those of F that reach q or beyond — are generated
// placement by placement.

#include "database/verify.h"

#include <algorithm>
#include <array>
#include <bit>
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

constexpr int RunLowPieces = PiecesInPlacement - 3;
// The last squares of the index: t = {33, 34, 35} has offset 0 in every run.
constexpr PlacementSet TopTriple = SquareBit(33) | SquareBit(34) | SquareBit(35);
constexpr int MaxRunLength = 3654;  // C(29, 3): F = c3..h3, c4 has its highest square at 6

constexpr int32_t Triples(int squares) { return squares < 3 ? 0 : Binom[static_cast<std::size_t>(squares)][3]; }
// The offsets of the placements whose lowest square of t is at least q.
constexpr int32_t OffsetsFrom(int q) { return Triples(SquareCount - q); }

constexpr PlacementSet Below(int q) { return SquareBit(q) - 1; }

// The squares at most two steps from x in one direction.
constexpr PlacementSet Spread(PlacementSet x) {
  return (x | ((x & ~FileHSet) << 1) | ((x & ~FileCSet) >> 1) | (x << BoardFiles) | (x >> BoardFiles)) & AllSquaresSet;
}

// The lowest seven squares of s.
constexpr PlacementSet LowSeven(PlacementSet s) {
  for (int k = 0; k < PiecesInPlacement - RunLowPieces; ++k) s &= ~(PlacementSet{1} << (63 - std::countl_zero(s)));
  return s;
}

std::string Describe(int32_t index) {
  return "index " + std::to_string(index) + " (" + SquaresText(ToPosition(UnrankPlacement(index))) + ")";
}

// A fault as found; its text is made only if it is reported.
struct Fault {
  enum Kind { AboveMax, GoalNotZero, SecondZero, NeighbourTooLow, NoPrevious };
  int32_t index = 0;
  Kind kind = AboveMax;
  uint8_t distance = 0;
};

std::string FaultText(const uint8_t* bytes, const Fault& fault) {
  const int d = fault.distance;
  switch (fault.kind) {
    case Fault::AboveMax:
      return Describe(fault.index) + ": distance " + std::to_string(d) + " is above 31";
    case Fault::GoalNotZero:
      return "the goal, " + Describe(fault.index) + ", has distance " + std::to_string(d) + ", not 0";
    case Fault::SecondZero:
      return Describe(fault.index) + ": distance 0, but only the goal is at distance 0";
    case Fault::NoPrevious:
      return Describe(fault.index) + ": distance " + std::to_string(d) + ", but no neighbour has distance " +
             std::to_string(d - 1);
    case Fault::NeighbourTooLow:
      break;
  }
  // The first neighbour in the order of the successors with the lowest distance.
  int32_t lowest = -1;
  int lowestDistance = 256;
  ForEachSuccessorSet(UnrankPlacement(fault.index), [&](PlacementSet next) {
    const int32_t nextIndex = RankPlacement(next);
    if (bytes[nextIndex] < lowestDistance) {
      lowestDistance = bytes[nextIndex];
      lowest = nextIndex;
    }
    return false;
  });
  return Describe(fault.index) + ": distance " + std::to_string(d) + ", but its neighbour " + Describe(lowest) +
         " has distance " + std::to_string(lowestDistance);
}

// What one thread found; merged at the end.
struct Findings {
  std::array<uint64_t, 256> countPerValue{};
  std::vector<Fault> faults;  // the first few of this thread's ranges
  uint64_t faultCount = 0;
};

class RunChecker {
 public:
  RunChecker(const uint8_t* bytes, std::size_t maxFaults, Findings& findings)
      : bytes_(bytes), maxFaults_(maxFaults), findings_(findings) {}

  // The index where the run holding `index` starts, and its length.
  static std::pair<int32_t, int32_t> RunOf(int32_t index) {
    const PlacementSet low = LowSeven(UnrankPlacement(index));
    return {RankPlacement(low | TopTriple), OffsetsFrom(63 - std::countl_zero(low) + 1)};
  }

  // Checks the placements start + offset for offset in [first, end) of the
  // run that begins at `start`.
  void CheckRun(int32_t start, int32_t first, int32_t end) {
    const PlacementSet low = LowSeven(UnrankPlacement(start));
    const int top = 63 - std::countl_zero(low);
    const int32_t length = OffsetsFrom(top + 1);
    const uint8_t* run = bytes_ + start;
    std::fill(lowest_.begin(), lowest_.begin() + length, uint8_t{255});
    PrepareLowPieces(low, top);
    ApplyMovesBelowThree(low, top, length, first, end);

    // Offsets ascend as the lowest square of t, q, descends; within one q,
    // as the middle one descends, then as the highest ascends.
    int32_t offset = 0;
    for (int q = SquareCount - 3; q > top; --q) {
      const int32_t tierEnd = offset + Triples(SquareCount - q) - Triples(SquareCount - q - 1);
      if (tierEnd <= first || offset >= end) {
        offset = tierEnd;
        continue;
      }
      const Tier tier = PrepareTier(low, q);
      for (int middle = SquareCount - 2; middle > q; --middle)
        for (int high = middle + 1; high < SquareCount; ++high, ++offset) {
          if (offset < first || offset >= end) continue;
          const int d = run[offset];
          ++findings_.countPerValue[static_cast<std::size_t>(d)];
          const int32_t index = start + offset;
          if (d > MaxPackedDistance) {
            AddFault({index, Fault::AboveMax, static_cast<uint8_t>(d)});
            continue;
          }
          if (index == GoalIndex) {
            if (d != 0) AddFault({index, Fault::GoalNotZero, static_cast<uint8_t>(d)});
            continue;
          }
          if (d == 0) {
            AddFault({index, Fault::SecondZero, 0});
            continue;
          }
          const PlacementSet s = low | SquareBit(q) | SquareBit(middle) | SquareBit(high);
          const int lowest = std::min<int>(lowest_[static_cast<std::size_t>(offset)], LowestOfOtherMoves(s, tier));
          if (lowest < d - 1)
            AddFault({index, Fault::NeighbourTooLow, static_cast<uint8_t>(d)});
          else if (lowest != d - 1)
            AddFault({index, Fault::NoPrevious, static_cast<uint8_t>(d)});
        }
    }
  }

 private:
  void AddFault(const Fault& fault) {
    ++findings_.faultCount;
    // A sorted merge needs each thread's first faults by index; ranges are
    // claimed in increasing order, so the first found are the lowest.
    if (findings_.faults.size() < maxFaults_) findings_.faults.push_back(fault);
  }

  // The moves of a piece of F whose path stays below the lowest square of t,
  // for every offset of the run at once: the neighbour of offset o is offset
  // o of the run of F', for the offsets whose t lies above the path.
  void ApplyMovesBelowThree(PlacementSet low, int top, int32_t length, int32_t first, int32_t end) {
    const auto apply = [&](int from, int to, int32_t prefix) {
      const int32_t stop = std::min({prefix, length, end});
      if (stop <= first) return;
      const PlacementSet moved = low ^ SquareBit(from) ^ SquareBit(to);
      const uint8_t* __restrict other = bytes_ + RankPlacement(moved | TopTriple);
      uint8_t* __restrict out = lowest_.data();
      for (int32_t o = first; o < stop; ++o) out[o] = std::min(out[o], other[o]);
    };
    // Steps: the path is the square stepped to.
    const PlacementSet empty = AllSquaresSet & ~low;
    for (PlacementSet m = low & ~FileHSet & (empty >> 1); m != 0; m &= m - 1) {
      const int from = std::countr_zero(m);
      apply(from, from + 1, Triples(SquareCount - 1 - (from + 1)));
    }
    for (PlacementSet m = low & ~FileCSet & (empty << 1); m != 0; m &= m - 1) {
      const int from = std::countr_zero(m);
      apply(from, from - 1, length);
    }
    for (PlacementSet m = low & (empty >> BoardFiles); m != 0; m &= m - 1) {
      const int from = std::countr_zero(m);
      apply(from, from + BoardFiles, Triples(SquareCount - 1 - (from + BoardFiles)));
    }
    for (PlacementSet m = low & (empty << BoardFiles); m != 0; m &= m - 1) {
      const int from = std::countr_zero(m);
      apply(from, from - BoardFiles, length);
    }
    // Chains: the ends reached below top + 1 serve every offset. Where a hop
    // lands above top, the ends grow with q, only where a hop lands on q - 1;
    // an end first reached below q serves the offsets whose t starts at q or
    // above.
    for (int i = 0; i < lowPieces_; ++i) {
      const LowPiece& piece = pieces_[static_cast<std::size_t>(i)];
      for (PlacementSet e = piece.reached; e != 0; e &= e - 1) apply(piece.from, std::countr_zero(e), length);
      if (!piece.grows) continue;
      const PlacementSet others = low & ~SquareBit(piece.from);
      PlacementSet reached = piece.reached;
      for (int q = top + 2; q < SquareCount; ++q) {
        if (HopTargets(reached | SquareBit(piece.from), others, SquareBit(q - 1)) == 0) continue;
        const PlacementSet more = JumpLandings(low, piece.from, Below(q), reached);
        for (PlacementSet e = more; e != 0; e &= e - 1) apply(piece.from, std::countr_zero(e), OffsetsFrom(q));
        reached |= more;
      }
    }
  }

  // The chain ends of each piece of F below top + 1, which serve every q.
  void PrepareLowPieces(PlacementSet low, int top) {
    lowPieces_ = 0;
    const PlacementSet hoppers = PiecesThatCanHop(low);
    for (PlacementSet pieces = low; pieces != 0; pieces &= pieces - 1) {
      LowPiece& piece = pieces_[static_cast<std::size_t>(lowPieces_++)];
      piece.from = std::countr_zero(pieces);
      const PlacementSet start = SquareBit(piece.from);
      piece.reached = (hoppers & start) != 0 ? JumpLandings(low, piece.from, Below(top + 1)) : 0;
      piece.grows = (HopTargets(piece.reached | start, low & ~start, AllSquaresSet & ~low & ~Below(top + 1))) != 0;
      // A hop that leaves the ends below q passes over or lands on a square
      // at most two steps from them or the start.
      piece.spreadTop = 63 - std::countl_zero(Spread(Spread(piece.reached | start)));
    }
  }

  // What the placements with lowest square q of t share: the pieces of F
  // whose chains may need squares from q on, with their ends below q.
  struct Tier {
    int q = 0;
    PlacementSet low = 0;
    PlacementSet high = 0;     // squares from q on
    PlacementSet stepsUp = 0;  // pieces of F that step to q or beyond, if free
    int chainPieces = 0;
    std::array<std::pair<int, PlacementSet>, RunLowPieces> chains{};
    // Where t must have a piece (over) or a gap (land) for any of them to
    // hop from its ends below q to q or beyond.
    PlacementSet over = 0;
    PlacementSet land = 0;
  };

  Tier PrepareTier(PlacementSet low, int q) const {
    Tier tier;
    tier.q = q;
    tier.low = low;
    tier.high = AllSquaresSet & ~Below(q);
    tier.stepsUp = low & (((tier.high & ~FileCSet) >> 1) | (tier.high >> BoardFiles));
    for (int i = 0; i < lowPieces_; ++i) {
      const LowPiece& piece = pieces_[static_cast<std::size_t>(i)];
      // A hop that leaves the ends below q passes over or lands on a square
      // at most two steps from them or the start.
      if (!piece.grows && piece.spreadTop < q) continue;
      const PlacementSet reached = piece.grows ? JumpLandings(low, piece.from, Below(q)) : piece.reached;
      const PlacementSet ends = reached | SquareBit(piece.from);
      tier.over |= Spread(ends) & tier.high;
      tier.land |= HopTargets(ends, low & ~SquareBit(piece.from), tier.high);
      tier.chains[static_cast<std::size_t>(tier.chainPieces++)] = {piece.from, reached};
    }
    return tier;
  }

  // The lowest distance among the neighbours that ApplyMovesBelowThree did
  // not take: every move of the three highest pieces, the steps of F to q or
  // beyond, and the chain ends of F that need squares from q on.
  int LowestOfOtherMoves(PlacementSet s, const Tier& tier) const {
    const PlacementSet top3 = s & ~tier.low;
    const PlacementSet empty = AllSquaresSet & ~s;
    int lowest = 255;
    const auto visit = [&](int from, int to) {
      lowest = std::min<int>(lowest, bytes_[RankPlacement(s ^ SquareBit(from) ^ SquareBit(to))]);
    };
    const PlacementSet movers = top3 | tier.stepsUp;
    for (PlacementSet m = movers & ~FileHSet & (empty >> 1); m != 0; m &= m - 1) {
      const int from = std::countr_zero(m);
      visit(from, from + 1);
    }
    for (PlacementSet m = top3 & ~FileCSet & (empty << 1); m != 0; m &= m - 1) {
      const int from = std::countr_zero(m);
      visit(from, from - 1);
    }
    for (PlacementSet m = movers & (empty >> BoardFiles); m != 0; m &= m - 1) {
      const int from = std::countr_zero(m);
      visit(from, from + BoardFiles);
    }
    for (PlacementSet m = top3 & (empty << BoardFiles); m != 0; m &= m - 1) {
      const int from = std::countr_zero(m);
      visit(from, from - BoardFiles);
    }
    for (PlacementSet pieces = top3 & HopStarts(s); pieces != 0; pieces &= pieces - 1) {
      const int from = std::countr_zero(pieces);
      for (PlacementSet e = JumpLandings(s, from); e != 0; e &= e - 1) visit(from, std::countr_zero(e));
    }
    if (((tier.over & s) | (tier.land & empty)) == 0) return lowest;
    for (int i = 0; i < tier.chainPieces; ++i) {
      const auto [from, reached] = tier.chains[static_cast<std::size_t>(i)];
      const PlacementSet start = SquareBit(from);
      if ((HopTargets(reached | start, s & ~start, empty) & tier.high) == 0) continue;
      for (PlacementSet e = JumpLandings(s, from, AllSquaresSet, reached); e != 0; e &= e - 1)
        visit(from, std::countr_zero(e));
    }
    return lowest;
  }

  const uint8_t* bytes_;
  std::size_t maxFaults_;
  Findings& findings_;
  std::array<uint8_t, MaxRunLength> lowest_{};
  struct LowPiece {
    int from = 0;
    PlacementSet reached = 0;  // its chain ends below top + 1
    bool grows = false;        // a hop from them lands above top
    int spreadTop = 0;
  };
  int lowPieces_ = 0;
  std::array<LowPiece, RunLowPieces> pieces_{};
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
  const auto cancelled = [&] { return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed); };
  std::vector<Findings> findings(static_cast<std::size_t>(threads));

  // Each item: the runs that start in one range of the index, or, with
  // options.only, the run around one listed placement.
  std::vector<int32_t> only = options.only;
  std::sort(only.begin(), only.end());
  only.erase(std::unique(only.begin(), only.end()), only.end());
  constexpr int32_t RangeSize = 1 << 20;
  const int32_t items = only.empty() ? (PositionCount + RangeSize - 1) / RangeSize : static_cast<int32_t>(only.size());
  std::atomic<int32_t> nextItem{0};
  std::atomic<int32_t> itemsDone{0};

  report.threads = RunOnWorkers(
      threads, std::chrono::milliseconds(250),
      [&](int t) {
        RunChecker checker(bytes, maxFaults, findings[static_cast<std::size_t>(t)]);
        for (int32_t k; !cancelled() && (k = nextItem.fetch_add(1)) < items;) {
          if (!only.empty()) {
            const int32_t index = only[static_cast<std::size_t>(k)];
            if (index >= 0 && index < PositionCount) {
              const int32_t runStart = RunChecker::RunOf(index).first;
              checker.CheckRun(runStart, index - runStart, index - runStart + 1);
            }
          } else {
            const int32_t first = k * RangeSize;
            const int32_t end = std::min(PositionCount, first + RangeSize);
            auto [runStart, length] = RunChecker::RunOf(first);
            if (runStart < first) runStart += length;
            while (runStart < end) {
              length = RunChecker::RunOf(runStart).second;
              checker.CheckRun(runStart, 0, length);
              runStart += length;
            }
          }
          itemsDone.fetch_add(1);
        }
      },
      [&] {
        if (options.onProgress) options.onProgress(static_cast<double>(itemsDone.load()) / items);
      });

  std::array<uint64_t, 256> countPerValue{};
  std::vector<Fault> faults;
  for (const Findings& f : findings) {
    for (std::size_t v = 0; v < countPerValue.size(); ++v) countPerValue[v] += f.countPerValue[v];
    faults.insert(faults.end(), f.faults.begin(), f.faults.end());
    report.faultCount += f.faultCount;
  }
  std::sort(faults.begin(), faults.end(), [](const Fault& a, const Fault& b) { return a.index < b.index; });
  for (std::size_t i = 0; i < faults.size() && i < maxFaults; ++i) report.faults.push_back(FaultText(bytes, faults[i]));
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
