// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/play_texts.h"

#include "controller/translate.h"
#include "database/std_compat.h"

namespace zv {

namespace {

// One decimal, with a point whatever the locale, as the command line prints bits.
std::string OneDecimal(double value) { return FixedOneDecimal(value); }

std::string Tr(std::string_view text, int n = -1) { return Translate("Play", text, n); }

// A text with %n whose Russian noun follows n: the Russian form is chosen
// here, and a translation picks its own form for n from each of the three.
std::string TrCounted(int n, std::string_view one, std::string_view few, std::string_view many) {
  return Tr(RussianPlural(n, one, few, many), n);
}

std::string DifficultyLine(const ReviewDifficulty& difficulty) {
  if (!difficulty.bits) return {};
  const std::string bits = OneDecimal(*difficulty.bits);
  if (difficulty.band == Band::None) return FillIn(Tr(QT_TRANSLATE_NOOP("Play", "Сложность: %1 бит")), {bits}) + "\n";
  return FillIn(Tr(QT_TRANSLATE_NOOP("Play", "Сложность: %1, %2 бит")), {Tr(PuzzleBandTitle(difficulty.band)), bits}) +
         "\n";
}

}  // namespace

std::string_view PuzzleBandTitle(Band band) {
  switch (band) {
    case Band::Easy:
      return QT_TRANSLATE_NOOP("Play", "Лёгкая");
    case Band::Medium:
      return QT_TRANSLATE_NOOP("Play", "Средняя");
    case Band::Hard:
      return QT_TRANSLATE_NOOP("Play", "Трудная");
    case Band::None:
      break;
  }
  return QT_TRANSLATE_NOOP("Play", "Любая");
}

std::string_view RussianPlural(int n, std::string_view one, std::string_view few, std::string_view many) {
  const int lastTwo = n % 100;
  const int last = n % 10;
  if (lastTwo >= 11 && lastTwo <= 14) return many;
  if (last == 1) return one;
  if (last >= 2 && last <= 4) return few;
  return many;
}

std::string MovesCaption(int moves) {
  return FillIn(Tr(QT_TRANSLATE_NOOP("Play", "Ходов: %1")), {std::to_string(moves)});
}

std::string SolvedCaption(int moves, int shortest) {
  // The shortest solution stands alone as a number: no noun follows it.
  return FillIn(TrCounted(moves, QT_TRANSLATE_N_NOOP("Play", "Решено за %n ход (кратчайшее решение %1)"),
                          QT_TRANSLATE_N_NOOP("Play", "Решено за %n хода (кратчайшее решение %1)"),
                          QT_TRANSLATE_N_NOOP("Play", "Решено за %n ходов (кратчайшее решение %1)")),
                {std::to_string(shortest)});
}

namespace {

// "−2" for a move that made the game two moves longer. A move that made it
// shorter than the distances said, which only damaged distances allow,
// shows "+2".
std::string LossText(int lost) { return (lost > 0 ? "−" : "+") + std::to_string(lost > 0 ? lost : -lost); }

}  // namespace

std::string ReviewText(const LineScore& score, const ReviewDifficulty& difficulty, int hints, int takebacks,
                       int restarts) {
  std::string text = SolvedCaption(static_cast<int>(score.moves.size()), score.startDistance) + "\n" +
                     DifficultyLine(difficulty) + "\n";
  bool lostAny = false;
  for (std::size_t k = 0; k < score.moves.size(); ++k) {
    const ScoredMove& move = score.moves[k];
    if (move.lost == 0) continue;
    text += FillIn(Tr(QT_TRANSLATE_NOOP("Play", "ход %1, %2: %3")),
                   {std::to_string(k + 1), move.notation, LossText(move.lost)}) +
            "\n";
    lostAny = true;
  }
  if (!lostAny) text += Tr(QT_TRANSLATE_NOOP("Play", "Все ходы кратчайшие.")) + "\n";
  text += FillIn(Tr(QT_TRANSLATE_NOOP("Play", "Единственных ходов на пути: %1, найдено: %2")),
                 {std::to_string(difficulty.onlyMoves.Count()), std::to_string(difficulty.onlyMoves.Found())}) +
          "\n";
  text += '\n';
  text += FillIn(Tr(QT_TRANSLATE_NOOP("Play", "Подсказок: %1")), {std::to_string(hints)}) + "\n";
  text += FillIn(Tr(QT_TRANSLATE_NOOP("Play", "Ходов взято назад: %1")), {std::to_string(takebacks)}) + "\n";
  text += TrCounted(restarts, QT_TRANSLATE_N_NOOP("Play", "Начато сначала: %n раз"),
                    QT_TRANSLATE_N_NOOP("Play", "Начато сначала: %n раза"),
                    QT_TRANSLATE_N_NOOP("Play", "Начато сначала: %n раз"));
  return text;
}

std::string PlayNeedsText(bool tenPieces, bool awayFromGoal, bool databaseLoaded) {
  std::string text;
  if (!tenPieces) text += Tr(QT_TRANSLATE_NOOP("Play", "Для игры на доске нужно ровно 10 фишек.")) + "\n";
  if (!awayFromGoal)
    text +=
        Tr(QT_TRANSLATE_NOOP("Play", "Фишки уже стоят на цели: расставьте задачу или возьмите новую (Ctrl+N).")) + "\n";
  if (!databaseLoaded) text += Tr(QT_TRANSLATE_NOOP("Play", "Для игры нужна база данных, а она не загружена.")) + "\n";
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace zv
