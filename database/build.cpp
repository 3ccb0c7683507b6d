// The build: breadth-first search from the goal, one level per pass, on all
// cores. The bytes are the same as those of the plain search (scan the whole
// array for the previous level, unrank, generate successor records, rank
// them), which costs about 3 us per expanded placement; see
// bench/build_bench.cpp, which runs both.
//
// A placement is a 36-bit set (board/placement_set.h). Its index is a sum of
// one table entry per row of the board, so the index of a neighbour is the
// placement's own index with the terms of the rows the move touches replaced:
// one or two lookups for a step, one or three for a single hop. Only pieces
// whose hop can go on get a search of their chains (a flood fill over the hop
// graph, each landing square once). Neighbour indices are produced without
// branches on the board's content where that is cheap (steps).
//
// The index range is walked in order without unranking: the placements that
// share their first seven pieces form one run of at most 3,654 entries whose
// last three pieces come from a table that depends only on the square of the
// seventh piece. Threads claim runs of the first three pieces (contiguous
// index ranges, largest first) from an atomic counter; the calling thread
// reports progress four times a second and watches the cancel flag.
//
// Two kinds of pass, chosen per level:
//  - push, while the frontier is small against the unreached part: each
//    frontier placement computes all its neighbours' indices; the unreached
//    ones are claimed with a compare-and-swap (so each is counted once), their
//    cache lines requested some 64 claims ahead. The frontier comes from a
//    list the previous pass filled, or, once it is too big for that, from a
//    scan of the array;
//  - pull, when the frontier is at least 40% of the unreached part: every
//    unreached placement looks for a neighbour at the previous level, near
//    ones in the index first (steps in the top rows), and stops at the first.
//    Moves can be undone, so a neighbour is also a predecessor. Only the
//    thread owning a run writes it during a pull pass.
//
// Measured on the shared 2-core machine (bench/build_bench full; load about 2,
// the build's own threads): 29.9, 31.0 and 36.0 s wall, 57-70 CPU seconds,
// peak 284 MB (the 254 MB array and the frontier lists). Levels 1-13 push,
// 14-21 pull. The largest costs are the push of level 13 (43 M frontier
// placements at about 270 ns of CPU each, mostly computing neighbours, jump
// chains above all) and the pull of level 14 (101 M unreached, half of which
// check every neighbour). The first 12 levels take 17 s against 178 s for the
// plain search.

#include "database/build.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

#include "board/placement_set.h"
#include "database/worker_threads.h"

