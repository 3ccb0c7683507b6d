// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/commands.h"

#include <algorithm>
#include <array>
#include <string>

namespace zv {

namespace {

// Holds the table of the window's commands and answers questions about it: which command a key
// stands for, whether a command works in a mode, what a menu is called. The table is a
// function-local static, built on the first call and constant afterwards, so pointers to its rows
// stay valid. Texts are marked for translation but kept in the source language. Row order matters:
// it is the order within the menus, and MatchKey returns the first row that fits. An empty mode
// text switches a command off in that mode, apart from the cursor rows that WorksIn names.
const std::vector<Command>& Table() {
  static const std::vector<Command> table = {
      // Игра
      {.id = CommandId::NewPuzzle,
       .menu = MenuId::Game,
       .text = QT_TRANSLATE_NOOP("Commands", "Новая задача…"),
       .keys = {"Ctrl+N"},
       .inAnalysis =
           QT_TRANSLATE_NOOP("Commands", "новая задача на заданном расстоянии от цели и заданной сложности, в игре"),
       .inPlay = QT_TRANSLATE_NOOP("Commands", "новая задача, тоже в игре")},
      {.id = CommandId::TogglePlay,
       .menu = MenuId::Game,
       .text = QT_TRANSLATE_NOOP("Commands", "Играть"),
       .keys = {"P"},
       .inAnalysis = QT_TRANSLATE_NOOP("Commands", "игра: решать позицию на доске самому, ответ скрыт"),
       .inPlay = QT_TRANSLATE_NOOP("Commands", "вернуться к анализу позиции на доске"),
       .checkable = true},
      {.id = CommandId::Restart,
       .menu = MenuId::Game,
       .text = QT_TRANSLATE_NOOP("Commands", "Начать сначала"),
       .keys = {"Ctrl+R"},
       .inPlay = QT_TRANSLATE_NOOP("Commands", "начать задачу сначала")},
      {.id = CommandId::ShowStatistics,
       .menu = MenuId::Game,
       .text = QT_TRANSLATE_NOOP("Commands", "Статистика…"),
       .keys = {"Ctrl+I"},
       .inAnalysis = QT_TRANSLATE_NOOP("Commands",
                                       "статистика решённых задач; двойной щелчок по недавней задаче играет её заново"),
       .inPlay = QT_TRANSLATE_NOOP("Commands", "статистика решённых задач")},
      {.id = CommandId::BuildDatabase,
       .menu = MenuId::Game,
       .text = QT_TRANSLATE_NOOP("Commands", "Рассчитать базу данных…"),
       .inAnalysis = QT_TRANSLATE_NOOP("Commands", "рассчитать базу данных заново, с ходом расчёта в строке состояния"),
       .startsGroup = true},
      {.id = CommandId::Quit,
       .menu = MenuId::Game,
       .text = QT_TRANSLATE_NOOP("Commands", "Выход"),
       .keys = {"Ctrl+Q"},
       .inAnalysis = QT_TRANSLATE_NOOP("Commands", "закрыть программу"),
       .inPlay = QT_TRANSLATE_NOOP("Commands", "закрыть программу"),
       .anyTime = true,
       .startsGroup = true},
      // Ход
      {.id = CommandId::Undo,
       .menu = MenuId::Move,
       .text = QT_TRANSLATE_NOOP("Commands", "Отменить"),
       .keys = {"Ctrl+Z"},
       .inAnalysis = QT_TRANSLATE_NOOP("Commands", "отменить последнее изменение позиции"),
       .inPlay = QT_TRANSLATE_NOOP("Commands", "взять ход назад")},
      {.id = CommandId::Redo,
       .menu = MenuId::Move,
       .text = QT_TRANSLATE_NOOP("Commands", "Повторить"),
       .keys = {"Ctrl+Shift+Z", "Ctrl+Y"},
       .inAnalysis = QT_TRANSLATE_NOOP("Commands", "вернуть отменённое"),
       .inPlay = QT_TRANSLATE_NOOP("Commands", "повторить взятый назад ход")},
      {.id = CommandId::PlaySelectedRow,
       .menu = MenuId::Move,
       .text = QT_TRANSLATE_NOOP("Commands", "Сыграть ход из таблицы"),
       .keys = {"Enter"},
       .inAnalysis =
           QT_TRANSLATE_NOOP("Commands", "сыграть ход выделенной строки (двойной щелчок по строке — этой строки)"),
       .startsGroup = true},
      {.id = CommandId::PlayBestMove,
       .menu = MenuId::Move,
       .text = QT_TRANSLATE_NOOP("Commands", "Лучший ход"),
       .keys = {"Space"},
       .inAnalysis = QT_TRANSLATE_NOOP("Commands", "сыграть верхнюю строку: оптимальный ход")},
      {.id = CommandId::ShowHint,
       .menu = MenuId::Move,
       .text = QT_TRANSLATE_NOOP("Commands", "Подсказка"),
       .keys = {"H"},
       .inAnalysis = QT_TRANSLATE_NOOP("Commands", "обвести фишки, с которых начинается оптимальный ход"),
       .inPlay = QT_TRANSLATE_NOOP("Commands", "подсказка: фишка оптимального хода, при втором нажатии и её поле")},
      {.id = CommandId::ShowOptimalLine,
       .menu = MenuId::Move,
       .text = QT_TRANSLATE_NOOP("Commands", "Оптимальная линия"),
       .keys = {"L"},
       .inAnalysis = QT_TRANSLATE_NOOP("Commands", "оптимальная линия до цели")},
      // Позиция
      {.id = CommandId::CopyPosition,
       .menu = MenuId::Position,
       .text = QT_TRANSLATE_NOOP("Commands", "Копировать"),
       .keys = {"Ctrl+C"},
       .inAnalysis = QT_TRANSLATE_NOOP("Commands", "скопировать позицию (поля c3 d3 …)"),
       .inPlay = QT_TRANSLATE_NOOP("Commands", "скопировать позицию на доске")},
      {.id = CommandId::PastePosition,
       .menu = MenuId::Position,
       .text = QT_TRANSLATE_NOOP("Commands", "Вставить"),
       .keys = {"Ctrl+V"},
       .inAnalysis = QT_TRANSLATE_NOOP("Commands", "вставить позицию: поля или номер расстановки")},
      {.id = CommandId::ClearBoard,
       .menu = MenuId::Position,
       .text = QT_TRANSLATE_NOOP("Commands", "Очистить доску"),
       .inAnalysis = QT_TRANSLATE_NOOP("Commands", "снять все фишки"),
       .startsGroup = true},
      // Вид
      {.id = CommandId::ZoomIn,
       .menu = MenuId::View,
       .text = QT_TRANSLATE_NOOP("Commands", "Крупнее"),
       .keys = {"Ctrl+=", "Ctrl++"},
       .inAnalysis = QT_TRANSLATE_NOOP("Commands", "крупнее: 100, 150, 200, 250, 300%"),
       .inPlay = QT_TRANSLATE_NOOP("Commands", "крупнее: 100, 150, 200, 250, 300%"),
       .anyTime = true},
      {.id = CommandId::ZoomOut,
       .menu = MenuId::View,
       .text = QT_TRANSLATE_NOOP("Commands", "Мельче"),
       .keys = {"Ctrl+-"},
       .inAnalysis = QT_TRANSLATE_NOOP("Commands", "мельче"),
       .inPlay = QT_TRANSLATE_NOOP("Commands", "мельче"),
       .anyTime = true},
      {.id = CommandId::ZoomReset,
       .menu = MenuId::View,
       .text = QT_TRANSLATE_NOOP("Commands", "Обычный размер"),
       .keys = {"Ctrl+0"},
       .inAnalysis = QT_TRANSLATE_NOOP("Commands", "100%"),
       .inPlay = QT_TRANSLATE_NOOP("Commands", "100%"),
       .anyTime = true},
      // The language names are written in their own language, untranslated.
      {.id = CommandId::LanguageRussian,
       .menu = MenuId::View,
       .text = "Русский",
       .inAnalysis = QT_TRANSLATE_NOOP("Commands", "окно на русском языке, со следующего запуска"),
       .inPlay = QT_TRANSLATE_NOOP("Commands", "окно на русском языке, со следующего запуска"),
       .anyTime = true,
       .checkable = true,
       .startsGroup = true,
       .submenu = QT_TRANSLATE_NOOP("Commands", "Язык")},
      {.id = CommandId::LanguageEnglish,
       .menu = MenuId::View,
       .text = "English",
       .inAnalysis = QT_TRANSLATE_NOOP("Commands", "окно на английском языке, со следующего запуска"),
       .inPlay = QT_TRANSLATE_NOOP("Commands", "окно на английском языке, со следующего запуска"),
       .anyTime = true,
       .checkable = true,
       .submenu = QT_TRANSLATE_NOOP("Commands", "Язык")},
      // Справка
      {.id = CommandId::ShowHelp,
       .menu = MenuId::Help,
       .text = QT_TRANSLATE_NOOP("Commands", "Правила и клавиши"),
       .keys = {"F1"},
       .inAnalysis = QT_TRANSLATE_NOOP("Commands", "эта справка"),
       .inPlay = QT_TRANSLATE_NOOP("Commands", "эта справка"),
       .anyTime = true},
      {.id = CommandId::About,
       .menu = MenuId::Help,
       .text = QT_TRANSLATE_NOOP("Commands", "О программе"),
       .inAnalysis = QT_TRANSLATE_NOOP("Commands", "версия программы"),
       .inPlay = QT_TRANSLATE_NOOP("Commands", "версия программы"),
       .anyTime = true},
      // Play's square cursor: keys only.
      {.id = CommandId::CursorLeft,
       .menu = MenuId::None,
       .text = QT_TRANSLATE_NOOP("Commands", "Курсор влево"),
       .keys = {"Left"},
       .inPlay = QT_TRANSLATE_NOOP("Commands", "квадрат-курсор"),
       .helpKeys = QT_TRANSLATE_NOOP("Commands", "стрелки")},
      {.id = CommandId::CursorRight,
       .menu = MenuId::None,
       .text = QT_TRANSLATE_NOOP("Commands", "Курсор вправо"),
       .keys = {"Right"}},
      {.id = CommandId::CursorUp,
       .menu = MenuId::None,
       .text = QT_TRANSLATE_NOOP("Commands", "Курсор вверх"),
       .keys = {"Up"}},
      {.id = CommandId::CursorDown,
       .menu = MenuId::None,
       .text = QT_TRANSLATE_NOOP("Commands", "Курсор вниз"),
       .keys = {"Down"}},
      {.id = CommandId::SelectAtCursor,
       .menu = MenuId::None,
       .text = QT_TRANSLATE_NOOP("Commands", "Выбрать поле"),
       .keys = {"Enter", "Space"},
       .inPlay = QT_TRANSLATE_NOOP("Commands", "под курсором: выбрать фишку, затем поле для хода")},
      {.id = CommandId::PutDown,
       .menu = MenuId::None,
       .text = QT_TRANSLATE_NOOP("Commands", "Снять выбор"),
       .keys = {"Esc"},
       .inPlay = QT_TRANSLATE_NOOP("Commands", "снять выбор (или щелчок по выбранной фишке)")},
  };
  return table;
}

}  // namespace

// The span refers to the static table itself, so callers may keep it, and the addresses of its
// rows, for as long as the program runs.
std::span<const Command> Commands() { return Table(); }

const Command& CommandOf(CommandId id) {
  // A linear search by id: the rows stand in menu order and need not follow the order of the
  // enumeration.
  const auto found = std::find_if(Table().begin(), Table().end(), [id](const Command& c) { return c.id == id; });
  // Dereferenced without a test for the end, so each CommandId must have a row. Adding an
  // enumerator without adding its row makes this undefined behaviour.
  return *found;
}

// Whether a command works in a mode is read from its help text for that mode, so emptying a help
// line also switches off the key and the menu entry there.
bool WorksIn(const Command& command, Mode mode) {
  // These three rows have no help text at all and would count as working nowhere; CursorLeft
  // carries the line that stands for all four arrows.
  if (command.id == CommandId::CursorRight || command.id == CommandId::CursorUp || command.id == CommandId::CursorDown)
    return mode == Mode::Play;  // listed in the help once, with Left
  // Restart, for example, has only inPlay and so is off in analysis, while ClearBoard has only
  // inAnalysis and is off in play.
  return !(mode == Mode::Analysis ? command.inAnalysis : command.inPlay).empty();
}

// Returns the untranslated source text: QT_TRANSLATE_NOOP marks a string for the translation tools
// and leaves it unchanged, so the caller translates it under CommandsContext.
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
      // Commands without a menu, such as the cursor keys, fall out of the switch to the empty
      // title. Leaving out a default label lets compilers warn when a new MenuId has no case.
      break;
  }
  return {};
}

