// SPDX-License-Identifier: GPL-3.0-or-later
// Checks a database against the rules of breadth-first search, with its own
// walk over the placements, run by run, not the build's. Why that proves every
// distance, and how the runs apply most moves to many placements at once:
// docs/architecture.md, "Verification".

#include "database/verify.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <utility>

#include "board/bits.h"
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
  for (int k = 0; k < PiecesInPlacement - RunLowPieces; ++k) s &= ~SquareBit(HighestBit(s));
  return s;
}

// The offset in its run of a placement whose three highest squares are
// q < m < h: offsets ascend as q descends, then as m descends, then as h
// ascends, whatever the seven lowest squares are.
inline constexpr auto LowestOfTripleTerm = [] {
  std::array<int32_t, SquareCount> term{};
  for (int q = 0; q < SquareCount; ++q) term[static_cast<std::size_t>(q)] = Triples(SquareCount - 1 - q);
  return term;
}();
inline constexpr auto MiddleOfTripleTerm = [] {
  std::array<int32_t, SquareCount> term{};
  for (int m = 0; m < SquareCount; ++m)
    term[static_cast<std::size_t>(m)] = Binom[static_cast<std::size_t>(SquareCount - 1 - m)][2] - m - 1;
  return term;
}();

constexpr int32_t OffsetOfTriple(int q, int m, int h) {
  return LowestOfTripleTerm[static_cast<std::size_t>(q)] + MiddleOfTripleTerm[static_cast<std::size_t>(m)] + h;
}

constexpr int32_t OffsetOfTriple(PlacementSet t) {
  const int q = LowestBit(t);
  const int h = HighestBit(t);
  return OffsetOfTriple(q, LowestBit(t & ~SquareBit(q)), h);
}

// The moves of the three highest pieces that stay above the seven lowest
// (their steps and the chains that hop over each other only) depend on the
// three squares and on the highest of the seven, top, alone: for each top,
// the offsets each offset of a run reaches by them. A flag per piece marks
// those whose chains may land at or below top, where the seven lowest
// squares decide; their chains are generated placement by placement.
class InRunMoves {
 public:
  // No placement of three pieces has more moves among themselves; each
  // offset's list is filled up to this with the offset itself, which leaves
  // the lowest neighbour right (its own distance is d, never d - 1) and
  // spares the walk a loop of varying length.
  static constexpr int Width = 13;

  static const InRunMoves& ForTop(int top) {
    static const std::array<InRunMoves, SquareCount> tables = [] {
      std::array<InRunMoves, SquareCount> all{};
      for (int t = RunLowPieces - 1; t <= SquareCount - 4; ++t) all[static_cast<std::size_t>(t)].Fill(t);
      return all;
    }();
    return tables[static_cast<std::size_t>(top)];
  }

  // The neighbours' offsets of offset o, Width of them.
  const uint16_t* Neighbours(int32_t o) const { return neighbours_.data() + static_cast<std::size_t>(Width * o); }
  // For the i-th lowest of the three, if its chains may hop to top or below
  // (where the seven lowest decide): the squares it reaches by chains among
  // the three, and its own square; 0 otherwise.
  PlacementSet Reach(int32_t o, int i) const { return reach_[static_cast<std::size_t>(3 * o + i)]; }

 private:
  void Fill(int top) {
    const PlacementSet above = AllSquaresSet & ~Below(top + 1);
    const PlacementSet atOrBelow = Below(top + 1);
    for (int q = SquareCount - 3; q > top; --q)
      for (int m = SquareCount - 2; m > q; --m)
        for (int h = m + 1; h < SquareCount; ++h) {
          const PlacementSet t = SquareBit(q) | SquareBit(m) | SquareBit(h);
          const PlacementSet free = above & ~t;
          const std::size_t first = neighbours_.size();
          for (PlacementSet pieces = t; pieces != 0;) {
            const int from = PopLowestBit(pieces);
            const PlacementSet start = SquareBit(from);
            const auto add = [&](PlacementSet to) {
              neighbours_.push_back(static_cast<uint16_t>(OffsetOfTriple(t ^ start ^ to)));
            };
            const PlacementSet steps = (((start & ~FileHSet) << 1) | ((start & ~FileCSet) >> 1) |
                                        (start << BoardFiles) | (start >> BoardFiles)) &
                                       free;
            for (PlacementSet to = steps; to != 0;) add(SquareBit(PopLowestBit(to)));
            const PlacementSet ends = JumpLandings(t, from, above);
            for (PlacementSet to = ends; to != 0;) add(SquareBit(PopLowestBit(to)));
            // A hop to top or below goes over a piece of the three or over a
            // square at most top, which the seven lowest may hold.
            const bool leaves = HopTargets(ends | start, (t & ~start) | atOrBelow, atOrBelow) != 0;
            reach_.push_back(leaves ? ends | start : 0);
          }
          if (neighbours_.size() - first > Width) std::abort();  // cannot happen: see Width
          neighbours_.resize(first + Width, static_cast<uint16_t>(OffsetOfTriple(q, m, h)));
        }
  }

