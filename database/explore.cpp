// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/explore.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "board/moves.h"
#include "board/placement_set.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "database/analysis.h"

namespace zv {

namespace {

// Answers questions that need a look at the stored distances: the optimal line down from a
// placement, the number of placements per distance, and a seeded random placement at a given
// distance. The line is followed by one template for three kinds of store. Random draws work in
// two passes: the first counts matches block by block, then UniformRanks picks a rank n and
// NthIndex rescans one block to find the n-th match in index order. The packed store is scanned in
// groups of slots, the mapped file byte by byte with a check for damage.
constexpr std::size_t GroupEntries = THuf::GroupEntries;
constexpr std::size_t GroupBytes = THuf::GroupBytes;
static_assert(THuf::GroupCount * GroupEntries == static_cast<std::size_t>(PositionCount),
              "the last group is full, so scans need no tail");

// Groups per block of the sampler: small enough that finding the n-th match
// by rescanning one block is instant, large enough that the table is tiny.
constexpr std::size_t BlockGroups = std::size_t{1} << 16;
// Rounded up, so that a final partial block is counted too: 65,537 groups would make 2 blocks.
// Scans of a block therefore clamp its end to GroupCount.
constexpr std::size_t BlockCount = (THuf::GroupCount + BlockGroups - 1) / BlockGroups;

// Matches of `distance` among the groups [first, last).
int64_t CountMatches(const uint8_t* bytes, std::size_t first, std::size_t last, int distance) {
  int64_t count = 0;
  for (std::size_t g = first; g < last; ++g) {
    const uint64_t bits = THuf::GroupBits(bytes + g * GroupBytes);
    for (std::size_t slot = 0; slot < GroupEntries; ++slot) count += THuf::SlotValue(bits, slot) == distance ? 1 : 0;
  }
  return count;
}

std::string PlacementText(const TPosition& p) {
  return SquaresText(p) + " (index " + std::to_string(RankPosition(p)) + ")";
}

// PlacementAnalysis::Finish is given the packed store as a pointer and the other two by reference;
// these overloads hide the difference, so that FollowTopRows needs only one body.
const THuf* AnalysisStore(const THuf& store) { return &store; }
const MappedStore& AnalysisStore(const MappedStore& store) { return store; }
const DistanceBytes& AnalysisStore(const DistanceBytes& store) { return store; }

// Replays the analysis from each placement reached and takes its first row, until the goal's index
// comes up. On an error the steps found so far stay in the result, but ok is not set. For the goal
// itself the loop does not run, and the result is ok with no steps.
template <typename Store>
OptimalLineResult FollowTopRows(const TPosition& p, const Store& store) {
  OptimalLineResult result;
  const int pieces = PieceCount(p);
  if (pieces != PiecesInPlacement) {
    result.error =
        "not a placement: " + std::to_string(pieces) + " pieces instead of " + std::to_string(PiecesInPlacement);
    return result;
  }
  // The top row of the table as the analysis orders it, without the rows'
  // texts and records.
  const auto analysis = std::make_unique<PlacementAnalysis>();
  TPosition current = p;
  int distance = store.GetValue(RankPosition(current));
  // Every step must lower the distance by exactly one, so the walk ends after
  // at most MaxPackedDistance steps and cannot go round in a loop.
  while (RankPosition(current) != GoalIndex) {
    if (distance == 0) {
      result.error = "the database reads 0 for " + PlacementText(current) +
                     ", which is not the goal: the database is incomplete or damaged";
      return result;
    }
    // The one analysis object is reused for every step: Start gives it the new placement, Finish
    // the store, and the rows are read only after both.
    analysis->Start(ToPlacementSet(current));
    analysis->Finish(AnalysisStore(store));
    if (analysis->MoveCount() == 0) {
      result.error = "no move from " + PlacementText(current);
      return result;
    }
    // The row names its squares by playable index while TPosition is indexed by cell, so both ends
    // are converted before the board is changed.
    const MoveSquares top = analysis->RowMove(0);
    const int from = CellOfPlayableIndex(top.from);
    const int to = CellOfPlayableIndex(top.to);
    const std::string notation = MoveText(SquareMove{from, to});
    // A row's total includes the move itself, so the distance left is one less. From distance 21 a
    // top row with total 21 leads to 20 and passes; a total of 22 leads to 21 and is reported as
    // damage.
    const int next = analysis->RowTotal(0) - 1;
    if (next != distance - 1) {
      result.error = "the database has no way down from " + PlacementText(current) + " at distance " +
                     std::to_string(distance) + ": its best move " + notation + " leads to distance " +
                     std::to_string(next) + "; the database is damaged";
      return result;
    }
    current[from] = EmptySquare;
    current[to] = Piece;
    result.steps.push_back({notation, current, next});
    distance = next;
  }
  result.ok = true;
  return result;
}

}  // namespace

// A plain remainder would favour small ranks, because 2^64 is rarely a multiple of total. Values
// from limit up are drawn again; limit is a multiple of total, so each remainder is equally
// likely. For total 10 the six highest values are rejected. The total must be positive, as it is
// the divisor.
int64_t UniformRanks::Next(int64_t total) {
  const auto bound = static_cast<uint64_t>(total);
  const uint64_t limit = std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % bound;
  uint64_t value = generator_();
  while (value >= limit) value = generator_();
  return static_cast<int64_t>(value % bound);
}

OptimalLineResult OptimalLine(const TPosition& p, const THuf& store) { return FollowTopRows(p, store); }

OptimalLineResult OptimalLine(const TPosition& p, const MappedStore& store) { return FollowTopRows(p, store); }

OptimalLineResult OptimalLine(const TPosition& p, const DistanceBytes& store) { return FollowTopRows(p, store); }

// The index into the result is the distance. Zero counts are dropped from the end only, so 1, 3,
// 0, 2, 0, 0 becomes 1, 3, 0, 2, and at least one entry remains.
std::vector<int64_t> CountPerDistance(const THuf& store) {
  // Separate tables for the slots, so that runs of equal distances do not
  // make every increment wait for the one before.
  std::array<std::array<int64_t, MaxPackedDistance + 1>, 4> tables{};
  const uint8_t* bytes = store.Bytes();
  for (std::size_t g = 0; g < THuf::GroupCount; ++g) {
    const uint64_t bits = THuf::GroupBits(bytes + g * GroupBytes);
    for (std::size_t slot = 0; slot < GroupEntries; ++slot)
      ++tables[slot % 4][static_cast<std::size_t>(THuf::SlotValue(bits, slot))];
  }
  std::vector<int64_t> counts(MaxPackedDistance + 1, 0);
  for (const auto& table : tables)
    for (std::size_t d = 0; d < counts.size(); ++d) counts[d] += table[d];
  while (counts.size() > 1 && counts.back() == 0) counts.pop_back();
  return counts;
}

DistanceSampler::DistanceSampler(const THuf& store, int distance) : store_(store), distance_(distance) {
  countBeforeBlock_.reserve(BlockCount);
  if (distance < 0 || distance > MaxPackedDistance) {
    countBeforeBlock_.assign(BlockCount, 0);
    return;
  }
  for (std::size_t b = 0; b < BlockCount; ++b) {
    // Pushed before the block is counted, so the entry leaves out the block's own matches: blocks
    // with 5, 0 and 4 matches give 0, 5, 5 and a total of 9. NthIndex relies on this.
    countBeforeBlock_.push_back(total_);
    const std::size_t first = b * BlockGroups;
    total_ += CountMatches(store.Bytes(), first, std::min(first + BlockGroups, THuf::GroupCount), distance);
  }
}

int32_t DistanceSampler::NthIndex(int64_t n) const {
  // Finds the first block with more than n matches before it; the n-th match, counted from 0, lies
  // in the block just ahead of that one. With 0, 5, 5 and n = 5 this is the third block, as the
  // empty second one is passed over. n must not be negative.
  const auto after = std::upper_bound(countBeforeBlock_.begin(), countBeforeBlock_.end(), n);
  const auto block = static_cast<std::size_t>(after - countBeforeBlock_.begin() - 1);
  int64_t left = n - countBeforeBlock_[block];
  const uint8_t* bytes = store_.Bytes();
  const std::size_t last = std::min((block + 1) * BlockGroups, THuf::GroupCount);
  for (std::size_t g = block * BlockGroups; g < last; ++g) {
    const uint64_t bits = THuf::GroupBits(bytes + g * GroupBytes);
    for (std::size_t slot = 0; slot < GroupEntries; ++slot) {
      if (THuf::SlotValue(bits, slot) != distance_) continue;
      // Slots follow index order within a group, so group and slot together give the placement's
      // index.
      if (left-- == 0) return static_cast<int32_t>(g * GroupEntries + slot);
    }
  }
  return NotAPlacement;  // n out of range
}

RandomPlacementResult DistanceSampler::Draw(uint64_t seed) const {
  RandomPlacementResult result;
  if (total_ == 0) {
    result.error = "no placement is at distance " + std::to_string(distance_);
    return result;
  }
  // The generator is built anew from the seed on each call, so repeated draws need different
  // seeds. The test above keeps a zero total away from Next.
  UnrankPosition(NthIndex(UniformRanks(seed).Next(total_)), result.position);
  result.ok = true;
  return result;
}

RandomPlacementResult RandomPlacementAtDistance(int distance, uint64_t seed, const THuf& store) {
  return DistanceSampler(store, distance).Draw(seed);
}

namespace {
constexpr std::size_t MappedBlock = std::size_t{1} << 16;
}  // namespace

MappedDistanceCounts CountAtDistance(const MappedStore& store, int distance) {
  MappedDistanceCounts counts;
  counts.distance = distance;
  const uint8_t* bytes = store.Bytes();
  const auto size = static_cast<std::size_t>(PositionCount);
  counts.perBlock.reserve(size / MappedBlock + 1);
  for (std::size_t first = 0; first < size; first += MappedBlock) {
    const std::size_t last = std::min(first + MappedBlock, size);
    uint8_t all = 0;
    int64_t count = 0;
    for (std::size_t i = first; i < last; ++i) {
      // The OR of a block is at least as large as its largest byte, so one comparison per block
      // cannot miss a value above MaxPackedDistance, and the inner loop stays free of branches for
      // it.
      all |= bytes[i];
      count += bytes[i] == distance ? 1 : 0;
    }
    counts.total += count;
    counts.perBlock.push_back(count);
    if (all <= MaxPackedDistance) continue;
    for (std::size_t i = first; i < last; ++i) store.GetValue(static_cast<int32_t>(i));  // notes the first
    counts.error = store.DescribeDamage();
    return counts;
  }
  // An empty distance is an error as well, so RandomPlacementAtDistance returns before it would
  // pass 0 to UniformRanks::Next.
  if (counts.total == 0) counts.error = "no placement is at distance " + std::to_string(distance);
  return counts;
}

// Here perBlock holds plain counts, not running sums, so whole blocks are subtracted from n in
// turn. With 5, 0, 4 and n = 7, n drops to 2 and the third match of the third block is returned.
// An n past the last match ends in -1.
int32_t MappedDistanceCounts::NthIndex(const uint8_t* bytes, int64_t n) const {
  std::size_t first = 0;
  for (const int64_t count : perBlock) {
    if (n < count) break;
    n -= count;
    first += MappedBlock;
  }
  for (std::size_t i = first; i < static_cast<std::size_t>(PositionCount); ++i)
    if (bytes[i] == distance && n-- == 0) return static_cast<int32_t>(i);
  return -1;
}

RandomPlacementResult RandomPlacementAtDistance(int distance, uint64_t seed, const MappedStore& store) {
  RandomPlacementResult result;
  const MappedDistanceCounts counts = CountAtDistance(store, distance);
  if (!counts.error.empty()) {
    result.error = counts.error;
    return result;
  }
  // As DistanceSampler draws: the n-th placement at the distance in index order.
  const int32_t index = counts.NthIndex(store.Bytes(), UniformRanks(seed).Next(counts.total));
  if (index < 0) return result;
  UnrankPosition(index, result.position);
  result.ok = true;
  return result;
}

}  // namespace zv
