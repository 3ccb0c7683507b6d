// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Walking the database: the optimal line from a position to the goal, and
// placements of a chosen distance. Shared by the command line and the window.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "board/position.h"
#include "database/distance_bytes.h"
#include "database/mapped_store.h"
#include "database/stores.h"

namespace zv {

struct LineStep {
  std::string notation;  // "h5g5"
  TPosition after;
  int distanceLeft = 0;  // distance of `after` to the goal
};

struct OptimalLineResult {
  bool ok = false;
  std::vector<LineStep> steps;  // empty for the goal itself
  std::string error;            // when the store has no way down, or p is not a placement
};

// Follows, from p, the top row of the analysis table (the first of the best
// moves, as the window lists them) until the goal.
OptimalLineResult OptimalLine(const TPosition& p, const THuf& store);
// The same from the mapped file; a damaged byte reads 0, so the line then
// stops with an error and the store tells which byte it was.
OptimalLineResult OptimalLine(const TPosition& p, const MappedStore& store);
OptimalLineResult OptimalLine(const TPosition& p, const DistanceBytes& store);

// [d] = number of placements at distance d, over the whole store; the vector
// ends at the largest distance present.
std::vector<int64_t> CountPerDistance(const THuf& store);

// Ranks drawn uniformly in 0..total-1, the same for the same seed on every
// platform: the generator's output is fixed by the standard bit for bit, and
// std::uniform_int_distribution's is not. Every draw of a placement goes
// through it, so that one seed gives one placement whichever store it reads.
class UniformRanks {
 public:
  explicit UniformRanks(uint64_t seed) : generator_(seed) {}
  // total > 0
  int64_t Next(int64_t total);

 private:
  std::mt19937_64 generator_;
};

struct RandomPlacementResult {
  bool ok = false;
  TPosition position = EmptyBoard;
  std::string error;  // no placement at that distance
};

// A placement drawn uniformly among those at exactly `distance`.
RandomPlacementResult RandomPlacementAtDistance(int distance, uint64_t seed, const THuf& store);
// The same placement from the mapped file (opened for sequential access), in
// one pass over its bytes and a part of a second. Every byte is read: a byte above 31 anywhere is noted in
// the store, and the result is then not to be used.
RandomPlacementResult RandomPlacementAtDistance(int distance, uint64_t seed, const MappedStore& store);

// The placements at one distance in the mapped file, counted per block in
// one pass over its bytes, so that the n-th of them in index order is found
// from the counts and one block's bytes. Every byte is read: a byte above 31
// is noted in the store and reported as the error.
struct MappedDistanceCounts {
  int distance = 0;
  int64_t total = 0;
  std::vector<int64_t> perBlock;
  std::string error;  // damage, or no placement at that distance

  // n below total.
  int32_t NthIndex(const uint8_t* bytes, int64_t n) const;
};
MappedDistanceCounts CountAtDistance(const MappedStore& store, int distance);

// The placements at one distance, counted in one pass over the store so that
// many can be drawn cheaply afterwards. The store must outlive the sampler.
class DistanceSampler {
 public:
  DistanceSampler(const THuf& store, int distance);

  int Distance() const { return distance_; }
  int64_t Count() const { return total_; }

  // Index of the n-th placement at the distance in index order, n in 0..Count()-1.
  int32_t NthIndex(int64_t n) const;

  // Uniform among the placements at the distance; the same seed gives the
  // same placement on every platform.
  RandomPlacementResult Draw(uint64_t seed) const;

 private:
  const THuf& store_;
  int distance_;
  int64_t total_ = 0;
  std::vector<int64_t> countBeforeBlock_;  // matches in all blocks before block b
};

}  // namespace zv
