// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/help_text.h"

#include "controller/commands.h"

namespace zv {

namespace {

// Builds the help: the rules, then tables of what each input does, as sections of plain text or as
// one HTML page. HelpSections takes its keyboard and menu rows from the Commands() table, so a
// command added there with a help text gets its row without a change here. Translation happens as
// the help is built, from two contexts, "Help" and the commands' own. Escaping is left to
// HelpHtml, so the sections must hold unescaped text.
std::string Tr(std::string_view text) { return Translate("Help", text); }
std::string TrCommand(std::string_view text) { return Translate(CommandsContext, text); }

// The first source that has something wins: the command's own help wording, then its keys joined
// as "A, B", then the path through the menu, as "menu → submenu → entry". The last keeps the cell
// filled for a command without keys.
std::string KeysOf(const Command& command) {
  if (!command.helpKeys.empty()) return TrCommand(command.helpKeys);
  std::string keys;
  for (std::string_view key : command.keys) {
    if (!keys.empty()) keys += ", ";
    keys += TrCommand(KeyName(key));
  }
  if (keys.empty()) {
    keys = TrCommand(MenuTitle(command.menu)) + " → ";
    if (!command.submenu.empty()) keys += TrCommand(command.submenu) + " → ";
    keys += TrCommand(command.text);
  }
  return keys;
}

// Going byte by byte does not harm UTF-8, whose multibyte characters contain no ASCII bytes. "a<b"
// becomes "a&lt;b". Quotation marks stay as they are, so the result suits text between tags, not
// attribute values.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

}  // namespace

const std::vector<std::string_view>& HelpRules() {
  // Kept untranslated, as views of literals: the list can be built once and still serve after a
  // change of language, since the caller translates each rule.
  static const std::vector<std::string_view> rules = {
      QT_TRANSLATE_NOOP(
          "Help",
          "Цель: поставить все десять фишек на поля, обведённые красным: e8, f8, g8, h8, f7, g7, h7, g6, h6 и h5."),
      QT_TRANSLATE_NOOP(
          "Help",
          "Ход — это шаг одной фишки на соседнее пустое поле по горизонтали или вертикали либо цепочка прыжков одной "
          "фишки: прыжок через соседнюю фишку на пустое поле сразу за ней. Цепочка может остановиться после любого "
          "прыжка и считается одним ходом."),
      QT_TRANSLATE_NOOP(
          "Help",
          "В анализе заголовок и строка состояния показывают расстояние позиции: наименьшее число ходов до цели. "
          "Таблица справа перечисляет все ходы (h5g5 — с h5 на g5) и для каждого — сколько ходов потребует вся игра, "
          "если сделать его следующим; лучшие сверху. Зелёная строка сохраняет расстояние, жёлтая теряет ход, "
          "красная — больше. Число на фишке — лучший итог среди её ходов."),
      QT_TRANSLATE_NOOP("Help", "В игре ответ скрыт: строка состояния считает сделанные ходы, таблица перечисляет их."),
      QT_TRANSLATE_NOOP(
          "Help", "Без базы данных все расстояния равны 0; рассчитать её можно в меню Игра → Рассчитать базу данных…"),
  };
  return rules;
}

std::vector<HelpSection> HelpSections() {
  // The mouse rows are written out here because they do not come from the command table; the loop
  // below adds the commands' rows after them.
  HelpSection analysis{
      Tr(QT_TRANSLATE_NOOP("Help", "Анализ (так окно открывается)")),
      {{Tr(QT_TRANSLATE_NOOP("Help", "щелчок по полю")),
        Tr(QT_TRANSLATE_NOOP("Help", "поставить или снять фишку (любая кнопка мыши; двойной щелчок — два щелчка)"))},
       {Tr(QT_TRANSLATE_NOOP("Help", "перетаскивание фишки")),
        Tr(QT_TRANSLATE_NOOP("Help", "переставить её на пустое поле, одним шагом истории"))},
       {Tr(QT_TRANSLATE_NOOP("Help", "двойной щелчок по строке")),
        Tr(QT_TRANSLATE_NOOP("Help", "сыграть ход этой строки"))}}};
  HelpSection play{Tr(QT_TRANSLATE_NOOP("Help", "Игра")),
                   {{Tr(QT_TRANSLATE_NOOP("Help", "перетаскивание, щелчок по фишке и затем по полю")),
                     Tr(QT_TRANSLATE_NOOP("Help", "сделать ход, если фишка может дойти до поля"))}}};
  HelpSection window{Tr(QT_TRANSLATE_NOOP("Help", "Окно")), {}};
  for (const Command& command : Commands()) {
    // An anyTime command gets one row, in the window's section, worded by inAnalysis; its inPlay
    // is not looked at. Other commands get a row in each mode they have a text for, so one with
    // both texts appears twice and one with neither not at all.
    if (command.anyTime) {
      if (!command.inAnalysis.empty()) window.rows.push_back({KeysOf(command), TrCommand(command.inAnalysis)});
      continue;
    }
    if (!command.inAnalysis.empty()) analysis.rows.push_back({KeysOf(command), TrCommand(command.inAnalysis)});
    if (!command.inPlay.empty()) play.rows.push_back({KeysOf(command), TrCommand(command.inPlay)});
  }
  return {analysis, play, window};
}

std::string HelpHtml() {
  std::string html = "<html><body><h3>" + Escaped(Tr(QT_TRANSLATE_NOOP("Help", "Правила"))) + "</h3>";
  // Translated first, then escaped: the lookup needs the literal as written, and the translation
  // may itself hold characters that HTML reserves.
  for (std::string_view rule : HelpRules()) html += "<p>" + Escaped(Tr(rule)) + "</p>";
  for (const HelpSection& section : HelpSections()) {
    html += "<h3>" + Escaped(section.title) +
            "</h3><table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" border=\"1\">";
    for (const HelpRow& row : section.rows)
      html += "<tr><td><b>" + Escaped(row.input) + "</b></td><td>" + Escaped(row.action) + "</td></tr>";
    html += "</table>";
  }
  html += "<p>" +
          Escaped(Tr(
              QT_TRANSLATE_NOOP("Help",
                                "Клавиши с буквами действуют и в русской раскладке. Пока база данных рассчитывается, "
                                "действуют только масштаб, справка и выход."))) +
          "</p></body></html>";
  return html;
}

}  // namespace zv
