// SPDX-License-Identifier: GPL-3.0-or-later
// The difficulty measures on a finished database file, in this process.
//
//   difficulty_bench one [DIR] [RUNS]      the measures of the farthest
//                                          placement, 254186625: the file
//                                          opened in each of its three ways
//                                          and walked once, then walked again
//                                          and again on one mapping
//   difficulty_bench batch [DIR] [COUNT]   COUNT placements (default 20000)
//                                          drawn with a fixed seed: their
//                                          analyses against their analyses
//                                          and bits, as analyze --batch would
//                                          make them
//   difficulty_bench walks [DIR] [COUNT]   the first COUNT placements at
//                                          distance 20 (default 200)
//   difficulty_bench shares DIR D...       measures every placement at each
//                                          distance D: how the table's
//                                          boundaries split them
//   difficulty_bench draws [DIR] [COUNT]   as the window's Ctrl+N draws: the
//                                          packed store loaded, the placements
//                                          at distances 12 and 21 counted once,
//                                          then COUNT draws (default 50) in
//                                          each band
//   difficulty_bench table [DIR]           draws the band sample and prints
//                                          the boundaries table's rows, with
//                                          how long it took
//
// DIR holds Зорвентала.dat (default: the current directory).

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "board/placement_set.h"
#include "board/position_index.h"
#include "database/analysis.h"
#include "database/difficulty.h"
#include "database/mapped_store.h"
#include "database/stores.h"
#include "timing.h"

