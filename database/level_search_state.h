// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The state of the build's search and the steps of a level, shared by the
// files that make them: level_plan.cpp (what each level does, in which order,
// on which threads), block_moves.cpp (the moves inside the upper strip,
// through transposed blocks), row_settling.cpp (each row's moves and the
// placements they settle) and moves_across_cut.h and .cpp (the jump chains
// across the cut). The design, with its measured figures, is in
// docs/architecture.md, "The build".

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <utility>
#include <vector>

#include "board/placement_set.h"
#include "database/build.h"
#include "database/cross_chains.h"
#include "database/std_compat.h"
#include "database/stores.h"
#include "database/strip_tables.h"
#include "database/strips.h"

namespace zv::level_search {

using Clock = std::chrono::steady_clock;

inline bool ClaimUnreached(uint8_t& byte, uint8_t level) {
  uint8_t expected = UnreachedMark;
  return RelaxedCompareExchange(byte, expected, level);
}
inline void RaiseFlag(uint8_t& flag) { RelaxedStore(flag, 1); }

// ---------------------------------------------------------------------------
// Claims of placements pushed across the cut. Their cache lines are requested
// a few dozen claims ahead of being read.

struct alignas(64) ThreadState {
  std::atomic<int64_t> settled{0};
  std::array<int64_t, Blocks> nextInBlock{};
};

constexpr int64_t FlagBytesShift = 10;  // a flag per kilobyte of the array

class Claimer {
 public:
  Claimer(uint8_t* bytes, uint8_t* flags, uint8_t level, ThreadState& state)
      : bytes_(bytes), flags_(flags), level_(level), state_(state) {}
  ~Claimer() { Flush(); }

  void Add(PlacementSet next) { Add(RankPlacement(next), BlockOf(next)); }
  void Add(int32_t index, int block) {
    // The index in the low 28 bits of an entry, the block above them.
    static_assert(PositionCount <= int32_t{1} << 28 && Blocks <= 16);
    __builtin_prefetch(bytes_ + index, 1);
    const uint32_t entry = static_cast<uint32_t>(index) | static_cast<uint32_t>(block) << 28;
    uint32_t& slot = pending_[tail_ % Depth];
    if (tail_ - head_ == Depth) {
      Claim(slot);
      ++head_;
    }
    slot = entry;
    ++tail_;
  }
  void Flush() {
    for (; head_ < tail_; ++head_) Claim(pending_[head_ % Depth]);
    state_.settled.fetch_add(std::exchange(settled_, 0), std::memory_order_relaxed);
  }

 private:
  static constexpr std::size_t Depth = 64;

  void Claim(uint32_t entry) {
    const int32_t index = static_cast<int32_t>(entry & 0x0FFFFFFFu);
    uint8_t& byte = bytes_[index];
    if (RelaxedLoad(byte) == UnreachedMark && ClaimUnreached(byte, level_)) {
      ++settled_;
      ++state_.nextInBlock[entry >> 28];
      RaiseFlag(flags_[index >> FlagBytesShift]);
    }
  }

  uint8_t* bytes_;
  uint8_t* flags_;
  uint8_t level_;
  ThreadState& state_;
  std::array<uint32_t, Depth> pending_{};
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
  int64_t settled_ = 0;
};

class LevelSearch {
 public:
  LevelSearch(TBuf& buf, const BuildOptions& options);
  BuildResult Run();

 private:
  struct Phase {
    std::size_t items = 0;
    std::function<void(int thread, std::size_t item)> run;
  };

  bool Cancelled() const { return options_.cancel != nullptr && options_.cancel->load(std::memory_order_relaxed); }
  int64_t SettledSoFar() const {
    int64_t n = settledBefore_;
    for (const auto& s : states_) n += s.settled.load(std::memory_order_relaxed);
    return n;
  }
  void Report(int level) {
    if (!options_.onProgress) return;
    BuildProgress progress;
    progress.level = level;
    progress.settled = SettledSoFar();
    progress.elapsedSeconds = std::chrono::duration<double>(Clock::now() - start_).count();
    progress.caption = FormatBuildProgress(level, progress.settled, progress.elapsedSeconds);
    options_.onProgress(progress);
  }
  // level_plan.cpp: the phases of a level on the worker threads, the
  // frontier's bits, and the levels whose frontier is small.
  void RunPhases(int level, std::vector<Phase>& phases);
  void ExtractFrontier(std::size_t item, uint8_t previous);
  void PushEveryMove(std::size_t item, uint8_t level, ThreadState& state);

