// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window's Russian texts for play: the captions, the bands a new puzzle
// is drawn from, the review at the goal and why play cannot start.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "controller/translate.h"
#include "database/difficulty.h"
#include "database/play.h"

namespace zv {

inline constexpr std::string_view SolvedTitle = QT_TRANSLATE_NOOP("Play", "Задача решена");
inline constexpr std::string_view NewPuzzleButton = QT_TRANSLATE_NOOP("Play", "Новая задача");
inline constexpr std::string_view CloseButton = QT_TRANSLATE_NOOP("Play", "Закрыть");

// The bands Ctrl+N offers, in the order it lists them; None draws from the
// whole distance.
inline constexpr std::array<Band, 4> PuzzleBandChoices = {Band::Easy, Band::Medium, Band::Hard, Band::None};
// "Лёгкая", "Средняя", "Трудная"; "Любая" for None.
std::string_view PuzzleBandTitle(Band band);

// The form of a noun after the number n: one (1, 21, 101: ход), few (2-4,
// 22-24: хода) or many (0, 5-20, 25-30, 111-114: ходов).
std::string_view RussianPlural(int n, std::string_view one, std::string_view few, std::string_view many);

// "Ходов: N": the moves played from the puzzle's start.
std::string MovesCaption(int moves);

// "Решено за N ходов (кратчайшее решение M)", the noun in the form N calls for.
std::string SolvedCaption(int moves, int shortest);

// How hard the puzzle was and how the player met its only moves.
struct ReviewDifficulty {
  std::optional<double> bits;  // none when the database could not measure the start
  Band band = Band::None;      // None beyond the distances the bands know
  OnlyMovesOnPath onlyMoves;   // on the player's own path
};

// The solved caption, the puzzle's band and bits, every move that lost moves
// ("ход K, g5h5: −1"; a move that gained, as only damaged distances allow,
// "+1"), the only moves on the path and how many were found, and the help
// taken.
std::string ReviewText(const LineScore& score, const ReviewDifficulty& difficulty, int hints, int takebacks,
                       int restarts);

// What play needs and the board lacks, one line each; empty when nothing.
std::string PlayNeedsText(bool tenPieces, bool awayFromGoal, bool databaseLoaded);

}  // namespace zv
