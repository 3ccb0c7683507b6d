// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window shows for the position on the board: its distance, every
// move with the length of the shortest game that starts with it (best first),
// and for each piece the best such total among its moves.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/moves.h"
#include "board/placement_set.h"
#include "board/position.h"
#include "database/distance_bytes.h"
#include "database/mapped_store.h"
#include "database/stores.h"

namespace zv {

inline constexpr std::string_view WrongPieceCountText = "Число фишек не равно 10";

struct MoveRow {
  std::string notation;  // "h5g5"
  int total = 0;         // distance after the move, plus the move itself
  TPosition after;       // the position the move leads to
};

struct PieceBest {
  int cell = 0;
  int best = 0;
};

struct Analysis {
  bool isPlacement = false;  // exactly ten pieces; otherwise only caption is set
  std::string caption;       // the distance in decimal, or WrongPieceCountText
  int distance = 0;
  std::vector<MoveRow> rows;          // sorted by total, in the order the exchange sort leaves
  std::vector<PieceBest> pieceBests;  // cells ascending; only pieces with a move
};

// The same analysis of a placement in compact form, for queries that answer
// many: the moves as squares, no text and no records. It is made in two
// halves, so that a caller can ask for the bytes of several placements before
// waiting for the first (see MappedStore::Prefetch):
//   Start: the moves in generation order and the indices they lead to;
//   Finish: the distances read, the rows sorted, each piece's best.
class PlacementAnalysis {
 public:
  static constexpr int NoMove = 99;  // Best() of a square with no piece that can move

  void Start(PlacementSet placement);
  void Finish(const MappedStore& store);
  void Finish(const THuf* store);  // nullptr: every distance reads 0
  void Finish(const DistanceBytes& store);

  PlacementSet Placement() const { return placement_; }
  int32_t Index() const { return indices_[0]; }
  int Distance() const { return distance_; }
  // Indices of the positions the moves lead to, in generation order; known after Start.
  const int32_t* SuccessorIndices() const { return indices_.data() + 1; }
  int MoveCount() const { return moves_.count; }

  // Row r of the table (0 <= r < MoveCount()), as Analysis::rows orders them; after Finish.
  MoveSquares RowMove(int r) const { return moves_.entries[static_cast<std::size_t>(rows_[Slot(r)] & 0xffffu)]; }
  int RowTotal(int r) const { return static_cast<int>(rows_[Slot(r)] >> 16); }
  // The best total of the piece on a square (playable index), or NoMove.
  int Best(int square) const { return best_[static_cast<std::size_t>(square)]; }

 private:
  static std::size_t Slot(int r) { return static_cast<std::size_t>(r); }
  template <typename Store>
  void FinishWith(const Store& store);

  PlacementSet placement_ = 0;
  int distance_ = 0;
  MoveSquaresList moves_;
  std::array<int32_t, TMoveList::Capacity + 1> indices_;  // the placement's own, then its successors'
  std::array<int, TMoveList::Capacity + 1> values_;
  std::array<uint32_t, TMoveList::Capacity> rows_;  // total << 16 | entry in moves_
  std::array<int8_t, SquareCount> best_;
};

// The order of the table's rows. Keys are total << 16 | anything below, and
// are ordered by total with an exchange sort, not a stable one: totals 2, 2, 1
// end as 1, then the second 2, then the first. The order it leaves is what
// players have always seen.
void ExchangeSortByTotal(uint32_t* keys, std::size_t n);

// Reads distances from store; with no store (nullptr) every distance reads 0.
Analysis AnalyzePosition(const TPosition& P, const THuf* store);
// The same from the mapped file; damaged bytes read 0 and are noted in the store.
Analysis AnalyzePosition(const TPosition& P, const MappedStore& store);
Analysis AnalyzePosition(const TPosition& P, const DistanceBytes& store);

}  // namespace zv
