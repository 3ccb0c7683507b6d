// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Successors of a position as whole records, in a fixed order that the
// analysis table starts from: all steps (start cell ascending; +1, -1, +7, -7),
// then every hop of every jump chain (start cell ascending; depth-first,
// pre-order; +1, +7, -1, -7 at each landing square). A chain may stop after any
// hop, so each hop is its own entry; chains ending on the same square are kept
// as separate, equal entries.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/placement_set.h"
#include "board/position.h"

namespace zv {

// Ten pieces never need more than 820 entries: at most four steps and 78
// jump entries per piece. Only records with more pieces could fill the list;
// the entries that do not fit are left out, and nothing generates for such
// records.
class TMoveList {
 public:
  static constexpr int Capacity = 1000;

  int MoveCount = 0;

  void Clear() { MoveCount = 0; }
  int size() const { return MoveCount; }
  const TPosition& operator[](int k) const { return entries_[static_cast<std::size_t>(k)]; }
  TPosition& operator[](int k) { return entries_[static_cast<std::size_t>(k)]; }
  const TPosition* begin() const { return entries_.data(); }
  const TPosition* end() const { return entries_.data() + MoveCount; }

  // Copies the position into a new last entry; nullptr when the list is full.
  TPosition* Append(const TPosition& p) {
    if (MoveCount == Capacity) return nullptr;
    TPosition* entry = &entries_[static_cast<std::size_t>(MoveCount++)];
    *entry = p;
    return entry;
  }

 private:
  std::array<TPosition, Capacity> entries_;
};

// The same entries for a placement, as the squares each move starts and ends
// on (playable indices) instead of whole records: the order and the repeats
// of GenerateSuccessors, for the queries that answer many placements.
struct MoveSquares {
  uint8_t from = 0;
  uint8_t to = 0;
};

struct MoveSquaresList {
  std::array<MoveSquares, TMoveList::Capacity> entries;
  int count = 0;
  const MoveSquares* begin() const { return entries.data(); }
  const MoveSquares* end() const { return entries.data() + count; }
};

// s must hold exactly ten pieces, so that the list cannot overflow.
void GenerateMoveSquares(PlacementSet s, MoveSquaresList& list);

void GenerateSteps(const TPosition& p, TMoveList& Moves);
void GenerateJumps(const TPosition& p, TMoveList& Moves);

// Clears the list, then steps followed by jumps.
void GenerateSuccessors(const TPosition& p, TMoveList& Moves);

// "c3c4", "d5f5": origin then destination; "??" when either is missing.
std::string MoveText(const TPosition& before, const TPosition& after);

// A set of cells 1..41, bit c for cell c.
using CellSet = uint64_t;
constexpr CellSet CellBit(int cell) { return CellSet{1} << cell; }
constexpr bool HasCell(CellSet set, int cell) { return (set & CellBit(cell)) != 0; }

// The distinct squares the piece on `cell` can move to: the empty neighbours
// by a step, and every square a chain of hops can end on. Chains that end on
// the same square give that square once. Empty when no piece is on `cell`.
CellSet ReachableTargets(const TPosition& p, int cell);

// A move named by its start and end squares, whatever way the piece goes.
struct SquareMove {
  int from = 0;
  int to = 0;
  friend constexpr bool operator==(SquareMove, SquareMove) = default;
};

// Moves the piece on `move.from` to `move.to` when the move is legal; false,
// leaving p as it is, when there is no piece to move or `move.to` is not
// among its reachable targets.
bool ApplyMove(TPosition& p, SquareMove move);

// "d5e5" (any case) as its two squares; nothing when the text names no two
// squares.
std::optional<SquareMove> ParseMoveText(std::string_view text);
std::string MoveText(SquareMove move);

}  // namespace zv