namespace {

// Compares the spelling exactly: case, the order of the modifiers and the plus signs must be as in
// the table.
bool Names(const Command& command, std::string_view key) {
  return std::find(command.keys.begin(), command.keys.end(), key) != command.keys.end();
}

// Shift is no part of a letter's key (a capital is the same command) nor of
// Ctrl++, which the main keys give as Ctrl+Shift+= or Ctrl+Shift++.
std::string WithoutShift(std::string_view key) {
  // Owns a copy of the key, so the pieces cut from it below are strings of their own and do not
  // depend on the caller's buffer.
  const std::string text(key);
  // "Shift+" takes six characters, so the letter stands at index 6 of a text of exactly seven:
  // "Shift+H" becomes "H". "Shift+F1" is longer and "Shift+1" has no letter there, so both stay
  // without an alternative.
  const bool letter = text.size() == 7 && text.starts_with("Shift+") && text[6] >= 'A' && text[6] <= 'Z';
  if (letter) return text.substr(6);
  // The prefix "Ctrl+Shift+" is 11 characters long, so substr(11) leaves the last sign:
  // "Ctrl+Shift++" becomes "Ctrl++" and "Ctrl+Shift+=" becomes "Ctrl+=".
  if (text == "Ctrl+Shift++" || text == "Ctrl+Shift+=") return "Ctrl+" + text.substr(11);
  // Empty means no second spelling. "Ctrl+Shift+Z" ends here on purpose: reduced to "Ctrl+Z" it
  // would match Undo, which stands before Redo in the table.
  return {};
}

}  // namespace

