#include "database/difficulty.h"

namespace zv {

// Drawn with DrawBandSample(database, BandSampleSize, BandSampleSeed) from the
// complete database and cut by BoundariesOfSample; a test draws it again.
// Made by: difficulty_bench table DIR
const std::array<BandBoundaries, MaxBandDistance + 1> BandBoundaryTable = {{
    {0, 0},
}};

}  // namespace zv
