/*
 * Keeps the program's commands in one constant table, with their menus, keys and help texts, and
 * answers questions from it. A pressed key goes to MatchKey, which tries it as given and in the
 * spelling WithoutShift offers, and asks WorksIn whether a command found that way is available in
 * the current mode. The help texts double as that availability, so editing one can switch a
 * command on or off. Texts come out in the source language, marked for translation under the
 * context "Commands", and the caller has to look them up.
 */
#include "window/commands.h"

#include <algorithm>
#include <array>
#include <string>

namespace zv {

namespace {

// QT_TRANSLATE_NOOP only marks the literal for Qt's extraction tool and yields it unchanged. A
// lookup finds the translation only under the same "Commands" context.
#define TEXT(text) QT_TRANSLATE_NOOP("Commands", text)

// Built on the first call and constant from then on, so references, pointers and spans into it
// stay valid while the program runs. Enter and Space each belong to two commands; this works
// because one of the two has only an analysis text and the other only a play text. A new command
// that shares a key needs the same separation, or the earlier entry wins.
const std::vector<Command>& Table() {
  static const std::vector<Command> table = {
      // Игра
      {.id = CommandId::NewPuzzle,
       .menu = MenuId::Game,
       .text = TEXT("Новая задача…"),
       .keys = {"Ctrl+N"},
       .inAnalysis = TEXT("новая задача на заданном расстоянии от цели и заданной сложности, в игре"),
       .inPlay = TEXT("новая задача, тоже в игре")},
      {.id = CommandId::TogglePlay,
       .menu = MenuId::Game,
       .text = TEXT("Играть"),
       .keys = {"P"},
       .inAnalysis = TEXT("игра: решать позицию на доске самому, ответ скрыт"),
       .inPlay = TEXT("вернуться к анализу позиции на доске"),
       .checkable = true},
      {.id = CommandId::Restart,
       .menu = MenuId::Game,
       .text = TEXT("Начать сначала"),
       .keys = {"Ctrl+R"},
       .inPlay = TEXT("начать задачу сначала")},
      {.id = CommandId::ShowStatistics,
       .menu = MenuId::Game,
       .text = TEXT("Статистика…"),
       .keys = {"Ctrl+I"},
       .inAnalysis = TEXT("статистика решённых задач; двойной щелчок по недавней задаче играет её заново"),
       .inPlay = TEXT("статистика решённых задач")},
      {.id = CommandId::BuildDatabase,
       .menu = MenuId::Game,
       .text = TEXT("Рассчитать базу данных…"),
       .inAnalysis = TEXT("рассчитать базу данных заново, с ходом расчёта в строке состояния"),
       .startsGroup = true},
      {.id = CommandId::Quit,
       .menu = MenuId::Game,
       .text = TEXT("Выход"),
       .keys = {"Ctrl+Q"},
       .inAnalysis = TEXT("закрыть программу"),
       .inPlay = TEXT("закрыть программу"),
       .anyTime = true,
       .startsGroup = true},
      // Ход
      {.id = CommandId::Undo,
       .menu = MenuId::Move,
       .text = TEXT("Отменить"),
       .keys = {"Ctrl+Z"},
       .inAnalysis = TEXT("отменить последнее изменение позиции"),
       .inPlay = TEXT("взять ход назад")},
      {.id = CommandId::Redo,
       .menu = MenuId::Move,
       .text = TEXT("Повторить"),
       .keys = {"Ctrl+Shift+Z", "Ctrl+Y"},
       .inAnalysis = TEXT("вернуть отменённое"),
       .inPlay = TEXT("повторить взятый назад ход")},
      {.id = CommandId::PlaySelectedRow,
       .menu = MenuId::Move,
       .text = TEXT("Сыграть ход из таблицы"),
       .keys = {"Enter"},
       .inAnalysis = TEXT("сыграть ход выделенной строки (двойной щелчок по строке — этой строки)"),
       .startsGroup = true},
      {.id = CommandId::PlayBestMove,
       .menu = MenuId::Move,
       .text = TEXT("Лучший ход"),
       .keys = {"Space"},
       .inAnalysis = TEXT("сыграть верхнюю строку: оптимальный ход")},
      {.id = CommandId::ShowHint,
       .menu = MenuId::Move,
       .text = TEXT("Подсказка"),
       .keys = {"H"},
       .inAnalysis = TEXT("обвести фишки, с которых начинается оптимальный ход"),
       .inPlay = TEXT("подсказка: фишка оптимального хода, при втором нажатии и её поле")},
      {.id = CommandId::ShowOptimalLine,
       .menu = MenuId::Move,
       .text = TEXT("Оптимальная линия"),
       .keys = {"L"},
       .inAnalysis = TEXT("оптимальная линия до цели")},
      // Позиция
      {.id = CommandId::CopyPosition,
       .menu = MenuId::Position,
       .text = TEXT("Копировать"),
       .keys = {"Ctrl+C"},
       .inAnalysis = TEXT("скопировать позицию (поля c3 d3 …)"),
       .inPlay = TEXT("скопировать позицию на доске")},
      {.id = CommandId::PastePosition,
       .menu = MenuId::Position,
       .text = TEXT("Вставить"),
       .keys = {"Ctrl+V"},
       .inAnalysis = TEXT("вставить позицию: поля или номер расстановки")},
      {.id = CommandId::ClearBoard,
       .menu = MenuId::Position,
       .text = TEXT("Очистить доску"),
       .inAnalysis = TEXT("снять все фишки"),
       .startsGroup = true},
      // Вид
      {.id = CommandId::ZoomIn,
       .menu = MenuId::View,
       .text = TEXT("Крупнее"),
       .keys = {"Ctrl+=", "Ctrl++"},
       .inAnalysis = TEXT("крупнее: 100, 150, 200, 250, 300%"),
       .inPlay = TEXT("крупнее: 100, 150, 200, 250, 300%"),
       .anyTime = true},
      {.id = CommandId::ZoomOut,
       .menu = MenuId::View,
       .text = TEXT("Мельче"),
       .keys = {"Ctrl+-"},
       .inAnalysis = TEXT("мельче"),
       .inPlay = TEXT("мельче"),
       .anyTime = true},
      {.id = CommandId::ZoomReset,
       .menu = MenuId::View,
       .text = TEXT("Обычный размер"),
       .keys = {"Ctrl+0"},
       .inAnalysis = TEXT("100%"),
       .inPlay = TEXT("100%"),
       .anyTime = true},
      // Справка
      {.id = CommandId::ShowHelp,
       .menu = MenuId::Help,
       .text = TEXT("Правила и клавиши"),
       .keys = {"F1"},
       .inAnalysis = TEXT("эта справка"),
       .inPlay = TEXT("эта справка"),
       .anyTime = true},
      {.id = CommandId::About,
       .menu = MenuId::Help,
       .text = TEXT("О программе"),
       .inAnalysis = TEXT("версия программы"),
       .inPlay = TEXT("версия программы"),
       .anyTime = true},
      // Play's square cursor: keys only.
      {.id = CommandId::CursorLeft,
       .menu = MenuId::None,
       .text = TEXT("Курсор влево"),
       .keys = {"Left"},
       .inPlay = TEXT("квадрат-курсор"),
       .helpKeys = TEXT("стрелки")},
      {.id = CommandId::CursorRight, .menu = MenuId::None, .text = TEXT("Курсор вправо"), .keys = {"Right"}},
      {.id = CommandId::CursorUp, .menu = MenuId::None, .text = TEXT("Курсор вверх"), .keys = {"Up"}},
      {.id = CommandId::CursorDown, .menu = MenuId::None, .text = TEXT("Курсор вниз"), .keys = {"Down"}},
      {.id = CommandId::SelectAtCursor,
       .menu = MenuId::None,
       .text = TEXT("Выбрать поле"),
       .keys = {"Enter", "Space"},
       .inPlay = TEXT("под курсором: выбрать фишку, затем поле для хода")},
      {.id = CommandId::PutDown,
       .menu = MenuId::None,
       .text = TEXT("Снять выбор"),
       .keys = {"Esc"},
       .inPlay = TEXT("снять выбор (или щелчок по выбранной фишке)")},
  };
  return table;
}

#undef TEXT

}  // namespace

std::span<const Command> Commands() { return Table(); }

// The id must have an entry in the table, as the search result is dereferenced without a check.
// Add the entry together with a new CommandId.
const Command& CommandOf(CommandId id) {
  const auto found = std::find_if(Table().begin(), Table().end(), [id](const Command& c) { return c.id == id; });
  return *found;
}

bool WorksIn(const Command& command, Mode mode) {
  // These three have no help text in either mode, so the rule below would turn them off
  // everywhere. They are named here to work in play.
  if (command.id == CommandId::CursorRight || command.id == CommandId::CursorUp || command.id == CommandId::CursorDown)
    return mode == Mode::Play;  // listed in the help once, with Left
  // A command works in a mode exactly when it has a help text for it. PastePosition has only
  // inAnalysis, so Ctrl+V does nothing to the board in play.
  return !(mode == Mode::Analysis ? command.inAnalysis : command.inPlay).empty();
}

// Gives the untranslated title, or an empty view for None, whose commands sit in no menu.
std::string_view MenuTitle(MenuId menu) {
  switch (menu) {
    case MenuId::Game:
      return QT_TRANSLATE_NOOP("Commands", "Игра");
    case MenuId::Move:
      return QT_TRANSLATE_NOOP("Commands", "Ход");
    case MenuId::Position:
      return QT_TRANSLATE_NOOP("Commands", "Позиция");
    case MenuId::View:
      return QT_TRANSLATE_NOOP("Commands", "Вид");
    case MenuId::Help:
      return QT_TRANSLATE_NOOP("Commands", "Справка");
    case MenuId::None:
      break;
  }
  return {};
}

namespace {

// Compares whole spellings, case and modifier order included: "Ctrl+Shift+Z" matches,
// "Shift+Ctrl+Z" does not.
bool Names(const Command& command, std::string_view key) {
  return std::find(command.keys.begin(), command.keys.end(), key) != command.keys.end();
}

// Shift is no part of a letter's key (a capital is the same command) nor of
// Ctrl++, which the main keys give as Ctrl+Shift+= or Ctrl+Shift++.
std::string WithoutShift(std::string_view key) {
  const std::string text(key);
  // "Shift+" takes six characters, so a length of 7 leaves exactly one, the letter at index 6.
  // "Shift+P" becomes "P", while "Shift+F1" is too long and stays without an alternative.
  const bool letter = text.size() == 7 && text.starts_with("Shift+") && text[6] >= 'A' && text[6] <= 'Z';
  if (letter) return text.substr(6);
  // "Ctrl+Shift+" is 11 characters long, so the rest is "+" or "=", giving "Ctrl++" or "Ctrl+=",
  // both keys of ZoomIn. Other Ctrl+Shift keys must not be reduced: "Ctrl+Shift+Z" would then also
  // name "Ctrl+Z" and find Undo ahead of Redo.
  if (text == "Ctrl+Shift++" || text == "Ctrl+Shift+=") return "Ctrl+" + text.substr(11);
  // Empty means that the key has no second spelling.
  return {};
}

}  // namespace

// Finds the first command in table order that has the key and works in the mode. If there is none,
// the result tells whether a menu command has the key but is unavailable now.
KeyMatch MatchKey(std::string_view key, Mode mode) {
  std::string unshifted;
  // The view needs a string that outlives this statement. Made straight from WithoutShift's
  // temporary, it would dangle in the loop.
  const std::string_view alternative = (unshifted = WithoutShift(key));
  KeyMatch match;
  for (const Command& command : Table()) {
    if (!Names(command, key) && (alternative.empty() || !Names(command, alternative))) continue;
    // Clears any refusal noted on the way. Enter in play first meets PlaySelectedRow, which does
    // not work there, then SelectAtCursor, which does and is returned.
    if (WorksIn(command, mode)) return {&command, false};
    // The search goes on, since a later command may take the key. Only menu commands count as
    // refused: Ctrl+R in analysis is reported, while Left or Esc there passes as a key without
    // meaning.
    if (command.menu != MenuId::None) match.refused = true;
  }
  return match;
}

std::string_view KeyName(std::string_view key) {
  if (key == "Space") return QT_TRANSLATE_NOOP("Commands", "Пробел");
  // Other names are handed back as the caller's own view, so they live no longer than the caller's
  // string.
  return key;
}

// Lists the keys in table order, each once: Enter and Space stay where their first command put
// them. The Shift spellings that MatchKey also accepts, such as "Shift+P", are not included.
std::vector<std::string_view> AllKeys() {
  std::vector<std::string_view> keys;
  for (const Command& command : Table())
    for (std::string_view key : command.keys)
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  return keys;
}

}  // namespace zv
