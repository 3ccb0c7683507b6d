/*
 * Words the explorer's messages in Russian: why an action was refused, how an optimal line runs or
 * where it breaks off, and what was wrong with pasted text. The functions keep no state and return
 * plain strings for the caller to show. Fixed sentences are marked for translation, while those
 * carrying numbers or squares are put together here.
 */
#include "window/explorer_texts.h"

#include <algorithm>

#include "board/position_index.h"
#include "board/position_text.h"
#include "database/analysis.h"
#include "window/translate.h"

namespace zv {

// distance matters to NoPlacementAtDistance alone. The refusals that end in break have no message
// and give an empty string.
std::string RefusalText(Refusal refusal, int distance) {
  switch (refusal) {
    case Refusal::NoDatabase:
      return QT_TRANSLATE_NOOP("Messages", "База данных не загружена: расстояния неизвестны.");
    case Refusal::NotAPlacement:
      return std::string(WrongPieceCountText);
    case Refusal::TableOutOfDate:
      return QT_TRANSLATE_NOOP("Messages", "Таблица ходов относится к другой позиции.");
    case Refusal::AtGoal:
      return QT_TRANSLATE_NOOP("Messages", "Фишки уже стоят на цели.");
    case Refusal::NoOptimalMove:
      return QT_TRANSLATE_NOOP("Messages",
                               "База данных не знает оптимального хода из этой позиции: она неполная или повреждена.");
    case Refusal::NoFartherPlacement:
      return QT_TRANSLATE_NOOP("Messages", "В базе данных нет позиций дальше цели.");
    case Refusal::NoPlacementAtDistance:
      return "В базе данных нет позиций на расстоянии " + std::to_string(distance) + ".";
    case Refusal::None:
    case Refusal::NoSuchRow:
    case Refusal::NothingToUndo:
    case Refusal::NothingToRedo:
      break;
  }
  return {};
}

// A step is its move, a tab, the distance left after it and a line feed; a line without steps
// gives an empty string.
std::string OptimalLineText(const OptimalLineResult& line) {
  std::string text;
  for (const LineStep& step : line.steps) text += step.notation + '\t' + std::to_string(step.distanceLeft) + '\n';
  return text;
}

// With no step found, the line breaks off at from itself, and the count of moves is 0.
std::string BrokenLineText(const OptimalLineResult& line, const TPosition& from) {
  const TPosition& stop = line.steps.empty() ? from : line.steps.back().after;
  return "База данных неполная или повреждена: оптимальная линия обрывается в позиции " + SquaresText(stop) +
         " (номер " + std::to_string(RankPosition(stop)) + ", ходов до неё: " + std::to_string(line.steps.size()) +
         ").";
}

std::string NotAPositionText(std::string_view text) {
  // Counted in bytes: after one Latin letter, Cyrillic letters start at the odd bytes, so byte 40
  // is inside one and the cut moves back to 39.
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
      "Позиция задаётся названиями полей от c3 до h8 через пробел или запятую (например, e8 f8 g8 h8 f7 g7 h7 g6 h6 "
      "h5) или номером расстановки десяти фишек от 0 до " +
      std::to_string(PositionCount - 1) + ".";
  if (excerpt.find_first_not_of(' ') == std::string::npos) return "В буфере обмена нет текста. " + accepted;
  return "В буфере обмена не позиция: «" + excerpt + "». " + accepted;
}

std::string NewPuzzleQuestion(int largest) { return "Расстояние до цели (от 1 до " + std::to_string(largest) + "):"; }

}  // namespace zv
