// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How hard a placement is beyond its distance. A placement at distance d may
// have thousands of optimal lines on which almost any sensible move keeps the
// optimum, or a handful on which several steps allow one move only. The
// database tells exactly which: the optimal sub-graph of a placement (every
// placement on an optimal line from it to the goal, with the optimal moves
// between them) is walked once, level by level from the placement down to the
// goal, and the measures are summed back up from the goal. At distance 21 the
// sub-graph holds 7,000 to 22,000 placements, so every measure takes
// milliseconds.
//
// Moves are the distinct placements a placement leads to, as play counts them:
// chains of hops that end on the same square are one move. legal(p) is their
// number; the optimal moves are those to distance d - 1. For p at distance d > 0:
//   lines(p)     = the sum of lines(s) over the optimal moves s; lines(goal) = 1.
//                  The number of distinct optimal lines, exact.
//   onlyMoves(p) = [p has exactly one optimal move] + the mean of onlyMoves(s)
//                  over the optimal moves s; onlyMoves(goal) = 0. The expected
//                  number of positions with a single optimal move along an
//                  optimal line drawn with every optimal move equally likely.
//   P(p)         = the sum of P(s) over the optimal moves s, over legal(p);
//                  P(goal) = 1. The chance that a player who picks uniformly
//                  among all legal moves follows an optimal line to the end.
//   bits(p)      = -log2 P(p), the rating.
//   band         = easy, medium or hard: the third of the placements at the
//                  same distance that bits(p) falls in, by the boundaries of
//                  BandBoundaryTable.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/moves.h"
#include "board/position.h"
#include "database/distance_bytes.h"
#include "database/explore.h"
#include "database/mapped_store.h"
#include "database/play.h"
#include "database/stores.h"

namespace zv {

// No placement is known to have more than 2^64 optimal lines (the most found
// have some 10^10), but the count stays exact past that.
__extension__ typedef unsigned __int128 LineCount;

std::string LineCountText(LineCount lines);  // in decimal

enum class Band { None, Easy, Medium, Hard };

// "easy", "medium", "hard"; empty for None (the goal, or a distance no
// placement has).
std::string_view BandName(Band band);
std::optional<Band> ParseBand(std::string_view name);

// One move of the optimal line the window shows (the top row of the analysis
// at every step, as OptimalLine follows it), with the choice it was made from.
struct DifficultyStep {
  SquareMove move;
  int optimal = 0;  // optimal moves of the position before the move
  int legal = 0;    // all its moves
  bool Only() const { return optimal == 1; }
};

struct Difficulty {
  bool ok = false;
  std::string error;  // the database has no way down, or p is not a placement
  int distance = 0;
  LineCount lines = 1;
  double onlyMoves = 0;
  double bits = 0;
  Band band = Band::None;
  int64_t placementsOnLines = 1;  // the sub-graph's size, p and the goal included
  std::vector<DifficultyStep> steps;
};

// From the mapped file, opened for any access; a damaged byte reads 0, the
// store notes it, and the answer is then not to be used.
Difficulty MeasureDifficulty(const TPosition& p, const MappedStore& store);
Difficulty MeasureDifficulty(const TPosition& p, const THuf& store);
Difficulty MeasureDifficulty(const TPosition& p, const DistanceBytes& store);
// From the database file's bytes, one per placement in index order.
Difficulty MeasureDifficulty(const TPosition& p, std::span<const uint8_t> distances);

// ---------------------------------------------------------------------------
// Bands

// Per distance, the bits at which the medium and the hard thirds begin:
// easy below mediumFrom, hard from hardFrom on. With many placements of
// equal bits a third cannot be exact; then the cut is put where it comes
// nearest, and medium may be empty (mediumFrom == hardFrom).
struct BandBoundaries {
  double mediumFrom = 0;
  double hardFrom = 0;
};

inline constexpr int MaxBandDistance = 21;  // the largest distance in the database

// The placements drawn per distance for the table. Up to BandWholeDistance,
// where the walks are short, and where a distance has no more placements,
// every placement is measured instead, so that the thirds are exact but for
// placements of equal bits, which are many at small distances.
inline constexpr int BandSampleSize = 500;
inline constexpr int BandWholeDistance = 5;
inline constexpr uint64_t BandSampleSeed = 20250611;

// [d] for d = 1..MaxBandDistance; [0] is unused.
extern const std::array<BandBoundaries, MaxBandDistance + 1> BandBoundaryTable;

// None for distance 0 and for distances beyond the table.
Band BandOf(int distance, double bits);

// The bits of the placements drawn at one distance, ascending.
struct DistanceSample {
  int distance = 0;
  int64_t population = 0;  // placements at that distance
  std::vector<double> bits;
  bool Whole() const { return static_cast<int64_t>(bits.size()) == population; }
};

// For each distance 1..MaxBandDistance: `perDistance` placements drawn
// uniformly without repeats, the same for the same seed; every placement up
// to distance `wholeUpTo` and where there are no more. Measured on every core.
// `distances` must be a complete, sound database.
std::vector<DistanceSample> DrawBandSample(std::span<const uint8_t> distances, int perDistance, int wholeUpTo,
                                           uint64_t seed);

// The cuts nearest to a third and two thirds of a sample's ascending bits
// that do not split placements of equal bits.
BandBoundaries BoundariesOfSample(std::span<const double> ascendingBits);

struct BandDrawResult {
  bool ok = false;
  TPosition position = EmptyBoard;
  Difficulty difficulty;
  std::string error;  // no placement at that distance, none in the band, or damage
};

// A placement drawn uniformly among those at exactly `distance` in `band`:
// placements at the distance are drawn uniformly until one falls in the band.
// The same seed gives the same placement. The file must be mapped (any
// access but Random); every byte is read, so damage anywhere is noted.
BandDrawResult RandomPlacementInBand(int distance, Band band, uint64_t seed, const MappedStore& store);
// The same draw from the packed store, the placements at the distance counted
// once for many draws; the same seed gives the same placement as above.
BandDrawResult RandomPlacementInBand(const DistanceSampler& sampler, Band band, uint64_t seed, const THuf& store);

// ---------------------------------------------------------------------------
// The only moves of a played line

struct OnlyMoveOnPath {
  int moveNumber = 0;  // from 1: the move played from a position with one optimal move
  bool found = false;  // that move was the optimal one
};

struct OnlyMovesOnPath {
  // The positions of the player's own path, each before a move the player
  // made, where exactly one move kept the optimum (their own distance, not
  // the puzzle's: after a lost move the optimum is counted anew).
  std::vector<OnlyMoveOnPath> positions;
  int Count() const { return static_cast<int>(positions.size()); }
  int Found() const;
};

// Plays the moves from `start` up to the first illegal one, as ScoreLine does.
OnlyMovesOnPath FindOnlyMovesOnPath(const TPosition& start, std::span<const SquareMove> moves,
                                    const DistanceOfIndex& distanceOf);

}  // namespace zv
