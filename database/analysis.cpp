#include "database/analysis.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "board/moves.h"
#include "board/position_index.h"

namespace zv {

namespace {

struct NoStore {
  int GetValue(int32_t) const { return 0; }
};

// An exchange sort, not a stable one: totals 2, 2, 1 end as 1, then the second
// 2, then the first. The order it leaves is what players have always seen.
// It sorts (total, move) pairs, so that whole rows are copied only once.
template <std::size_t N>
void ExchangeSortByTotal(std::array<std::pair<int, int>, N>& keys, std::size_t n) {
  for (std::size_t r = 0; r + 1 < n; ++r)
    for (std::size_t s = r + 1; s < n; ++s)
      if (keys[r].first > keys[s].first) std::swap(keys[r], keys[s]);
}

template <typename Store>
Analysis Analyze(const TPosition& P, const Store& store) {
  Analysis result;
  if (PieceCount(P) != PiecesInPlacement) {
    result.caption = WrongPieceCountText;
    return result;
  }
  result.isPlacement = true;
  result.distance = store.GetValue(RankPosition(P));
  result.caption = std::to_string(result.distance);

  thread_local std::unique_ptr<TMoveList> moves = std::make_unique<TMoveList>();
  thread_local std::unique_ptr<std::array<std::pair<int, int>, TMoveList::Capacity>> keys =
      std::make_unique<std::array<std::pair<int, int>, TMoveList::Capacity>>();
  GenerateSuccessors(P, *moves);
  const auto count = static_cast<std::size_t>(moves->MoveCount);
  // All indices first, then all reads: the reads miss the cache far apart in
  // a large file, and this way they are under way together.
  for (int k = 0; k < moves->MoveCount; ++k) (*keys)[static_cast<std::size_t>(k)] = {RankPosition((*moves)[k]), k};
  for (std::size_t k = 0; k < count; ++k) (*keys)[k].first = store.GetValue((*keys)[k].first) + 1;
  ExchangeSortByTotal(*keys, count);
  result.rows.reserve(count);
  for (std::size_t r = 0; r < count; ++r) {
    const TPosition& after = (*moves)[(*keys)[r].second];
    result.rows.push_back({MoveText(P, after), (*keys)[r].first, after});
  }

  // The best total of the rows whose notation starts with each square's name.
  constexpr int NoMove = 99;
  std::array<int, LastSquare + 1> best;
  best.fill(NoMove);
  for (const MoveRow& row : result.rows) {
    const auto origin = static_cast<std::size_t>(CellOfSquareName(std::string_view(row.notation).substr(0, 2)));
    best[origin] = std::min(best[origin], row.total);
  }
  result.pieceBests.reserve(PiecesInPlacement);
  for (int c = FirstSquare; c <= LastSquare; ++c)
    if (P[c] == Piece && best[static_cast<std::size_t>(c)] < NoMove)
      result.pieceBests.push_back({c, best[static_cast<std::size_t>(c)]});
  return result;
}

}  // namespace

Analysis AnalyzePosition(const TPosition& P, const THuf* store) {
  return store == nullptr ? Analyze(P, NoStore{}) : Analyze(P, *store);
}

Analysis AnalyzePosition(const TPosition& P, const MappedStore& store) { return Analyze(P, store); }

}  // namespace zv
