// SPDX-License-Identifier: GPL-3.0-or-later
// The player's record as the window keeps it: a row per puzzle started in
// play, written after every change; a window closed in the middle of a
// puzzle brings it back at the next start; a record that cannot be used is
// said once and play goes on; Ctrl+I shows the statistics. Each test has a
// record of its own ($XDG_DATA_HOME, see the harness).

#include <sqlite3.h>

#include <QTableWidget>
#include <QtCharts/QChartView>
#include <QtTest>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "board/moves.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "controller/record_texts.h"
#include "record/record.h"
#include "tests/window/window_harness.h"
#include "window/main_form.h"
#include "window/statistics_window.h"

namespace zv {
namespace {

// A placement at `distance` with a move that loses one (to the same distance).
TPosition PlacementWithLosingMove(int distance) {
  const std::span<const uint8_t> bytes = FixtureBytes();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != distance) continue;
    TPosition p;
    UnrankPosition(static_cast<int32_t>(i), p);
    if (FixtureMoveTo(p, distance)) return p;
  }
  qFatal("no placement at distance %d with a losing move", distance);
}

std::vector<SquareMove> OptimalMoves(TPosition p) {
  std::vector<SquareMove> line;
  for (int d = FixtureDistance(p); d > 0; --d) {
    line.push_back(*FixtureMoveTo(p, d - 1));
    ApplyMove(p, line.back());
  }
  return line;
}

std::vector<PuzzleEntry> ReadRecord(const std::filesystem::path& file) {
  TRecord record;
  std::vector<PuzzleEntry> puzzles;
  if (!record.Open(file, {.readOnly = true}) || !record.ReadPuzzles(puzzles)) qFatal("record not readable");
  return puzzles;
}

std::string IntegrityCheck(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string answer;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) += values[0] != nullptr ? values[0] : "";
          return 0;
        },
        &answer, nullptr);
  }
  sqlite3_close(db);
  return answer;
}

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

class RecordWindowTest : public WindowHarness {
  Q_OBJECT

  std::filesystem::path RecordPath() const { return dataDir_->path() / "zorventala" / RecordFileName; }

  void Play(TForm1& form, const TPosition& p) {
    ui::SetClipboardText(SquaresText(p));
    Key(form, Qt::Key_V, Qt::ControlModifier);
    Key(form, Qt::Key_P);
    QVERIFY(form.Playing());
    QCOMPARE(form.Game().StartPosition(), p);
  }
  void Move(TForm1& form, SquareMove m) {
    Click(form, SquareCentre(m.from));
    Click(form, SquareCentre(m.to));
  }

 private slots:
  void init() { Init(); }
  void cleanup() { Cleanup(); }

