// SPDX-License-Identifier: GPL-3.0-or-later
// The plan of the build's search: what each level does, in which order and
// on which threads. The design is in docs/architecture.md, "The build".

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <system_error>
#include <utility>

#include "board/bits.h"
#include "board/placement_set.h"
#include "database/bit_runs.h"
#include "database/level_search.h"
#include "database/level_search_state.h"
#include "database/std_compat.h"
#include "database/worker_threads.h"

namespace zv {

namespace level_search {

namespace {

// Neighbours of a placement lie all over the array; with 2 MB pages instead of
// 4 kB ones the address translations of those reads mostly hit the TLB. The
// array's content is about to be overwritten, so its pages are dropped and
// come back as huge pages when the fill touches them. The kernel may refuse;
// the build only gets slower.
void AskForHugePages(void* data, std::size_t size) {
  constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + HugePage - 1) & ~(HugePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(HugePage - 1);
  if (end <= begin) return;
  void* const start = reinterpret_cast<void*>(begin);
  if (::madvise(start, end - begin, MADV_HUGEPAGE) == 0) ::madvise(start, end - begin, MADV_DONTNEED);
}

// ---------------------------------------------------------------------------
// The search.

// Across the cut, a push costs about as much per frontier placement as a pull
// per placement still unreached; a pull also reads the whole array, worth some
// three million placements.
constexpr bool PushIsCheaper(int64_t frontier, int64_t unreached) { return frontier <= unreached + 3'000'000; }

// Up to this many placements in the frontier, a level makes every move of
// each one by one (PushEveryMove): about 0.35 us of one core per placement,
// while the passes over whole blocks cost some 0.05-0.1 s a level however
// small the frontier. Measured on a quiet machine: 0.04 s against 0.08 s for
// the level of 710,769 placements from 183,058, but 0.16 s against 0.13 s for
// the next one, from 710,769.
constexpr int64_t EveryMoveFrontier = 400'000;

// A block whose frontier holds fewer than one placement in this many makes
// its moves inside the upper strip row by row (MoveColumnsOfRow).
constexpr int64_t SparseFrontier = 32;

std::future<std::unique_ptr<CrossChains>> MakeCrossChains(bool onAnotherThread) {
  const auto make = [] { return std::make_unique<CrossChains>(); };
  if (onAnotherThread) {
    try {
      return std::async(std::launch::async, make);
    } catch (const std::system_error&) {
      // made when first needed, on this thread
    }
  }
  return std::async(std::launch::deferred, make);
}

}  // namespace

LevelSearch::LevelSearch(TBuf& buf, const BuildOptions& options)
    : bytes_(buf.Data()),
      options_(options),
      threads_(WorkerCount(options.threads)),
      crossChainsBeingMade_(MakeCrossChains(threads_ > 1)),
      states_(static_cast<std::size_t>(threads_)) {
  std::size_t scratchWords = 0;
  int maxRows = 0;
  for (int k = 0; k < Blocks; ++k) {
    Block& block = blocks_[static_cast<std::size_t>(k)];
    block.pieces = k;
    block.rows = strips_.Count(k);
    block.columns = strips_.Count(PiecesInPlacement - k);
    block.rowWords = (block.columns + 63) / 64;
    block.columnWords = (block.rows + 63) / 64;
    block.lastWordMask = block.columns % 64 == 0 ? ~uint64_t{0} : (uint64_t{1} << (block.columns % 64)) - 1;
    const PlacementSet firstUpper = PlacementSet{strips_.Pattern(PiecesInPlacement - k, 0)} << StripSquares;
    block.rowStart.resize(static_cast<std::size_t>(block.rows));
    block.rowHasUnreached.assign(static_cast<std::size_t>(block.rows), 1);
    for (int i = 0; i < block.rows; ++i)
      block.rowStart[static_cast<std::size_t>(i)] = RankPlacement(strips_.Pattern(k, i) | firstUpper);
    scratchWords =
        std::max({scratchWords, static_cast<std::size_t>(block.rows) * static_cast<std::size_t>(block.rowWords),
                  static_cast<std::size_t>(block.columns) * static_cast<std::size_t>(block.columnWords)});
    maxRows = std::max(maxRows, block.rows);
    for (std::size_t i = 0; i < ItemsOf(block); ++i) rowItems_.emplace_back(k, i);
  }
  flagCount_ = (static_cast<std::size_t>(PositionCount) >> FlagBytesShift) + 1;
  // Whole flags' worth of words, and one more for reads that straddle the end.
  frontierWords_ = (flagCount_ << (FlagBytesShift - 6)) + 1;
  frontierStore_ = AllocateZeroedBytes(frontierWords_ * sizeof(uint64_t));
  frontier_ = reinterpret_cast<uint64_t*>(frontierStore_.get());
  flagStore_[0].assign(flagCount_, 0);
  flagStore_[1].assign(flagCount_, 0);
  flags_ = flagStore_[0].data();
  nextFlags_ = flagStore_[1].data();
  for (ZeroedBytes& store : scratchStore_) store = AllocateZeroedBytes(scratchWords * sizeof(uint64_t));
  transposed_ = reinterpret_cast<uint64_t*>(scratchStore_[0].get());
  movedColumns_ = reinterpret_cast<uint64_t*>(scratchStore_[1].get());
  rowHasFrontier_ = MakeUninitializedArray<uint8_t>(static_cast<std::size_t>(maxRows));
}

void LevelSearch::RunPhases(int level, std::vector<Phase>& phases) {
  std::vector<std::atomic<std::size_t>> next(phases.size());
  for (auto& n : next) n.store(0);
  const int ran = RunOnWorkers(
      threads_, std::chrono::milliseconds(100),
      [&](int t, WorkerTeam& team) {
        for (std::size_t p = 0; p < phases.size(); ++p) {
          for (std::size_t item; !Cancelled() && (item = next[p].fetch_add(1)) < phases[p].items;)
            phases[p].run(t, item);
          team.Sync();
        }
      },
      [&] {
        if (Clock::now() - lastReport_ < std::chrono::milliseconds(250)) return;
        Report(level);
        lastReport_ = Clock::now();
      });
  fewestThreads_ = std::min(fewestThreads_, ran);
}

// The frontier's bits, 1024 placements per item, and this level's flags
// cleared.
void LevelSearch::ExtractFrontier(std::size_t item, uint8_t previous) {
  constexpr std::size_t WordsPerFlag = std::size_t{1} << (FlagBytesShift - 6);
  constexpr std::size_t FlagsPerItem = 256;
  const std::size_t firstFlag = item * FlagsPerItem;
  const std::size_t endFlag = std::min(flagCount_, firstFlag + FlagsPerItem);
  std::memset(nextFlags_ + firstFlag, 0, endFlag - firstFlag);
  for (std::size_t f = firstFlag; f < endFlag; ++f) {
    uint64_t* words = frontier_ + f * WordsPerFlag;
    if (flags_[f] == 0) {
      std::memset(words, 0, WordsPerFlag * sizeof(uint64_t));
      continue;
    }
    for (std::size_t w = 0; w < WordsPerFlag; ++w) {
      const int64_t first = static_cast<int64_t>((f * WordsPerFlag + w) * 64);
      const int count = static_cast<int>(std::clamp<int64_t>(PositionCount - first, 0, 64));
      words[w] = count > 0 ? BytesEqual(bytes_ + first, count, previous) : 0;
    }
  }
}

// A level with a small frontier: every move of each of its placements, one by
// one, as the plain search makes them but with the frontier's bits instead of
// a scan of the whole array; 1024 placements a flag, 256 flags an item.
void LevelSearch::PushEveryMove(std::size_t item, uint8_t level, ThreadState& state) {
  constexpr std::size_t WordsPerFlag = std::size_t{1} << (FlagBytesShift - 6);
  constexpr std::size_t FlagsPerItem = 256;
  const std::size_t firstFlag = item * FlagsPerItem;
  const std::size_t endFlag = std::min(flagCount_, firstFlag + FlagsPerItem);
  Claimer claimer(bytes_, nextFlags_, level, state);
  for (std::size_t f = firstFlag; f < endFlag; ++f) {
    if (flags_[f] == 0) continue;
    for (std::size_t w = f * WordsPerFlag; w < (f + 1) * WordsPerFlag; ++w)
      for (uint64_t bits = frontier_[w]; bits != 0;) {
        const PlacementSet s =
            UnrankPlacement(static_cast<int32_t>(w * 64 + static_cast<std::size_t>(PopLowestBit(bits))));
        ForEachSuccessorSet(s, [&](PlacementSet next) {
          claimer.Add(next);
          return false;
        });
      }
  }
}

BuildResult LevelSearch::Run() {
  BuildResult result;
  start_ = Clock::now();
  lastReport_ = start_ - std::chrono::seconds(1);
  AskForHugePages(bytes_, static_cast<std::size_t>(PositionCount));
  std::memset(bytes_, UnreachedMark, static_cast<std::size_t>(PositionCount));
  crossChains_ = crossChainsBeingMade_.get();
  bytes_[GoalIndex] = 0;
  flags_[GoalIndex >> FlagBytesShift] = 1;
  frontierInBlock_.fill(0);
  frontierInBlock_[static_cast<std::size_t>(BlockOf(ToPlacementSet(GoalPosition())))] = 1;
  result.countPerDistance.push_back(1);
  settledBefore_ = 1;

  for (int level = 1;; ++level) {
    if (level > MaxPackedDistance + 1) {
      result.error = "the search went past distance 31";
      return result;
    }
    const auto passStart = Clock::now();
    const auto byte = static_cast<uint8_t>(level);
    const auto previous = static_cast<uint8_t>(level - 1);
    for (auto& s : states_) {
      s.settled.store(0);
      s.nextInBlock.fill(0);
    }
    // Across the cut: pushed from the frontier, or pulled into what is still
    // unreached, whichever is smaller; the moves inside the strips settle
    // more than half of the unreached before (measured: from the level that
    // assigns 14 on, pulling is the cheaper).
    const int64_t frontierCount = result.countPerDistance.back();
    const bool pushed = PushIsCheaper(frontierCount, (PositionCount - settledBefore_) * 2 / 5);
    const auto frontierIn = [&](int k) {
      return k >= 0 && k < Blocks && frontierInBlock_[static_cast<std::size_t>(k)] != 0;
    };
    std::vector<Phase> phases;
    phases.push_back({(flagCount_ + 255) / 256, [&](int, std::size_t item) { ExtractFrontier(item, previous); }});
    if (frontierCount <= EveryMoveFrontier) {
      phases.push_back({(flagCount_ + 255) / 256, [&](int t, std::size_t item) {
                          PushEveryMove(item, byte, states_[static_cast<std::size_t>(t)]);
                        }});
    } else {
      for (Block& block : blocks_) {
        const auto k = static_cast<std::size_t>(block.pieces);
        // Through the transposed block costs about 0.65 ns a placement of
        // the block, row by row about 25 ns a placement of its frontier.
        columnsByTranspose_[k] = frontierInBlock_[k] * SparseFrontier >
                                 static_cast<int64_t>(block.rows) * static_cast<int64_t>(block.columns);
        if (frontierIn(block.pieces) && !columnsByTranspose_[k]) {
          phases.push_back({ItemsOf(block), [&](int, std::size_t item) { MarkRowsWithFrontier(block, item); }});
        } else if (frontierIn(block.pieces)) {
          const std::size_t rowStrips = static_cast<std::size_t>(block.columnWords);
          const std::size_t columnStrips = static_cast<std::size_t>(block.rowWords);
          phases.push_back({rowStrips, [&](int, std::size_t strip) { TransposeRows(block, strip); }});
          phases.push_back({columnStrips, [&](int, std::size_t item) { MoveColumns(block, item); }});
          phases.push_back({columnStrips, [&](int, std::size_t strip) { TransposeColumnsBack(block, strip); }});
        }
        if (frontierIn(block.pieces - 1) || frontierIn(block.pieces) || frontierIn(block.pieces + 1))
          phases.push_back({ItemsOf(block), [&](int t, std::size_t item) {
                              MoveRowsAndSettle(block, item, byte, !pushed, states_[static_cast<std::size_t>(t)]);
                            }});
      }
      if (pushed)
        phases.push_back({rowItems_.size(), [&](int t, std::size_t k) {
                            const Block& block = blocks_[static_cast<std::size_t>(rowItems_[k].first)];
                            if (frontierIn(block.pieces))
                              PushAcross(block, rowItems_[k].second, byte, states_[static_cast<std::size_t>(t)]);
                          }});
    }
    RunPhases(level, phases);
    if (Cancelled()) {
      result.cancelled = true;
      return result;
    }
    std::swap(flags_, nextFlags_);
    frontierInBlock_.fill(0);
    for (const auto& s : states_)
      for (int k = 0; k < Blocks; ++k)
        frontierInBlock_[static_cast<std::size_t>(k)] += s.nextInBlock[static_cast<std::size_t>(k)];
    const int64_t settled = SettledSoFar() - settledBefore_;
    result.levels.push_back({settled, std::chrono::duration<double>(Clock::now() - passStart).count(), pushed});
    if (settled == 0) break;
    result.countPerDistance.push_back(settled);
    settledBefore_ += settled;
    if (options_.maxLevel > 0 && level >= options_.maxLevel) break;
  }
  Report(static_cast<int>(result.countPerDistance.size()));

  const auto farthest = static_cast<uint8_t>(result.countPerDistance.size() - 1);
  for (int32_t i = PositionCount - 1; i >= 0; --i)
    if (bytes_[i] == farthest) {
      result.lastPosition = ToPosition(UnrankPlacement(i));
      break;
    }
  result.completed = settledBefore_ == PositionCount;
  result.threads = fewestThreads_;
  result.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  return result;
}

}  // namespace level_search

BuildResult SearchAllLevels(TBuf& buf, const BuildOptions& options) {
  level_search::LevelSearch search(buf, options);
  return search.Run();
}

}  // namespace zv
