// SPDX-License-Identifier: GPL-3.0-or-later
// The record's costs as the window meets them: the write after every move,
// opening a record of many puzzles (its check included), and the statistics
// window's queries. Each benchmark works in a record of its own under the
// system's temporary folder.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "record/record.h"
#include "record/record_stats.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

class ScratchRecord {
 public:
  ScratchRecord() {
    std::string pattern = (fs::temp_directory_path() / "zorventala-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
  }
  ScratchRecord(const ScratchRecord&) = delete;
  ScratchRecord& operator=(const ScratchRecord&) = delete;
  ~ScratchRecord() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path File() const { return dir_ / RecordFileName; }

 private:
  fs::path dir_;
};

PuzzleEntry Puzzle(int k, int moves) {
  PuzzleEntry puzzle;
  puzzle.index = k * 7919;
  puzzle.distance = 5 + k % 15;
  puzzle.started = "2026-05-01T18:00:00Z";
  puzzle.ended = "2026-05-01T18:05:00Z";
  puzzle.seconds = 30 + k % 200;
  puzzle.solved = k % 5 != 0;
  puzzle.movesLost = k % 3;
  puzzle.state = PuzzleState::Ended;
  for (int m = 0; m < moves; ++m) puzzle.moves.push_back(*ParseMoveText(m % 2 == 0 ? "d5e5" : "e5d5"));
  return puzzle;
}

void Fill(TRecord& record, int puzzles) {
  for (int k = 0; k < puzzles; ++k) {
    PuzzleEntry puzzle = Puzzle(k, 20);
    record.Save(puzzle);
  }
}

// A move played: the puzzle's row rewritten with one move more.
void BM_SaveAfterMove(benchmark::State& state) {
  ScratchRecord scratch;
  TRecord record;
  if (!record.Open(scratch.File())) state.SkipWithError(record.Problem().message.c_str());
  Fill(record, static_cast<int>(state.range(0)));
  PuzzleEntry puzzle = Puzzle(0, 0);
  puzzle.state = PuzzleState::InPlay;
  int played = 0;
  for (auto _ : state) {
    puzzle.moves.push_back(*ParseMoveText(++played % 2 == 0 ? "d5e5" : "e5d5"));
    if (puzzle.moves.size() > 60) puzzle.moves.clear();
    if (!record.Save(puzzle)) state.SkipWithError("the save failed");
  }
}
BENCHMARK(BM_SaveAfterMove)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The window's start: the file opened and checked.
void BM_OpenRecord(benchmark::State& state) {
  ScratchRecord scratch;
  {
    TRecord record;
    record.Open(scratch.File());
    Fill(record, static_cast<int>(state.range(0)));
  }
  for (auto _ : state) {
    TRecord record;
    if (!record.Open(scratch.File())) state.SkipWithError(record.Problem().message.c_str());
  }
}
BENCHMARK(BM_OpenRecord)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReadStatistics(benchmark::State& state) {
  ScratchRecord scratch;
  TRecord record;
  record.Open(scratch.File());
  Fill(record, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    RecordStatistics statistics;
    if (!record.ReadStatistics(statistics)) state.SkipWithError("the statistics failed");
    benchmark::DoNotOptimize(statistics);
  }
}
BENCHMARK(BM_ReadStatistics)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zv

BENCHMARK_MAIN();
