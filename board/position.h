// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board is a 6x6 grid (files c..h, ranks 3..8) held in a flat record of
// 57 cells numbered -7..49. Square (file f, rank r), both 0-based, is cell
// 7*r + f + 1; the cells at multiples of 7 and those below 1 or above 41 are a
// frame of off-board cells, so that +1/-1/+7/-7 and, past a playable
// neighbour, twice that step never leave the record. Move generation relies on
// that frame instead of bounds checks.

#include <array>
#include <cstdint>
#include <string_view>

namespace zv {

inline constexpr int FirstCell = -7;
inline constexpr int LastCell = 49;
inline constexpr int RecordCells = LastCell - FirstCell + 1;  // 57
inline constexpr int FirstSquare = 1;
inline constexpr int LastSquare = 41;
inline constexpr int SquareCount = 36;
inline constexpr int PiecesInPlacement = 10;

enum CellValue : int32_t {
  OffBoard = -1,
  EmptySquare = 0,
  Piece = 1,
  // A square the jumping piece has left during a chain; only ever seen inside
  // move generation, cleared before the list is used.
  Vacated = 2,
};

struct TPosition {
  std::array<int32_t, RecordCells> cells{};

  constexpr int32_t& operator[](int cell) { return cells[static_cast<std::size_t>(cell - FirstCell)]; }
  constexpr int32_t operator[](int cell) const { return cells[static_cast<std::size_t>(cell - FirstCell)]; }

  friend constexpr bool operator==(const TPosition&, const TPosition&) = default;
};

constexpr bool IsPlayableCell(int cell) { return cell >= FirstSquare && cell <= LastSquare && cell % 7 != 0; }

// Index 0..35 of a playable cell in scan order: 6 * rank + file.
constexpr int PlayableIndex(int cell) { return (cell - 1) / 7 * 6 + (cell - 1) % 7; }
constexpr int CellOfPlayableIndex(int playable) { return playable / 6 * 7 + playable % 6 + 1; }

inline constexpr TPosition EmptyBoard = [] {
  TPosition p;
  for (int c = FirstCell; c <= LastCell; ++c) p[c] = IsPlayableCell(c) ? EmptySquare : OffBoard;
  return p;
}();

// Names of cells 1..41; off-board cells in that range are two spaces.
inline constexpr std::array<std::string_view, LastSquare + 1> CellNames = [] {
  constexpr std::string_view names[SquareCount] = {
      "c3", "d3", "e3", "f3", "g3", "h3", "c4", "d4", "e4", "f4", "g4", "h4", "c5", "d5", "e5", "f5", "g5", "h5",
      "c6", "d6", "e6", "f6", "g6", "h6", "c7", "d7", "e7", "f7", "g7", "h7", "c8", "d8", "e8", "f8", "g8", "h8"};
  std::array<std::string_view, LastSquare + 1> table{};
  table[0] = "";
  for (int c = FirstSquare; c <= LastSquare; ++c)
    table[static_cast<std::size_t>(c)] = IsPlayableCell(c) ? names[PlayableIndex(c)] : "  ";
  return table;
}();

constexpr std::string_view SquareName(int cell) { return CellNames[static_cast<std::size_t>(cell)]; }

// h5, g6, h6, f7, g7, h7, e8, f8, g8, h8: the staircase in the top-right corner.
inline constexpr std::array<int, PiecesInPlacement> GoalCells = {20, 26, 27, 32, 33, 34, 38, 39, 40, 41};

constexpr TPosition GoalPosition() {
  TPosition p = EmptyBoard;
  for (int c : GoalCells) p[c] = Piece;
  return p;
}

constexpr int PieceCount(const TPosition& p) {
  int count = 0;
  for (int c = FirstSquare; c <= LastSquare; ++c) count += p[c] == Piece ? 1 : 0;
  return count;
}

// Cell of a square name such as "c3" or "H8" (case-insensitive); 0 if the text
// names no square.
constexpr int CellOfSquareName(std::string_view name) {
  if (name.size() != 2) return 0;
  const char file = static_cast<char>(name[0] | 0x20);
  const char rank = name[1];
  if (file < 'c' || file > 'h' || rank < '3' || rank > '8') return 0;
  return 7 * (rank - '3') + (file - 'c') + 1;
}

}  // namespace zv