namespace zv {

std::string FormatBuildProgress(int level, int64_t settled, double elapsedSeconds) {
  const double percent = static_cast<double>(settled) / PositionCount * 100.0;
  const auto seconds = static_cast<int64_t>(elapsedSeconds);
  char text[96];
  std::snprintf(text, sizeof text, "Создание базы (%d): %.2f%%   %lld:%02lld:%02lld", level, percent,
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  return text;
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t C(int n, int k) { return Binom[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)]; }

uint8_t LoadRelaxed(uint8_t& byte) { return std::atomic_ref<uint8_t>(byte).load(std::memory_order_relaxed); }
void StoreRelaxed(uint8_t& byte, uint8_t value) {
  std::atomic_ref<uint8_t>(byte).store(value, std::memory_order_relaxed);
}
bool ClaimUnreached(uint8_t& byte, uint8_t level) {
  uint8_t expected = UnreachedMark;
  return std::atomic_ref<uint8_t>(byte).compare_exchange_strong(expected, level, std::memory_order_relaxed);
}

// Neighbours of a placement lie all over the array; with 2 MB pages instead of
// 4 kB ones the address translations of those reads mostly hit the TLB. The
// array's content is about to be overwritten, so its pages are dropped and
// come back as huge pages when the fill touches them. The kernel may refuse;
// the build only gets slower.
void AskForHugePages(uint8_t* data, std::size_t size) {
  constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + HugePage - 1) & ~(HugePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(HugePage - 1);
  if (end <= begin) return;
  void* const start = reinterpret_cast<void*>(begin);
  if (::madvise(start, end - begin, MADV_HUGEPAGE) == 0) ::madvise(start, end - begin, MADV_DONTNEED);
}

// ---------------------------------------------------------------------------
// Walking the index range in order.

constexpr int RunPrefixPieces = 7;  // a run: placements sharing their first seven pieces
constexpr int ChunkPrefixPieces = 3;

// The last three pieces of a run, in index order, for each number m of squares
// above the seventh piece: they are squares 36 - m .. 35 whatever the first
// seven pieces are, so the table is shared by all runs with the same m.
class RunTails {
 public:
  RunTails() {
    int32_t offset = 0;
    for (int m = 0; m <= MaxSquaresAbove; ++m) {
      start_[static_cast<std::size_t>(m)] = offset;
      offset += C(m, 3);
    }
    sets_.resize(static_cast<std::size_t>(offset));
    for (int m = 3; m <= MaxSquaresAbove; ++m) {
      for (int a = SquareCount - m; a < SquareCount; ++a)
        for (int b = a + 1; b < SquareCount; ++b)
          for (int c = b + 1; c < SquareCount; ++c) {
            const int32_t within = C(35 - a, 3) + C(35 - b, 2) + (c - b - 1);
            sets_[static_cast<std::size_t>(start_[static_cast<std::size_t>(m)] + within)] =
                SquareBit(a) | SquareBit(b) | SquareBit(c);
          }
    }
  }
  const PlacementSet* Of(int m) const { return sets_.data() + start_[static_cast<std::size_t>(m)]; }

 private:
  static constexpr int MaxSquaresAbove = SquareCount - RunPrefixPieces;
  std::array<int32_t, MaxSquaresAbove + 1> start_{};
  std::vector<PlacementSet> sets_;
};

// The placements sharing their first three pieces: one contiguous index range.
struct Chunk {
  int32_t first = 0;
  int32_t size = 0;
  int squares[ChunkPrefixPieces] = {};
};

std::vector<Chunk> MakeChunks() {
  std::vector<Chunk> chunks;
  const int highest = SquareCount - (PiecesInPlacement - ChunkPrefixPieces) - 1;
  for (int p0 = 0; p0 <= highest - 2; ++p0)
    for (int p1 = p0 + 1; p1 <= highest - 1; ++p1)
      for (int p2 = p1 + 1; p2 <= highest; ++p2) {
        Chunk chunk;
        chunk.first = C(35 - p0, 10) + C(35 - p1, 9) + C(35 - p2, 8);
        chunk.size = C(35 - p2, 7);
        chunk.squares[0] = p0;
        chunk.squares[1] = p1;
        chunk.squares[2] = p2;
        chunks.push_back(chunk);
      }
  // Largest first, so that the threads finish together.
  std::sort(chunks.begin(), chunks.end(), [](const Chunk& a, const Chunk& b) { return a.size > b.size; });
  return chunks;
}

// Calls run(first, size, prefix, m) for each run of the chunk, in index order:
// the run's first index, its length, its first seven pieces, and the number of
// squares above them.
template <class Run>
bool ForEachRun(const Chunk& chunk, const std::atomic<bool>* cancel, Run&& run) {
  const PlacementSet prefix3 = SquareBit(chunk.squares[0]) | SquareBit(chunk.squares[1]) | SquareBit(chunk.squares[2]);
  const int p2 = chunk.squares[2];
  for (int p3 = 29; p3 > p2; --p3) {
    const int32_t i3 = chunk.first + C(35 - p3, 7);
    for (int p4 = 30; p4 > p3; --p4) {
      const int32_t i4 = i3 + C(35 - p4, 6);
      for (int p5 = 31; p5 > p4; --p5) {
        const int32_t i5 = i4 + C(35 - p5, 5);
        const PlacementSet prefix6 = prefix3 | SquareBit(p3) | SquareBit(p4) | SquareBit(p5);
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return false;
        for (int p6 = 32; p6 > p5; --p6) {
          const int m = 35 - p6;
          run(i5 + C(m, 4), C(m, 3), prefix6 | SquareBit(p6), m);
        }
      }
    }
  }
  return true;
}

// Offsets in [0, size) of the bytes equal to value, in increasing order.
template <class Found>
void ForEachByteEqual(const uint8_t* bytes, int32_t size, uint8_t value, Found&& found) {
  int32_t i = 0;
  const uint64_t pattern = 0x0101010101010101ull * value;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    const uint64_t x = word ^ pattern;
    uint64_t zeroBytes = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
    // The borrow trick can flag a byte above a true zero; recheck those.
    while (zeroBytes != 0) {
      const int k = std::countr_zero(zeroBytes) / 8;
      if (bytes[i + k] == value) found(i + k);
      zeroBytes &= zeroBytes - 1;
    }
  }
  for (; i < size; ++i)
    if (bytes[i] == value) found(i);
}

// ---------------------------------------------------------------------------
// Neighbours with their indices.

// The rank is a sum of one term per row of the board (RowRankTable), so a
// step changes one term (along a row) or two (between rows, where the count of
// pieces below the upper row changes by one). The neighbours' indices are
// computed without branches on the board's content: every candidate is
// written, and the write position only advances past the legal ones.

// RowRankTable with `before` shifted by one and widened to -1..11, so that
// the candidates that are not moves read a harmless entry.
inline constexpr auto StepRankTable = [] {
  std::array<std::array<std::array<int32_t, PiecesInPlacement + 3>, RowPatterns>, BoardRanks> table{};
  for (int r = 0; r < BoardRanks; ++r)
    for (unsigned pattern = 0; pattern < RowPatterns; ++pattern)
      for (int before = 0; before <= PiecesInPlacement; ++before)
        table[static_cast<std::size_t>(r)][pattern][static_cast<std::size_t>(before + 1)] = RowRank(r, pattern, before);
  return table;
}();

inline int32_t StepRank(int row, unsigned pattern, int before) {
  return StepRankTable[static_cast<std::size_t>(row)][pattern][static_cast<std::size_t>(before + 1)];
}

// The patterns one step along a row leads to, padded with the pattern itself.
struct RowSteps {
  uint8_t count = 0;
  std::array<uint8_t, 5> patterns{};
};

inline constexpr auto RowStepTable = [] {
  std::array<RowSteps, RowPatterns> table{};
  for (unsigned x = 0; x < RowPatterns; ++x) {
    RowSteps& steps = table[x];
    steps.patterns.fill(static_cast<uint8_t>(x));
    for (int f = 0; f < BoardFiles; ++f) {
      if ((x >> f & 1) == 0) continue;
      if (f + 1 < BoardFiles && (x >> (f + 1) & 1) == 0)
        steps.patterns[steps.count++] = static_cast<uint8_t>(x ^ (3u << f));
      if (f > 0 && (x >> (f - 1) & 1) == 0) steps.patterns[steps.count++] = static_cast<uint8_t>(x ^ (3u << (f - 1)));
    }
  }
  return table;
}();

// The six row terms of a placement's rank.
struct RowTerms {
  unsigned pattern[BoardRanks];
  int before[BoardRanks];
  int32_t term[BoardRanks];

