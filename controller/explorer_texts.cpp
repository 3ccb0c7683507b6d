// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/explorer_texts.h"

#include <algorithm>

#include "board/position_index.h"
#include "board/position_text.h"
#include "controller/translate.h"
#include "database/analysis.h"

namespace zv {

namespace {

// Turns refusals, optimal lines and clipboard text into messages in the language shown. The marked
// Russian literals are what Translate looks up in the "Messages" context; FillIn then puts numbers
// and excerpts in the places of %1, %2 and %3. No text is kept between calls, so each call
// translates afresh.
std::string Tr(std::string_view text) { return Translate("Messages", text); }

}  // namespace

std::string CaptionText(std::string_view caption) {
  if (caption == WrongPieceCountText) return Tr(QT_TRANSLATE_NOOP("Messages", "Число фишек не равно 10"));
  constexpr std::string_view Building = QT_TRANSLATE_NOOP("Messages", "Создание базы");
  // Only the prefix is translated, and whatever follows it is carried over unchanged. The literal
  // must equal the start of the engine's caption byte for byte, or the caption passes through in
  // Russian.
  if (caption.starts_with(Building)) return Tr(Building) + std::string(caption.substr(Building.size()));
  return std::string(caption);
}

std::string RefusalText(Refusal refusal, int distance) {
  switch (refusal) {
    case Refusal::NoDatabase:
      return Tr(QT_TRANSLATE_NOOP("Messages", "База данных не загружена: расстояния неизвестны."));
    case Refusal::NotAPlacement:
      return CaptionText(WrongPieceCountText);
    case Refusal::TableOutOfDate:
      return Tr(QT_TRANSLATE_NOOP("Messages", "Таблица ходов относится к другой позиции."));
    case Refusal::AtGoal:
      return Tr(QT_TRANSLATE_NOOP("Messages", "Фишки уже стоят на цели."));
    case Refusal::NoOptimalMove:
      return Tr(QT_TRANSLATE_NOOP(
          "Messages", "База данных не знает оптимального хода из этой позиции: она неполная или повреждена."));
    case Refusal::NoFartherPlacement:
      return Tr(QT_TRANSLATE_NOOP("Messages", "В базе данных нет позиций дальше цели."));
    case Refusal::NoPlacementAtDistance:
      return FillIn(Tr(QT_TRANSLATE_NOOP("Messages", "В базе данных нет позиций на расстоянии %1.")),
                    {std::to_string(distance)});
    case Refusal::NoPlacementInBand:
      return FillIn(Tr(QT_TRANSLATE_NOOP("Messages", "Задачу такой сложности на расстоянии %1 найти не удалось.")),
                    {std::to_string(distance)});
    // Named rather than left to a default, so that a compiler which checks switches over enums can
    // point out a new refusal without a text.
    case Refusal::None:
    case Refusal::NoSuchRow:
    case Refusal::NothingToUndo:
    case Refusal::NothingToRedo:
      break;
  }
  return {};
}

std::string OptimalLineText(const OptimalLineResult& line) {
  std::string text;
  for (const LineStep& step : line.steps) text += step.notation + '\t' + std::to_string(step.distanceLeft) + '\n';
  return text;
}

std::string BrokenLineText(const OptimalLineResult& line, const TPosition& from) {
  // With no steps the line broke off at the start, so the position named is from itself, after 0
  // moves.
  const TPosition& stop = line.steps.empty() ? from : line.steps.back().after;
  return FillIn(
      Tr(QT_TRANSLATE_NOOP("Messages",
                           "База данных неполная или повреждена: оптимальная линия обрывается в позиции %1 (номер %2, "
                           "ходов до неё: %3).")),
      {SquaresText(stop), std::to_string(RankPosition(stop)), std::to_string(line.steps.size())});
}

std::string NotAPositionText(std::string_view text) {
  // Counted in bytes: 40 hold 20 Cyrillic letters. After one Latin letter, byte 40 is the second
  // half of a Cyrillic one, so the cut moves back to 39. A text of 40 bytes or fewer is taken
  // whole, and the loop reads nothing past its end.
  constexpr std::size_t Shown = 40;
  // Cut where a character starts, never inside a UTF-8 sequence.
  std::size_t cut = std::min(text.size(), Shown);
  while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  std::string excerpt;
  // Line breaks and tabs become spaces, which keeps the quotation on one line and lets the blank
  // test below look for spaces alone.
  for (char ch : text.substr(0, cut)) excerpt += (ch == '\n' || ch == '\r' || ch == '\t') ? ' ' : ch;
  if (cut < text.size()) excerpt += "…";
  const std::string accepted =
      FillIn(Tr(QT_TRANSLATE_NOOP(
                 "Messages",
                 "Позиция задаётся названиями полей от c3 до h8 через пробел или запятую (например, e8 f8 g8 h8 f7 "
                 "g7 h7 g6 h6 h5) или номером расстановки десяти фишек от 0 до %1.")),
             {std::to_string(PositionCount - 1)});
  if (excerpt.find_first_not_of(' ') == std::string::npos)
    return FillIn(Tr(QT_TRANSLATE_NOOP("Messages", "В буфере обмена нет текста. %1")), {accepted});
  return FillIn(Tr(QT_TRANSLATE_NOOP("Messages", "В буфере обмена не позиция: «%1». %2")), {excerpt, accepted});
}

std::string NewPuzzleQuestion(int largest) {
  return FillIn(Tr(QT_TRANSLATE_NOOP("Messages", "Расстояние до цели (от 1 до %1):")), {std::to_string(largest)});
}

}  // namespace zv