  // One puzzle solved with a move lost, a second left after two moves when
  // the window closes: two rows, and the next window plays the second on.
  void solvedAndUnfinishedThenResumed() {
    const TPosition first = PlacementWithLosingMove(3);
    std::vector<SquareMove> firstLine = {*FixtureMoveTo(first, 3)};
    TPosition p = first;
    ApplyMove(p, firstLine[0]);
    for (const SquareMove& m : OptimalMoves(p)) firstLine.push_back(m);
    const TPosition second = PlacementAt(4);
    TPosition afterOne = second;
    ApplyMove(afterOne, *FixtureMoveTo(second, 3));
    const std::vector<SquareMove> secondLine = {*FixtureMoveTo(second, 3), *FixtureMoveTo(afterOne, 2)};
    {
      TForm1 form;
      StartWithDatabase(form);
      QVERIFY(!form.Playing());
      Play(form, first);
      for (const SquareMove& m : firstLine) Move(form, m);
      QCOMPARE(form.Game().Position(), GoalPosition());
      // At the goal the row is written, solved, before anything else happens.
      std::vector<PuzzleEntry> rows = ReadRecord(RecordPath());
      QCOMPARE(rows.size(), std::size_t{1});
      QVERIFY(rows[0].solved);
      Key(form, Qt::Key_P);  // back to analysis
      Play(form, second);
      Move(form, secondLine[0]);
      // Saved after the move: a killed window would lose nothing more.
      rows = ReadRecord(RecordPath());
      QCOMPARE(rows.size(), std::size_t{2});
      QCOMPARE(rows[1].moves.size(), std::size_t{1});
      Move(form, secondLine[1]);
      QCOMPARE(form.Caption(), std::string("Ходов: 2"));
      form.close();
    }
    QVERIFY(messages_.empty());

    const std::vector<PuzzleEntry> rows = ReadRecord(RecordPath());
    QCOMPARE(rows.size(), std::size_t{2});
    QCOMPARE(rows[0].index, RankPosition(first));
    QCOMPARE(rows[0].distance, 3);
    QCOMPARE(rows[0].moves, firstLine);
    QVERIFY(rows[0].solved);
    QCOMPARE(rows[0].movesLost, 1);
    QVERIFY(rows[0].ended.has_value());
    QCOMPARE(rows[1].index, RankPosition(second));
    QCOMPARE(rows[1].distance, 4);
    QCOMPARE(rows[1].moves, secondLine);
    QVERIFY(!rows[1].solved);
    QVERIFY(!rows[1].ended.has_value());
    QCOMPARE(rows[1].state, PuzzleState::Closed);
    QCOMPARE(IntegrityCheck(RecordPath()), std::string("ok"));

    TForm1 next;
    StartWithDatabase(next);
    QVERIFY(next.Playing());
    QCOMPARE(next.Game().StartPosition(), second);
    QCOMPARE(next.Game().Line(), secondLine);
    QCOMPARE(next.Caption(), std::string("Ходов: 2"));
    QCOMPARE(next.Model().Position(), second);
    // Play goes on in the same row.
    Move(next, *FixtureMoveTo(next.Game().Position(), 1));
    const std::vector<PuzzleEntry> after = ReadRecord(RecordPath());
    QCOMPARE(after.size(), std::size_t{2});
    QCOMPARE(after[1].moves.size(), std::size_t{3});
  }

  // The counters and the moves to replay come back as they were, the
  // rebuilt line counting as no takeback; a third window, with the puzzle
  // taken, starts as ever.
  void resumeKeepsTheHistoryAndCounters() {
    const TPosition start = PlacementAt(4);
    const std::vector<SquareMove> line = OptimalMoves(start);
    {
      TForm1 form;
      StartWithDatabase(form);
      Play(form, start);
      Key(form, Qt::Key_H);
      for (int k = 0; k < 3; ++k) Move(form, line[static_cast<std::size_t>(k)]);
      Key(form, Qt::Key_Z, Qt::ControlModifier);
      Key(form, Qt::Key_Z, Qt::ControlModifier);
      Key(form, Qt::Key_R, Qt::ControlModifier);
      Key(form, Qt::Key_Y, Qt::ControlModifier);
      QCOMPARE(form.Game().MovesPlayed(), 1);
      QCOMPARE(form.Game().Takebacks(), 2);
      QCOMPARE(form.Game().Restarts(), 1);
      form.close();
    }
    {
      TForm1 form;
      StartWithDatabase(form);
      QVERIFY(form.Playing());
      QCOMPARE(form.Game().Line(), std::vector<SquareMove>(line.begin(), line.begin() + 1));
      QCOMPARE(form.Game().Replayable(), std::vector<SquareMove>(line.begin() + 1, line.begin() + 3));
      QCOMPARE(form.Game().Hints(), 1);
      QCOMPARE(form.Game().Takebacks(), 2);
      QCOMPARE(form.Game().Restarts(), 1);
      Key(form, Qt::Key_Y, Qt::ControlModifier);
      QCOMPARE(form.Game().MovesPlayed(), 2);
      QCOMPARE(form.Caption(), std::string("Ходов: 2"));
      // Left for analysis, the puzzle is given up: nothing to resume after
      // this window.
      answer_ = true;
      Key(form, Qt::Key_P);
      QCOMPARE(questions_, std::vector<std::string>{"Задача не решена. Сдаться и оставить её?"});
      QVERIFY(!form.Playing());
      form.close();
    }
    TForm1 form;
    StartWithDatabase(form);
    QVERIFY(!form.Playing());
    QCOMPARE(form.Caption(), std::string(InitialCaption));
    const std::vector<PuzzleEntry> rows = ReadRecord(RecordPath());
    QCOMPARE(rows.size(), std::size_t{1});
    QCOMPARE(rows[0].state, PuzzleState::GivenUp);
    QCOMPARE(rows[0].moves.size(), std::size_t{2});
    QCOMPARE(rows[0].hints, 1);
  }