  explicit RowTerms(PlacementSet s) {
    int count = 0;
    for (int r = 0; r < BoardRanks; ++r) {
      pattern[r] = RowPattern(s, r);
      before[r] = count;
      term[r] = RowRank(r, pattern[r], count);
      count += RowPieceCount[pattern[r]];
    }
  }
};

// Room for every neighbour (at most 40 steps and 80 jump ends) and for the
// padding written past the last one.
constexpr int NeighbourCapacity = 4 * PiecesInPlacement + 8 * PiecesInPlacement + 8;

// Steps along row r; returns the new write position.
inline int RowStepIndices(const RowTerms& rows, int32_t index, int r, int32_t* out, int n) {
  const unsigned x = rows.pattern[r];
  const RowSteps& steps = RowStepTable[x];
  const int32_t withoutRow = index - rows.term[r];
  for (int i = 0; i < 5; ++i)
    out[n + i] = withoutRow + StepRank(r, steps.patterns[static_cast<std::size_t>(i)], rows.before[r]);
  return n + steps.count;
}

// Steps between rows r and r + 1.
inline int ColumnStepIndices(const RowTerms& rows, int32_t index, int r, int32_t* out, int n) {
  const unsigned x = rows.pattern[r];
  const unsigned y = rows.pattern[r + 1];
  const int32_t withoutRows = index - rows.term[r] - rows.term[r + 1];
  const unsigned movable = x ^ y;
  for (int f = 0; f < BoardFiles; ++f) {
    const unsigned b = 1u << f;
    const int up = static_cast<int>(x >> f & 1);  // from row r to row r + 1, else down
    out[n] = withoutRows + StepRank(r, x ^ b, rows.before[r]) + StepRank(r + 1, y ^ b, rows.before[r + 1] + 1 - 2 * up);
    n += static_cast<int>(movable >> f & 1);
  }
  return n;
}

// The steps that move a piece of the top three rows (near neighbours in the
// index), then the others.
inline int NearStepIndices(const RowTerms& rows, int32_t index, int32_t* out) {
  int n = 0;
  n = RowStepIndices(rows, index, 5, out, n);
  n = ColumnStepIndices(rows, index, 4, out, n);
  n = RowStepIndices(rows, index, 4, out, n);
  n = ColumnStepIndices(rows, index, 3, out, n);
  return RowStepIndices(rows, index, 3, out, n);
}

inline int FarStepIndices(const RowTerms& rows, int32_t index, int32_t* out) {
  int n = 0;
  n = ColumnStepIndices(rows, index, 2, out, n);
  n = RowStepIndices(rows, index, 2, out, n);
  n = ColumnStepIndices(rows, index, 1, out, n);
  n = RowStepIndices(rows, index, 1, out, n);
  n = ColumnStepIndices(rows, index, 0, out, n);
  return RowStepIndices(rows, index, 0, out, n);
}

// Ends of the jump chains. Most pieces can make single hops only: those are
// found for all pieces at once, direction by direction, and ranked like steps
// (a hop along a row changes one row term, a hop between rows three). Only a
// piece whose landing square starts another hop gets the full search of its
// chains, with the index recomputed over the rows between start and end.
inline int JumpIndices(PlacementSet s, const RowTerms& rows, int32_t index, int32_t* out) {
  const PlacementSet empty = AllSquaresSet & ~s;
  const PlacementSet right = ~FilesGHSet & (s >> 1) & (empty >> 2);  // squares with a hop to +2
  const PlacementSet left = ~FilesCDSet & (s << 1) & (empty << 2);
  const PlacementSet up = (s >> BoardFiles) & (empty >> (2 * BoardFiles));
  const PlacementSet down = (s << BoardFiles) & (empty << (2 * BoardFiles));
  // Hops from a landing square never lead back to the start: it is not empty
  // in s, so s itself tells which landings start another hop.
  const PlacementSet hopStarts = right | left | up | down;
  const PlacementSet chained = s & ((right & (hopStarts >> 2)) | (left & (hopStarts << 2)) |
                                    (up & (hopStarts >> (2 * BoardFiles))) | (down & (hopStarts << (2 * BoardFiles))));
  const PlacementSet single = s & ~chained;
  int n = 0;
  for (PlacementSet bits = single & right; bits != 0; bits &= bits - 1) {
    const int from = std::countr_zero(bits);
    const int r = from / BoardFiles;
    out[n++] = index - rows.term[r] + RowRank(r, rows.pattern[r] ^ (5u << (from % BoardFiles)), rows.before[r]);
  }
  for (PlacementSet bits = single & left; bits != 0; bits &= bits - 1) {
    const int from = std::countr_zero(bits);
    const int r = from / BoardFiles;
    out[n++] = index - rows.term[r] + RowRank(r, rows.pattern[r] ^ (5u << (from % BoardFiles - 2)), rows.before[r]);
  }
  for (PlacementSet bits = single & up; bits != 0; bits &= bits - 1) {
    const int from = std::countr_zero(bits);
    const int r = from / BoardFiles;
    const unsigned b = 1u << (from % BoardFiles);
    out[n++] = index - rows.term[r] - rows.term[r + 1] - rows.term[r + 2] +
               RowRank(r, rows.pattern[r] ^ b, rows.before[r]) +
               RowRank(r + 1, rows.pattern[r + 1], rows.before[r + 1] - 1) +
               RowRank(r + 2, rows.pattern[r + 2] | b, rows.before[r + 2] - 1);
  }
  for (PlacementSet bits = single & down; bits != 0; bits &= bits - 1) {
    const int from = std::countr_zero(bits);
    const int r = from / BoardFiles;
    const unsigned b = 1u << (from % BoardFiles);
    out[n++] = index - rows.term[r - 2] - rows.term[r - 1] - rows.term[r] +
               RowRank(r - 2, rows.pattern[r - 2] | b, rows.before[r - 2]) +
               RowRank(r - 1, rows.pattern[r - 1], rows.before[r - 1] + 1) +
               RowRank(r, rows.pattern[r] ^ b, rows.before[r] + 1);
  }
  for (PlacementSet jumpers = chained; jumpers != 0; jumpers &= jumpers - 1) {
    const int from = std::countr_zero(jumpers);
    const int fromRow = from / BoardFiles;
    const PlacementSet without = s ^ SquareBit(from);
    for (PlacementSet landings = JumpLandings(s, from); landings != 0; landings &= landings - 1) {
      const int to = std::countr_zero(landings);
      const PlacementSet next = without | SquareBit(to);
      const int low = std::min(fromRow, to / BoardFiles);
      const int high = std::max(fromRow, to / BoardFiles);
      int32_t rank = index;
      int before = rows.before[low];
      for (int r = low; r <= high; ++r) {
        const unsigned pattern = RowPattern(next, r);
        rank += RowRank(r, pattern, before) - rows.term[r];
        before += RowPieceCount[pattern];
      }
      out[n++] = rank;
    }
  }
  return n;
}

// Every distinct neighbour's index.
inline int NeighbourIndices(PlacementSet s, int32_t index, int32_t* out) {
  const RowTerms rows(s);
  int n = NearStepIndices(rows, index, out);
  n += FarStepIndices(rows, index, out + n);
  return n + JumpIndices(s, rows, index, out + n);
}

// Whether a neighbour has `level`, looking at near neighbours first.
inline bool HasNeighbourAt(PlacementSet s, int32_t index, uint8_t* bytes, uint8_t level) {
  std::array<int32_t, NeighbourCapacity> found;
  const auto any = [&](int n) {
    bool hit = false;
    for (int i = 0; i < n; ++i) hit |= LoadRelaxed(bytes[found[static_cast<std::size_t>(i)]]) == level;
    return hit;
  };
  const RowTerms rows(s);
  if (any(NearStepIndices(rows, index, found.data()))) return true;
  if (any(FarStepIndices(rows, index, found.data()))) return true;
  return any(JumpIndices(s, rows, index, found.data()));
}

// ---------------------------------------------------------------------------
// The passes.

// Indices settled by one pass, for the next pass to expand without scanning
// the whole array; given up when a level is too big for it.
class FrontierList {
 public:
  void Reset(int threads, std::size_t capacityPerThread) {
    parts_.resize(static_cast<std::size_t>(threads));
    for (auto& part : parts_) {
      part.clear();
      part.reserve(capacityPerThread);
    }
    capacityPerThread_ = capacityPerThread;
    overflowed_.store(false);
  }
  // From the thread that owns part t.
  void Add(int t, int32_t index) {
    auto& part = parts_[static_cast<std::size_t>(t)];
    if (part.size() < capacityPerThread_)
      part.push_back(index);
    else
      overflowed_.store(true, std::memory_order_relaxed);
  }
  bool Complete() const { return !overflowed_.load(); }
  void Release() {
    for (auto& part : parts_) std::vector<int32_t>().swap(part);
    overflowed_.store(true);
  }
  const std::vector<std::vector<int32_t>>& Parts() const { return parts_; }

