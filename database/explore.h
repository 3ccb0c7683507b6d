#pragma once

// Walking the database: the optimal line from a position to the goal, and
// placements of a chosen distance. Shared by the command line and the window.

#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"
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

// [d] = number of placements at distance d, over the whole store.
std::vector<int64_t> CountPerDistance(const THuf& store);

struct RandomPlacementResult {
  bool ok = false;
  TPosition position = EmptyBoard;
  std::string error;  // no placement at that distance
};

// A placement drawn uniformly among those at exactly `distance`.
RandomPlacementResult RandomPlacementAtDistance(int distance, uint64_t seed, const THuf& store);

}  // namespace zv