  // block_moves.cpp: the moves inside the upper strip, for a whole block.
  void TransposeRows(const Block& block, std::size_t strip);
  void MoveColumns(const Block& block, std::size_t item);
  void TransposeColumnsBack(const Block& block, std::size_t strip);
  void MarkRowsWithFrontier(const Block& block, std::size_t item);

  // row_settling.cpp: a row's moves, and the placements they settle.
  // A row of the block above or below that a row's moves across the cut
  // read (FindSourcesAcross).
  struct SourceAcross {
    const Block* from;
    int64_t start;
    int f;
    bool up;             // a piece comes up to square f of the upper strip
    bool hopsOverRank6;  // the row also serves the single hops over the sixth rank
  };
  struct SourcesAcross {
    std::array<SourceAcross, 3 * BoardFiles> of;
    int count = 0;
  };
  void FindSourcesAcross(uint32_t lower, const Block* above, const Block* below, SourcesAcross& out) const;
  void MoveColumnsOfRow(const Block& block, std::size_t row, uint64_t* reached) const;
  void MoveRowsAndSettle(Block& block, std::size_t item, uint8_t level, bool pull, ThreadState& state);

  // moves_across_cut.h and .cpp: the jump chains across the cut, pushed or
  // pulled.
  int32_t IndexAfter(const CrossChains::Change& change, int k, uint32_t lower, uint32_t upper) const;
  template <class Visit>
  void ForEachChainEnd(const CrossChains::Row& chains, int k, uint32_t lower, int firstColumn, uint64_t bits,
                       Visit&& visit) const;
  void PushAcross(const Block& block, std::size_t item, uint8_t level, ThreadState& state);
  uint64_t PulledInWord(const CrossChains::Row& chains, int k, uint32_t lower, int firstColumn,
                        uint64_t unreached) const;

  // Whether the frontier has any placement in [start, start + length).
  bool FrontierIn(int64_t start, int length) const {
    for (int64_t f = start >> FlagBytesShift; f <= (start + length - 1) >> FlagBytesShift; ++f)
      if (flags_[f] != 0) return true;
    return false;
  }
  std::size_t RowsPerItem(const Block& block) const {
    return static_cast<std::size_t>(std::max(1, (1 << 15) / std::max(block.columns, 1)));
  }
  std::size_t ItemsOf(const Block& block) const {
    return (static_cast<std::size_t>(block.rows) + RowsPerItem(block) - 1) / RowsPerItem(block);
  }
  // The rows [first, end) of the block that item `item` covers.
  std::pair<std::size_t, std::size_t> RowsOf(const Block& block, std::size_t item) const {
    const std::size_t first = item * RowsPerItem(block);
    return {first, std::min(static_cast<std::size_t>(block.rows), first + RowsPerItem(block))};
  }

  uint8_t* bytes_;
  const BuildOptions& options_;
  const int threads_;
  int fewestThreads_ = threads_;  // the system may refuse to start them all
  // Made on a thread of its own, when the build may use more than one, while
  // this one makes the strips' tables and fills the array.
  std::future<std::unique_ptr<CrossChains>> crossChainsBeingMade_;
  StripTables strips_;
  CrossRuns crossRuns_{strips_};
  HopsOverRank6 hopsOverRank6_{strips_};
  std::unique_ptr<CrossChains> crossChains_;
  std::array<Block, Blocks> blocks_;
  std::array<int64_t, Blocks> frontierInBlock_{};  // placements of the previous level
  std::array<bool, Blocks> columnsByTranspose_{};
  std::vector<std::pair<int, std::size_t>> rowItems_;  // (block, item) over every block
  std::vector<ThreadState> states_;
  int64_t settledBefore_ = 0;
  Clock::time_point start_;
  Clock::time_point lastReport_;

  std::size_t frontierWords_ = 0;
  ZeroedBytes frontierStore_;
  uint64_t* frontier_ = nullptr;  // bit i: placement i is at the previous level
  // Small: in ordinary pages, as a huge page each would hold 2 MB for 248 kB.
  std::vector<uint8_t> flagStore_[2];
  uint8_t* flags_ = nullptr;      // where the previous level lies
  uint8_t* nextFlags_ = nullptr;  // where this level lies
  std::size_t flagCount_ = 0;
  // The frontier's columns, then the moved rows; and the moved columns. In
  // huge pages where allowed, as the column moves read rows all over them.
  ZeroedBytes scratchStore_[2];
  uint64_t* transposed_ = nullptr;
  uint64_t* movedColumns_ = nullptr;
  std::unique_ptr<uint8_t[]> rowHasFrontier_;
};

}  // namespace zv::level_search
