#include "database/analysis.h"

#include <memory>
#include <utility>

#include "board/moves.h"
#include "board/position_index.h"

namespace zv {

namespace {

int StoredDistance(const THuf* store, const TPosition& p) {
  return store == nullptr ? 0 : store->GetValue(RankPosition(p));
}

// An exchange sort, not a stable one: totals 2, 2, 1 end as 1, then the second
// 2, then the first. The order it leaves is what players have always seen.
void ExchangeSortByTotal(std::vector<MoveRow>& rows) {
  const std::size_t n = rows.size();
  for (std::size_t r = 0; r + 1 < n; ++r)
    for (std::size_t s = r + 1; s < n; ++s)
      if (rows[r].total > rows[s].total) std::swap(rows[r], rows[s]);
}

}  // namespace

Analysis AnalyzePosition(const TPosition& P, const THuf* store) {
  Analysis result;
  if (PieceCount(P) != PiecesInPlacement) {
    result.caption = WrongPieceCountText;
    return result;
  }
  result.isPlacement = true;
  result.distance = StoredDistance(store, P);
  result.caption = std::to_string(result.distance);

  thread_local std::unique_ptr<TMoveList> moves = std::make_unique<TMoveList>();
  GenerateSuccessors(P, *moves);
  result.rows.reserve(static_cast<std::size_t>(moves->MoveCount));
  for (const TPosition& after : *moves)
    result.rows.push_back({MoveText(P, after), StoredDistance(store, after) + 1, after});
  ExchangeSortByTotal(result.rows);

  constexpr int NoMove = 99;
  for (int c = FirstSquare; c <= LastSquare; ++c) {
    if (P[c] != Piece) continue;
    int best = NoMove;
    for (const MoveRow& row : result.rows)
      if (row.notation.compare(0, 2, CellNames[static_cast<std::size_t>(c)]) == 0 && row.total < best) best = row.total;
    if (best < NoMove) result.pieceBests.push_back({c, best});
  }
  return result;
}

}  // namespace zv
