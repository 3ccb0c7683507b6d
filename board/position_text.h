// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Positions as text: square names ("c3 D4,e5", any order, case-insensitive,
// separated by spaces or commas) or a single index 0..254186855.

#include <string>
#include <string_view>
#include <vector>

#include "board/position.h"

namespace zv {

enum class PieceCountRule {
  ExactlyTen,  // a placement, as the index and the database know it
  Any,         // any set of distinct squares, as on the board while editing
};

struct ParsedPosition {
  bool ok = false;
  TPosition position = EmptyBoard;
  std::string error;  // set when !ok, in English, for the user
};

// The words of a POSITION or of MOVES, which spaces, commas, tabs and line
// breaks separate; views into text.
std::vector<std::string_view> SplitWords(std::string_view text);

ParsedPosition ParsePosition(std::string_view text, PieceCountRule rule = PieceCountRule::ExactlyTen);

// Whether a word is read as an index rather than a square: digits, perhaps
// after a sign ("+44989"; out of range when negative).
bool LooksLikeIndex(std::string_view word);

// Occupied squares in scan order (c3 first, h8 last), separated by single spaces.
std::string SquaresText(const TPosition& p);

}  // namespace zv
