// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/position_text.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "board/position_index.h"

namespace zv {

// Turns typed text into a position and a position back into square names. ParsePosition splits the
// text into words, hands a lone number to ParseIndex, and otherwise places one piece per word.
// Failures come back as a message in the result. The words are views into the caller's text, which
// must outlive them.
std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  auto isSeparator = [](char ch) { return ch == ' ' || ch == ',' || ch == '\t' || ch == '\n' || ch == '\r'; };
  while (i < text.size()) {
    while (i < text.size() && isSeparator(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isSeparator(text[i])) ++i;
    // Trailing separators leave i == start, which must not yield an empty word.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

namespace {

ParsedPosition Failure(std::string message) {
  ParsedPosition result;
  result.error = std::move(message);
  return result;
}

// Relies on LooksLikeIndex having accepted the word, so word[0] exists and a digit follows any
// sign.
ParsedPosition ParseIndex(std::string_view word) {
  const auto outOfRange = [&word] {
    return Failure("index " + std::string(word) + " is out of range 0.." + std::to_string(PositionCount - 1));
  };
  if (word[0] == '-') return outOfRange();
  // std::from_chars accepts no leading plus.
  if (word[0] == '+') word.remove_prefix(1);
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The range is checked in 64 bits, before narrowing: 254186855 is the last index accepted, and a
  // number too long for 64 bits sets ec.
  if (ec != std::errc() || end != word.data() + word.size() || value >= static_cast<uint64_t>(PositionCount))
    return outOfRange();
  ParsedPosition result;
  result.ok = true;
  UnrankPosition(static_cast<int32_t>(value), result.position);
  return result;
}

}  // namespace

ParsedPosition ParsePosition(std::string_view text, PieceCountRule rule) {
  const std::vector<std::string_view> words = SplitWords(text);
  if (words.size() == 1 && LooksLikeIndex(words[0])) return ParseIndex(words[0]);

  ParsedPosition result;
  for (std::string_view word : words) {
    const int cell = CellOfSquareName(word);
    if (cell == 0) return Failure("unknown square '" + std::string(word) + "' (squares run from c3 to h8)");
    // Names ignore case, so "c3 C3" is caught here as a repeat.
    if (result.position[cell] == Piece)
      return Failure("square " + std::string(CellNames[static_cast<std::size_t>(cell)]) + " is given twice");
    result.position[cell] = Piece;
  }
  // Repeats were refused above, so the word count equals the piece count.
  if (rule == PieceCountRule::ExactlyTen && words.size() != PiecesInPlacement)
    return Failure("a position needs exactly 10 pieces, got " + std::to_string(words.size()));
  result.ok = true;
  return result;
}

bool LooksLikeIndex(std::string_view word) {
  if (word.empty()) return false;
  std::size_t i = (word[0] == '-' || word[0] == '+') ? 1 : 0;
  if (i == word.size()) return false;
  for (; i < word.size(); ++i)
    if (word[i] < '0' || word[i] > '9') return false;
  return true;
}

// Lists squares in ascending cell order, in a form ParsePosition reads back.
std::string SquaresText(const TPosition& p) {
  std::string text;
  for (int c = FirstSquare; c <= LastSquare; ++c) {
    if (!IsPlayableCell(c) || p[c] != Piece) continue;
    if (!text.empty()) text += ' ';
    text += CellNames[static_cast<std::size_t>(c)];
  }
  return text;
}

}  // namespace zv
