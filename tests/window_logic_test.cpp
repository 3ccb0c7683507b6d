// SPDX-License-Identifier: GPL-3.0-or-later
// The window's logic without Qt: the table of commands and the README's
// keys, the play input, the drag in analysis and the texts.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "controller/board_model.h"
#include "controller/commands.h"
#include "controller/database_builder.h"
#include "controller/help_text.h"
#include "controller/load_messages.h"
#include "controller/play_input.h"
#include "controller/play_texts.h"
#include "controller/translate.h"
#include "controller/window_language.h"
#include "squares.h"

namespace zv {
namespace {

int Cell(std::string_view name) { return CellOfSquareName(name); }

// ---- the table of commands

TEST(CommandsTest, KeysFindTheirCommandInEachMode) {
  struct Case {
    const char* key;
    Mode mode;
    std::optional<CommandId> command;  // none: not the window's key
    bool refused;                      // a menu command that does not work in this mode: a beep
  };
  const Case cases[] = {
      {"Ctrl+Z", Mode::Analysis, CommandId::Undo, false},
      {"Ctrl+Z", Mode::Play, CommandId::Undo, false},
      {"Ctrl+Shift+Z", Mode::Play, CommandId::Redo, false},
      {"Ctrl+Y", Mode::Analysis, CommandId::Redo, false},
      {"Space", Mode::Analysis, CommandId::PlayBestMove, false},
      {"Space", Mode::Play, CommandId::SelectAtCursor, false},
      {"Enter", Mode::Analysis, CommandId::PlaySelectedRow, false},
      {"Enter", Mode::Play, CommandId::SelectAtCursor, false},
      {"L", Mode::Analysis, CommandId::ShowOptimalLine, false},
      {"Shift+L", Mode::Analysis, CommandId::ShowOptimalLine, false},  // a capital is the same key
      {"Shift+P", Mode::Play, CommandId::TogglePlay, false},
      {"L", Mode::Play, std::nullopt, true},  // the line would give the answer away
      {"Ctrl+V", Mode::Play, std::nullopt, true},
      {"Ctrl+R", Mode::Analysis, std::nullopt, true},
      {"Ctrl+R", Mode::Play, CommandId::Restart, false},
      {"Ctrl+N", Mode::Play, CommandId::NewPuzzle, false},
      // The table's arrows and Esc in analysis: the grid's own keys.
      {"Left", Mode::Analysis, std::nullopt, false},
      {"Esc", Mode::Analysis, std::nullopt, false},
      {"Up", Mode::Play, CommandId::CursorUp, false},
      {"Esc", Mode::Play, CommandId::PutDown, false},
      // Ctrl++ as the main keys give it, with Shift.
      {"Ctrl+=", Mode::Analysis, CommandId::ZoomIn, false},
      {"Ctrl++", Mode::Play, CommandId::ZoomIn, false},
      {"Ctrl+Shift++", Mode::Analysis, CommandId::ZoomIn, false},
      {"Ctrl+Shift+=", Mode::Play, CommandId::ZoomIn, false},
      {"Ctrl+0", Mode::Play, CommandId::ZoomReset, false},
      {"F1", Mode::Play, CommandId::ShowHelp, false},
      // Other modifiers make other keys.
      {"Ctrl+L", Mode::Analysis, std::nullopt, false},
      {"Ctrl+Shift+L", Mode::Analysis, std::nullopt, false},
      {"Alt+Z", Mode::Analysis, std::nullopt, false},
      {"Ctrl+Shift+0", Mode::Analysis, std::nullopt, false},
      {"Shift+Space", Mode::Analysis, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const KeyMatch match = MatchKey(c.key, c.mode);
    SCOPED_TRACE(std::string(c.key) + (c.mode == Mode::Play ? " in play" : " in analysis"));
    EXPECT_EQ(match.command == nullptr ? std::nullopt : std::optional(match.command->id), c.command);
    EXPECT_EQ(match.refused, c.refused);
  }
}

// One key, one command in each mode; every command can be reached; every
// menu has entries.
TEST(CommandsTest, TableIsConsistent) {
  for (const Mode mode : {Mode::Analysis, Mode::Play}) {
    std::set<std::string_view> seen;
    for (const Command& command : Commands()) {
      if (!WorksIn(command, mode)) continue;
      for (std::string_view key : command.keys) EXPECT_TRUE(seen.insert(key).second) << key << " twice";
    }
  }
  std::set<MenuId> menus;
  std::set<CommandId> ids;
  for (const Command& command : Commands()) {
    EXPECT_TRUE(ids.insert(command.id).second);
    EXPECT_FALSE(command.text.empty());
    EXPECT_TRUE(command.menu != MenuId::None || !command.keys.empty()) << command.text << " cannot be reached";
    EXPECT_TRUE(WorksIn(command, Mode::Analysis) || WorksIn(command, Mode::Play)) << command.text;
    EXPECT_EQ(&CommandOf(command.id), &command);
    menus.insert(command.menu);
  }
  for (const MenuId menu : MenuBarOrder) {
    EXPECT_TRUE(menus.contains(menu));
    EXPECT_FALSE(MenuTitle(menu).empty());
  }
}

// The README's table of keys, first column: the keys it names, whatever the
// words around them.
std::set<std::string> KeysInReadme() {
  std::ifstream file(ZV_KEY_TABLE_FILE);
  EXPECT_TRUE(file) << ZV_KEY_TABLE_FILE;
  std::set<std::string> keys;
  std::string line;
  bool inTable = false;
  while (std::getline(file, line)) {
    if (line == "| key | does |") {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    if (!line.starts_with("|")) break;
    if (line.starts_with("|---")) continue;
    const std::string cell = line.substr(2, line.find(" |", 1) - 2);
    std::string token;
    // Keys stand between commas and "or"; words such as "double click on a
    // row" are no keys.
    std::string rest = cell;
    for (std::size_t at; (at = rest.find(" or ")) != std::string::npos;) rest.replace(at, 4, ", ");
    std::istringstream parts(rest);
    while (std::getline(parts, token, ',')) {
      while (!token.empty() && token.front() == ' ') token.erase(token.begin());
      while (!token.empty() && token.back() == ' ') token.pop_back();
      if (token.find(' ') == std::string::npos && !token.empty()) keys.insert(token);
    }
  }
  return keys;
}

TEST(CommandsTest, ReadmeNamesTheSameKeys) {
  std::set<std::string> table;
  for (std::string_view key : AllKeys()) table.insert(std::string(key));
  EXPECT_EQ(KeysInReadme(), table);
}

// ---- the help

TEST(HelpTest, RulesThenEveryCommand) {
  const std::string html = HelpHtml();
  EXPECT_LT(html.find("Правила"), html.find("Анализ"));
  EXPECT_NE(html.find("обведённые красным"), std::string::npos);
  EXPECT_NE(html.find("считается одним ходом"), std::string::npos);
  EXPECT_NE(html.find("Число на фишке"), std::string::npos);
  for (const Command& command : Commands()) {
    for (std::string_view key : command.keys) {
      if (command.id == CommandId::CursorLeft || command.id == CommandId::CursorRight ||
          command.id == CommandId::CursorUp || command.id == CommandId::CursorDown)
        continue;  // "стрелки"
      EXPECT_NE(html.find(std::string(KeyName(key))), std::string::npos) << key;
    }
    if (command.keys.empty()) {
      EXPECT_NE(html.find(std::string(command.text)), std::string::npos) << command.text;
    }
  }
  EXPECT_NE(html.find("стрелки"), std::string::npos);
  EXPECT_EQ(html.find("<b>Space"), std::string::npos);  // in words
}

TEST(MessagesTest, BuildQuestionSaysWhereTheFileGoes) {
  const std::string here = BuildQuestionDetail("/tmp/x", false);
  EXPECT_NE(here.find("254 МБ"), std::string::npos);
  EXPECT_NE(here.find("текущую папку /tmp/x"), std::string::npos);
  EXPECT_NE(BuildQuestionDetail("/home/u/.local/share/zorventala", true)
                .find("папку пользователя /home/u/.local/share/zorventala"),
            std::string::npos);
}

// ---- the review at the goal

// A line of two moves from distance 2, the first of which lost two moves.
LineScore TwoMovesOneLost() {
  LineScore score;
  score.startDistance = 2;
  score.moves.push_back({.move = {}, .notation = "d5e5", .after = {}, .distanceAfter = 3, .lost = 2});
  score.moves.push_back({.move = {}, .notation = "e5f5", .after = {}, .distanceAfter = 0, .lost = 0});
  score.solved = true;
  return score;
}

constexpr std::string_view OnlyMoveExplained =
    "Единственный ход — позиция, где кратчайший путь продолжает лишь один ход.";

TEST(ReviewTest, WholeTextWithDifficulty) {
  ReviewDifficulty difficulty{.bits = 12.137, .band = Band::Hard, .onlyMoves = {}};
  difficulty.onlyMoves.positions = {{1, false}, {2, true}, {4, true}};
  EXPECT_EQ(ReviewText(TwoMovesOneLost(), difficulty, 1, 2, 3),
            "Решено за 2 хода (кратчайшее решение 2)\n"
            "Сложность: Трудная, 12.1 бит\n"
            "Биты: ходы наугад привели бы к цели кратчайшим путём с шансом 1 из 4504.\n"
            "\n"
            "ход 1, d5e5: −2\n"
            "Единственных ходов на пути: 3, найдено: 2\n"
            "Единственный ход — позиция, где кратчайший путь продолжает лишь один ход.\n"
            "\n"
            "Подсказок: 1\n"
            "Ходов взято назад: 2\n"
            "Начато сначала: 3 раза");
}

// The difficulty line as far as the start could be measured, the bits
// rounded to one decimal, and what they mean: a chance of 1 in 2^bits,
// written out while it is a number to read; the only moves' line always,
// with what an only move is.
TEST(ReviewTest, DifficultyLines) {
  struct Case {
    ReviewDifficulty difficulty;
    std::string difficultyLine;  // empty: none
    std::string onlyMovesLine;
  };
  ReviewDifficulty allFound{.bits = 4.0874628412503391, .band = Band::Easy, .onlyMoves = {}};
  allFound.onlyMoves.positions = {{1, true}, {2, true}};
  const std::vector<Case> cases = {
      {allFound, "Сложность: Лёгкая, 4.1 бит\nБиты: ходы наугад привели бы к цели кратчайшим путём с шансом 1 из 17.\n",
       "Единственных ходов на пути: 2, найдено: 2\n"},
      {{.bits = 14.96, .band = Band::Medium, .onlyMoves = {}},
       "Сложность: Средняя, 15.0 бит\nБиты: ходы наугад привели бы к цели кратчайшим путём с шансом 1 из 31872.\n",
       "Единственных ходов на пути: 0, найдено: 0\n"},
      // Beyond the distances the bands know; a chance too small to write out.
      {{.bits = 80.04, .band = Band::None, .onlyMoves = {}},
       "Сложность: 80.0 бит\nБиты: ходы наугад привели бы к цели кратчайшим путём с шансом 1 из 2^80.0.\n",
       "Единственных ходов на пути: 0, найдено: 0\n"},
      // The database could not measure the start.
      {{.bits = std::nullopt, .band = Band::None, .onlyMoves = {}}, "", "Единственных ходов на пути: 0, найдено: 0\n"},
  };
  for (const Case& c : cases) {
    const std::string text = ReviewText(TwoMovesOneLost(), c.difficulty, 0, 0, 0);
    SCOPED_TRACE(text);
    EXPECT_EQ(text.rfind("Решено за 2 хода (кратчайшее решение 2)\n" + c.difficultyLine + "\nход 1", 0), 0u);
    EXPECT_NE(text.find("ход 1, d5e5: −2\n" + c.onlyMovesLine + std::string(OnlyMoveExplained) + "\n\nПодсказок: 0"),
              std::string::npos);
  }
}

// The build's caption shows "(7)" and a percentage; the status line says
// what they are.
TEST(BuildStatusTest, CaptionFiguresInWords) {
  EXPECT_EQ(BuildProgressStatus({.level = 7, .settled = 31773357, .elapsedSeconds = 2, .caption = {}}),
            "Рассчитывается расстояние 7 от цели, готово 12.50%");
  EXPECT_EQ(BuildProgressStatus({.level = 1, .settled = 1, .elapsedSeconds = 0, .caption = {}}),
            "Рассчитывается расстояние 1 от цели, готово 0.00%");
}

TEST(ReviewTest, BandsOfferedInTheirOrder) {
  std::vector<std::string> titles;
  for (const Band band : PuzzleBandChoices) titles.emplace_back(PuzzleBandTitle(band));
  EXPECT_EQ(titles, (std::vector<std::string>{"Лёгкая", "Средняя", "Трудная", "Любая"}));
}

// ---- the language

TEST(LanguageTest, SystemLocaleAsQtReadsIt) {
  struct Case {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language expected;
  };
  constexpr Language ru = Language::Russian;
  constexpr Language en = Language::English;
  const std::vector<Case> cases = {
      // Russian, and C, POSIX or none at all.
      {nullptr, nullptr, nullptr, nullptr, ru},
      {nullptr, nullptr, nullptr, "", ru},
      {nullptr, nullptr, nullptr, "C", ru},
      {nullptr, nullptr, nullptr, "C.UTF-8", ru},
      {nullptr, nullptr, nullptr, "POSIX", ru},
      {nullptr, nullptr, nullptr, "ru_RU.UTF-8", ru},
      {nullptr, nullptr, nullptr, "ru_UA.KOI8-U", ru},
      {nullptr, nullptr, nullptr, "ru", ru},
      // Any other language.
      {nullptr, nullptr, nullptr, "en_US.UTF-8", en},
      {nullptr, nullptr, nullptr, "de_DE@euro", en},
      {nullptr, nullptr, nullptr, "uk_UA.UTF-8", en},
      {nullptr, nullptr, nullptr, "rue_UA", en},
      // LC_MESSAGES before LANG, LC_ALL before both, LANGUAGE's first before all.
      {nullptr, nullptr, "en_GB.UTF-8", "ru_RU.UTF-8", en},
      {nullptr, "ru_RU.UTF-8", "en_GB.UTF-8", "en_US.UTF-8", ru},
      {nullptr, "C", "en_GB.UTF-8", "en_US.UTF-8", ru},
      {"en_US:ru", "ru_RU.UTF-8", nullptr, "ru_RU.UTF-8", en},
      {"ru:en", nullptr, nullptr, "en_US.UTF-8", ru},
      // Set but empty is as unset.
      {"", "", "", "en_US.UTF-8", en},
  };
  for (const Case& c : cases) {
    const auto shown = [](const char* v) { return v ? std::string(v) : std::string("(unset)"); };
    EXPECT_EQ(SystemLanguage(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
        << "LANGUAGE=" << shown(c.language) << " LC_ALL=" << shown(c.lcAll) << " LC_MESSAGES=" << shown(c.lcMessages)
        << " LANG=" << shown(c.lang);
  }
}

TEST(LanguageTest, SavedChoiceComesFirst) {
  for (const Language language : {Language::Russian, Language::English}) {
    EXPECT_EQ(LanguageOfCode(LanguageCode(language)), language);
    EXPECT_EQ(WindowLanguage(language, Language::Russian), language);
    EXPECT_EQ(WindowLanguage(language, Language::English), language);
    EXPECT_EQ(WindowLanguage(std::nullopt, language), language);
  }
  for (const char* code : {"", "de", "EN", "english", "ru_RU"}) EXPECT_EQ(LanguageOfCode(code), std::nullopt) << code;
}

TEST(TranslateTest, FillInFillsEachPlaceOnce) {
  EXPECT_EQ(FillIn("%2 after %1", {"a%2", "b"}), "b after a%2");
  EXPECT_EQ(FillIn("100% of %1", {"x"}), "100% of x");
  EXPECT_EQ(FillIn("%1 and %3", {"x"}), "x and %3");
  EXPECT_EQ(FillIn("%1%", {"50"}), "50%");
}

// Without a translation the Russian noun follows the number; with one, the
// number reaches it with the text of its Russian form.
TEST(TranslateTest, CountedTextsInRussianAndForATranslation) {
  const std::vector<std::pair<int, std::string>> solved = {
      {1, "Решено за 1 ход (кратчайшее решение 1)"},   {2, "Решено за 2 хода (кратчайшее решение 1)"},
      {5, "Решено за 5 ходов (кратчайшее решение 1)"}, {11, "Решено за 11 ходов (кратчайшее решение 1)"},
      {21, "Решено за 21 ход (кратчайшее решение 1)"}, {104, "Решено за 104 хода (кратчайшее решение 1)"},
  };
  for (const auto& [moves, text] : solved) EXPECT_EQ(SolvedCaption(moves, 1), text);
  EXPECT_EQ(MovesCaption(0), "Ходов: 0");

  static std::vector<std::tuple<std::string, std::string, int>> asked;
  asked.clear();
  SetTranslateFunction([](const char* context, const char* source, int n) {
    asked.emplace_back(context, source, n);
    return std::string("<") + source + ">";
  });
  const std::string caption = SolvedCaption(21, 17);
  const std::string moves = MovesCaption(3);
  SetTranslateFunction(nullptr);
  EXPECT_EQ(caption, "<Решено за %n ход (кратчайшее решение 17)>");
  EXPECT_EQ(moves, "<Ходов: 3>");
  using Asked = std::tuple<std::string, std::string, int>;
  EXPECT_EQ(asked,
            (std::vector<Asked>{{"Play", "Решено за %n ход (кратчайшее решение %1)", 21}, {"Play", "Ходов: %1", -1}}));
}

// An engine's message: its English template and the reason of a common
// system error go through the translation; another error's reason is the C
// library's own.
TEST(TranslateTest, EngineMessagesAndSystemErrors) {
  const Message denied(QT_TRANSLATE_NOOP("Engine", "cannot open %1: %2"), {"/d/x.dat"}, EACCES);
  EXPECT_EQ(denied.English(), "cannot open /d/x.dat: Permission denied");
  EXPECT_EQ(MessageText(denied), "cannot open /d/x.dat: Permission denied");
  SetTranslateFunction(
      [](const char* context, const char* source, int) { return std::string(context) + "(" + source + ")"; });
  const std::string translated = MessageText(denied);
  const std::string other = MessageText(Message("cannot rename %1: %2", {"/d/x.dat"}, EXDEV));
  SetTranslateFunction(nullptr);
  EXPECT_EQ(translated, "Engine(cannot open /d/x.dat: Engine(Permission denied))");
  EXPECT_EQ(other, "Engine(cannot rename /d/x.dat: " + std::string(std::strerror(EXDEV)) + ")");
  for (const int error :
       {ENOENT, EACCES, EPERM, ENOSPC, EROFS, EISDIR, ENOTDIR, EIO, ENOMEM, EDQUOT, EFBIG, ELOOP, ENAMETOOLONG})
    EXPECT_EQ(CommonSystemErrorText(error), std::strerror(error)) << "the English is the C library's";
}

// ---- the drag in analysis

TEST(BoardModelTest, DraggedPieceIsOneStep) {
  TBoardModel model;
  model.SetPosition(GoalPosition());
  ASSERT_EQ(model.ToggleSquare(Cell("h5")), TBoardModel::ToggleOutcome::Toggled);  // the press
  ASSERT_TRUE(model.PutLiftedPiece(Cell("h5"), Cell("h4")));                       // the release
  TPosition moved = GoalPosition();
  moved[Cell("h5")] = EmptySquare;
  moved[Cell("h4")] = Piece;
  EXPECT_EQ(model.Position(), moved);
  EXPECT_EQ(model.History().size(), 2u);
  EXPECT_EQ(model.Undo(), Refusal::None);
  EXPECT_EQ(model.Position(), GoalPosition());
  EXPECT_EQ(model.Redo(), Refusal::None);
  EXPECT_EQ(model.Position(), moved);
}

TEST(BoardModelTest, PutLiftedPieceRefusesWhatWasNoLift) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {"onto a piece", "h5", "h6"},
      {"a piece that was not lifted", "g6", "h4"},
      {"back where it was", "h5", "h5"},
  };
  for (const Case& c : cases) {
    TBoardModel model;
    model.SetPosition(GoalPosition());
    model.ToggleSquare(Cell("h5"));
    const TPosition lifted = model.Position();
    EXPECT_FALSE(model.PutLiftedPiece(Cell(c.from), Cell(c.to))) << c.what;
    EXPECT_EQ(model.Position(), lifted) << c.what;
  }
  // The last step added a piece: nothing was lifted.
  TBoardModel model;
  model.SetPosition(EmptyBoard);
  model.ToggleSquare(Cell("c3"));
  EXPECT_FALSE(model.PutLiftedPiece(Cell("c3"), Cell("d3")));
  // No step at all.
  TBoardModel fresh;
  fresh.SetPosition(GoalPosition());
  EXPECT_FALSE(fresh.PutLiftedPiece(Cell("h5"), Cell("h4")));
}

// ---- the play input

// c3 can hop over d3 to e3 and on over f3 to g3: a chain of two hops.
class PlayInputTest : public testing::Test {
 protected:
  void SetUp() override { game.Start(Squares("c3 d3 f3 c8 d8 e8 f8 g8 h8 c7"), 20); }

  static ui::TPoint At(std::string_view square) { return WindowBoard.SquareCentre(Cell(square)); }
  TPlayInput::Outcome Press(std::string_view square) { return input.Press(At(square).x, At(square).y); }
  TPlayInput::Outcome Release(std::string_view square) { return input.Release(At(square).x, At(square).y); }
  TPlayInput::Outcome ClickOn(std::string_view square) {
    Press(square);
    return Release(square);
  }
  bool Played(std::string_view from, std::string_view to) const {
    return game.MovesPlayed() == 1 && game.LastMove() == SquareMove{Cell(from), Cell(to)};
  }

  TPlayGame game;
  TPlayInput input{game};
};

// A game brought back from the record: the same line, moves to replay and
// counters, the rebuilding counting as nothing; a move that does not fit
// changes nothing.
TEST_F(PlayInputTest, RestoreBringsBackLineReplayAndCounters) {
  const auto firstMove = [](const TPosition& p) {
    for (int from = FirstSquare; from <= LastSquare; ++from)
      for (int to = FirstSquare; to <= LastSquare; ++to)
        if (HasCell(ReachableTargets(p, from), to)) return SquareMove{from, to};
    return SquareMove{};
  };
  const TPosition start = game.StartPosition();
  const SquareMove m1 = firstMove(start);
  ASSERT_TRUE(game.Play(m1));
  const SquareMove m2 = firstMove(game.Position());
  ASSERT_TRUE(game.Play(m2));
  ASSERT_TRUE(game.TakeBack());

  TPlayGame restored;
  ASSERT_TRUE(restored.Restore(start, 20, {m1}, {m2}, 3, 1, 2));
  EXPECT_EQ(restored.StartPosition(), start);
  EXPECT_EQ(restored.StartDistance(), 20);
  EXPECT_EQ(restored.Position(), game.Position());
  EXPECT_EQ(restored.Line(), game.Line());
  EXPECT_EQ(restored.Replayable(), game.Replayable());
  EXPECT_EQ(restored.Hints(), 3);
  EXPECT_EQ(restored.Takebacks(), 1);
  EXPECT_EQ(restored.Restarts(), 2);
  ASSERT_TRUE(restored.Replay());
  EXPECT_EQ(restored.Line(), (std::vector<SquareMove>{m1, m2}));
  EXPECT_EQ(restored.Takebacks(), 1);

  const SquareMove fromEmpty{Cell("e5"), Cell("e6")};
  for (const auto& [line, replay] : std::vector<std::pair<std::vector<SquareMove>, std::vector<SquareMove>>>{
           {{fromEmpty}, {}}, {{m1}, {fromEmpty}}, {{m2}, {}}}) {
    EXPECT_FALSE(restored.Restore(start, 20, line, replay, 0, 0, 0));
    EXPECT_EQ(restored.MovesPlayed(), 2);
    EXPECT_EQ(restored.Hints(), 3);
  }
}

TEST_F(PlayInputTest, ClickThenClickPlaysAChainOfHops) {
  EXPECT_EQ(ClickOn("c3"), TPlayInput::Outcome::Redraw);
  EXPECT_EQ(game.Selected(), Cell("c3"));
  EXPECT_EQ(Press("g3"), TPlayInput::Outcome::Played);
  EXPECT_EQ(Release("g3"), TPlayInput::Outcome::Nothing);
  EXPECT_TRUE(Played("c3", "g3"));
  EXPECT_EQ(game.Cursor(), Cell("g3"));
  EXPECT_EQ(game.Selected(), 0);
}

TEST_F(PlayInputTest, DragPlays) {
  Press("c3");
  EXPECT_EQ(input.MoveTo(At("c3").x + 2, At("c3").y + 1), TPlayInput::Outcome::Nothing);  // not yet a drag
  EXPECT_FALSE(input.Dragged());
  EXPECT_EQ(input.MoveTo(At("e3").x, At("e3").y), TPlayInput::Outcome::Redraw);
  ASSERT_TRUE(input.Dragged());
  EXPECT_EQ(input.Dragged()->cell, Cell("c3"));
  EXPECT_EQ(Release("g3"), TPlayInput::Outcome::Played);
  EXPECT_TRUE(Played("c3", "g3"));
  EXPECT_FALSE(input.Dragged());
}

// The window system gives a double click's second press once, as a double
// click, which counts as a press: a double click on a piece picks it up and
// puts it down.
TEST_F(PlayInputTest, SecondClickOnThePiecePutsItDown) {
  ClickOn("c3");
  EXPECT_EQ(ClickOn("c3"), TPlayInput::Outcome::Redraw);
  EXPECT_EQ(game.Selected(), 0);
  EXPECT_EQ(Press("g3"), TPlayInput::Outcome::Redraw);  // nothing picked up: only the cursor moves
  EXPECT_EQ(game.MovesPlayed(), 0);
  EXPECT_EQ(game.Cursor(), Cell("g3"));
}

TEST_F(PlayInputTest, RefusedTargetsKeepTheSelection) {
  ClickOn("c3");
  EXPECT_EQ(Press("h3"), TPlayInput::Outcome::Refused);
  EXPECT_EQ(game.Selected(), Cell("c3"));
  EXPECT_EQ(game.MovesPlayed(), 0);
  // A drag that ends off the board or where it started plays nothing.
  Press("f3");
  input.MoveTo(400, 100);
  EXPECT_EQ(input.Release(400, 100), TPlayInput::Outcome::Redraw);
  Press("f3");
  input.MoveTo(At("g3").x, At("g3").y);
  EXPECT_EQ(Release("f3"), TPlayInput::Outcome::Redraw);
  EXPECT_EQ(game.Selected(), Cell("f3"));  // dragged back: still picked up
  EXPECT_EQ(game.MovesPlayed(), 0);
  // Another piece is picked up instead.
  ClickOn("d3");
  EXPECT_EQ(game.Selected(), Cell("d3"));
}

TEST_F(PlayInputTest, ReleaseWithoutPressDoesNothing) {
  EXPECT_EQ(Release("g3"), TPlayInput::Outcome::Nothing);
  EXPECT_EQ(input.MoveTo(1, 1), TPlayInput::Outcome::Nothing);
  Press("c3");
  input.Reset();  // a takeback between press and release
  EXPECT_EQ(Release("g3"), TPlayInput::Outcome::Nothing);
  EXPECT_EQ(game.MovesPlayed(), 0);
}

TEST_F(PlayInputTest, KeyboardPicksUpAndPlays) {
  game.SetCursor(Cell("c3"));
  EXPECT_EQ(input.SelectAtCursor(), TPlayInput::Outcome::Redraw);
  EXPECT_EQ(game.Selected(), Cell("c3"));
  game.MoveCursor(4, 0);
  EXPECT_EQ(input.SelectAtCursor(), TPlayInput::Outcome::Played);
  EXPECT_TRUE(Played("c3", "g3"));
  game.SetCursor(Cell("h3"));
  EXPECT_EQ(input.SelectAtCursor(), TPlayInput::Outcome::Refused);  // an empty square, nothing picked up
  game.SetCursor(Cell("d3"));
  input.SelectAtCursor();
  EXPECT_EQ(input.PutDown(), TPlayInput::Outcome::Redraw);
  EXPECT_EQ(game.Selected(), 0);
}

}  // namespace
}  // namespace zv
