#pragma once

// What the window shows for the position on the board: its distance, every
// move with the length of the shortest game that starts with it (best first),
// and for each piece the best such total among its moves.

#include <string>
#include <string_view>
#include <vector>

#include "board/position.h"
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

// Reads distances from store; with no store (nullptr) every distance reads 0.
Analysis AnalyzePosition(const TPosition& P, const THuf* store);
// The same from the mapped file; damaged bytes read 0 and are noted in the store.
Analysis AnalyzePosition(const TPosition& P, const MappedStore& store);

}  // namespace zv
