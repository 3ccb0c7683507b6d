// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/difficulty.h"

namespace zv {

// Drawn with DrawBandSample(database, BandSampleSize, BandWholeDistance,
// BandSampleSeed) from the complete database and cut by BoundariesOfSample; a
// test draws it again. Made by: difficulty_bench table DIR. Each row says how
// many placements the sample held of those at its distance, and how they fell
// into the thirds.
const std::array<BandBoundaries, MaxBandDistance + 1> BandBoundaryTable = {{
    {0, 0},
    {4.0874628412503391, 4.3219280948873626},  // 1: 14 of 14; easy 4, medium 4, hard 6
    {7.6538096638041484, 8.3219280948873617},  // 2: 142 of 142; easy 47, medium 47, hard 48
    {11.242077617152258, 12.137845030448391},  // 3: 1117 of 1117; easy 372, medium 373, hard 372
    {14.699200256522731, 16.097836373755921},  // 4: 7305 of 7305; easy 2434, medium 2432, hard 2439
    {18.26442907915154, 20.082013123384247},   // 5: 39868 of 39868; easy 13290, medium 13289, hard 13289
    {21.815332485749433, 24.243448036575778},  // 6: 500 of 183058; easy 167, medium 166, hard 167
    {25.480333807990213, 27.977832790506341},  // 7: 500 of 710769; easy 167, medium 166, hard 167
    {29.144620012082786, 31.975921525776645},  // 8: 500 of 2334137; easy 167, medium 166, hard 167
    {33.227466209772786, 36.251857511486968},  // 9: 500 of 6454388; easy 167, medium 166, hard 167
    {36.861945864464424, 40.007503964661197},  // 10: 500 of 14896850; easy 167, medium 166, hard 167
    {39.817174028535767, 43.380725790828933},  // 11: 500 of 28311806; easy 167, medium 166, hard 167
    {44.351071068987054, 47.623108401032077},  // 12: 500 of 43472383; easy 167, medium 166, hard 167
    {46.883900559326591, 50.792351434077901},  // 13: 500 of 52659917; easy 167, medium 166, hard 167
    {50.377526811261482, 54.483632763780399},  // 14: 500 of 48836748; easy 167, medium 166, hard 167
    {54.911751904781411, 58.657581989102681},  // 15: 500 of 33440230; easy 167, medium 166, hard 167
    {57.618253761318577, 61.637644152348599},  // 16: 500 of 16224443; easy 167, medium 166, hard 167
    {60.79842822189169, 64.053698330739181},   // 17: 500 of 5333460; easy 167, medium 166, hard 167
    {63.507767075357876, 67.501794267332528},  // 18: 500 of 1127607; easy 167, medium 166, hard 167
    {66.39279593738172, 69.606843476993291},   // 19: 500 of 142681; easy 167, medium 166, hard 167
    {68.640232193048732, 71.785081179028495},  // 20: 500 of 9664; easy 167, medium 166, hard 167
    {70.504924647303454, 73.046412804737528},  // 21: 268 of 268; easy 89, medium 90, hard 89
}};

}  // namespace zv
