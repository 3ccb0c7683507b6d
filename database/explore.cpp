#include "database/explore.h"

namespace zv {

OptimalLineResult OptimalLine(const TPosition&, const THuf&) {
  OptimalLineResult result;
  result.error = "not written yet";
  return result;
}

std::vector<int64_t> CountPerDistance(const THuf&) { return {}; }

RandomPlacementResult RandomPlacementAtDistance(int, uint64_t, const THuf&) {
  RandomPlacementResult result;
  result.error = "not written yet";
  return result;
}

}  // namespace zv