 private:
  std::vector<std::vector<int32_t>> parts_;
  std::size_t capacityPerThread_ = 0;
  std::atomic<bool> overflowed_{true};
};

// Claims the unreached neighbours of the frontier. The neighbours of a push
// pass are scattered over the array, so their cache lines are requested a few
// dozen claims ahead of being read.
class Claimer {
 public:
  Claimer(uint8_t* bytes, uint8_t level, FrontierList& next, int thread)
      : bytes_(bytes), level_(level), next_(next), thread_(thread) {}
  ~Claimer() { Flush(); }

  void Add(int32_t index) {
    __builtin_prefetch(bytes_ + index, 1);
    std::size_t& slot = pending_[tail_ % Depth];
    if (tail_ - head_ == Depth) {
      Claim(static_cast<int32_t>(slot));
      ++head_;
    }
    slot = static_cast<std::size_t>(index);
    ++tail_;
  }
  void Flush() {
    for (; head_ < tail_; ++head_) Claim(static_cast<int32_t>(pending_[head_ % Depth]));
  }
  int64_t TakeSettled() { return std::exchange(settled_, 0); }

 private:
  static constexpr std::size_t Depth = 64;

  void Claim(int32_t index) {
    uint8_t& byte = bytes_[index];
    if (LoadRelaxed(byte) == UnreachedMark && ClaimUnreached(byte, level_)) {
      ++settled_;
      next_.Add(thread_, index);
    }
  }

