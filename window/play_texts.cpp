/*
 * Builds the Russian sentences shown about play: the count of moves, the result of a solved game,
 * its review, and the reasons play cannot start. Each function assembles a string from its
 * arguments and keeps no state. The review opens with the solved caption, and both take their noun
 * endings from the same plural rule.
 */
#include "window/play_texts.h"

#include "window/translate.h"

namespace zv {

// The teens are tested first, since their last digit would mislead: 11 and 112 take many, while 21
// takes one and 22 takes few. Zero falls through to many.
std::string_view RussianPlural(int n, std::string_view one, std::string_view few, std::string_view many) {
  const int lastTwo = n % 100;
  const int last = n % 10;
  if (lastTwo >= 11 && lastTwo <= 14) return many;
  if (last == 1) return one;
  if (last >= 2 && last <= 4) return few;
  return many;
}

std::string MovesCaption(int moves) { return "Ходов: " + std::to_string(moves); }

std::string SolvedCaption(int moves, int shortest) {
  // The shortest solution stands alone as a number: no noun follows it.
  return "Решено за " + std::to_string(moves) + " " + std::string(RussianPlural(moves, "ход", "хода", "ходов")) +
         " (кратчайшее решение " + std::to_string(shortest) + ")";
}

namespace {

// "−2" for a move that made the game two moves longer. A move that made it
// shorter than the distances said, which only damaged distances allow,
// shows "+2".
std::string LossText(int lost) { return (lost > 0 ? "−" : "+") + std::to_string(lost > 0 ? lost : -lost); }

}  // namespace

std::string ReviewText(const LineScore& score, int hints, int takebacks, int restarts) {
  std::string text = SolvedCaption(static_cast<int>(score.moves.size()), score.startDistance) + "\n\n";
  bool lostAny = false;
  for (std::size_t k = 0; k < score.moves.size(); ++k) {
    const ScoredMove& move = score.moves[k];
    // Only moves that changed the expected length are listed; k still counts every move, so the
    // printed numbers are those of the game.
    if (move.lost == 0) continue;
    text += "ход " + std::to_string(k + 1) + ", " + move.notation + ": " + LossText(move.lost) + "\n";
    lostAny = true;
  }
  if (!lostAny) text += QT_TRANSLATE_NOOP("Play", "Все ходы кратчайшие.\n");
  text += "\nПодсказок: " + std::to_string(hints) + "\n";
  text += "Ходов взято назад: " + std::to_string(takebacks) + "\n";
  text +=
      "Начато сначала: " + std::to_string(restarts) + " " + std::string(RussianPlural(restarts, "раз", "раза", "раз"));
  return text;
}

std::string PlayNeedsText(bool tenPieces, bool awayFromGoal, bool databaseLoaded) {
  std::string text;
  if (!tenPieces) text += QT_TRANSLATE_NOOP("Play", "Для игры на доске нужно ровно 10 фишек.\n");
  if (!awayFromGoal)
    text += QT_TRANSLATE_NOOP("Play", "Фишки уже стоят на цели: расставьте задачу или возьмите новую (Ctrl+N).\n");
  if (!databaseLoaded) text += QT_TRANSLATE_NOOP("Play", "Для игры нужна база данных, а она не загружена.\n");
  // Each reason ends in a newline, so the last one is dropped; pop_back on an empty string would
  // be undefined.
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace zv
