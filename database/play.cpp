// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/play.h"

#include <optional>

#include "board/position_index.h"

namespace zv {

namespace {

// Replays a line move by move: both ScoreLine overloads feed a LineScorer, which keeps the current
// placement and looks up its distance after each legal move. Play returning false ends the loop,
// so the score keeps the moves before the illegal one. Take moves the score out and must come
// last; the distance function is held by reference and must outlive the scorer.
class LineScorer {
 public:
  LineScorer(const TPosition& start, const DistanceOfIndex& distanceOf) : position_(start), distanceOf_(distanceOf) {
    score_.startDistance = distanceOf_(RankPosition(start));
    score_.solved = start == GoalPosition();
  }

  // False, recording the move as the illegal one, when it cannot be played.
  bool Play(std::optional<SquareMove> move, std::string_view text) {
    if (score_.solved || !move || !ApplyMove(position_, *move)) {
      score_.illegalNumber = static_cast<int>(score_.moves.size()) + 1;
      score_.illegalText = std::string(text);
      return false;
    }
    const int before = score_.FinalDistance();
    ScoredMove scored{*move, MoveText(*move), position_, distanceOf_(RankPosition(position_)), 0};
    // From distance 10, a move to 9 loses 9 + 1 - 10 = 0, and one to 11 loses 2.
    scored.lost = scored.distanceAfter + 1 - before;
    score_.moves.push_back(std::move(scored));
    score_.solved = position_ == GoalPosition();
    return true;
  }

  LineScore Take() { return std::move(score_); }

 private:
  TPosition position_;
  const DistanceOfIndex& distanceOf_;
  LineScore score_;
};

}  // namespace

LineScore ScoreLine(const TPosition& start, std::span<const SquareMove> moves, const DistanceOfIndex& distanceOf) {
  LineScorer scorer(start, distanceOf);
  for (const SquareMove& move : moves)
    if (!scorer.Play(move, IsPlayableCell(move.from) && IsPlayableCell(move.to) ? MoveText(move) : "??")) break;
  return scorer.Take();
}

LineScore ScoreLine(const TPosition& start, std::span<const std::string> moves, const DistanceOfIndex& distanceOf) {
  LineScorer scorer(start, distanceOf);
  for (const std::string& text : moves)
    if (!scorer.Play(ParseMoveText(text), text)) break;
  return scorer.Take();
}

}  // namespace zv