  uint8_t* bytes_;
  uint8_t level_;
  FrontierList& next_;
  int thread_;
  std::array<std::size_t, Depth> pending_{};
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
  int64_t settled_ = 0;
};

struct alignas(64) ThreadCounter {
  std::atomic<int64_t> settled{0};
};

enum class PassKind { PushFromList, PushFromScan, Pull };

class Build {
 public:
  Build(TBuf& buf, const BuildOptions& options)
      : bytes_(buf.Data()),
        options_(options),
        threads_(WorkerCount(options.threads)),
        counters_(static_cast<std::size_t>(threads_)) {}

  BuildResult Run();

 private:
  bool Cancelled() const { return options_.cancel != nullptr && options_.cancel->load(std::memory_order_relaxed); }
  int64_t SettledSoFar() const {
    int64_t n = settledBefore_;
    for (const auto& c : counters_) n += c.settled.load(std::memory_order_relaxed);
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
  // Runs work(t) on every thread t and reports progress from this thread
  // until all have finished.
  template <class Work>
  void RunOnThreads(int level, Work&& work);

  // Calls work(t, chunk) for chunks claimed by the threads.
  template <class Work>
  void ForEachChunkOnThreads(int level, Work&& work);

  void PushFromList(uint8_t level);
  void PushFromScan(uint8_t level);
  void Pull(uint8_t level);

  FrontierList& Frontier() { return lists_[current_]; }
  FrontierList& Next() { return lists_[1 - current_]; }

  uint8_t* bytes_;
  const BuildOptions& options_;
  const int threads_;
  std::vector<ThreadCounter> counters_;
  int64_t settledBefore_ = 0;
  Clock::time_point start_;
  Clock::time_point lastReport_;
  RunTails tails_;
  std::vector<Chunk> chunks_ = MakeChunks();
  std::atomic<std::size_t> nextWork_{0};
  FrontierList lists_[2];
  int current_ = 0;
  std::size_t listCapacityPerThread_ = 0;
};

template <class Work>
void Build::RunOnThreads(int level, Work&& work) {
  RunOnWorkers(threads_, std::chrono::milliseconds(100), work, [&] {
    if (Clock::now() - lastReport_ < std::chrono::milliseconds(250)) return;
    Report(level);
    lastReport_ = Clock::now();
  });
}

template <class Work>
void Build::ForEachChunkOnThreads(int level, Work&& work) {
  nextWork_.store(0);
  RunOnThreads(level, [&](int t) {
    for (std::size_t k; !Cancelled() && (k = nextWork_.fetch_add(1)) < chunks_.size();) work(t, chunks_[k]);
  });
}

void Build::PushFromList(uint8_t level) {
  // Slices of the frontier's lists, claimed by the threads.
  constexpr std::size_t SliceSize = 1024;
  std::vector<std::pair<const int32_t*, std::size_t>> slices;
  for (const auto& part : Frontier().Parts())
    for (std::size_t i = 0; i < part.size(); i += SliceSize)
      slices.emplace_back(part.data() + i, std::min(SliceSize, part.size() - i));
  nextWork_.store(0);
  RunOnThreads(level, [&](int t) {
    Claimer claimer(bytes_, level, Next(), t);
    std::array<int32_t, NeighbourCapacity> neighbours;
    for (std::size_t k; !Cancelled() && (k = nextWork_.fetch_add(1)) < slices.size();) {
      for (std::size_t j = 0; j < slices[k].second; ++j) {
        const int32_t index = slices[k].first[j];
        const int n = NeighbourIndices(UnrankPlacement(index), index, neighbours.data());
        for (int i = 0; i < n; ++i) claimer.Add(neighbours[static_cast<std::size_t>(i)]);
      }
      claimer.Flush();
      counters_[static_cast<std::size_t>(t)].settled.fetch_add(claimer.TakeSettled(), std::memory_order_relaxed);
    }
  });
}

void Build::PushFromScan(uint8_t level) {
  const uint8_t previous = static_cast<uint8_t>(level - 1);
  ForEachChunkOnThreads(level, [&](int t, const Chunk& chunk) {
    Claimer claimer(bytes_, level, Next(), t);
    std::array<int32_t, NeighbourCapacity> neighbours;
    ForEachRun(chunk, options_.cancel, [&](int32_t first, int32_t size, PlacementSet prefix, int m) {
      const PlacementSet* tails = tails_.Of(m);
      // Other threads claim bytes of this run meanwhile, hence byte by byte.
      for (int32_t j = 0; j < size; ++j) {
        if (LoadRelaxed(bytes_[first + j]) != previous) continue;
        const int n = NeighbourIndices(prefix | tails[j], first + j, neighbours.data());
        for (int i = 0; i < n; ++i) claimer.Add(neighbours[static_cast<std::size_t>(i)]);
      }
    });
    claimer.Flush();
    counters_[static_cast<std::size_t>(t)].settled.fetch_add(claimer.TakeSettled(), std::memory_order_relaxed);
  });
}

void Build::Pull(uint8_t level) {
  const uint8_t previous = static_cast<uint8_t>(level - 1);
  ForEachChunkOnThreads(level, [&](int t, const Chunk& chunk) {
    auto& counter = counters_[static_cast<std::size_t>(t)].settled;
    int64_t settled = 0;
    // Only this thread writes this chunk during the pass, so it may scan it
    // a word at a time.
    ForEachRun(chunk, options_.cancel, [&](int32_t first, int32_t size, PlacementSet prefix, int m) {
      const PlacementSet* tails = tails_.Of(m);
      ForEachByteEqual(bytes_ + first, size, UnreachedMark, [&](int32_t j) {
        if (!HasNeighbourAt(prefix | tails[j], first + j, bytes_, previous)) return;
        StoreRelaxed(bytes_[first + j], level);
        ++settled;
        Next().Add(t, first + j);
      });
      if (settled >= 4096) counter.fetch_add(std::exchange(settled, 0), std::memory_order_relaxed);
    });
    counter.fetch_add(settled, std::memory_order_relaxed);
  });
}

BuildResult Build::Run() {
  BuildResult result;
  start_ = Clock::now();
  lastReport_ = start_ - std::chrono::seconds(1);
  AskForHugePages(bytes_, static_cast<std::size_t>(PositionCount));
  std::memset(bytes_, UnreachedMark, static_cast<std::size_t>(PositionCount));
  bytes_[GoalIndex] = 0;
  result.countPerDistance.push_back(1);
  settledBefore_ = 1;

  listCapacityPerThread_ = std::size_t{2} << 20;
  Frontier().Reset(1, 1);
  Frontier().Add(0, GoalIndex);

  for (int level = 1;; ++level) {
    if (level > MaxPackedDistance + 1) {
      result.error = "the search went past distance 31";
      return result;
    }
    const int64_t frontierCount = result.countPerDistance.back();
    const int64_t unreached = PositionCount - settledBefore_;
    // Measured: a push costs about as much per frontier placement as a pull
    // per placement it leaves unreached, and a pull that settles few checks
    // every neighbour of every unreached placement.
    const PassKind kind = frontierCount * 5 >= unreached * 2 ? PassKind::Pull
                          : Frontier().Complete()            ? PassKind::PushFromList
                                                             : PassKind::PushFromScan;
    for (auto& c : counters_) c.settled.store(0);
    Next().Reset(threads_, listCapacityPerThread_);
    const auto passStart = Clock::now();
    switch (kind) {
      case PassKind::PushFromList:
        PushFromList(static_cast<uint8_t>(level));
        break;
      case PassKind::PushFromScan:
        PushFromScan(static_cast<uint8_t>(level));
        break;
      case PassKind::Pull:
        Pull(static_cast<uint8_t>(level));
        break;
    }
    if (Cancelled()) {
      result.cancelled = true;
      return result;
    }
    current_ = 1 - current_;
    const int64_t settled = SettledSoFar() - settledBefore_;
    result.levels.push_back(
        {settled, std::chrono::duration<double>(Clock::now() - passStart).count(), kind != PassKind::Pull});
    if (settled == 0) break;
    result.countPerDistance.push_back(settled);
    settledBefore_ += settled;
    if (options_.maxLevel > 0 && level >= options_.maxLevel) break;
  }
  lists_[0].Release();
  lists_[1].Release();
  Report(static_cast<int>(result.countPerDistance.size()));

  const auto farthest = static_cast<uint8_t>(result.countPerDistance.size() - 1);
  for (int32_t i = PositionCount - 1; i >= 0; --i)
    if (bytes_[i] == farthest) {
      result.lastPosition = ToPosition(UnrankPlacement(i));
      break;
    }
  result.completed = settledBefore_ == PositionCount;
  result.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  return result;
}

// Writing and syncing 254 MB can take seconds; the caller still hears from
// the build as often as during the passes.
SaveResult SaveReportingProgress(const TBuf& buf, const std::filesystem::path& path, const BuildOptions& options,
                                 const BuildResult& built) {
  if (!options.onProgress) return buf.SaveToFile(path);
  SaveResult saved;
  std::atomic<bool> done{false};
  const auto saveStart = Clock::now();
  BuildProgress progress;
  progress.level = static_cast<int>(built.countPerDistance.size());
  progress.settled = PositionCount;
  try {
    RunOnWorkers(
        1, std::chrono::milliseconds(250),
        [&](int) {
          saved = buf.SaveToFile(path);
          done = true;
        },
        [&] {
          if (done) return;
          progress.elapsedSeconds = built.seconds + std::chrono::duration<double>(Clock::now() - saveStart).count();
          progress.caption = FormatBuildProgress(progress.level, progress.settled, progress.elapsedSeconds);
          options.onProgress(progress);
        });
  } catch (const std::system_error&) {  // no thread to be had: save without reports
    return buf.SaveToFile(path);
  }
  return saved;
}

}  // namespace

BuildResult ComputeDistances(TBuf& buf, const BuildOptions& options) {
  try {
    Build build(buf, options);
    return build.Run();
  } catch (const std::bad_alloc&) {
    BuildResult result;
    result.error = "not enough memory for the build";
    return result;
  } catch (const std::system_error& e) {
    BuildResult result;
    result.error = std::string("the build could not start its threads: ") + e.what();
    return result;
  }
}

BuildResult BuildDatabase(const std::filesystem::path& baseDir, const BuildOptions& options) {
  std::unique_ptr<TBuf> buf;
  try {
    buf = std::make_unique<TBuf>();
  } catch (const std::bad_alloc&) {
    BuildResult result;
    result.error = "not enough memory for the build: it needs 254 MB";
    return result;
  }
  BuildResult result = ComputeDistances(*buf, options);
  if (!result.completed) return result;
  if (options.cancel != nullptr && options.cancel->load()) {
    result.completed = false;
    result.cancelled = true;
    return result;
  }
  const SaveResult saved = SaveReportingProgress(*buf, DatabasePath(baseDir), options, result);
  if (!saved.ok) {
    result.completed = false;
    result.error = saved.error;
  }
  return result;
}

}  // namespace zv
