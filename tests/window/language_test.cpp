// SPDX-License-Identifier: GPL-3.0-or-later
// The window's language: the system's locale or the choice under View →
// Language, and the window's texts in English. CTest runs this program under
// LANG=en_US.UTF-8, with LANGUAGE, LC_ALL and LC_MESSAGES unset.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board/position.h"
#include "controller/help_text.h"
#include "controller/load_messages.h"
#include "controller/play_texts.h"
#include "tests/window/window_harness.h"
#include "window/main_form.h"

namespace zv {
namespace {

// Checks which language the window picks and that its menus, captions, messages and help text
// follow it. Each test first installs a language from LANG or a saved choice, then either drives a
// real form or calls the text functions directly and compares whole strings. The installed
// language is shared by the whole program, so it has to be set before a form is built and is
// cleared after each test. Menu entries are looked up by their visible titles, so a lookup made in
// one language does not serve after a switch to the other.
QStringList MenuTitles(TForm1& form) {
  QStringList titles;
  for (QAction* menu : form.MenuBar()->actions()) titles << menu->text();
  return titles;
}

// Every entry by its path of menus: "View/Language/English".
std::map<QString, QAction*> MenuEntries(TForm1& form) {
  // The actions still belong to the form, so the map must not be used after the form is gone.
  std::map<QString, QAction*> entries;
  // A std::function rather than auto, because the lambda calls itself for submenus.
  const std::function<void(const QString&, QMenu*)> walk = [&](const QString& path, QMenu* menu) {
    for (QAction* entry : menu->actions()) {
      if (entry->isSeparator()) continue;
      // A menu text may carry its shortcut after a tab; only the part before the tab goes into the
      // path.
      const QString name = path + "/" + entry->text().section('\t', 0, 0);
      // A submenu is walked and also entered under its own path, so "View/Language" is a key
      // beside "View/Language/English".
      if (entry->menu()) walk(name, entry->menu());
      entries[name] = entry;
    }
  };
  for (QAction* menu : form.MenuBar()->actions()) walk(menu->text(), menu->menu());
  return entries;
}

}  // namespace

// Qt Test runs init and cleanup around every test slot and takes the slots in the order they are
// declared.
class LanguageTest : public WindowHarness {
  Q_OBJECT

 private:
  // LANG stays changed for the tests that follow. The tests that install the language without
  // setting LANG therefore stand before the first one that calls this.
  void StartIn(const char* lang) {
    qputenv("LANG", lang);
    InstallWindowLanguage();
  }

 private slots:
  void init() { Init(); }
  void cleanup() {
    Cleanup();
    // Without this the next test would begin with the translation the last one left behind.
    SetTranslateFunction(nullptr);
  }

  // One click on the empty board, and P on the goal, in English.
  void englishUnderAnEnglishLocale() {
    // A run outside CTest with another LANG stops here, before any text is compared.
    QCOMPARE(qgetenv("LANG"), QByteArray("en_US.UTF-8"));
    InstallWindowLanguage();
    QCOMPARE(ShownLanguage(), Language::English);
    TForm1 form;
    Start(form);
    QCOMPARE(questions_, std::vector<std::string>{"Compute the database?"});
    QCOMPARE(MenuTitles(form), QStringList({"Game", "Move", "Position", "View", "Help"}));
    Click(form, SquareCentre(1));
    QCOMPARE(QString::fromStdString(form.Caption()), QStringLiteral("Not 10 pieces"));

    TForm1 withDatabase;
    StartWithDatabase(withDatabase);
    // A click toggles a square, so one click on each goal cell of the empty board sets up the
    // goal.
    ClickCells(withDatabase, GoalCells);
    QCOMPARE(withDatabase.Model().Position(), GoalPosition());
    Key(withDatabase, Qt::Key_P);
    QVERIFY(!withDatabase.Playing());
    QCOMPARE(messages_, std::vector<std::string>{
                            "The pieces are on the goal already: set up a puzzle or take a new one (Ctrl+N)."});
  }

  // The engine's messages in the window's language, not wrapped in it: a
  // directory under the database's name, and a file one byte short.
  void engineMessagesInEnglish() {
    InstallWindowLanguage();
    const std::filesystem::path file = DatabasePath(dir_->path());
    // A directory in the file's place makes the path exist and yet be unreadable as a file.
    std::filesystem::create_directory(file);
    {
      TForm1 form;
      Start(form);
      QCOMPARE(messages_.size(), std::size_t{1});
      QCOMPARE(QString::fromStdString(messages_[0]),
               QString::fromStdString("Error reading the database: cannot read " + file.string() +
                                      ": not a regular file but a directory.\n"));
    }
    LoadResult shortFile;
    shortFile.found = true;
    // One byte short: 254186856 - 1 = 254186855, the first number in the text below.
    shortFile.fileSize = static_cast<uint64_t>(PositionCount) - 1;
    QCOMPARE(LoadProblemsText(shortFile),
             "The database is incomplete: 254186855 bytes instead of 254186856; the missing distances read 0.\n"
             "To compute the database again, delete the file Зорвентала.dat and start the program.");
    LoadResult denied;
    // The template, its argument and the error number are kept apart, so the sentence can be
    // translated before %1 becomes /d/x and %2 the system's text for EACCES.
    denied.FailToRead({"cannot open %1: %2", {"/d/x"}, EACCES});
    QCOMPARE(LoadProblemsText(denied),
             std::string("Error reading the database: cannot open /d/x: Permission denied.\n"));
  }