// Walks the table once and returns the first command that has the key and works in the mode. If
// there is none, refused tells whether a menu command has the key in the other mode.
KeyMatch MatchKey(std::string_view key, Mode mode) {
  std::string unshifted;
  // alternative is a view into unshifted, which therefore has to live until the loop is done; a
  // view of the function's temporary result would dangle.
  const std::string_view alternative = (unshifted = WithoutShift(key));
  KeyMatch match;
  for (const Command& command : Table()) {
    // The empty alternative is ruled out first, so a key without a second spelling is compared
    // with the table once per row.
    if (!Names(command, key) && (alternative.empty() || !Names(command, alternative))) continue;
    // A match overrides a refusal noted earlier. Enter in play meets PlaySelectedRow first, which
    // sets refused, and then SelectAtCursor, which works there and is returned with refused false.
    if (WorksIn(command, mode)) return {&command, false};
    // Keys of commands without a menu are not refused: Left in analysis comes back with neither a
    // command nor a refusal, so the focused control can use it. L in play is refused.
    if (command.menu != MenuId::None) match.refused = true;
  }
  return match;
}

// The result is again source text to be translated; it is for display and does not fit MatchKey,
// which knows "Space" alone.
std::string_view KeyName(std::string_view key) {
  if (key == "Space") return QT_TRANSLATE_NOOP("Commands", "Пробел");
  return key;
}

// Enter and Space each stand in two rows, one for analysis and one for play, and are listed where
// they first occur. The repeated search is quadratic, which a table of this size does not feel.
std::vector<std::string_view> AllKeys() {
  std::vector<std::string_view> keys;
  for (const Command& command : Table())
    for (std::string_view key : command.keys)
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  return keys;
}

}  // namespace zv
