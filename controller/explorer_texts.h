// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window's texts for playing, the optimal line, positions as text
// and new puzzles.

#include <string>
#include <string_view>

#include "controller/board_model.h"
#include "controller/translate.h"
#include "database/explore.h"

namespace zv {

inline constexpr std::string_view OptimalLineTitle = QT_TRANSLATE_NOOP("Messages", "Оптимальная линия");
inline constexpr std::string_view NewPuzzleTitle = QT_TRANSLATE_NOOP("Messages", "Новая задача");

// A caption the engine made (WrongPieceCountText, the build's progress), in
// the language shown; any other, a distance, as it is.
std::string CaptionText(std::string_view caption);

// Why a key did nothing; empty for the refusals that only beep.
std::string RefusalText(Refusal refusal, int distance = 0);

// Each move, a tab, the distance left after it, one move a line: as the
// command line's `solve` prints it.
std::string OptimalLineText(const OptimalLineResult& line);

// The database led nowhere: where the line stops and after how many moves.
std::string BrokenLineText(const OptimalLineResult& line, const TPosition& from);

// Text that is not a position; quotes its beginning.
std::string NotAPositionText(std::string_view text);

std::string NewPuzzleQuestion(int largest);
inline constexpr std::string_view NewPuzzleBandQuestion = QT_TRANSLATE_NOOP("Messages", "Сложность:");

}  // namespace zv
