/*
 * Puts the help together as rules and three sections of rows, and renders them as one HTML page.
 * The mouse actions are written out here, while the key rows come from the table of commands, so a
 * command's help text is changed there. Texts stay in Russian until HelpHtml() translates them.
 */
#include "window/help_text.h"

#include "window/commands.h"

namespace zv {

namespace {

// Marks a literal for the translators under the context "Help" and yields it unchanged; the lookup
// itself happens in HelpHtml().
#define TEXT(text) QT_TRANSLATE_NOOP("Help", text)

// A text written for the help wins, then the command's keys joined with commas. A command without
// either is given as its menu path, so its row still says how to reach it.
std::string KeysOf(const Command& command) {
  if (!command.helpKeys.empty()) return std::string(command.helpKeys);
  std::string keys;
  for (std::string_view key : command.keys) {
    if (!keys.empty()) keys += ", ";
    keys += KeyName(key);
  }
  if (keys.empty()) keys = std::string(MenuTitle(command.menu)) + " → " + std::string(command.text);
  return keys;
}

// Goes through the input once, so the ampersands it writes are not escaped again. Quotes are left
// as they are: the result fits between tags, not inside an attribute.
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

// Built on the first call and kept from then on; the views point to literals, and the order is
// that of the page.
const std::vector<std::string_view>& HelpRules() {
  static const std::vector<std::string_view> rules = {
      TEXT("Цель: поставить все десять фишек на поля, обведённые красным: e8, f8, g8, h8, f7, g7, h7, g6, h6 и h5."),
      TEXT("Ход — это шаг одной фишки на соседнее пустое поле по горизонтали или вертикали либо цепочка прыжков одной "
           "фишки: прыжок через соседнюю фишку на пустое поле сразу за ней. Цепочка может остановиться после любого "
           "прыжка и считается одним ходом."),
      TEXT("В анализе заголовок и строка состояния показывают расстояние позиции: наименьшее число ходов до цели. "
           "Таблица справа перечисляет все ходы (h5g5 — с h5 на g5) и для каждого — сколько ходов потребует вся игра, "
           "если сделать его следующим; лучшие сверху. Зелёная строка сохраняет расстояние, жёлтая теряет ход, "
           "красная — больше. Число на фишке — лучший итог среди её ходов."),
      TEXT("В игре ответ скрыт: строка состояния считает сделанные ходы, таблица перечисляет их."),
      TEXT("Без базы данных все расстояния равны 0; рассчитать её можно в меню Игра → Рассчитать базу данных…"),
  };
  return rules;
}

std::vector<HelpSection> HelpSections() {
  HelpSection analysis{
      TEXT("Анализ (так окно открывается)"),
      {{TEXT("щелчок по полю"), TEXT("поставить или снять фишку (любая кнопка мыши; двойной щелчок — два щелчка)")},
       {TEXT("перетаскивание фишки"), TEXT("переставить её на пустое поле, одним шагом истории")},
       {TEXT("двойной щелчок по строке"), TEXT("сыграть ход этой строки")}}};
  HelpSection play{
      TEXT("Игра"),
      {{TEXT("перетаскивание, щелчок по фишке и затем по полю"), TEXT("сделать ход, если фишка может дойти до поля")}}};
  HelpSection window{TEXT("Окно"), {}};
  for (const Command& command : Commands()) {
    // A command for any time is described once, under the window, by its analysis text. The others
    // may get a row in both modes, in one, or in none when their texts are empty.
    if (command.anyTime) {
      window.rows.push_back({KeysOf(command), command.inAnalysis});
      continue;
    }
    if (!command.inAnalysis.empty()) analysis.rows.push_back({KeysOf(command), command.inAnalysis});
    if (!command.inPlay.empty()) play.rows.push_back({KeysOf(command), command.inPlay});
  }
  return {analysis, play, window};
}

std::string HelpHtml(std::string (*translate)(std::string_view text)) {
  // Without a translate function the Russian text itself is used.
  const auto tr = [translate](std::string_view text) { return translate ? translate(text) : std::string(text); };
  // Translation comes before escaping: the lookup needs the text as marked, and a translation may
  // hold characters that HTML reserves.
  std::string html = "<html><body><h3>" + Escaped(tr(TEXT("Правила"))) + "</h3>";
  for (std::string_view rule : HelpRules()) html += "<p>" + Escaped(tr(rule)) + "</p>";
  for (const HelpSection& section : HelpSections()) {
    html += "<h3>" + Escaped(tr(section.title)) +
            "</h3><table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" border=\"1\">";
    // Both columns go through the translation, since a row's input may be words such as a mouse
    // action or a menu path.
    for (const HelpRow& row : section.rows)
      html += "<tr><td><b>" + Escaped(tr(row.input)) + "</b></td><td>" + Escaped(tr(row.action)) + "</td></tr>";
    html += "</table>";
  }
  html += "<p>" +
          Escaped(tr(TEXT("Клавиши с буквами действуют и в русской раскладке. Пока база данных рассчитывается, "
                          "действуют только масштаб, справка и выход."))) +
          "</p></body></html>";
  return html;
}

#undef TEXT

}  // namespace zv
