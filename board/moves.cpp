// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/moves.h"

#include <bit>

#include "board/bits.h"
#include "board/placement_set.h"
#include "board/position_index.h"

namespace zv {

namespace {

constexpr int StepDirections[] = {+1, -1, +7, -7};
constexpr int JumpDirections[] = {+1, +7, -1, -7};

struct JumpChains {
  TMoveList& Moves;

  // One hop from cell c over c + d, starting from record r (the root for the
  // first hop, otherwise the entry of the previous hop). The hop's entry is
  // appended before its continuations; squares the piece has left hold Vacated
  // in the deeper entries, so a chain can neither revisit nor hop over them.
  void TryJump(int d, int c, const TPosition& r) {
    // The landing square is read only past a piece: the frame guarantees
    // c + 2d lies inside the record only when c + d is playable.
    if (r[c + d] != Piece || r[c + 2 * d] != EmptySquare) return;
    TPosition* entry = Moves.Append(r);
    if (entry == nullptr) return;  // not with ten pieces
    (*entry)[c] = Vacated;
    (*entry)[c + 2 * d] = Piece;
    for (int next : JumpDirections) TryJump(next, c + 2 * d, *entry);
    for (int cell = FirstSquare; cell <= LastSquare; ++cell)
      if ((*entry)[cell] == Vacated) (*entry)[cell] = EmptySquare;
  }
};

// GenerateMoveSquares' jump chains: a hop from `at` appends its entry, then
// its continuations, as JumpChains::TryJump does; `blocked` holds the other
// pieces and the squares the piece has left, where no hop lands.
struct SquareChains {
  PlacementSet others;
  int from;
  MoveSquaresList& list;

  void HopsFrom(int at, PlacementSet blocked) {
    const int file = at % BoardFiles;
    // +1, +7, -1, -7 on the record are +1, +6, -1, -6 on playable indices.
    if (file < BoardFiles - 2) TryHop(at, at + 1, at + 2, blocked);
    if (at < SquareCount - 2 * BoardFiles) TryHop(at, at + BoardFiles, at + 2 * BoardFiles, blocked);
    if (file >= 2) TryHop(at, at - 1, at - 2, blocked);
    if (at >= 2 * BoardFiles) TryHop(at, at - BoardFiles, at - 2 * BoardFiles, blocked);
  }

  void TryHop(int at, int over, int onto, PlacementSet blocked) {
    if ((others & SquareBit(over)) == 0 || (blocked & SquareBit(onto)) != 0) return;
    if (list.count == TMoveList::Capacity) return;  // not with ten pieces
    list.entries[static_cast<std::size_t>(list.count++)] = {static_cast<uint8_t>(from), static_cast<uint8_t>(onto)};
    HopsFrom(onto, blocked | SquareBit(at));
  }
};

}  // namespace

void GenerateSteps(const TPosition& p, TMoveList& Moves) {
  for (int c = FirstSquare; c <= LastSquare; ++c) {
    if (p[c] != Piece) continue;
    for (int d : StepDirections) {
      if (p[c + d] != EmptySquare) continue;
      TPosition* entry = Moves.Append(p);
      if (entry == nullptr) return;  // not with ten pieces
      (*entry)[c] = EmptySquare;
      (*entry)[c + d] = Piece;
    }
  }
}

void GenerateJumps(const TPosition& p, TMoveList& Moves) {
  JumpChains chains{Moves};
  for (int c = FirstSquare; c <= LastSquare; ++c) {
    if (p[c] != Piece) continue;
    for (int d : JumpDirections) chains.TryJump(d, c, p);
  }
}

void GenerateSuccessors(const TPosition& p, TMoveList& Moves) {
  Moves.Clear();
  GenerateSteps(p, Moves);
  GenerateJumps(p, Moves);
}

void GenerateMoveSquares(PlacementSet s, MoveSquaresList& list) {
  const PlacementSet empty = AllSquaresSet & ~s;
  // Steps: +1, -1, +7, -7 on the record, at most 40 entries. Each is written
  // and then kept or not, without a branch that cannot be predicted.
  const PlacementSet right = s & ~FileHSet & (empty >> 1);
  const PlacementSet left = s & ~FileCSet & (empty << 1);
  const PlacementSet up = s & (empty >> BoardFiles);
  const PlacementSet down = s & (empty << BoardFiles);
  std::size_t count = 0;
  const auto put = [&list, &count](int from, int to, PlacementSet movers) {
    list.entries[count] = {static_cast<uint8_t>(from), static_cast<uint8_t>(to)};
    count += (movers >> from) & 1;
  };
  for (PlacementSet pieces = s; pieces != 0;) {
    const int at = PopLowestBit(pieces);
    put(at, at + 1, right);
    put(at, at - 1, left);
    put(at, at + BoardFiles, up);
    put(at, at - BoardFiles, down);
  }
  list.count = static_cast<int>(count);
  for (PlacementSet pieces = PiecesThatCanHop(s); pieces != 0;) {
    const int at = PopLowestBit(pieces);
    SquareChains chains{s & ~SquareBit(at), at, list};
    chains.HopsFrom(at, s);
  }
}

std::string MoveText(const TPosition& before, const TPosition& after) {
  int origin = 0;
  int destination = 0;
  // Without a branch per square: which squares changed cannot be predicted.
  for (int c = FirstSquare; c <= LastSquare; ++c) {
    const bool left = (before[c] == Piece) & (after[c] == EmptySquare);
    const bool arrived = (before[c] == EmptySquare) & (after[c] == Piece);
    origin = left ? c : origin;
    destination = arrived ? c : destination;
  }
  if (origin == 0 || destination == 0) return "??";
  std::string text(CellNames[static_cast<std::size_t>(origin)]);
  text += CellNames[static_cast<std::size_t>(destination)];
  return text;
}

CellSet ReachableTargets(const TPosition& p, int cell) {
  if (!IsPlayableCell(cell) || p[cell] != Piece) return 0;
  CellSet targets = 0;
  for (int d : StepDirections)
    if (p[cell + d] == EmptySquare) targets |= CellBit(cell + d);
  for (PlacementSet ends = JumpLandings(ToPlacementSet(p), PlayableIndex(cell)); ends != 0;)
    targets |= CellBit(CellOfPlayableIndex(PopLowestBit(ends)));
  return targets;
}

bool ApplyMove(TPosition& p, SquareMove move) {
  if (!IsPlayableCell(move.to) || !HasCell(ReachableTargets(p, move.from), move.to)) return false;
  p[move.from] = EmptySquare;
  p[move.to] = Piece;
  return true;
}

std::optional<SquareMove> ParseMoveText(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  const SquareMove move{CellOfSquareName(text.substr(0, 2)), CellOfSquareName(text.substr(2, 2))};
  if (move.from == 0 || move.to == 0) return std::nullopt;
  return move;
}

std::string MoveText(SquareMove move) {
  return std::string(CellNames[static_cast<std::size_t>(move.from)]) +
         std::string(CellNames[static_cast<std::size_t>(move.to)]);
}

}  // namespace zv
