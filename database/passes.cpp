// The build: breadth-first search from the goal, one level per pass, on all
// cores. The bytes are the same as those of the plain search (scan the whole
// array for the previous level, unrank, generate successor records, rank
// them), which costs about 3 us per expanded placement; see
// bench/build_bench.cpp, which runs both.
//
// The board is cut between its fifth and sixth ranks into two strips of 18
// squares. A placement is a pair (lower pattern, upper pattern), and its index
// is the lower pattern's term plus the upper pattern's: all placements with
// the same lower pattern form one contiguous run of the array, a "row", in
// which the upper pattern gives the offset. The rows with k pieces in the
// lower strip form a block, a matrix of C(18, k) rows by C(18, 10 - k)
// columns.
//
// Most moves stay inside one strip (steps, and jump chains whose hops all lie
// in it): which of them a piece has depends on its own strip's pattern only.
// Such moves are applied to whole rows or columns of a block at once, as
// word-wide ORs over bitsets of the frontier:
//  - a move in the lower strip turns row l into row l' for every upper
//    pattern: OR the frontier's bits of row l' into the row l;
//  - a move in the upper strip turns column h into column h': the block is
//    transposed in 64x64 tiles, the columns ORed the same way, and the result
//    transposed back.
// Moves across the cut, some 16% of all moves:
//  - steps between the fifth and sixth ranks and single hops over the fifth
//    rank also go to whole rows: for a fixed part of the upper pattern below
//    the square the piece enters or leaves, the placements of one row map to
//    a run of consecutive placements of another (CrossRuns), so the move
//    copies runs of bits;
//  - single hops over the sixth rank pair the upper patterns up in runs too,
//    but of C(11 - f, n) numbers for file f: the first four files copy runs,
//    the others go from the frontier's words of one row to another's bit by
//    bit, selected by a bitset of the upper patterns that allow them
//    (HopsOverRank6);
//  - jump chains that cross the cut in any other way go placement by
//    placement, from a table over what each of the four classes of squares
//    a chain keeps to needs of the placement (CrossChains: 21 bits, a row
//    fixing each class's window of the table). For the placements of a word,
//    the lists are found first, without a branch (about two in five
//    placements have none, too often to predict), then walked. The chains are
//    pushed from the frontier while it is small, and pulled into the
//    unreached placements once fewer of those remain. Measured per block, a
//    push from block k costs about as much as a pull into it, and a push
//    also reaches blocks k - 1 and k + 1, so a direction per block gained
//    nothing over one per level.
//
// Per level: (1) the frontier's bits from the byte array; (2) per block, the
// row and column moves, writing the level into the unreached bytes they
// reach, and at the levels that pull, the chains across the cut pulled into
// what a row's other moves leave unreached, while its bytes are in cache;
// (3) at the levels that push, the chains across the cut. A block whose
// frontier is sparse (under one placement in 32) makes its moves inside the
// upper strip row by row, from each frontier placement to its neighbours,
// rather than through the transposed block. A level whose frontier is small
// (the first seven and the last three) instead makes every move of each
// frontier placement one by one (PushEveryMove), as the passes over whole
// blocks cost some 0.05-0.1 s a level however small the frontier. The
// threads share each phase's items through an atomic counter and meet at a
// barrier between phases; the calling thread reports progress and watches
// the cancel flag. A flag per kilobyte of the array tells where the frontier
// lies, and a flag per row whether any of it is still unreached, so the
// sparse levels skip most of the array. The rows a row's moves read lie all
// over the frontier: those of the next row are requested while a row is
// worked on.
//
// Memory: the 254 MB array, the frontier's bitset (32 MB), two scratch
// matrices for the largest block (9 MB each) and the tables (about 16 MB, 8
// of them the chains across the cut, kept in two orders so that a row's
// window is contiguous for every class): 326 MB at the peak (/usr/bin/time
// -v, 326,000 kB). Measured on the shared 2-core machine (bench/build_bench
// full): 3.9-4.5 s when it is quiet, against 6.0 s before the word-wise
// chains, the runs of hops and the prefetching; the levels assigning 13 and
// 14 cost most (0.6-0.8 s each). The first 12 levels took 3.6 s against 184 s
// for a plain search that scanned the whole array for each level.
//
// The strips and the chains across the cut are in strips.h, the tables made
// once in strip_tables.h, the word-wide bit operations in bit_runs.h; the
// entry points and the save in build.cpp.