  // The texts made from pieces and numbers, English's plural by the number.
  void englishTextsWithNumbers() {
    InstallWindowLanguage();
    QCOMPARE(MovesCaption(7), std::string("Moves: 7"));
    QCOMPARE(SolvedCaption(1, 1), std::string("Solved in 1 move (shortest 1)"));
    // Russian would use its singular for 21 and different plurals for 2 and 5; English must say
    // "moves" for all of these.
    for (const int moves : {2, 5, 11, 21, 22})
      QCOMPARE(SolvedCaption(moves, 2), "Solved in " + std::to_string(moves) + " moves (shortest 2)");
    LineScore score;
    score.startDistance = 1;
    score.moves.push_back({.move = {}, .notation = "d5e5", .after = {}, .distanceAfter = 0, .lost = 0});
    // The last three arguments come out as hints 2, moves taken back 0 and restarts 1. The 3.25
    // bits are shown with one decimal, as 3.2.
    const std::string review = ReviewText(score, {.bits = 3.25, .band = Band::Easy, .onlyMoves = {}}, 2, 0, 1);
    QCOMPARE(review, std::string("Solved in 1 move (shortest 1)\n"
                                 "Difficulty: Easy, 3.2 bits\n"
                                 "\n"
                                 "Every move was a shortest one.\n"
                                 "Only moves on the way: 0, found: 0\n"
                                 "\n"
                                 "Hints: 2\n"
                                 "Moves taken back: 0\n"
                                 "Restarted: 1 time"));
    const std::string help = HelpHtml();
    for (const char* part : {"<h3>Rules</h3>", "View → Language → English", "Game → Compute the Database…", "Space"})
      QVERIFY2(help.find(part) != std::string::npos, part);
  }

  // Russian under C and Russian locales, whatever else the test runs under.
  void russianUnderCOrARussianLocale() {
    for (const char* lang : {"C.UTF-8", "ru_RU.UTF-8", "C", "POSIX"}) {
      StartIn(lang);
      TForm1 form;
      Start(form);
      Click(form, SquareCentre(1));
      QCOMPARE(QString::fromStdString(form.Caption()), QString::fromUtf8("Число фишек не равно 10"));
      QCOMPARE(MenuTitles(form), QString::fromUtf8("Игра Ход Позиция Вид Справка").split(' '));
      // The questions of all four rounds collect in one list, so only the last belongs to this
      // form.
      QCOMPARE(questions_.back(), std::string("Расчитать базу данных?"));
    }
  }

  // English chosen in the menu under a Russian locale: the window speaks it
  // at once (menus, caption, status line), and the next start is in English.
  void choiceInTheMenuOutlivesARestart() {
    StartIn("ru_RU.UTF-8");
    {
      TForm1 form;
      Start(form);
      std::map<QString, QAction*> entries = MenuEntries(form);
      const QString russian = QString::fromUtf8("Вид/Язык/Русский");
      const QString english = QString::fromUtf8("Вид/Язык/English");
      // Indexing the map with an unknown path would give a null action, so both paths are checked
      // before they are used.
      QVERIFY(entries.contains(russian) && entries.contains(english));
      QVERIFY(entries[russian]->isChecked() && !entries[english]->isChecked());
      Click(form, SquareCentre(1));
      QCOMPARE(QString::fromStdString(form.Caption()), QString::fromUtf8("Число фишек не равно 10"));
      entries[english]->trigger();
      QVERIFY(messages_.empty());
      QCOMPARE(ShownLanguage(), Language::English);
      QCOMPARE(MenuTitles(form).front(), QStringLiteral("Game"));
      // No click came in between: the caption already on the window was translated in place.
      QCOMPARE(QString::fromStdString(form.Caption()), QStringLiteral("Not 10 pieces"));
      // The paths now begin with "View/Language", so the map has to be built again.
      entries = MenuEntries(form);
      QVERIFY(!entries[QString::fromUtf8("View/Language/Русский")]->isChecked());
      QVERIFY(entries[QStringLiteral("View/Language/English")]->isChecked());
    }
    // The first form is gone and LANG is Russian again, so English here can come only from the
    // saved choice.
    StartIn("ru_RU.UTF-8");
    QCOMPARE(ShownLanguage(), Language::English);
    TForm1 form;
    Start(form);
    QCOMPARE(MenuTitles(form).front(), QStringLiteral("Game"));
    Click(form, SquareCentre(1));
    QCOMPARE(QString::fromStdString(form.Caption()), QStringLiteral("Not 10 pieces"));
    std::map<QString, QAction*> entries = MenuEntries(form);
    QVERIFY(entries[QStringLiteral("View/Language/English")]->isChecked());

    // Back to Russian, the choice the system would have made: saved all the same.
    messages_.clear();
    entries[QString::fromUtf8("View/Language/Русский")]->trigger();
    QVERIFY(messages_.empty());
    QCOMPARE(MenuTitles(form).front(), QString::fromUtf8("Игра"));
    // Under a Russian locale a saved Russian and no saved choice would look alike; an English
    // locale tells them apart.
    StartIn("en_US.UTF-8");
    QCOMPARE(ShownLanguage(), Language::Russian);
  }
};

}  // namespace zv

int main(int argc, char** argv) { return zv::RunWindowTests<zv::LanguageTest>(argc, argv); }

#include "language_test.moc"
