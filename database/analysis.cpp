// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/analysis.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <utility>

#include "board/bits.h"
#include "board/moves.h"
#include "board/position_index.h"

namespace zv {

namespace {

// The plain exchange sort, for long lists.
void ExchangeSortEveryPair(uint32_t* keys, std::size_t n) {
  for (std::size_t r = 0; r + 1 < n; ++r) {
    uint32_t current = keys[r];
    for (std::size_t s = r + 1; s < n; ++s) {
      const uint32_t other = keys[s];
      // Without a branch: which rows swap cannot be predicted.
      const bool swap = (current >> 16) > (other >> 16);
      keys[s] = swap ? current : other;
      current = swap ? other : current;
    }
    keys[r] = current;
  }
}

}  // namespace

void ExchangeSortByTotal(uint32_t* keys, std::size_t n) {
  // Pass r swaps only at the rows whose total is below that of the row held
  // at r so far, each such row taking the one held before. Those rows are
  // found as bits: withTotal[t] holds the positions of total t, and the
  // totals of one position's moves lie within a few of each other.
  constexpr uint32_t Totals = MaxPackedDistance + 2;
  std::array<uint64_t, Totals> withTotal{};
  uint32_t lowest = Totals;
  uint32_t highest = 0;
  for (std::size_t k = 0; k < n && k < 64; ++k) {
    const uint32_t total = keys[k] >> 16;
    lowest = std::min(lowest, total);
    highest = std::max(highest, total);
    if (total < Totals) withTotal[total] |= uint64_t{1} << k;
  }
  if (n > 64 || highest >= Totals) {
    ExchangeSortEveryPair(keys, n);
    return;
  }
  const uint64_t used = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
  for (std::size_t r = 0; r + 1 < n; ++r) {
    // The masks are exact for the positions from r on: the lowest total
    // among them only rises.
    const uint64_t rest = used & (~uint64_t{0} << r);
    while ((withTotal[lowest] & rest) == 0) ++lowest;
    uint32_t current = keys[r];
    if ((withTotal[current >> 16] & rest) == rest) break;  // all of one total: no swap is left
    if (current >> 16 == lowest) continue;                 // nothing below it
    uint64_t after = ~uint64_t{0} << r << 1;               // the positions past the last swap
    for (;;) {
      uint64_t below = 0;
      for (uint32_t t = lowest; t < current >> 16; ++t) below |= withTotal[t];
      below &= after;
      if (below == 0) break;
      const auto s = static_cast<std::size_t>(LowestBit(below));
      const uint32_t other = keys[s];
      keys[s] = current;
      withTotal[other >> 16] &= ~(uint64_t{1} << s);
      withTotal[current >> 16] |= uint64_t{1} << s;
      current = other;
      after = ~uint64_t{0} << s << 1;
    }
    keys[r] = current;
  }
}

namespace {

struct NoStore {
  int GetValue(int32_t) const { return 0; }
};

}  // namespace

void PlacementAnalysis::Start(PlacementSet placement) {
  placement_ = placement;
  indices_[0] = RankPlacement(placement);
  GenerateMoveSquares(placement, moves_);
  for (int k = 0; k < moves_.count; ++k) {
    const MoveSquares move = moves_.entries[static_cast<std::size_t>(k)];
    indices_[static_cast<std::size_t>(k) + 1] = RankPlacement(placement ^ SquareBit(move.from) ^ SquareBit(move.to));
  }
}

namespace {

void ReadValues(const MappedStore& store, const int32_t* indices, std::size_t n, int* values) {
  store.GetValues(indices, n, values);
}

template <typename Store>
void ReadValues(const Store& store, const int32_t* indices, std::size_t n, int* values) {
  for (std::size_t k = 0; k < n; ++k) values[k] = store.GetValue(indices[k]);
}

}  // namespace

template <typename Store>
void PlacementAnalysis::FinishWith(const Store& store) {
  const auto count = static_cast<std::size_t>(moves_.count);
  ReadValues(store, indices_.data(), count + 1, values_.data());
  distance_ = values_[0];
  static_assert(TMoveList::Capacity <= 1 << 16, "a row's entry number fits below its total");
  for (std::size_t k = 0; k < count; ++k)
    rows_[k] = static_cast<uint32_t>(values_[k + 1] + 1) << 16 | static_cast<uint32_t>(k);
  ExchangeSortByTotal(rows_.data(), count);
  best_.fill(NoMove);
  for (std::size_t r = 0; r < count; ++r) {
    const uint8_t from = moves_.entries[rows_[r] & 0xffffu].from;
    best_[from] = std::min(best_[from], static_cast<int8_t>(rows_[r] >> 16));
  }
}

void PlacementAnalysis::Finish(const MappedStore& store) { FinishWith(store); }

void PlacementAnalysis::Finish(const DistanceBytes& store) { FinishWith(store); }

void PlacementAnalysis::Finish(const THuf* store) {
  if (store == nullptr) {
    FinishWith(NoStore{});
  } else {
    FinishWith(*store);
  }
}

namespace {

template <typename Store>
Analysis Analyze(const TPosition& P, const Store& store) {
  Analysis result;
  if (PieceCount(P) != PiecesInPlacement) {
    result.caption = WrongPieceCountText;
    return result;
  }
  thread_local std::unique_ptr<PlacementAnalysis> compact = std::make_unique<PlacementAnalysis>();
  compact->Start(ToPlacementSet(P));
  compact->Finish(store);

  result.isPlacement = true;
  result.distance = compact->Distance();
  result.caption = std::to_string(result.distance);
  result.rows.reserve(static_cast<std::size_t>(compact->MoveCount()));
  for (int r = 0; r < compact->MoveCount(); ++r) {
    const MoveSquares move = compact->RowMove(r);
    const int from = CellOfPlayableIndex(move.from);
    const int to = CellOfPlayableIndex(move.to);
    // As the move's entry in GenerateSuccessors: the squares a chain passed
    // are empty again.
    TPosition after = P;
    after[from] = EmptySquare;
    after[to] = Piece;
    std::string notation(CellNames[static_cast<std::size_t>(from)]);
    notation += CellNames[static_cast<std::size_t>(to)];
    result.rows.push_back({std::move(notation), compact->RowTotal(r), after});
  }
  result.pieceBests.reserve(PiecesInPlacement);
  for (int square = 0; square < SquareCount; ++square)
    if (compact->Best(square) < PlacementAnalysis::NoMove)
      result.pieceBests.push_back({CellOfPlayableIndex(square), compact->Best(square)});
  return result;
}

}  // namespace

Analysis AnalyzePosition(const TPosition& P, const THuf* store) { return Analyze(P, store); }

Analysis AnalyzePosition(const TPosition& P, const MappedStore& store) { return Analyze(P, store); }

Analysis AnalyzePosition(const TPosition& P, const DistanceBytes& store) { return Analyze(P, store); }

}  // namespace zv
