// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "board/moves.h"
#include "board/position_index.h"
#include "board/position_text.h"

namespace zv {
namespace {

// Times ranking, unranking and successor generation with Google Benchmark, and checks ranking
// against unranking over the whole index range. The rank and unrank loops both take their 1024
// indices from here: the fixed seed gives them the same sequence on every run, and the drawing is
// done before the timed loop starts. The sweep visits the indices in order instead, so its time
// per item is not comparable with theirs.
std::vector<int32_t> RandomIndices(std::size_t count) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> pick(0, PositionCount - 1);
  std::vector<int32_t> indices(count);
  for (int32_t& i : indices) i = pick(random);
  return indices;
}

void BM_RankPosition(benchmark::State& state) {
  std::vector<TPosition> positions;
  for (int32_t i : RandomIndices(1024)) UnrankPosition(i, positions.emplace_back());
  std::size_t k = 0;
  for (auto _ : state) {
    // Masking with 1023 wraps k from 1024 back to 0, which works only because the list holds a
    // power of two; change both numbers together.
    benchmark::DoNotOptimize(RankPosition(positions[k++ & 1023]));
  }
}
BENCHMARK(BM_RankPosition);

void BM_UnrankPosition(benchmark::State& state) {
  const std::vector<int32_t> indices = RandomIndices(1024);
  TPosition p;
  std::size_t k = 0;
  for (auto _ : state) {
    UnrankPosition(indices[k++ & 1023], p);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_UnrankPosition);

// A mid-game placement: half the pieces still at home, many steps and hops.
void BM_GenerateSuccessors(benchmark::State& state) {
  const TPosition p = ParsePosition("c3 e3 d4 e4 c5 e5 f6 d7 f7 g8").position;
  auto moves = std::make_unique<TMoveList>();
  for (auto _ : state) {
    GenerateSuccessors(p, *moves);
    benchmark::DoNotOptimize(moves->MoveCount);
  }
  GenerateSuccessors(p, *moves);
  state.counters["successors"] = moves->MoveCount;
}
BENCHMARK(BM_GenerateSuccessors);

// Every index of the database through unrank and back; "mismatches" must be 0.
void BM_IndexRoundTripSweep(benchmark::State& state) {
  int64_t mismatches = 0;
  for (auto _ : state) {
    TPosition p;
    for (int32_t index = 0; index < PositionCount; ++index) {
      UnrankPosition(index, p);
      // The whole condition is added as 0 or 1, so an index failing both tests still counts once.
      // The piece count catches a bad placement that happens to rank back to its own index.
      mismatches += RankPosition(p) != index || PieceCount(p) != PiecesInPlacement;
    }
  }
  state.counters["mismatches"] = static_cast<double>(mismatches);
  state.SetItemsProcessed(state.iterations() * PositionCount);
}
// One iteration already covers every index, so the library is kept from choosing a repeat count.
BENCHMARK(BM_IndexRoundTripSweep)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zv

BENCHMARK_MAIN();