namespace zv {
namespace {

bool OpenStore(const std::filesystem::path& dir, MappedStore& store) {
  if (store.Open(DatabasePath(dir), MappedFile::Access::Everything).Clean()) return true;
  std::fprintf(stderr, "cannot open %s as a complete database\n", DatabasePath(dir).c_str());
  return false;
}

int BenchOne(const std::filesystem::path& dir, int runs) {
  TPosition p;
  UnrankPosition(254186625, p);
  // As the command line meets it: the file opened, then one walk.
  for (const auto& [access, label] : {std::pair{MappedFile::Access::Everything, "mapped whole"},
                                      std::pair{MappedFile::Access::Sequential, "mapped by faults"},
                                      std::pair{MappedFile::Access::Random, "read byte by byte"}}) {
    std::vector<double> opens, firsts;
    for (int run = 0; run < runs; ++run) {
      auto start = Clock::now();
      MappedStore fresh;
      if (!fresh.Open(DatabasePath(dir), access).Clean()) return 1;
      opens.push_back(MillisecondsSince(start));
      start = Clock::now();
      if (!MeasureDifficulty(p, fresh).ok) return 1;
      firsts.push_back(MillisecondsSince(start));
    }
    std::printf("%-18s open %7.3f ms, first walk %7.3f ms (medians of %d)\n", label, Median(opens), Median(firsts),
                runs);
  }
  MappedStore store;
  if (!OpenStore(dir, store)) return 1;
  std::vector<double> times;
  Difficulty measured;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    measured = MeasureDifficulty(p, store);
    times.push_back(MillisecondsSince(start));
  }
  std::printf("254186625: distance %d, lines %s, onlyMoves %.6f, bits %.6f, %lld placements on its lines\n",
              measured.distance, LineCountText(measured.lines).c_str(), measured.onlyMoves, measured.bits,
              static_cast<long long>(measured.placementsOnLines));
  std::printf("median %.3f ms, fastest %.3f ms (%d runs)\n", Median(times),
              *std::min_element(times.begin(), times.end()), runs);
  return 0;
}

int BenchBatch(const std::filesystem::path& dir, int count) {
  MappedStore store;
  if (!OpenStore(dir, store)) return 1;
  std::mt19937_64 generator(42);
  std::vector<TPosition> positions(static_cast<std::size_t>(count));
  for (TPosition& p : positions) UnrankPosition(static_cast<int32_t>(generator() % PositionCount), p);
  auto analysis = std::make_unique<PlacementAnalysis>();
  int checksum = 0;
  auto start = Clock::now();
  for (const TPosition& p : positions) {
    analysis->Start(ToPlacementSet(p));
    analysis->Finish(store);
    checksum += analysis->Distance();
  }
  const double analyses = MillisecondsSince(start);
  double bits = 0;
  start = Clock::now();
  for (const TPosition& p : positions) {
    analysis->Start(ToPlacementSet(p));
    analysis->Finish(store);
    bits += MeasureDifficulty(p, store).bits;
  }
  const double both = MillisecondsSince(start);
  std::printf("%d analyses:            %9.1f ms, %8.2f us each (checksum %d)\n", count, analyses,
              1000 * analyses / count, checksum);
  std::printf("%d analyses with bits:  %9.1f ms, %8.2f us each (%.1f)\n", count, both, 1000 * both / count, bits);
  std::printf("bits cost the batch %.0f%% of its speed\n", 100 * (1 - analyses / both));
  return 0;
}

// The walks of the first COUNT placements at distance 20 in index order, as
// the band sample makes them.
int BenchWalks(const std::filesystem::path& dir, int count) {
  MappedStore store;
  if (!OpenStore(dir, store)) return 1;
  const uint8_t* bytes = store.Bytes();
  std::vector<TPosition> positions;
  for (int32_t i = 0; i < PositionCount && static_cast<int>(positions.size()) < count; ++i) {
    if (bytes[i] != 20) continue;
    positions.emplace_back();
    UnrankPosition(i, positions.back());
  }
  int64_t placements = 0;
  const auto start = Clock::now();
  for (const TPosition& p : positions) placements += MeasureDifficulty(p, store).placementsOnLines;
  const double ms = MillisecondsSince(start);
  std::printf("%zu walks at distance 20: %.1f ms, %.2f ms each, %.0f ns per placement on their lines\n",
              positions.size(), ms, ms / static_cast<double>(positions.size()),
              1e6 * ms / static_cast<double>(placements));
  return 0;
}

// Every placement at each distance asked for, measured: how the table's
// boundaries cut the whole population.
int BandShares(const std::filesystem::path& dir, const std::vector<int>& distances) {
  MappedStore store;
  if (!OpenStore(dir, store)) return 1;
  const uint8_t* bytes = store.Bytes();
  for (const int d : distances) {
    const auto start = Clock::now();
    std::array<int64_t, 4> count{};
    for (int32_t i = 0; i < PositionCount; ++i) {
      if (bytes[i] != d) continue;
      TPosition p;
      UnrankPosition(i, p);
      ++count[static_cast<std::size_t>(MeasureDifficulty(p, store).band)];
    }
    const double all = static_cast<double>(count[1] + count[2] + count[3]);
    std::printf("distance %d: %.0f placements; easy %.2f%%, medium %.2f%%, hard %.2f%% (%.1f s)\n", d, all,
                100 * count[1] / all, 100 * count[2] / all, 100 * count[3] / all, MillisecondsSince(start) / 1000);
  }
  return 0;
}

int MakeTable(const std::filesystem::path& dir) {
  MappedStore store;
  if (!OpenStore(dir, store)) return 1;
  const auto start = Clock::now();
  const std::vector<DistanceSample> samples = DrawBandSample({store.Bytes(), static_cast<std::size_t>(PositionCount)},
                                                             BandSampleSize, BandWholeDistance, BandSampleSeed);
  std::printf("    {0, 0},\n");
  for (const DistanceSample& sample : samples) {
    const BandBoundaries b = BoundariesOfSample(sample.bits);
    const auto below = [&](double bound) {
      return std::lower_bound(sample.bits.begin(), sample.bits.end(), bound) - sample.bits.begin();
    };
    std::printf("    {%.17g, %.17g},  // %d: %zu of %lld; easy %td, medium %td, hard %td\n", b.mediumFrom, b.hardFrom,
                sample.distance, sample.bits.size(), static_cast<long long>(sample.population), below(b.mediumFrom),
                below(b.hardFrom) - below(b.mediumFrom),
                static_cast<std::ptrdiff_t>(sample.bits.size()) - below(b.hardFrom));
  }
  std::printf("sample drawn and measured in %.1f s\n", MillisecondsSince(start) / 1000);
  return 0;
}

int BenchDraws(const std::filesystem::path& dir, int count) {
  auto start = Clock::now();
  auto store = std::make_unique<THuf>();
  if (!store->LoadFromFile(DatabasePath(dir)).Clean()) {
    std::fprintf(stderr, "cannot load %s as a complete database\n", DatabasePath(dir).c_str());
    return 1;
  }
  std::printf("packed store loaded in %.0f ms\n", MillisecondsSince(start));
  for (const int distance : {12, 21}) {
    start = Clock::now();
    const DistanceSampler sampler(*store, distance);
    std::printf("distance %d: %lld placements counted in %.0f ms\n", distance, static_cast<long long>(sampler.Count()),
                MillisecondsSince(start));
    for (const Band band : {Band::Easy, Band::Medium, Band::Hard}) {
      std::vector<double> times;
      for (int draw = 0; draw < count; ++draw) {
        start = Clock::now();
        if (!RandomPlacementInBand(sampler, band, static_cast<uint64_t>(draw), *store).ok) return 1;
        times.push_back(MillisecondsSince(start));
      }
      std::printf("  %-6s median %6.2f ms, slowest %6.2f ms (%d draws)\n", std::string(BandName(band)).c_str(),
                  Median(times), *std::max_element(times.begin(), times.end()), count);
    }
  }
  return 0;
}

}  // namespace
}  // namespace zv

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  const std::filesystem::path dir = argc > 2 ? argv[2] : ".";
  const int number = argc > 3 ? std::atoi(argv[3]) : 0;
  if (what == "one") return zv::BenchOne(dir, number > 0 ? number : 20);
  if (what == "batch") return zv::BenchBatch(dir, number > 0 ? number : 20000);
  if (what == "walks") return zv::BenchWalks(dir, number > 0 ? number : 200);
  if (what == "shares") {
    std::vector<int> distances;
    for (int k = 3; k < argc; ++k) distances.push_back(std::atoi(argv[k]));
    return zv::BandShares(dir, distances);
  }
  if (what == "draws") return zv::BenchDraws(dir, number > 0 ? number : 50);
  if (what == "table") return zv::MakeTable(dir);
  std::fprintf(stderr, "usage: difficulty_bench one|batch|walks|shares|draws|table [DIR] [NUMBER]\n");
  return 2;
}