  std::vector<uint16_t> neighbours_;
  std::vector<PlacementSet> reach_;
};

// The chain ends of the piece on `from` that lie beyond `known`, the ends
// already found, given `first`, all the squares one hop from them that are
// not: the search goes on from those alone.
constexpr PlacementSet MoreChainEnds(PlacementSet s, int from, PlacementSet known, PlacementSet first) {
  const PlacementSet over = s & ~SquareBit(from);
  const PlacementSet onto = AllSquaresSet & ~s;
  PlacementSet reached = known | first;
  for (PlacementSet frontier = first; frontier != 0;) {
    frontier = HopTargets(frontier, over, onto) & ~reached;
    reached |= frontier;
  }
  return reached & ~known;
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
    return {RankPlacement(low | TopTriple), OffsetsFrom(HighestBit(low) + 1)};
  }

  // Checks the placements start + offset for offset in [first, end) of the
  // run that begins at `start`; returns the run's length.
  int32_t CheckRun(int32_t start, int32_t first, int32_t end) {
    const PlacementSet low = LowSeven(UnrankPlacement(start));
    const int top = HighestBit(low);
    const int32_t length = OffsetsFrom(top + 1);
    end = std::min(end, length);
    const uint8_t* run = bytes_ + start;
    const InRunMoves& inRun = InRunMoves::ForTop(top);
    std::fill(lowest_.begin(), lowest_.begin() + length, uint8_t{255});
    runWithTopMovedTo_.fill(-1);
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
      ApplyStepsAcross(low, top, q, std::max(first, offset), std::min(end, tierEnd));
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
          int lowest = lowest_[static_cast<std::size_t>(offset)];
          const uint16_t* neighbours = inRun.Neighbours(offset);
          for (int n = 0; n < InRunMoves::Width; ++n) lowest = std::min<int>(lowest, run[neighbours[n]]);
          lowest = std::min(lowest, LowestOfOtherMoves(s, tier, inRun, offset));
          if (lowest < d - 1)
            AddFault({index, Fault::NeighbourTooLow, static_cast<uint8_t>(d)});
          else if (lowest != d - 1)
            AddFault({index, Fault::NoPrevious, static_cast<uint8_t>(d)});
        }
    }
    return length;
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
    for (PlacementSet m = low & ~FileHSet & (empty >> 1); m != 0;) {
      const int from = PopLowestBit(m);
      apply(from, from + 1, Triples(SquareCount - 1 - (from + 1)));
    }
    for (PlacementSet m = low & ~FileCSet & (empty << 1); m != 0;) {
      const int from = PopLowestBit(m);
      apply(from, from - 1, length);
    }
    for (PlacementSet m = low & (empty >> BoardFiles); m != 0;) {
      const int from = PopLowestBit(m);
      apply(from, from + BoardFiles, Triples(SquareCount - 1 - (from + BoardFiles)));
    }
    for (PlacementSet m = low & (empty << BoardFiles); m != 0;) {
      const int from = PopLowestBit(m);
      apply(from, from - BoardFiles, length);
    }
    // Chains: the ends reached below top + 1 serve every offset. Where a hop
    // lands above top, the ends grow with q, only where a hop lands on q - 1;
    // an end first reached below q serves the offsets whose t starts at q or
    // above.
    for (int i = 0; i < lowPieces_; ++i) {
      const LowPiece& piece = pieces_[static_cast<std::size_t>(i)];
      for (PlacementSet e = piece.reached; e != 0;) apply(piece.from, PopLowestBit(e), length);
      if (!piece.grows) continue;
      const PlacementSet others = low & ~SquareBit(piece.from);
      PlacementSet reached = piece.reached;
      for (int q = top + 2; q < SquareCount; ++q) {
        if (HopTargets(reached | SquareBit(piece.from), others, SquareBit(q - 1)) == 0) continue;
        const PlacementSet more = JumpLandings(low, piece.from, Below(q), reached);
        for (PlacementSet e = more; e != 0;) apply(piece.from, PopLowestBit(e), OffsetsFrom(q));
        reached |= more;
      }
    }
  }

  // For h from hFirst to SquareCount - 1, the offsets base + h of this run
  // (clipped to [first, end)) against those of `other` given by otherOffset(h).
  template <class OtherOffset>
  void ApplyAlongHigh(int hFirst, int32_t base, int32_t first, int32_t end, const uint8_t* other,
                      OtherOffset otherOffset) {
    const int from = std::max(hFirst, static_cast<int>(first - base));
    const int to = std::min(SquareCount, static_cast<int>(end - base));
    for (int h = from; h < to; ++h) {
      uint8_t& out = lowest_[static_cast<std::size_t>(base + h)];
      out = std::min(out, other[otherOffset(h)]);
    }
  }

  // The steps between F and t, for the offsets [first, end) of tier q: they
  // are all vertical, since a step left from t lands on top or above it and a
  // step right from F on q or below it. An up step of a piece y of F to
  // z = y + 6 above q leads to the run of F - y + q with t' = {m, h, z}; a
  // down step of a piece x of t to a free z = x - 6 at most top leads to the
  // run of F - top + z with t' = t - x + top. Both are worked out by offsets.
  void ApplyStepsAcross(PlacementSet low, int top, int q, int32_t first, int32_t end) {
    if (first >= end) return;
    // In the last tier, t = {33, 34, 35}, no square above q is free.
    const PlacementSet upSteps = q < SquareCount - 3 ? low & ((AllSquaresSet & ~Below(q + 1)) >> BoardFiles) : 0;
    for (PlacementSet ys = upSteps; ys != 0;) {
      const int y = PopLowestBit(ys);
      const int z = y + BoardFiles;
      const uint8_t* other = bytes_ + RunWithQFor(y, q);
      for (int m = SquareCount - 2; m > q; --m) {
        if (m == z) continue;
        const int32_t base = OffsetOfTriple(q, m, 0);
        if (z < m) {
          const int32_t otherBase = OffsetOfTriple(z, m, 0);
          ApplyAlongHigh(m + 1, base, first, end, other, [&](int h) { return otherBase + h; });
        } else {
          ApplyAlongHigh(m + 1, base, first, std::min<int32_t>(end, base + z), other,
                         [&](int h) { return OffsetOfTriple(m, h, z); });
          const int32_t otherBase = OffsetOfTriple(m, z, 0);
          ApplyAlongHigh(z + 1, base, first, end, other, [&](int h) { return otherBase + h; });
        }
      }
    }
    const PlacementSet free = Below(top + 1) & ~low;
    for (int x = q; x <= std::min(top + BoardFiles, SquareCount - 1); ++x) {
      const int z = x - BoardFiles;
      if (z < 0 || (free & SquareBit(z)) == 0) continue;
      const uint8_t* other = bytes_ + RunWithTopMovedTo(low, top, z);
      if (x == q) {
        for (int m = SquareCount - 2; m > q; --m) {
          const int32_t otherBase = OffsetOfTriple(top, m, 0);
          ApplyAlongHigh(m + 1, OffsetOfTriple(q, m, 0), first, end, other, [&](int h) { return otherBase + h; });
        }
        continue;
      }
      // x as the middle square, then as the highest.
      const int32_t otherBase = OffsetOfTriple(top, q, 0);
      ApplyAlongHigh(x + 1, OffsetOfTriple(q, x, 0), first, end, other, [&](int h) { return otherBase + h; });
      for (int m = q + 1; m < x; ++m) {
        const int32_t offset = OffsetOfTriple(q, m, x);
        if (offset < first || offset >= end) continue;
        uint8_t& out = lowest_[static_cast<std::size_t>(offset)];
        out = std::min(out, other[OffsetOfTriple(top, q, m)]);
      }
    }
  }

  // The chain ends of each piece of F below top + 1, which serve every q.
  // The start of the run of F - y + q, for y in F and q above top (below
  // 33): the six other squares of F keep their terms, q is the seventh, and
  // the highest three add nothing at offset 0.
  int32_t RunWithQFor(int y, int q) const {
    return withoutPiece_[static_cast<std::size_t>(y)] +
           Binom[static_cast<std::size_t>(SquareCount - 1 - q)][PiecesInPlacement - RunLowPieces + 1];
  }

  void PrepareLowPieces(PlacementSet low, int top) {
    for (PlacementSet pieces = low; pieces != 0;) {
      const int removed = PopLowestBit(pieces);
      const PlacementSet six = low & ~SquareBit(removed);
      int32_t terms = 0;
      int ordinal = 0;
      for (PlacementSet p = six; p != 0; ++ordinal)
        terms += Binom[static_cast<std::size_t>(SquareCount - 1 - PopLowestBit(p))]
                      [static_cast<std::size_t>(PiecesInPlacement - ordinal)];
      withoutPiece_[static_cast<std::size_t>(removed)] = terms;
    }
    lowPieces_ = 0;
    const PlacementSet hoppers = PiecesThatCanHop(low);
    for (PlacementSet pieces = low; pieces != 0;) {
      LowPiece& piece = pieces_[static_cast<std::size_t>(lowPieces_++)];
      piece.from = PopLowestBit(pieces);
      const PlacementSet start = SquareBit(piece.from);
      piece.reached = (hoppers & start) != 0 ? JumpLandings(low, piece.from, Below(top + 1)) : 0;
      piece.grows = (HopTargets(piece.reached | start, low & ~start, AllSquaresSet & ~low & ~Below(top + 1))) != 0;
      // A hop that leaves the ends below q passes over or lands on a square
      // at most two steps from them or the start.
      piece.spreadTop = HighestBit(Spread(Spread(piece.reached | start)));
    }
  }

  // What the placements with lowest square q of t share: the pieces of F
  // whose chains may need squares from q on, with their ends below q.
  struct Tier {
    int q = 0;
    PlacementSet low = 0;
    PlacementSet high = 0;  // squares from q on
    PlacementSet atOrBelowTop = 0;
    int top = 0;
    PlacementSet topBit = 0;
    int chainPieces = 0;
    // Per piece of F whose chains may reach q or beyond: its square, its
    // ends below q, and the squares a hop from those (up or right, the only
    // ways to q or beyond) passes over.
    struct Chain {
      int from = 0;
      PlacementSet reached = 0;
      PlacementSet overUp = 0;
      PlacementSet overRight = 0;
    };
    std::array<Chain, RunLowPieces> chains{};
    PlacementSet overUp = 0;  // the union over the pieces
    PlacementSet overRight = 0;
  };

  Tier PrepareTier(PlacementSet low, int q) const {
    Tier tier;
    tier.q = q;
    tier.low = low;
    tier.high = AllSquaresSet & ~Below(q);
    tier.top = HighestBit(low);
    tier.topBit = SquareBit(tier.top);
    tier.atOrBelowTop = Below(tier.top + 1);
    for (int i = 0; i < lowPieces_; ++i) {
      const LowPiece& piece = pieces_[static_cast<std::size_t>(i)];
      // A hop that leaves the ends below q passes over or lands on a square
      // at most two steps from them or the start.
      if (!piece.grows && piece.spreadTop < q) continue;
      const PlacementSet reached = piece.grows ? JumpLandings(low, piece.from, Below(q)) : piece.reached;
      const PlacementSet ends = reached | SquareBit(piece.from);
      Tier::Chain& chain = tier.chains[static_cast<std::size_t>(tier.chainPieces++)];
      chain = {piece.from, reached, (ends << BoardFiles) & AllSquaresSet, (ends & ~FilesGHSet) << 1};
      tier.overUp |= chain.overUp;
      tier.overRight |= chain.overRight;
    }
    return tier;
  }

  // The lowest distance among the neighbours that the moves applied to many
  // placements at once did not reach: the chains between F and t, those of
  // the pieces of t that the table marks as leaving and those of the pieces
  // of F that need squares from q on.
  int LowestOfOtherMoves(PlacementSet s, const Tier& tier, const InRunMoves& inRun, int32_t offset) {
    const PlacementSet top3 = s & ~tier.low;
    const PlacementSet empty = AllSquaresSet & ~s;
    int lowest = 255;
    const auto visit = [&](PlacementSet moved) { lowest = std::min<int>(lowest, bytes_[RankPlacement(moved)]); };
    // A piece of t that lands at or below top: the run of F - top + e, where
    // t - from + top gives the offset.
    const PlacementSet freeBelow = empty & tier.atOrBelowTop;
    const auto landingsBelow = [&](PlacementSet reach) {
      // Only a hop down or left lands at top or below.
      return (((s & (reach >> BoardFiles)) >> BoardFiles) | ((s & ((reach & ~FilesCDSet) >> 1)) >> 1)) & freeBelow;
    };
    const std::array<PlacementSet, 3> reach = {inRun.Reach(offset, 0), inRun.Reach(offset, 1), inRun.Reach(offset, 2)};
    const std::array<PlacementSet, 3> landings =
        (reach[0] | reach[1] | reach[2]) == 0
            ? std::array<PlacementSet, 3>{}
            : std::array<PlacementSet, 3>{landingsBelow(reach[0]), landingsBelow(reach[1]), landingsBelow(reach[2])};
    if ((landings[0] | landings[1] | landings[2]) != 0) {
      for (std::size_t i = 0; i < 3; ++i) {
        if (landings[i] == 0) continue;
        const PlacementSet start = reach[i] & top3;
        const int from = LowestBit(start);
        const int32_t newOffset = OffsetOfTriple((top3 & ~start) | tier.topBit);
        for (PlacementSet e = MoreChainEnds(s, from, reach[i], landings[i]); e != 0;) {
          const int to = PopLowestBit(e);
          if (to < tier.top)
            lowest = std::min<int>(lowest, bytes_[RunWithTopMovedTo(tier.low, tier.top, to) + newOffset]);
          else
            visit(s ^ start ^ SquareBit(to));
        }
      }
    }
    // A piece y of F that lands above q: the run of F - y + q, where
    // t - q + e gives the offset.
    const PlacementSet freeHigh = empty & tier.high;
    const auto hopsUpOrRight = [&](PlacementSet overUp, PlacementSet overRight) {
      return (((s & overUp) << BoardFiles) | ((s & overRight) << 1)) & freeHigh;
    };
    if (hopsUpOrRight(tier.overUp, tier.overRight) == 0) return lowest;
    const PlacementSet aboveQ = top3 & ~SquareBit(tier.q);
    for (int i = 0; i < tier.chainPieces; ++i) {
      const Tier::Chain& chain = tier.chains[static_cast<std::size_t>(i)];
      const PlacementSet landings = hopsUpOrRight(chain.overUp, chain.overRight);
      if (landings == 0) continue;
      const PlacementSet start = SquareBit(chain.from);
      for (PlacementSet e = MoreChainEnds(s, chain.from, chain.reached | start, landings); e != 0;) {
        const int to = PopLowestBit(e);
        if (to > tier.q) {
          lowest =
              std::min<int>(lowest, bytes_[RunWithQFor(chain.from, tier.q) + OffsetOfTriple(aboveQ | SquareBit(to))]);
        } else {
          visit(s ^ start ^ SquareBit(to));
        }
      }
    }
    return lowest;
  }

  // The start of the run of F - top + e, for a free square e below top.
  int32_t RunWithTopMovedTo(PlacementSet low, int top, int e) {
    int32_t& run = runWithTopMovedTo_[static_cast<std::size_t>(e)];
    if (run < 0) run = RankPlacement((low & ~SquareBit(top)) | SquareBit(e) | TopTriple);
    return run;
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
  std::array<int32_t, SquareCount> withoutPiece_{};  // the terms of F - y in the index, by y
  std::array<int32_t, SquareCount> runWithTopMovedTo_{};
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
            while (runStart < end) runStart += checker.CheckRun(runStart, 0, PositionCount);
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
  // Each placement checked is counted once, by its byte.
  for (const uint64_t count : countPerValue) report.checked += count;
  report.cancelled = cancelled();
  // Sound means every placement asked for was checked and none has a fault.
  uint64_t wanted = static_cast<uint64_t>(PositionCount);
  if (!only.empty())
    wanted = static_cast<uint64_t>(
        std::count_if(only.begin(), only.end(), [](int32_t index) { return index >= 0 && index < PositionCount; }));
  if (!report.cancelled && report.checked != wanted) {
    report.faults.insert(report.faults.begin(), "only " + std::to_string(report.checked) + " of " +
                                                    std::to_string(wanted) + " placements were checked");
    ++report.faultCount;
  }
  report.ok = report.faultCount == 0 && !report.cancelled;
  report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return report;
}

}  // namespace zv
