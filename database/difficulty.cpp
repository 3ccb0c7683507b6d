// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/difficulty.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "board/placement_set.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "database/explore.h"
#include "database/worker_threads.h"

namespace zv {

namespace {

// Error texts name a placement by squares and by index, so that a damaged entry can be found both
// on the board and in the store.
std::string PlacementText(PlacementSet s) {
  return SquaresText(ToPosition(s)) + " (index " + std::to_string(RankPlacement(s)) + ")";
}

// The database file's bytes as a store.
struct ByteStore {
  // Borrowed, not owned, and without a length: the bytes must outlive the store, and GetValue
  // indexes them unchecked.
  const uint8_t* bytes;
  int GetValue(int32_t index) const { return bytes[static_cast<std::size_t>(index)]; }
};

// The distances of n placements. Each is a read far from the others, so
// each is asked for a few reads ahead of being waited on.
constexpr int ReadAhead = 16;

// This overload goes through GetValue alone and does no read-ahead.
void ReadDistances(const DistanceBytes& store, const int32_t* indices, int n, int* values) {
  for (int k = 0; k < n; ++k) values[k] = store.GetValue(indices[k]);
}

void ReadDistances(const ByteStore& store, const int32_t* indices, int n, int* values) {
  for (int k = 0; k < n; ++k) {
    // The bound keeps the look-ahead inside `indices`. With n = 20 the steps k = 0 to 3 ask for
    // entries 16 to 19; the later steps have nothing left to ask for.
    if (k + ReadAhead < n) __builtin_prefetch(store.bytes + indices[k + ReadAhead]);
    values[k] = store.GetValue(indices[k]);
  }
}

void ReadDistances(const MappedStore& store, const int32_t* indices, int n, int* values) {
  // Without a byte array there is nothing to prefetch, so the whole batch goes to the store in one
  // call.
  if (store.Bytes() == nullptr) {
    store.GetValues(indices, static_cast<std::size_t>(n), values);
    return;
  }
  for (int k = 0; k < n; ++k) {
    if (k + ReadAhead < n) store.Prefetch(indices[k + ReadAhead]);
    values[k] = store.GetValue(indices[k]);
  }
}

void ReadDistances(const THuf& store, const int32_t* indices, int n, int* values) {
  for (int k = 0; k < n; ++k) {
    // Eight consecutive placements share one group of GroupBytes bytes, so the address comes from
    // the group number: index 17 lies in group 2, at 2 * GroupBytes.
    if (k + ReadAhead < n)
      __builtin_prefetch(store.Bytes() + static_cast<std::size_t>(indices[k + ReadAhead] / 8) * THuf::GroupBytes);
    values[k] = store.GetValue(indices[k]);
  }
}

// Node numbers of one level of the sub-graph by placement index: open
// addressing, as a level is filled once and then dropped.
class LevelTable {
 public:
  // Empties the table and sizes it to the smallest power of two, at least 64, that holds
  // `expected` entries at most half full: 100 entries give 256 slots. The power of two matters,
  // because probing wraps with a mask of size - 1.
  void Clear(std::size_t expected) {
    std::size_t size = 64;
    while (size < 2 * expected) size *= 2;
    keys_.assign(size, Empty);
    // Old values may stay behind: a value is read only where its key matches, and every key has
    // just been reset.
    values_.resize(size);
    used_ = 0;
  }

  // The node of `index`, or `added` when the index is new.
  uint32_t FindOrAdd(int32_t index, uint32_t added, bool& isNew) {
    // Growing before the table gets more than half full leaves empty slots, which is what ends the
    // probing loop below. The slot must be computed after this, since it depends on the size.
    if (2 * (used_ + 1) > keys_.size()) Grow();
    std::size_t slot = Slot(index);
    while (keys_[slot] != Empty) {
      if (keys_[slot] == index) {
        isNew = false;
        return values_[slot];
      }
      slot = (slot + 1) & (keys_.size() - 1);
    }
    keys_[slot] = index;
    values_[slot] = added;
    ++used_;
    isNew = true;
    return added;
  }

