#include "database/difficulty.h"

namespace zv {

// Drawn with DrawBandSample(database, BandSampleSize, BandSampleSeed) from the
// complete database and cut by BoundariesOfSample; a test draws it again.
// Made by: difficulty_bench table DIR. Each row says how many placements the
// sample held of those at its distance, and how they fell into the thirds.
const std::array<BandBoundaries, MaxBandDistance + 1> BandBoundaryTable = {{
    {0, 0},
    {4.0874628412503391, 4.3219280948873626},  // 1: 14 of 14; easy 4, medium 4, hard 6
    {7.6538096638041484, 8.3219280948873617},  // 2: 142 of 142; easy 47, medium 47, hard 48
    {11.175813874521729, 12.094776308556504},  // 3: 500 of 1117; easy 167, medium 166, hard 167
    {14.892299722571838, 16.08826561779437},   // 4: 500 of 7305; easy 167, medium 166, hard 167
    {18.292667017260669, 20.040004415126816},  // 5: 500 of 39868; easy 167, medium 166, hard 167
    {22.099887548805548, 24.295746075136076},  // 6: 500 of 183058; easy 167, medium 166, hard 167
    {25.346980195565823, 27.832194480846923},  // 7: 500 of 710769; easy 167, medium 166, hard 167
    {29.327993631096369, 32.115504385090816},  // 8: 500 of 2334137; easy 167, medium 166, hard 167
    {33.312776943843019, 36.1567272158495},    // 9: 500 of 6454388; easy 167, medium 166, hard 167
    {36.842565155565993, 40.283150583415107},  // 10: 500 of 14896850; easy 167, medium 166, hard 167
    {40.921940073324343, 44.659680902733747},  // 11: 500 of 28311806; easy 167, medium 166, hard 167
    {43.583016651091619, 47.452556632746592},  // 12: 500 of 43472383; easy 167, medium 166, hard 167
    {47.889554970532664, 51.250770414374884},  // 13: 500 of 52659917; easy 167, medium 166, hard 167
    {51.450886120705647, 55.015034435813909},  // 14: 500 of 48836748; easy 167, medium 166, hard 167
    {54.556177468821332, 58.275490722345246},  // 15: 500 of 33440230; easy 167, medium 166, hard 167
    {57.50053986621618, 61.823762186775753},   // 16: 500 of 16224443; easy 167, medium 166, hard 167
    {59.734415367034636, 63.900178966292039},  // 17: 500 of 5333460; easy 167, medium 166, hard 167
    {63.514345945686898, 67.837609724398817},  // 18: 500 of 1127607; easy 167, medium 166, hard 167
    {66.409938447361384, 69.949847496218098},  // 19: 500 of 142681; easy 167, medium 166, hard 167
    {69.180970068623395, 72.217834573913422},  // 20: 500 of 9664; easy 167, medium 166, hard 167
    {70.504924647303454, 73.046412804737528},  // 21: 268 of 268; easy 89, medium 90, hard 89
}};

}  // namespace zv
