// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window's test programs share: starting the real window in a fresh
// directory, real mouse and key events through the window system, grabbed
// pixels, dialogs answered by hooks instead of on screen, and a stand-in for
// the database build.

#include <QApplication>
#include <QImage>
#include <QSettings>
#include <QtTest>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "board/moves.h"
#include "board/position.h"
#include "board/position_index.h"
#include "database/build.h"
#include "tests/distance_fixture.h"
#include "tests/temp_dir.h"
#include "window/draw_board.h"
#include "window/main_form.h"
#include "window/platform.h"

namespace zv {

inline ui::TColor PixelAt(const QImage& image, int x, int y) {
  const QColor c = image.pixelColor(x, y);
  return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue())};
}

inline QByteArray Describe(ui::TColor c) {
  return QByteArray::number(c.r) + " " + QByteArray::number(c.g) + " " + QByteArray::number(c.b);
}

// The client area between the menu bar and the status line, where the board
// and the table are: its pixels are the window's as designed.
inline QImage Grab(ui::TForm& form) {
  return form.ClientArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A point of the client area in the coordinates of the window, which the
// window system's events use: below the menu bar.
inline QPoint InWindow(ui::TForm& form, QPoint client) { return form.ClientArea()->mapTo(&form, client); }

// Centre of the square on cell, in the window's client pixels at 100%.
inline QPoint SquareCentre(int cell) {
  const ui::TPoint centre = WindowBoard.SquareCentre(cell);
  return {centre.x, centre.y};
}

// The smallest rectangle holding every pixel of area that is not background,
// such as a piece drawn on its square; empty when there is none.
inline QRect BoundsOfOther(const QImage& image, QRect area, ui::TColor background) {
  QRect bounds;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (!(PixelAt(image, x, y) == background)) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

// White pixels where the number on the piece on cell is written.
inline int WhitePixelsOnPiece(const QImage& image, int cell) {
  const ui::TPoint twoDigits = WindowBoard.NumberAt(cell, 10);
  int count = 0;
  for (int y = twoDigits.y; y < twoDigits.y + 13; ++y)
    for (int x = twoDigits.x; x < twoDigits.x + 14; ++x) {
      const ui::TColor c = PixelAt(image, x, y);
      if (c.r > 200 && c.g > 200 && c.b > 200) ++count;
    }
  return count;
}

// The suite's small database (true distances up to four moves from the
// goal, 31 for every other placement), written once per CTest run by the
// fixture near_goal_database, or once per program run on its own.
inline std::span<const uint8_t> FixtureBytes() { return SharedNearGoalFile().bytes; }

inline int FixtureDistance(const TPosition& p) { return FixtureBytes()[static_cast<std::size_t>(RankPosition(p))]; }

// The placement of lowest index at that distance in the fixture.
inline TPosition PlacementAt(int distance) {
  const int32_t index = SharedNearGoalFile().FirstIndexAt(distance);
  if (index == PositionCount) qFatal("no placement at distance %d", distance);
  TPosition p;
  UnrankPosition(index, p);
  return p;
}

// The moves of p, each once, with the distance each leads to in the fixture.
struct FixtureChoice {
  SquareMove move;
  int distanceAfter;
};
inline std::vector<FixtureChoice> FixtureChoices(const TPosition& p) {
  std::vector<FixtureChoice> choices;
  for (int from = FirstSquare; from <= LastSquare; ++from) {
    const CellSet targets = ReachableTargets(p, from);
    for (int to = FirstSquare; to <= LastSquare; ++to) {
      if (!HasCell(targets, to)) continue;
      TPosition after = p;
      ApplyMove(after, {from, to});
      choices.push_back({{from, to}, FixtureDistance(after)});
    }
  }
  return choices;
}

// The first move of p that leads to a placement at `distance` in the fixture.
inline std::optional<SquareMove> FixtureMoveTo(const TPosition& p, int distance) {
  for (const FixtureChoice& c : FixtureChoices(p))
    if (c.distanceAfter == distance) return c.move;
  return std::nullopt;
}

// The fixture's file copied to `file`: a copy, since the window or the test
// may replace it.
inline void CopyFixtureDatabase(const std::filesystem::path& file) {
  std::filesystem::copy_file(DatabasePath(NearGoalDatabaseDir()), file,
                             std::filesystem::copy_options::overwrite_existing);
}

inline std::vector<std::string> GridColumn(const ui::TStringGrid& grid, int column) {
  std::vector<std::string> texts;
  for (int row = 0; row < grid.RowCount(); ++row) texts.push_back(grid.Cells(column, row));
  return texts;
}

// A build that reports progress, waits to be released or cancelled, and then
// either writes a file (fileBytes, or what write writes) or fails with failWith.
struct FakeBuild {
  std::atomic<bool> release{false};
  std::atomic<bool> sawCancel{false};
  std::atomic<int> calls{0};
  std::atomic<bool> returned{false};
  TPosition lastPosition = GoalPosition();
  std::vector<uint8_t> fileBytes = {0, 1, 2, 3, 4, 5, 6, 7};
  std::function<void(const std::filesystem::path& file)> write;
  std::optional<std::string> failWith;

  BuildFunction Function() {
    return [this](const std::filesystem::path& baseDir, const BuildOptions& options) {
      ++calls;
      BuildResult result;
      options.onProgress({1, 5120, 0.0, FormatBuildProgress(1, 5120, 0.0)});
      while (!release.load()) {
        if (options.cancel != nullptr && options.cancel->load()) {
          sawCancel = true;
          result.cancelled = true;
          returned = true;
          return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      if (failWith) {
        result.error = *failWith;
      } else {
        if (write) {
          write(DatabasePath(baseDir));
        } else {
          WriteDatabaseFile(DatabasePath(baseDir), fileBytes);
        }
        result.completed = true;
        result.lastPosition = lastPosition;
      }
      returned = true;
      return result;
    };
  }
};

// The base of the window's test classes. Each test function runs in a fresh
// current directory, with settings kept in a directory of its own, and with
// every dialog answered by the members below.
class WindowHarness : public QObject {
 protected:
  std::optional<TempDir> dir_;
  std::optional<TempDir> settingsDir_;
  std::optional<TempDir> dataDir_;  // $XDG_DATA_HOME: the player's record of this test alone
  std::filesystem::path previousDir_;
  std::vector<std::string> questions_;
  std::vector<std::string> messages_;
  std::vector<std::pair<std::string, std::string>> texts_;  // title, text
  // Ctrl+N's dialog: the distance answered (none: cancelled) and the band's
  // place in its list (none: the one shown); what it showed and allowed.
  std::optional<int> puzzleAnswer_;
  std::optional<int> puzzleBandAnswer_;
  std::vector<ui::NumberAndChoice> puzzleShown_;
  std::vector<std::pair<int, int>> puzzleRanges_;
  std::vector<std::pair<std::string, std::string>> choices_;  // title, text
  int choiceAnswer_ = -1;                                     // the button chosen; -1: closed
  int beeps_ = 0;
  bool answer_ = false;  // to "Расчитать базу данных?"

  // For the test class's init() slot.
  void Init() {
    dir_.emplace();
    settingsDir_.emplace();
    dataDir_.emplace();
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dataDir_->path().string()));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(settingsDir_->path().string()));
    previousDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_->path());
    questions_.clear();
    messages_.clear();
    texts_.clear();
    puzzleAnswer_.reset();
    puzzleBandAnswer_.reset();
    puzzleShown_.clear();
    puzzleRanges_.clear();
    choices_.clear();
    choiceAnswer_ = -1;
    beeps_ = 0;
    answer_ = false;
    ui::SetDialogHooks(AnsweringHooks());
  }

  // Every dialog answered by the members above.
  ui::DialogHooks AnsweringHooks() {
    return {
        .confirm =
            [this](std::string_view q) {
              questions_.emplace_back(q);
              return answer_;
            },
        .message = [this](std::string_view text) { messages_.emplace_back(text); },
        .beep = [this] { ++beeps_; },
        .text = [this](std::string_view title, std::string_view text) { texts_.emplace_back(title, text); },
        .askNumberAndChoice = [this](std::string_view, int min, int max,
                                     ui::NumberAndChoice shown) -> std::optional<ui::NumberAndChoice> {
          puzzleRanges_.emplace_back(min, max);
          puzzleShown_.push_back(shown);
          if (!puzzleAnswer_) return std::nullopt;
          return ui::NumberAndChoice{*puzzleAnswer_, puzzleBandAnswer_.value_or(shown.choice)};
        },
        .choice =
            [this](std::string_view title, std::string_view text) {
              choices_.emplace_back(title, text);
              return choiceAnswer_;
            },
    };
  }

  // For the test class's cleanup() slot.
  void Cleanup() {
    ui::SetDialogHooks({});
    std::filesystem::current_path(previousDir_);
    dir_.reset();
    settingsDir_.reset();
    dataDir_.reset();
  }

  // Shows the form and lets its start-up run.
  void Start(TForm1& form) {
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(!form.FirstActivation());
  }

  // With the suite's small database as the database file, loaded as at any start.
  void StartWithDatabase(TForm1& form) {
    CopyFixtureDatabase(DatabasePath(dir_->path()));
    Start(form);
    QVERIFY(form.Model().DatabaseLoaded());
  }

  // Through the window system's path, so the press reaches whichever widget
  // is under it, as a real one would.
  void Click(TForm1& form, QPoint at, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(form.windowHandle(), button, modifiers, InWindow(form, at));
  }

  void ClickCells(TForm1& form, const std::array<int, 10>& cells) {
    for (int cell : cells) Click(form, SquareCentre(cell));
  }

  // Through the window system, to whichever control has the focus.
  void Key(TForm1& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(form.windowHandle(), key, modifiers);
  }

  // A letter of the Russian layout: its key code is the capital letter.
  void RussianKey(TForm1& form, char16_t letter, Qt::KeyboardModifiers modifiers) {
    QTest::sendKeyEvent(QTest::Click, form.windowHandle(), static_cast<Qt::Key>(letter),
                        QString(QChar(letter)).toLower(), modifiers);
  }

  // The middle of a cell of the grid, in the window's client pixels.
  QPoint GridCell(TForm1& form, int row, int column = 0) {
    const ui::TStringGrid& grid = *form.StringGrid1;
    const QRect cell = grid.visualRect(grid.model()->index(row, column));
    return grid.viewport()->mapTo(form.ClientArea(), cell.center());
  }
};

// The test program's main: the application set up as the window program sets
// it up, then every test function, or those named on the command line.
template <class Test>
int RunWindowTests(int argc, char** argv) {
  QApplication app(argc, argv);
  ui::ConfigureApplication(app);
  // In Russian, the engine's messages too, whatever the locale.
  InstallLanguage(Language::Russian);
  Test test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace zv