 private:
  // Cannot clash with a stored key, because placement indices count from 0.
  static constexpr int32_t Empty = -1;

  // Multiplicative hashing: the product's upper half is the well-mixed one, so its bits are
  // shifted down before the mask picks as many as the table needs.
  std::size_t Slot(int32_t index) const {
    const uint64_t hash = static_cast<uint64_t>(static_cast<uint32_t>(index)) * 0x9e3779b97f4a7c15ull;
    return static_cast<std::size_t>(hash >> 32) & (keys_.size() - 1);
  }

  // Doubles the table and places every entry anew, as its slot depends on the size. The keys are
  // already distinct, so only an empty slot is looked for, and used_ stays as it is.
  void Grow() {
    std::vector<int32_t> keys = std::move(keys_);
    std::vector<uint32_t> values = std::move(values_);
    keys_.assign(keys.size() * 2, Empty);
    values_.resize(keys_.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
      if (keys[k] == Empty) continue;
      std::size_t slot = Slot(keys[k]);
      while (keys_[slot] != Empty) slot = (slot + 1) & (keys_.size() - 1);
      keys_[slot] = keys[k];
      values_[slot] = values[k];
    }
  }

  std::vector<int32_t> keys_;
  std::vector<uint32_t> values_;
  std::size_t used_ = 0;
};

// One placement of the sub-graph. Its children are the slice children[firstChild, firstChild +
// childCount); `legal` and the slice are filled only when WalkSubGraph expands the node's level,
// so they stay 0 at the bottom.
struct SubGraphNode {
  PlacementSet set = 0;
  int32_t index = 0;
  // The number of distinct placements one move away, optimal or not.
  int legal = 0;
  uint32_t firstChild = 0;  // in SubGraph::children
  uint32_t childCount = 0;  // its optimal moves; 0 for the goal
};

// The optimal sub-graph, level after level: node 0 is the placement, its
// optimal moves come next, and so on down to the goal, so every node's
// children have higher numbers than the node.
struct SubGraph {
  std::vector<SubGraphNode> nodes;
  // Node numbers, one entry per optimal move. A node reached from several parents appears once for
  // each of them.
  std::vector<uint32_t> children;
};

// Expands one distance at a time from `start` to 0, keeping only moves that lower the distance by
// exactly one. Returns an empty string on success, else a message, in which case the graph is left
// half built and must not be used.
template <typename Store>
std::string WalkSubGraph(PlacementSet start, int distance, const Store& store, SubGraph& graph) {
  graph.nodes.assign(1, SubGraphNode{start, RankPlacement(start)});
  graph.children.clear();
  // One level's table is enough to merge equal placements: a placement has one distance, so it
  // cannot turn up on two levels.
  LevelTable next;
  // The moves of a whole level, read together.
  std::vector<PlacementSet> sets;
  std::vector<int32_t> indices;
  std::vector<int> values;
  std::size_t levelBegin = 0;
  // Here nodes [levelBegin, levelEnd) are those at distance k. For a start at distance 0 the loop
  // is skipped and the start itself meets the goal check at the end.
  for (int k = distance; k >= 1; --k) {
    // Fixed before the children are appended, since they go to the end of the same vector.
    const std::size_t levelEnd = graph.nodes.size();
    sets.clear();
    indices.clear();
    // First pass: gather the successors of all the level's nodes, so that their distances can be
    // read in one batch. The second pass walks them in the same order and uses `legal` to tell
    // where each node's share ends.
    for (std::size_t u = levelBegin; u < levelEnd; ++u) {
      const SuccessorSets successors = DistinctSuccessors(graph.nodes[u].set);
      graph.nodes[u].legal = successors.count;
      for (const PlacementSet s : successors) {
        sets.push_back(s);
        indices.push_back(RankPlacement(s));
      }
    }
    values.resize(indices.size());
    ReadDistances(store, indices.data(), static_cast<int>(indices.size()), values.data());
    // Four children per node is only a starting size; the table grows when a level has more.
    next.Clear(4 * (levelEnd - levelBegin));
    std::size_t j = 0;
    for (std::size_t u = levelBegin; u < levelEnd; ++u) {
      const auto firstChild = static_cast<uint32_t>(graph.children.size());
      for (const std::size_t end = j + static_cast<std::size_t>(graph.nodes[u].legal); j < end; ++j) {
        // Moves can be undone, so neighbouring distances differ by at most one. At k = 10 a value
        // of 9 is an optimal move, 10 or 11 is passed over, and 8 proves that one of the two
        // values is wrong.
        if (values[j] < k - 1)
          return "the database is damaged: " + PlacementText(graph.nodes[u].set) + " at distance " + std::to_string(k) +
                 " has a move to distance " + std::to_string(values[j]);
        if (values[j] != k - 1) continue;
        bool isNew = false;
        // The number offered is the one the push_back on the next line gives, so nothing may be
        // appended in between.
        const uint32_t child = next.FindOrAdd(indices[j], static_cast<uint32_t>(graph.nodes.size()), isNew);
        if (isNew) graph.nodes.push_back(SubGraphNode{sets[j], indices[j]});
        graph.children.push_back(child);
      }
      // The reference is taken only now, because the push_backs above may have moved the nodes.
      SubGraphNode& node = graph.nodes[u];
      node.firstChild = firstChild;
      node.childCount = static_cast<uint32_t>(graph.children.size()) - firstChild;
      // A placement at distance k >= 1 must have a neighbour at k - 1. This check also guarantees
      // that, after a successful walk, only the goal has no children.
      if (node.childCount == 0)
        return "the database has no way down from " + PlacementText(node.set) + " at distance " + std::to_string(k) +
               ": none of its moves leads to distance " + std::to_string(k - 1) + "; the database is damaged";
    }
    levelBegin = levelEnd;
  }
  // Whatever reads 0 at the bottom must be the goal.
  for (std::size_t u = levelBegin; u < graph.nodes.size(); ++u)
    if (graph.nodes[u].index != GoalIndex)
      return "the database reads 0 for " + PlacementText(graph.nodes[u].set) +
             ", which is not the goal: the database is incomplete or damaged";
  return {};
}

// The first optimal move in generation order at every step: the top row of
// the analysis, whose exchange sort leaves the first of the best in front.
std::vector<DifficultyStep> TopRowSteps(const SubGraph& graph) {
  std::vector<DifficultyStep> steps;
  auto moves = std::make_unique<MoveSquaresList>();
  uint32_t u = 0;
  // Ends at the goal, the only node without children in a graph that WalkSubGraph accepted.
  while (graph.nodes[u].childCount > 0) {
    const SubGraphNode& node = graph.nodes[u];
    GenerateMoveSquares(node.set, *moves);
    // `next == u` stands for "not found yet": children have higher numbers than their parent, so
    // no child can be mistaken for it.
    uint32_t next = u;
    for (const MoveSquares move : *moves) {
      // Toggling both squares empties the one and fills the other, which gives the placement after
      // the move.
      const int32_t index = RankPlacement(node.set ^ SquareBit(move.from) ^ SquareBit(move.to));
      for (uint32_t c = 0; c < node.childCount && next == u; ++c)
        if (graph.nodes[graph.children[node.firstChild + c]].index == index) next = graph.children[node.firstChild + c];
      if (next == u) continue;
      steps.push_back({SquareMove{CellOfPlayableIndex(move.from), CellOfPlayableIndex(move.to)},
                       static_cast<int>(node.childCount), node.legal});
      break;
    }
    // Progress depends on GenerateMoveSquares listing at least one of the moves whose placements
    // DistinctSuccessors gave; the step then goes to a higher number.
    u = next;
  }
  return steps;
}

// Builds the optimal sub-graph of the placement and evaluates it from the goal upwards. `ok` is
// set only at the end, so after an early return just `error`, and perhaps `distance`, mean
// something.
template <typename Store>
Difficulty Measure(const TPosition& p, const Store& store) {
  Difficulty result;
  const int pieces = PieceCount(p);
  // Comes before any conversion, as the placement index is defined only for boards with this
  // number of pieces.
  if (pieces != PiecesInPlacement) {
    result.error =
        "not a placement: " + std::to_string(pieces) + " pieces instead of " + std::to_string(PiecesInPlacement);
    return result;
  }
  const PlacementSet start = ToPlacementSet(p);
  const int32_t startIndex = RankPlacement(start);
  ReadDistances(store, &startIndex, 1, &result.distance);
  // Kept between calls to reuse its memory, one per thread because DrawBandSample measures on
  // several at once. WalkSubGraph resets it first.
  thread_local SubGraph graph;
  result.error = WalkSubGraph(start, result.distance, store, graph);
  if (!result.error.empty()) return result;

  const std::size_t n = graph.nodes.size();
  // The starting values are those of the goal: one line (the empty one), certain success, no
  // only-moves.
  std::vector<LineCount> lines(n, 1);
  std::vector<double> chance(n, 1.0);
  std::vector<double> onlyMoves(n, 0.0);
  // Descending numbers visit the children before their parents, so each sum below uses finished
  // values.
  for (std::size_t u = n; u-- > 0;) {
    const SubGraphNode& node = graph.nodes[u];
    if (node.childCount == 0) continue;  // the goal
    LineCount lineSum = 0;
    double chanceSum = 0;
    double onlySum = 0;
    for (uint32_t c = 0; c < node.childCount; ++c) {
      const uint32_t child = graph.children[node.firstChild + c];
      // The number of lines can grow exponentially with the distance, so the sum is checked
      // instead of being left to wrap around.
      if (__builtin_add_overflow(lineSum, lines[child], &lineSum)) {
        result.error = "more than 2^128 optimal lines lead from " + PlacementText(node.set) + " to the goal";
        return result;
      }
      chanceSum += chance[child];
      onlySum += onlyMoves[child];
    }
    lines[u] = lineSum;
    // The chance that uniformly random legal moves follow an optimal line to the goal: each
    // optimal move is picked with 1 / legal. With 20 legal moves, two of them optimal with chances
    // 0.1 and 0.05, it is 0.15 / 20 = 0.0075.
    chance[u] = chanceSum / node.legal;
    // The expected number of positions with a single optimal move along a line that picks evenly
    // among the optimal ones. Two children with 1 and 2 give 1.5; a parent whose only child has
    // 1.5 gets 2.5.
    onlyMoves[u] = (node.childCount == 1 ? 1.0 : 0.0) + onlySum / node.childCount;
  }
  result.ok = true;
  result.lines = lines[0];
  result.onlyMoves = onlyMoves[0];
  // A chance of 1/8 gives 3 bits. Certainty is handled apart, since negating log2(1) would give
  // -0.0.
  result.bits = chance[0] >= 1.0 ? 0.0 : -std::log2(chance[0]);
  result.band = BandOf(result.distance, result.bits);
  // Counts the start and the goal too.
  result.placementsOnLines = static_cast<int64_t>(n);
  result.steps = TopRowSteps(graph);
  return result;
}

}  // namespace

// Collects the digits from the lowest up and reverses them. The test comes at the end of the loop
// so that 0 gives "0" and not an empty text.
std::string LineCountText(LineCount lines) {
  std::string digits;
  do {
    digits += static_cast<char>('0' + static_cast<int>(lines % 10));
    lines /= 10;
  } while (lines != 0);
  return {digits.rbegin(), digits.rend()};
}

std::string_view BandName(Band band) {
  switch (band) {
    case Band::Easy:
      return "easy";
    case Band::Medium:
      return "medium";
    case Band::Hard:
      return "hard";
    case Band::None:
      break;
  }
  return "";
}

// Matches the exact lower-case names. Band::None is not tried, so its empty name is not accepted.
std::optional<Band> ParseBand(std::string_view name) {
  for (const Band band : {Band::Easy, Band::Medium, Band::Hard})
    if (name == BandName(band)) return band;
  return std::nullopt;
}

Difficulty MeasureDifficulty(const TPosition& p, const MappedStore& store) { return Measure(p, store); }

Difficulty MeasureDifficulty(const TPosition& p, const THuf& store) { return Measure(p, store); }

Difficulty MeasureDifficulty(const TPosition& p, const DistanceBytes& store) { return Measure(p, store); }

// Only the pointer is passed on, so the span must hold a byte for every placement index, not just
// for a part.
Difficulty MeasureDifficulty(const TPosition& p, std::span<const uint8_t> distances) {
  return Measure(p, ByteStore{distances.data()});
}

Band BandOf(int distance, double bits) {
  // Also keeps the table lookup below in range.
  if (distance < 1 || distance > MaxBandDistance) return Band::None;
  const BandBoundaries& b = BandBoundaryTable[static_cast<std::size_t>(distance)];
  // A boundary belongs to the band above it: bits equal to mediumFrom are already medium, and bits
  // equal to hardFrom hard.
  if (bits < b.mediumFrom) return Band::Easy;
  return bits < b.hardFrom ? Band::Medium : Band::Hard;
}

// Splits a sample, which must be sorted ascending, as near to thirds as equal values allow. For 1
// 2 2 2 3 4 the cuts fall after one and after four values, so medium starts at 2 and hard at 3.
BandBoundaries BoundariesOfSample(std::span<const double> ascendingBits) {
  const std::size_t n = ascendingBits.size();
  // Cut i puts the first i values below it; a cut may not fall between equal values.
  const auto canCut = [&](std::size_t i) { return i == 0 || i == n || ascendingBits[i - 1] < ascendingBits[i]; };
  const auto nearestCut = [&](std::size_t from, std::size_t thirds) {
    std::size_t best = n;
    uint64_t bestGap = std::numeric_limits<uint64_t>::max();
    for (std::size_t i = from; i <= n; ++i) {
      if (!canCut(i)) continue;
      // Comparing 3 * i with thirds * n avoids fractions of n.
      const auto gap =
          static_cast<uint64_t>(std::llabs(static_cast<long long>(3 * i) - static_cast<long long>(thirds * n)));
      // Strictly less, so of two equally near cuts the lower one wins. The cut at n is always
      // allowed, so some cut is always found.
      if (gap < bestGap) {
        best = i;
        bestGap = gap;
      }
    }
    return best;
  };
  const auto valueAt = [&](std::size_t i) {
    // A cut at the very end leaves the band above it empty: no finite value reaches infinity. An
    // empty sample gets infinity for both boundaries.
    return i < n ? ascendingBits[i] : std::numeric_limits<double>::infinity();
  };
  const std::size_t medium = nearestCut(0, 1);
  // Searching from the medium cut keeps the boundaries in order. Both may coincide, which leaves
  // the medium band empty.
  const std::size_t hard = nearestCut(medium, 2);
  return {valueAt(medium), valueAt(hard)};
}

std::vector<DistanceSample> DrawBandSample(std::span<const uint8_t> distances, int perDistance, int wholeUpTo,
                                           uint64_t seed) {
  std::array<int64_t, 256> population{};
  for (const uint8_t d : distances) ++population[d];

  // The ranks drawn at each distance (the n-th placement at that distance in
  // index order), ascending, then found in one pass over the bytes.
  std::array<std::vector<int64_t>, 256> ranks;
  // One generator serves all the distances in turn, so changing how many are drawn at one distance
  // also changes the draws at later ones.
  UniformRanks uniform(seed);
  for (int d = 1; d <= MaxBandDistance; ++d) {
    std::vector<int64_t>& wanted = ranks[static_cast<std::size_t>(d)];
    const int64_t count = population[static_cast<std::size_t>(d)];
    // Taking everything when there are no more than perDistance also ensures that the loop below
    // can find enough different ranks and ends.
    if (d <= wholeUpTo || count <= perDistance) {
      for (int64_t r = 0; r < count; ++r) wanted.push_back(r);
      continue;
    }
    // Repeated ranks are dropped at once and drawn again, until perDistance different ones are
    // there, in ascending order.
    while (static_cast<int>(wanted.size()) < perDistance) {
      wanted.push_back(uniform.Next(count));
      std::sort(wanted.begin(), wanted.end());
      wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    }
  }
  std::array<std::vector<int32_t>, 256> drawn;
  std::array<int64_t, 256> seen{};
  std::array<std::size_t, 256> nextWanted{};
  std::array<int64_t, 256> nextRank;
  // -1 never matches, because `seen` counts from 0; it marks a distance with nothing more to take.
  for (std::size_t d = 0; d < 256; ++d) nextRank[d] = ranks[d].empty() ? -1 : ranks[d][0];
  for (std::size_t i = 0; i < distances.size(); ++i) {
    const uint8_t d = distances[i];
    // The count before the increment is this placement's rank at its distance. With ranks 0 and 4
    // wanted, the first and the fifth placement at that distance are taken.
    if (seen[d]++ != nextRank[d]) continue;
    drawn[d].push_back(static_cast<int32_t>(i));
    nextRank[d] = ++nextWanted[d] < ranks[d].size() ? ranks[d][nextWanted[d]] : -1;
  }

  // The walks are independent: they share the cores, each claiming the next.
  std::vector<int32_t> all;
  for (int d = 1; d <= MaxBandDistance; ++d)
    all.insert(all.end(), drawn[static_cast<std::size_t>(d)].begin(), drawn[static_cast<std::size_t>(d)].end());
  // Sized beforehand, so that each worker writes only the elements it claimed and no lock is
  // needed.
  std::vector<double> bits(all.size());
  std::atomic<std::size_t> nextWalk{0};
  RunOnWorkers(
      WorkerCount(0), std::chrono::milliseconds(100),
      [&](int) {
        // fetch_add hands every number to one worker only; a worker stops at its first number past
        // the end.
        for (std::size_t k; (k = nextWalk.fetch_add(1)) < all.size();) {
          TPosition p;
          UnrankPosition(all[k], p);
          bits[k] = MeasureDifficulty(p, distances).bits;
        }
      },
      [] {});

  std::vector<DistanceSample> samples;
  std::size_t k = 0;
  for (int d = 1; d <= MaxBandDistance; ++d) {
    DistanceSample sample;
    sample.distance = d;
    sample.population = population[static_cast<std::size_t>(d)];
    // `all` was joined distance by distance, so the same counts cut `bits` back into the
    // distances.
    const std::size_t count = drawn[static_cast<std::size_t>(d)].size();
    sample.bits.assign(bits.begin() + static_cast<std::ptrdiff_t>(k),
                       bits.begin() + static_cast<std::ptrdiff_t>(k + count));
    k += count;
    // Ascending, as BoundariesOfSample requires; from here on a value can no longer be matched to
    // its placement.
    std::sort(sample.bits.begin(), sample.bits.end());
    samples.push_back(std::move(sample));
  }
  return samples;
}

namespace {

std::string CheckBandRequest(int distance, Band band) {
  if (distance >= 1 && distance <= MaxBandDistance && band != Band::None) return {};
  return "bands are known for distances 1 to " + std::to_string(MaxBandDistance) + ", not " + std::to_string(distance);
}

// Draws n uniformly in 0..total-1 until the placement nthIndex(n) is in the
// band. A band holds about a third of the placements at its distance, so this
// ends after three draws on average; MaxDraws fail only for a band that the
// database does not fill (one not built as the table's was).
template <typename Store, typename NthIndex>
BandDrawResult DrawUntilInBand(int distance, Band band, uint64_t seed, int64_t total, const NthIndex& nthIndex,
                               const Store& store) {
  // With a third of the placements in the band, 200 misses in a row have a chance of (2/3)^200,
  // about 10^-35.
  constexpr int MaxDraws = 200;
  BandDrawResult result;
  UniformRanks uniform(seed);
  for (int draw = 0; draw < MaxDraws; ++draw) {
    TPosition p;
    UnrankPosition(nthIndex(uniform.Next(total)), p);
    Difficulty measured = MeasureDifficulty(p, store);
    // A failed measurement points to the database, not to an unlucky draw, so it ends the search
    // instead of using up another draw.
    if (!measured.ok) {
      result.error = measured.error;
      return result;
    }
    if (measured.band != band) continue;
    result.ok = true;
    result.position = p;
    result.difficulty = std::move(measured);
    return result;
  }
  result.error = "none of " + std::to_string(MaxDraws) + " placements drawn at distance " + std::to_string(distance) +
                 " is " + std::string(BandName(band)) + "; the database does not fill that band";
  return result;
}

}  // namespace

BandDrawResult RandomPlacementInBand(int distance, Band band, uint64_t seed, const MappedStore& store) {
  BandDrawResult result;
  result.error = CheckBandRequest(distance, band);
  if (!result.error.empty()) return result;
  const uint8_t* bytes = store.Bytes();
  if (bytes == nullptr) {
    result.error = "the database is not mapped";
    return result;
  }
  // Counted as RandomPlacementAtDistance counts them, so that the first draw
  // of a seed is the placement it gives.
  const MappedDistanceCounts counts = CountAtDistance(store, distance);
  if (!counts.error.empty()) {
    result.error = counts.error;
    return result;
  }
  const auto nthAtDistance = [&](int64_t n) { return counts.NthIndex(bytes, n); };
  result = DrawUntilInBand(distance, band, seed, counts.total, nthAtDistance, store);
  // Asked after the draws, because damage may come to light only while they read. It overrides a
  // success; position and difficulty may still be filled in, so callers must go by `ok`.
  if (store.Damaged()) {
    result.ok = false;
    result.error = store.DescribeDamage();
  }
  return result;
}

BandDrawResult RandomPlacementInBand(const DistanceSampler& sampler, Band band, uint64_t seed, const THuf& store) {
  BandDrawResult result;
  result.error = CheckBandRequest(sampler.Distance(), band);
  if (!result.error.empty()) return result;
  // Must precede the draw, as there is no number in 0..total-1 when total is 0.
  if (sampler.Count() == 0) {
    result.error = "no placement is at distance " + std::to_string(sampler.Distance());
    return result;
  }
  return DrawUntilInBand(
      sampler.Distance(), band, seed, sampler.Count(), [&sampler](int64_t n) { return sampler.NthIndex(n); }, store);
}

int OnlyMovesOnPath::Found() const {
  return static_cast<int>(std::count_if(positions.begin(), positions.end(), [](auto p) { return p.found; }));
}

OnlyMovesOnPath FindOnlyMovesOnPath(const TPosition& start, std::span<const SquareMove> moves,
                                    const DistanceOfIndex& distanceOf) {
  OnlyMovesOnPath result;
  TPosition position = start;
  // Numbers the moves from 1 and counts those not recorded too, so a result refers to its place in
  // `moves`.
  int number = 0;
  for (const SquareMove& move : moves) {
    ++number;
    TPosition after = position;
    // The first move that cannot be applied ends the walk; what was found before it is kept.
    if (PieceCount(position) != PiecesInPlacement || !ApplyMove(after, move)) break;
    const int distance = distanceOf(RankPosition(position));
    // At the goal no move can lower the distance.
    if (distance > 0) {
      int optimal = 0;
      // Returning true stops the visit: a second optimal move already settles that the position
      // has no only-move. The count relies on each successor being visited once.
      ForEachSuccessorSet(ToPlacementSet(position), [&](PlacementSet next) {
        optimal += distanceOf(RankPlacement(next)) == distance - 1 ? 1 : 0;
        return optimal > 1;
      });
      // With a single optimal successor, a played move that lowers the distance by one must be
      // that move, so comparing distances is enough.
      if (optimal == 1) result.positions.push_back({number, distanceOf(RankPosition(after)) == distance - 1});
    }
    // The walk follows the moves as played, whether optimal or not, so later positions are judged
    // from where the player really stood.
    position = after;
  }
  return result;
}

}  // namespace zv
