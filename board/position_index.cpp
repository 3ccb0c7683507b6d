#include "board/position_index.h"

namespace zv {

namespace {

constexpr int32_t C(int n, int k) { return Binom[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)]; }

}  // namespace

int32_t RankPosition(const TPosition& p) {
  int32_t index = 0;
  int found = 0;
  int previous = -1;
  for (int cell = FirstSquare; cell <= LastSquare; ++cell) {
    if (p[cell] != Piece) continue;
    const int playable = PlayableIndex(cell);
    if (found == PiecesInPlacement - 1) return index + (playable - previous - 1);
    index += C(35 - playable, PiecesInPlacement - found);
    previous = playable;
    ++found;
  }
  return NotAPlacement;
}

void UnrankPosition(int32_t index, TPosition& p) {
  p = EmptyBoard;
  int e = SquareCount;
  for (int k = PiecesInPlacement; k >= 2; --k) {
    do --e;
    while (C(e, k) > index);
    index -= C(e, k);
    p[CellOfPlayableIndex(35 - e)] = Piece;
  }
  p[CellOfPlayableIndex(35 - e + 1 + index)] = Piece;
}

}  // namespace zv