#include "database/passes.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <system_error>
#include <utility>

#include "board/placement_set.h"
#include "database/bit_runs.h"
#include "database/strip_tables.h"
#include "database/strips.h"
#include "database/worker_threads.h"

namespace zv {

namespace {

using Clock = std::chrono::steady_clock;

bool ClaimUnreached(uint8_t& byte, uint8_t level) {
  uint8_t expected = UnreachedMark;
  return std::atomic_ref<uint8_t>(byte).compare_exchange_strong(expected, level, std::memory_order_relaxed);
}
void RaiseFlag(uint8_t& flag) { std::atomic_ref<uint8_t>(flag).store(1, std::memory_order_relaxed); }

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
    if (std::atomic_ref<uint8_t>(byte).load(std::memory_order_relaxed) == UnreachedMark &&
        ClaimUnreached(byte, level_)) {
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

class Build {
 public:
  Build(TBuf& buf, const BuildOptions& options);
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
  void RunPhases(int level, std::vector<Phase>& phases);

  void ExtractFrontier(std::size_t item, uint8_t previous);
  void TransposeRows(const Block& block, std::size_t strip);
  void MoveColumns(const Block& block, std::size_t item);
  void TransposeColumnsBack(const Block& block, std::size_t strip);
  bool FrontierIn(int64_t start, int length) const;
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
  void MarkRowsWithFrontier(const Block& block, std::size_t item);
  void MoveRowsAndSettle(Block& block, std::size_t item, uint8_t level, bool pull, ThreadState& state);
  int32_t IndexAfter(const CrossChains::Change& change, int k, uint32_t lower, uint32_t upper) const;
  template <class Visit>
  void ForEachChainEnd(const CrossChains::Row& chains, int k, uint32_t lower, int firstColumn, uint64_t bits,
                       Visit&& visit) const;
  void PushAcross(const Block& block, std::size_t item, uint8_t level, ThreadState& state);
  uint64_t PulledInWord(const CrossChains::Row& chains, int k, uint32_t lower, int firstColumn,
                        uint64_t unreached) const;
  void PushEveryMove(std::size_t item, uint8_t level, ThreadState& state);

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

Build::Build(TBuf& buf, const BuildOptions& options)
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
  rowHasFrontier_ = std::make_unique_for_overwrite<uint8_t[]>(static_cast<std::size_t>(maxRows));
}

void Build::RunPhases(int level, std::vector<Phase>& phases) {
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
void Build::ExtractFrontier(std::size_t item, uint8_t previous) {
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

// Rows 64 * strip .. of the block's frontier into its columns.
void Build::TransposeRows(const Block& block, std::size_t strip) {
  const int firstRow = static_cast<int>(strip) * 64;
  const int rowsHere = std::min(64, block.rows - firstRow);
  uint64_t any[64] = {};
  uint64_t tile[64];
  for (int cw = 0; cw < block.rowWords; ++cw) {
    const uint64_t mask = cw == block.rowWords - 1 ? block.lastWordMask : ~uint64_t{0};
    uint64_t all = 0;
    for (int r = 0; r < 64; ++r) {
      tile[r] =
          r < rowsHere
              ? BitsFrom(frontier_, block.rowStart[static_cast<std::size_t>(firstRow + r)] + int64_t{64} * cw) & mask
              : 0;
      any[r] |= tile[r];
      all |= tile[r];
    }
    if (all != 0) Transpose64(tile);
    const int columnsHere = std::min(64, block.columns - cw * 64);
    for (int c = 0; c < columnsHere; ++c)
      transposed_[static_cast<std::size_t>(cw * 64 + c) * static_cast<std::size_t>(block.columnWords) + strip] =
          all != 0 ? tile[c] : 0;
  }
  for (int r = 0; r < rowsHere; ++r) rowHasFrontier_[static_cast<std::size_t>(firstRow + r)] = any[r] != 0;
}

// Moves inside the upper strip: column h of the result is the OR of the
// frontier's columns one such move away.
void Build::MoveColumns(const Block& block, std::size_t item) {
  const int upperPieces = PiecesInPlacement - block.pieces;
  const std::size_t words = static_cast<std::size_t>(block.columnWords);
  const int first = static_cast<int>(item) * 64;
  const int end = std::min(block.columns, first + 64);
  for (int h = first; h < end; ++h) {
    uint64_t* out = movedColumns_ + static_cast<std::size_t>(h) * words;
    std::fill(out, out + words, uint64_t{0});
    const auto [begin, stop] = strips_.Neighbours(upperPieces, h);
    for (const uint16_t* n = begin; n != stop; ++n) {
      const uint64_t* in = transposed_ + static_cast<std::size_t>(*n) * words;
      for (std::size_t w = 0; w < words; ++w) out[w] |= in[w];
    }
  }
}

void Build::TransposeColumnsBack(const Block& block, std::size_t strip) {
  const int firstColumn = static_cast<int>(strip) * 64;
  const int columnsHere = std::min(64, block.columns - firstColumn);
  const std::size_t words = static_cast<std::size_t>(block.columnWords);
  uint64_t tile[64];
  for (int rw = 0; rw < block.columnWords; ++rw) {
    uint64_t all = 0;
    for (int c = 0; c < 64; ++c) {
      tile[c] = c < columnsHere
                    ? movedColumns_[static_cast<std::size_t>(firstColumn + c) * words + static_cast<std::size_t>(rw)]
                    : 0;
      all |= tile[c];
    }
    if (all != 0) Transpose64(tile);
    const int rowsHere = std::min(64, block.rows - rw * 64);
    for (int r = 0; r < rowsHere; ++r)
      transposed_[static_cast<std::size_t>(rw * 64 + r) * static_cast<std::size_t>(block.rowWords) + strip] =
          all != 0 ? tile[r] : 0;
  }
}

// Where a block's frontier is sparse, the moves inside the upper strip go
// from each of a row's placements to its neighbours in the same row, instead
// of through the transposed block.
void Build::MoveColumnsOfRow(const Block& block, std::size_t row, uint64_t* reached) const {
  std::fill(reached, reached + block.rowWords, uint64_t{0});
  if (rowHasFrontier_[row] == 0) return;
  const int upperPieces = PiecesInPlacement - block.pieces;
  const int64_t start = block.rowStart[row];
  for (int w = 0; w < block.rowWords; ++w) {
    uint64_t bits = BitsFrom(frontier_, start + 64 * int64_t{w});
    if (w == block.rowWords - 1) bits &= block.lastWordMask;
    for (; bits != 0; bits &= bits - 1) {
      const auto [begin, stop] = strips_.Neighbours(upperPieces, 64 * w + std::countr_zero(bits));
      for (const uint16_t* n = begin; n != stop; ++n) reached[*n / 64] |= uint64_t{1} << (*n % 64);
    }
  }
}

void Build::MarkRowsWithFrontier(const Block& block, std::size_t item) {
  const auto [first, end] = RowsOf(block, item);
  for (std::size_t row = first; row < end; ++row) {
    const int64_t start = block.rowStart[row];
    bool any = false;
    if (FrontierIn(start, block.columns))
      for (int w = 0; w < block.rowWords && !any; ++w)
        any = (BitsFrom(frontier_, start + 64 * int64_t{w}) &
               (w == block.rowWords - 1 ? block.lastWordMask : ~uint64_t{0})) != 0;
    rowHasFrontier_[row] = any ? 1 : 0;
  }
}

bool Build::FrontierIn(int64_t start, int length) const {
  for (int64_t f = start >> FlagBytesShift; f <= (start + length - 1) >> FlagBytesShift; ++f)
    if (flags_[f] != 0) return true;
  return false;
}

// The rows of the blocks above and below that the moves across the cut of
// row `lower` read, for each square f of the upper strip's first rank: up
// onto f, a step from the fifth rank or a hop over it from the fourth; down
// from f, a step to the fifth rank or a hop over it. The step's row also
// serves the single hops over the sixth rank from or onto the fifth rank.
void Build::FindSourcesAcross(uint32_t lower, const Block* above, const Block* below, SourcesAcross& out) const {
  out.count = 0;
  const auto add = [&](const Block& from, uint32_t sourceLower, int f, bool up, bool hopsOverRank6) {
    out.of[static_cast<std::size_t>(out.count++)] = {
        &from, from.rowStart[static_cast<std::size_t>(strips_.Number(sourceLower))], f, up, hopsOverRank6};
  };
  for (int f = 0; f < BoardFiles; ++f) {
    const int step = 2 * BoardFiles + f;
    const int hop = BoardFiles + f;
    if (above != nullptr) {
      if ((lower >> step & 1) == 0)
        add(*above, lower | 1u << step, f, true, true);
      else if ((lower >> hop & 1) == 0)
        add(*above, lower | 1u << hop, f, true, false);
    }
    if (below != nullptr && (lower >> step & 1) != 0) {
      add(*below, lower ^ 1u << step, f, false, true);
      if ((lower >> hop & 1) != 0) add(*below, lower ^ 1u << hop, f, false, false);
    }
  }
}

// Moves inside the lower strip, added to those of the upper strip, and the
// moves across the cut that whole rows can make; the unreached placements
// they reach get the level.
//
// When `pull`, also the chains across the cut, pulled into the placements
// the other moves leave unreached.
void Build::MoveRowsAndSettle(Block& block, std::size_t item, uint8_t level, bool pull, ThreadState& state) {
  const std::size_t words = static_cast<std::size_t>(block.rowWords);
  const auto [first, end] = RowsOf(block, item);
  const int k = block.pieces;
  const int upperPieces = PiecesInPlacement - k;
  const bool inStrips = frontierInBlock_[static_cast<std::size_t>(k)] != 0;
  const Block* above = k + 1 < Blocks && frontierInBlock_[static_cast<std::size_t>(k + 1)] != 0
                           ? &blocks_[static_cast<std::size_t>(k + 1)]
                           : nullptr;
  const Block* below = k > 0 && frontierInBlock_[static_cast<std::size_t>(k - 1)] != 0
                           ? &blocks_[static_cast<std::size_t>(k - 1)]
                           : nullptr;
  std::array<uint64_t, (1 << 16) / 64> reached;
  const auto orRuns = [&](const std::vector<CrossRun>& runs, int64_t source, bool up) {
    for (const CrossRun& run : runs) {
      if (up)
        OrBitRun(reached.data(), run.with, frontier_, source + run.without, run.length);
      else
        OrBitRun(reached.data(), run.without, frontier_, source + run.with, run.length);
    }
  };
  // Single hops over the sixth rank for the last files, bit by bit.
  const auto orHopsOverRank6 = [&](const SourceAcross& source) {
    const Block& from = *source.from;
    const int sourceUpperPieces = source.up ? upperPieces - 1 : upperPieces + 1;
    const uint64_t* which =
        source.up ? hopsOverRank6_.Up(sourceUpperPieces, source.f) : hopsOverRank6_.Down(sourceUpperPieces, source.f);
    for (int w = 0; w < from.rowWords; ++w) {
      uint64_t bits = BitsFrom(frontier_, source.start + 64 * int64_t{w}) & which[w];
      if (w == from.rowWords - 1) bits &= from.lastWordMask;
      for (; bits != 0; bits &= bits - 1) {
        const uint32_t upper = strips_.Pattern(sourceUpperPieces, 64 * w + std::countr_zero(bits));
        const int column = strips_.Number(upper ^ 1u << (BoardFiles + source.f));
        reached[static_cast<std::size_t>(column) / 64] |= uint64_t{1} << (column % 64);
      }
    }
  };
  SourcesAcross sources;
  SourcesAcross nextSources;  // those of row nextSourcesRow
  std::size_t nextSourcesRow = end;
  int64_t settled = 0;
  for (std::size_t row = first; row < end; ++row) {
    if (block.rowHasUnreached[row] == 0) continue;
    const uint32_t lower = strips_.Pattern(k, static_cast<int>(row));
    if (nextSourcesRow == row)
      std::swap(sources, nextSources);
    else
      FindSourcesAcross(lower, above, below, sources);
    // The rows the next row's moves read lie all over the frontier: they are
    // requested while this row's are read.
    if (row + 1 < end) {
      const auto request = [&](const uint64_t* rowBits, int lines) {
        for (int line = 0; line < lines; ++line) __builtin_prefetch(rowBits + 8 * line);
      };
      if (inStrips) {
        const auto [nextBegin, nextStop] = strips_.Neighbours(k, static_cast<int>(row + 1));
        for (const uint16_t* n = nextBegin; n != nextStop; ++n) request(frontier_ + (block.rowStart[*n] >> 6), 8);
      }
      FindSourcesAcross(strips_.Pattern(k, static_cast<int>(row + 1)), above, below, nextSources);
      nextSourcesRow = row + 1;
      for (int i = 0; i < nextSources.count; ++i) request(frontier_ + (nextSources.of[i].start >> 6), 4);
    }
    if (inStrips) {
      if (columnsByTranspose_[static_cast<std::size_t>(k)]) {
        const uint64_t* moved = transposed_ + row * words;
        std::copy(moved, moved + words, reached.begin());
      } else {
        MoveColumnsOfRow(block, row, reached.data());
      }
      const auto [begin, stop] = strips_.Neighbours(k, static_cast<int>(row));
      for (const uint16_t* n = begin; n != stop; ++n) {
        if (rowHasFrontier_[*n] == 0) continue;
        OrRow(reached.data(), frontier_, block.rowStart[*n], words, block.lastWordMask);
      }
    } else {
      std::fill(reached.begin(), reached.begin() + static_cast<std::ptrdiff_t>(words), uint64_t{0});
    }
    for (int i = 0; i < sources.count; ++i) {
      const SourceAcross& source = sources.of[i];
      if (!FrontierIn(source.start, source.from->columns)) continue;
      const int piecesWithout = source.up ? upperPieces - 1 : upperPieces;
      orRuns(crossRuns_.Of(source.f, piecesWithout), source.start, source.up);
      if (!source.hopsOverRank6) continue;
      if (source.f < HopsOverRank6::RunFiles)
        orRuns(hopsOverRank6_.Runs(source.f, piecesWithout), source.start, source.up);
      else
        orHopsOverRank6(source);
    }
    const int64_t start = block.rowStart[row];
    const CrossChains::Row chains = pull ? crossChains_->RowOf(lower) : CrossChains::Row{};
    bool stillUnreached = false;
    for (std::size_t w = 0; w < words; ++w) {
      if (reached[w] == 0 && !pull) continue;
      const int64_t at = start + 64 * static_cast<int64_t>(w);
      const int count = std::min(64, block.columns - 64 * static_cast<int>(w));
      const uint64_t unreached = BytesEqual(bytes_ + at, count, UnreachedMark);
      uint64_t fresh = reached[w] & unreached;
      if (pull) {
        if (const uint64_t left = unreached & ~fresh; left != 0)
          fresh |= PulledInWord(chains, k, lower, 64 * static_cast<int>(w), left);
        if ((unreached & ~fresh) != 0) stillUnreached = true;
      }
      if (fresh == 0) continue;
      for (; fresh != 0; fresh &= fresh - 1, ++settled) bytes_[at + std::countr_zero(fresh)] = level;
      RaiseFlag(nextFlags_[at >> FlagBytesShift]);
      RaiseFlag(nextFlags_[(at + count - 1) >> FlagBytesShift]);
    }
    if (pull && !stillUnreached) block.rowHasUnreached[row] = 0;
  }
  state.nextInBlock[static_cast<std::size_t>(block.pieces)] += settled;
  state.settled.fetch_add(settled, std::memory_order_relaxed);
}

// The index of the placement a chain across the cut leads to from (lower,
// upper) in block k.
int32_t Build::IndexAfter(const CrossChains::Change& change, int k, uint32_t lower, uint32_t upper) const {
  const Block& to = blocks_[static_cast<std::size_t>(k + change.blockStep)];
  return to.rowStart[static_cast<std::size_t>(strips_.Number(lower ^ change.lower))] +
         strips_.Number(upper ^ change.upper);
}

// Calls visit(index, block, column) for the ends of the chains across the
// cut of the placements `bits` of one word of row `lower` of block k, from
// column firstColumn on: first the lists of every placement, without a
// branch, then the changes of those that have any.
template <class Visit>
void Build::ForEachChainEnd(const CrossChains::Row& chains, int k, uint32_t lower, int firstColumn, uint64_t bits,
                            Visit&& visit) const {
  struct Entry {
    uint64_t lists;
    uint32_t upper;
    int column;
  };
  std::array<Entry, 64> entries;
  int count = 0;
  for (; bits != 0; bits &= bits - 1) {
    const int column = std::countr_zero(bits);
    const uint32_t upper = strips_.Pattern(PiecesInPlacement - k, firstColumn + column);
    const uint64_t lists = crossChains_->Lists(chains, crossChains_->UpperParts(upper));
    entries[static_cast<std::size_t>(count)] = {lists, upper, column};
    count += lists != 0 ? 1 : 0;
  }
  for (int e = 0; e < count; ++e) {
    const Entry& entry = entries[static_cast<std::size_t>(e)];
    crossChains_->ForEachChangeIn(entry.lists, [&](const CrossChains::Change& change) {
      visit(IndexAfter(change, k, lower, entry.upper), k + change.blockStep, entry.column);
      return false;
    });
  }
}

void Build::PushAcross(const Block& block, std::size_t item, uint8_t level, ThreadState& state) {
  const int k = block.pieces;
  const auto [first, end] = RowsOf(block, item);
  Claimer claimer(bytes_, nextFlags_, level, state);
  for (std::size_t row = first; row < end; ++row) {
    const uint32_t lower = strips_.Pattern(k, static_cast<int>(row));
    const int64_t start = block.rowStart[row];
    if (!FrontierIn(start, block.columns)) continue;
    const CrossChains::Row chains = crossChains_->RowOf(lower);
    for (int w = 0; w < block.rowWords; ++w) {
      uint64_t bits = BitsFrom(frontier_, start + 64 * int64_t{w});
      if (w == block.rowWords - 1) bits &= block.lastWordMask;
      ForEachChainEnd(chains, k, lower, 64 * w, bits, [&](int32_t index, int to, int) { claimer.Add(index, to); });
    }
  }
}

// The placements of `unreached` (in the word of row `lower` of block k from
// column firstColumn on) that a chain across the cut leads to from the
// frontier: the chains of them all first, their frontier words requested,
// then tested, so that the tests mostly hit the cache.
uint64_t Build::PulledInWord(const CrossChains::Row& chains, int k, uint32_t lower, int firstColumn,
                             uint64_t unreached) const {
  struct Candidate {
    int32_t index;
    int column;
  };
  // At most four lists of 15 chains for each of 64 placements.
  std::array<Candidate, 64 * 4 * 15> candidate;
  std::size_t candidates = 0;
  ForEachChainEnd(chains, k, lower, firstColumn, unreached, [&](int32_t index, int, int column) {
    __builtin_prefetch(frontier_ + (index >> 6));
    candidate[candidates++] = {index, column};
  });
  uint64_t found = 0;
  for (std::size_t c = 0; c < candidates; ++c)
    found |= (frontier_[candidate[c].index >> 6] >> (candidate[c].index & 63) & 1) << candidate[c].column;
  return found;
}

// A level with a small frontier: every move of each of its placements, one by
// one, as the plain search makes them but with the frontier's bits instead of
// a scan of the whole array; 1024 placements a flag, 256 flags an item.
void Build::PushEveryMove(std::size_t item, uint8_t level, ThreadState& state) {
  constexpr std::size_t WordsPerFlag = std::size_t{1} << (FlagBytesShift - 6);
  constexpr std::size_t FlagsPerItem = 256;
  const std::size_t firstFlag = item * FlagsPerItem;
  const std::size_t endFlag = std::min(flagCount_, firstFlag + FlagsPerItem);
  Claimer claimer(bytes_, nextFlags_, level, state);
  for (std::size_t f = firstFlag; f < endFlag; ++f) {
    if (flags_[f] == 0) continue;
    for (std::size_t w = f * WordsPerFlag; w < (f + 1) * WordsPerFlag; ++w)
      for (uint64_t bits = frontier_[w]; bits != 0; bits &= bits - 1) {
        const PlacementSet s =
            UnrankPlacement(static_cast<int32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
        ForEachSuccessorSet(s, [&](PlacementSet next) {
          claimer.Add(next);
          return false;
        });
      }
  }
}

BuildResult Build::Run() {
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

}  // namespace

BuildResult SearchAllLevels(TBuf& buf, const BuildOptions& options) {
  Build build(buf, options);
  return build.Run();
}

}  // namespace zv