  // A puzzle closed in play waits for a window with a database: one without
  // starts as ever and leaves it for the next.
  void noResumeWithoutDatabase() {
    {
      TForm1 form;
      StartWithDatabase(form);
      Play(form, PlacementAt(3));
      form.close();
    }
    std::filesystem::remove(DatabasePath(dir_->path()));
    {
      TForm1 form;
      Start(form);  // the build's question answered no
      QVERIFY(!form.Playing());
      form.close();
    }
    TForm1 form;
    StartWithDatabase(form);
    QVERIFY(form.Playing());
    QCOMPARE(form.Game().StartPosition(), PlacementAt(3));
  }

  // A record that is not one: said once, in its own words; play goes on
  // unrecorded and the file stays as it was.
  void damagedRecordSaidOnceAndPlayGoesOn() {
    std::filesystem::create_directories(RecordPath().parent_path());
    const std::string garbage(3000, 'x');
    std::ofstream(RecordPath(), std::ios::binary) << garbage;
    TForm1 form;
    StartWithDatabase(form);
    QCOMPARE(messages_.size(), std::size_t{1});
    QCOMPARE(messages_[0], RecordProblemText({.fault = RecordFault::Damaged, .message = {}}, RecordPath().string()));
    const TPosition start = PlacementAt(3);
    Play(form, start);
    for (const SquareMove& m : OptimalMoves(start)) Move(form, m);
    QCOMPARE(form.Game().Position(), GoalPosition());
    Key(form, Qt::Key_I, Qt::ControlModifier);
    QVERIFY(form.StatisticsWindow() != nullptr);
    form.close();
    QCOMPARE(messages_.size(), std::size_t{1});
    QCOMPARE(FileBytes(RecordPath()), garbage);
  }

  // Ctrl+I, from the command table, opens the statistics with the record's
  // puzzles and the chart; a double click on a recent puzzle plays it again.
  void statisticsAndPlayAgain() {
    TForm1 form;
    StartWithDatabase(form);
    const TPosition start = PlacementAt(2);
    Play(form, start);
    for (const SquareMove& m : OptimalMoves(start)) Move(form, m);
    Key(form, Qt::Key_I, Qt::ControlModifier);
    TStatisticsWindow* statistics = form.StatisticsWindow();
    QVERIFY(statistics != nullptr);
    QTRY_VERIFY(statistics->isVisible());
    QVERIFY(statistics->LostChart() != nullptr);
    QVERIFY(!statistics->LostChart()->chart()->series().isEmpty());
    QVERIFY(!statistics->CountsChart()->chart()->series().isEmpty());
    QCOMPARE(statistics->Recent()->rowCount(), 1);
    emit statistics->Recent()->cellDoubleClicked(0, 0);
    QVERIFY(form.Playing());
    QCOMPARE(form.Game().StartPosition(), start);
    QCOMPARE(form.Game().MovesPlayed(), 0);
    const std::vector<PuzzleEntry> rows = ReadRecord(RecordPath());
    QCOMPARE(rows.size(), std::size_t{2});
    QCOMPARE(rows[1].index, RankPosition(start));
  }
};

}  // namespace zv

int main(int argc, char** argv) { return zv::RunWindowTests<zv::RecordWindowTest>(argc, argv); }

#include "record_window_test.moc"
