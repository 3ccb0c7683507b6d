// SPDX-License-Identifier: GPL-3.0-or-later
// Playing a puzzle on the board: entering and leaving play, moves by drag,
// by two clicks and by the keyboard, what stays hidden, hints, takebacks and
// restarts, and the goal's caption and review, driven by real mouse and key
// events on the real window.

#include "database/play.h"

#include <QImage>
#include <QTimer>
#include <QtTest>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "board/moves.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "controller/play_texts.h"
#include "database/analysis.h"
#include "database/difficulty.h"
#include "tests/distance_fixture.h"
#include "tests/window/window_harness.h"
#include "window/draw_board.h"
#include "window/main_form.h"
#include "window/play_view.h"

namespace zv {

// Asked before an unfinished puzzle is left.
inline const std::string LeaveQuestion = "Задача не решена. Сдаться и оставить её?";

namespace {

using ui::TColor;

// A move of p that leads to `distance`.
SquareMove MoveTo(const TPosition& p, int distance) {
  if (const std::optional<SquareMove> move = FixtureMoveTo(p, distance)) return *move;
  qFatal("no move to distance %d", distance);
}

// A legal empty target out of the piece's reach, and the piece; for beeps.
struct Unreachable {
  int from = 0, to = 0;
};
Unreachable UnreachableTarget(const TPosition& p) {
  for (int from = FirstSquare; from <= LastSquare; ++from) {
    if (p[from] != Piece) continue;
    const CellSet targets = ReachableTargets(p, from);
    for (int to = FirstSquare; to <= LastSquare; ++to)
      if (IsPlayableCell(to) && p[to] == EmptySquare && !HasCell(targets, to)) return {from, to};
  }
  qFatal("every square is in reach");
}

QPoint Centre(int cell) { return SquareCentre(cell); }
QPoint At(const QPoint& p, int dx, int dy) { return {p.x() + dx, p.y() + dy}; }
// Inside the last move's frame, clear of every ring and of the cursor.
QPoint LastMovePoint(int cell) { return {WindowBoard.SquareLeft(cell) + 4, WindowBoard.SquareTop(cell) + 3}; }
// On the left edge of the square, where a ring runs.
QPoint RingPoint(int cell) { return {WindowBoard.SquareLeft(cell) + 2, WindowBoard.SquareCentre(cell).y}; }
// The corner of the square, where only the cursor is drawn.
QPoint CursorPoint(int cell) { return {WindowBoard.SquareLeft(cell) + 1, WindowBoard.SquareTop(cell) + 1}; }

// The moves of p that keep the optimum.
int OptimalCount(const TPosition& p) {
  const int distance = FixtureDistance(p);
  int count = 0;
  for (const FixtureChoice& c : FixtureChoices(p)) count += c.distanceAfter == distance - 1 ? 1 : 0;
  return count;
}

// The positions of the line with a single optimal move, and those of them
// where the line took it, enumerated move by move.
struct OnlyMoves {
  int count = 0;
  int found = 0;
};
OnlyMoves OnlyMovesOf(TPosition p, const std::vector<SquareMove>& line) {
  OnlyMoves only;
  for (const SquareMove& m : line) {
    const int distance = FixtureDistance(p);
    const bool single = OptimalCount(p) == 1;
    ApplyMove(p, m);
    if (!single) continue;
    ++only.count;
    if (FixtureDistance(p) == distance - 1) ++only.found;
  }
  return only;
}

// The review's two new lines, the bits with one decimal.
std::string DifficultyLine(const TPosition& start) {
  const Difficulty measured = MeasureDifficulty(start, FixtureBytes());
  return "Сложность: " + std::string(PuzzleBandTitle(measured.band)) + ", " +
         QString::number(measured.bits, 'f', 1).toStdString() + " бит\n";
}
std::string OnlyMovesLine(OnlyMoves only) {
  return "Единственных ходов на пути: " + std::to_string(only.count) + ", найдено: " + std::to_string(only.found) +
         "\n";
}

bool ColourAt(const QImage& image, QPoint at, TColor colour) { return PixelAt(image, at.x(), at.y()) == colour; }

std::string Notation(SquareMove m) { return MoveText(m); }

}  // namespace

class PlayTest : public WindowHarness {
  Q_OBJECT

 private:
  void Paste(TForm1& form, const TPosition& p) {
    ui::SetClipboardText(SquaresText(p));
    Key(form, Qt::Key_V, Qt::ControlModifier);
  }

  // The position set up in analysis, then play started on it.
  void Play(TForm1& form, const TPosition& p) {
    Paste(form, p);
    QCOMPARE(form.Model().Position(), p);
    Key(form, Qt::Key_P);
    QVERIFY(form.Playing());
    QCOMPARE(form.Game().Position(), p);
  }

  void ClickClick(TForm1& form, SquareMove m) {
    Click(form, Centre(m.from));
    Click(form, Centre(m.to));
  }

  void Drag(TForm1& form, SquareMove m) {
    QWindow* window = form.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, InWindow(form, Centre(m.from)));
    QTest::mouseMove(window, InWindow(form, At(Centre(m.from), 6, 3)));
    QTest::mouseMove(window, InWindow(form, Centre(m.to)));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, InWindow(form, Centre(m.to)));
  }

  // Arrows from the cursor to cell.
  void CursorTo(TForm1& form, int cell) {
    const int columns = TBoardGeometry::Column(cell) - TBoardGeometry::Column(form.Game().Cursor());
    const int ranks = TBoardGeometry::RowFromTop(form.Game().Cursor()) - TBoardGeometry::RowFromTop(cell);
    for (int k = 0; k < std::abs(columns); ++k) Key(form, columns > 0 ? Qt::Key_Right : Qt::Key_Left);
    for (int k = 0; k < std::abs(ranks); ++k) Key(form, ranks > 0 ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(form.Game().Cursor(), cell);
  }

  void KeyboardMove(TForm1& form, SquareMove m) {
    CursorTo(form, m.from);
    Key(form, Qt::Key_Space);
    QCOMPARE(form.Game().Selected(), m.from);
    CursorTo(form, m.to);
    Key(form, Qt::Key_Return);
  }

  // The grid lists exactly these moves, uncoloured, with nothing beside them.
  void CheckTable(TForm1& form, const std::vector<SquareMove>& line) {
    std::vector<std::string> notations;
    for (const SquareMove& m : line) notations.push_back(Notation(m));
    QCOMPARE(GridColumn(*form.StringGrid1, 0), notations);
    QCOMPARE(GridColumn(*form.StringGrid1, 1), std::vector<std::string>(line.size()));
    for (int row = 0; row < form.StringGrid1->RowCount(); ++row) QVERIFY(!form.StringGrid1->RowColor(row));
  }

  // The moves of an optimal line from p, found from the fixture.
  std::vector<SquareMove> OptimalMoves(TPosition p) {
    std::vector<SquareMove> line;
    for (int d = FixtureDistance(p); d > 0; --d) {
      line.push_back(MoveTo(p, d - 1));
      ApplyMove(p, line.back());
    }
    return line;
  }

 private slots:
  void init() { Init(); }
  void cleanup() { Cleanup(); }

  // P needs ten pieces away from the goal and a database; it says what is missing.
  void entryConditions() {
    {
      TForm1 form;
      Start(form);  // no database: the build is declined
      Key(form, Qt::Key_P);
      QVERIFY(!form.Playing());
      QCOMPARE(messages_, std::vector<std::string>{"Для игры на доске нужно ровно 10 фишек.\n"
                                                   "Для игры нужна база данных, а она не загружена."});
      QCOMPARE(form.Caption(), std::string(InitialCaption));
    }
    messages_.clear();
    TForm1 form;
    StartWithDatabase(form);
    Paste(form, GoalPosition());
    const std::string goalCaption = form.Caption();
    Key(form, Qt::Key_P);
    QVERIFY(!form.Playing());
    QCOMPARE(messages_,
             std::vector<std::string>{"Фишки уже стоят на цели: расставьте задачу или возьмите новую (Ctrl+N)."});
    QCOMPARE(form.Caption(), goalCaption);
    Click(form, Centre(CellOfSquareName("h5")));  // nine pieces
    Key(form, Qt::Key_P);
    QCOMPARE(messages_.back(), std::string("Для игры на доске нужно ровно 10 фишек."));
    QVERIFY(!form.Playing());
  }

  // In play the distance, the totals, the colours and the numbers are gone;
  // leaving shows the analysis, and undo steps back through the moves played.
  void hiddenAnalysisAndLeaving() {
    TForm1 form;
    StartWithDatabase(form);
    const TPosition start = PlacementAt(4);
    Paste(form, start);
    const QImage analysed = Grab(form);
    int numbered = 0;
    for (int c = FirstSquare; c <= LastSquare; ++c)
      if (IsPlayableCell(c) && start[c] == Piece && WhitePixelsOnPiece(analysed, c) > 0) ++numbered;
    QVERIFY(numbered > 0);

    // З on a Russian layout is P.
    RussianKey(form, u'З', Qt::NoModifier);
    QVERIFY(form.Playing());
    QCOMPARE(form.Caption(), std::string("Ходов: 0"));
    QCOMPARE(form.StringGrid1->RowCount(), 0);
    Key(form, Qt::Key_L);
    Key(form, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(beeps_, 2);
    QVERIFY(texts_.empty());
    QCOMPARE(form.Game().Position(), start);
    const QImage hidden = Grab(form);
    for (int c = FirstSquare; c <= LastSquare; ++c)
      if (IsPlayableCell(c) && start[c] == Piece) QCOMPARE(WhitePixelsOnPiece(hidden, c), 0);

    const SquareMove first = MoveTo(start, 3);
    const SquareMove second = MoveTo(Apply(start, first), 2);
    ClickClick(form, first);
    ClickClick(form, second);
    QCOMPARE(form.Caption(), std::string("Ходов: 2"));
    CheckTable(form, {first, second});
    QCOMPARE(WhitePixelsOnPiece(Grab(form), second.to), 0);
    QCOMPARE(form.Model().Position(), start);  // the analysis board waits

    // Leaving the unfinished puzzle asks first: "No" stays in play.
    Key(form, Qt::Key_P);
    QCOMPARE(questions_, std::vector<std::string>{LeaveQuestion});
    QVERIFY(form.Playing());
    answer_ = true;
    Key(form, Qt::Key_P);
    QCOMPARE(questions_.size(), std::size_t{2});
    QVERIFY(!form.Playing());
    const TPosition now = Apply(Apply(start, first), second);
    QCOMPARE(form.Model().Position(), now);
    QCOMPARE(form.Caption(), std::string("2"));
    const Analysis analysis = AnalyzePosition(now, form.Model().Huf());
    QCOMPARE(form.StringGrid1->RowCount(), static_cast<int>(analysis.rows.size()));
    QCOMPARE(form.StringGrid1->Cells(1, 0), std::to_string(analysis.rows[0].total));
    QVERIFY(form.StringGrid1->RowColor(0).has_value());
    Key(form, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.Model().Position(), Apply(start, first));
    QCOMPARE(form.Caption(), std::string("3"));
    Key(form, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.Model().Position(), start);
  }

  // A press on a piece and a release on a target; a click on a piece then a
  // click on a target. The piece and its targets are marked meanwhile, the
  // dragged piece follows the pointer, the last move stays marked.
  void dragAndClickClick() {
    TForm1 form;
    StartWithDatabase(form);
    const TPosition start = PlacementAt(4);
    Play(form, start);

    // Click: the piece is ringed and each square it reaches is dotted.
    const SquareMove first = MoveTo(start, 3);
    Click(form, Centre(first.from));
    QCOMPARE(form.Game().Selected(), first.from);
    QImage image = Grab(form);
    QVERIFY(ColourAt(image, RingPoint(first.from), SelectionColor));
    const CellSet targets = ReachableTargets(start, first.from);
    for (int c = FirstSquare; c <= LastSquare; ++c)
      if (IsPlayableCell(c)) QCOMPARE(ColourAt(image, Centre(c), SelectionColor), HasCell(targets, c));
    // A click on the selected piece puts it down; Esc does too.
    Click(form, Centre(first.from));
    QCOMPARE(form.Game().Selected(), 0);
    QVERIFY(!ColourAt(Grab(form), RingPoint(first.from), SelectionColor));
    Click(form, Centre(first.from));
    Key(form, Qt::Key_Escape);
    QCOMPARE(form.Game().Selected(), 0);

    // Click, click.
    ClickClick(form, first);
    TPosition p = Apply(start, first);
    QCOMPARE(form.Game().Position(), p);
    QCOMPARE(form.Caption(), std::string("Ходов: 1"));
    image = Grab(form);
    QVERIFY(ColourAt(image, LastMovePoint(first.from), LastMoveColor));
    QVERIFY(ColourAt(image, LastMovePoint(first.to), LastMoveColor));
    QVERIFY(PixelAt(image, Centre(first.to).x(), Centre(first.to).y()) == PieceColor);

    // Drag: mid-way the piece is off its square and under the pointer.
    const SquareMove second = MoveTo(p, 2);
    QWindow* window = form.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, InWindow(form, Centre(second.from)));
    const QPoint between{(Centre(second.from).x() + Centre(second.to).x()) / 2 + 7,
                         (Centre(second.from).y() + Centre(second.to).y()) / 2 + 5};
    QTest::mouseMove(window, InWindow(form, At(Centre(second.from), 5, 5)));
    QTest::mouseMove(window, InWindow(form, between));
    image = Grab(form);
    QVERIFY(!(PixelAt(image, Centre(second.from).x(), Centre(second.from).y()) == PieceColor));
    QVERIFY(PixelAt(image, between.x(), between.y()) == PieceColor);
    QVERIFY(ColourAt(image, Centre(second.to), SelectionColor));
    QTest::mouseMove(window, InWindow(form, Centre(second.to)));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, InWindow(form, Centre(second.to)));
    p = Apply(p, second);
    QCOMPARE(form.Game().Position(), p);
    QCOMPARE(form.Caption(), std::string("Ходов: 2"));
    CheckTable(form, {first, second});
    image = Grab(form);
    QVERIFY(ColourAt(image, LastMovePoint(second.to), LastMoveColor));
    QVERIFY(!ColourAt(image, LastMovePoint(first.from), LastMoveColor) || first.from == second.from ||
            first.from == second.to);
    QCOMPARE(form.Game().Selected(), 0);
    QCOMPARE(beeps_, 0);
  }

  // At 200% the pointer's pixels are mapped back to the board's.
  void dragAtZoom() {
    TForm1 form;
    StartWithDatabase(form);
    form.SetZoom(200);
    const TPosition start = PlacementAt(4);
    Play(form, start);
    const SquareMove move = MoveTo(start, 3);
    const auto zoomed = [](QPoint p) { return QPoint{p.x() * 2 + 1, p.y() * 2 + 1}; };
    QWindow* window = form.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, InWindow(form, zoomed(Centre(move.from))));
    QTest::mouseMove(window, InWindow(form, zoomed(At(Centre(move.from), 6, 0))));
    QTest::mouseMove(window, InWindow(form, zoomed(Centre(move.to))));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, InWindow(form, zoomed(Centre(move.to))));
    QCOMPARE(form.Game().Position(), Apply(start, move));
    QCOMPARE(beeps_, 0);
  }

  // A target out of reach, by click or drag, beeps and changes nothing.
  void illegalTargetChangesNothing() {
    TForm1 form;
    StartWithDatabase(form);
    const TPosition start = PlacementAt(4);
    Play(form, start);
    const Unreachable bad = UnreachableTarget(start);
    const QImage before = Grab(form);

    ClickClick(form, {bad.from, bad.to});
    QCOMPARE(beeps_, 1);
    QCOMPARE(form.Game().Selected(), bad.from);  // still in hand
    Key(form, Qt::Key_Escape);
    Drag(form, {bad.from, bad.to});
    QCOMPARE(beeps_, 2);
    // Onto another piece.
    int other = FirstSquare;
    while (!(IsPlayableCell(other) && start[other] == Piece && other != bad.from)) ++other;
    Drag(form, {bad.from, other});
    QCOMPARE(beeps_, 3);
    Key(form, Qt::Key_Escape);
    Click(form, Centre(bad.from));  // the cursor back where it was
    Key(form, Qt::Key_Escape);

    QCOMPARE(form.Game().Position(), start);
    QCOMPARE(form.Game().MovesPlayed(), 0);
    QCOMPARE(form.Caption(), std::string("Ходов: 0"));
    QCOMPARE(form.StringGrid1->RowCount(), 0);
    QVERIFY(!form.Game().LastMove());
    Q_UNUSED(before);
  }

  // Solved on the board with one loss on the way: the caption, the review,
  // the board kept in play; then a new puzzle at the same distance.
  void wholePuzzleSolved() {
    TForm1 form;
    StartWithDatabase(form);
    const TPosition start = PlacementAt(3);
    Play(form, start);
    std::vector<SquareMove> line = {MoveTo(start, 4)};  // loses two
    TPosition p = start;
    ApplyMove(p, line[0]);
    for (const SquareMove& m : OptimalMoves(p)) line.push_back(m);
    for (std::size_t k = 0; k < line.size(); ++k) {
      if (k % 2 == 0) {
        Drag(form, line[k]);
      } else {
        ClickClick(form, line[k]);
      }
    }
    QCOMPARE(form.Game().Position(), GoalPosition());
    QCOMPARE(form.Caption(), std::string("Решено за 5 ходов (кратчайшее решение 3)"));
    QCOMPARE(choices_.size(), std::size_t{1});
    QCOMPARE(choices_[0].first, std::string("Задача решена"));
    const std::string expected = "Решено за 5 ходов (кратчайшее решение 3)\n" + DifficultyLine(start) + "\nход 1, " +
                                 Notation(line[0]) + ": −2\n" + OnlyMovesLine(OnlyMovesOf(start, line)) +
                                 "\nПодсказок: 0\nХодов взято назад: 0\nНачато сначала: 0 раз";
    QCOMPARE(choices_[0].second, expected);
    // The review is the command line's: the same scores and measures.
    const DistanceOfIndex distanceOf = [](int32_t index) { return FixtureBytes()[static_cast<std::size_t>(index)]; };
    const Difficulty measured = MeasureDifficulty(start, FixtureBytes());
    const ReviewDifficulty difficulty{
        .bits = measured.bits, .band = measured.band, .onlyMoves = FindOnlyMovesOnPath(start, line, distanceOf)};
    QCOMPARE(choices_[0].second, ReviewText(ScoreLine(start, line, distanceOf), difficulty, 0, 0, 0));
    CheckTable(form, line);

    // Closed: still in play at the goal, nothing red; moves beep.
    QVERIFY(form.Playing());
    for (int row = 0; row < form.StringGrid1->RowCount(); ++row) QVERIFY(!form.StringGrid1->RowColor(row));
    ClickClick(form, {CellOfSquareName("h5"), CellOfSquareName("g5")});
    QCOMPARE(beeps_, 1);
    QCOMPARE(form.Game().Position(), GoalPosition());

    // Taken back and replayed, the goal is reached again: the dialog again,
    // now answered with a new puzzle at the same distance, in play.
    choiceAnswer_ = 0;
    Key(form, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.Caption(), std::string("Ходов: 4"));
    Key(form, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(choices_.size(), std::size_t{2});
    QVERIFY(QString::fromStdString(choices_[1].second).contains(QString::fromUtf8("Ходов взято назад: 1")));
    QVERIFY(form.Playing());
    QCOMPARE(FixtureDistance(form.Game().StartPosition()), 3);
    QCOMPARE(form.Game().MovesPlayed(), 0);
    QCOMPARE(form.Caption(), std::string("Ходов: 0"));
    QCOMPARE(form.Model().Position(), form.Game().StartPosition());
  }

  // The review counts the positions of the player's own path that allowed a
  // single optimal move: here the start, where a losing move missed it, and
  // at least one further on, where the path took it.
  void reviewCountsOnlyMovesFoundAndMissed() {
    std::optional<TPosition> start;
    std::vector<SquareMove> line;
    const std::span<const uint8_t> bytes = FixtureBytes();
    for (std::size_t i = 0; i < bytes.size() && !start; ++i) {
      if (bytes[i] != 3) continue;
      TPosition p;
      UnrankPosition(static_cast<int32_t>(i), p);
      if (OptimalCount(p) != 1) continue;
      for (const FixtureChoice& c : FixtureChoices(p)) {
        if (c.distanceAfter != 4) continue;
        std::vector<SquareMove> tried = {c.move};
        for (const SquareMove& m : OptimalMoves(Apply(p, c.move))) tried.push_back(m);
        if (OnlyMovesOf(p, tried).found == 0) continue;
        start = p;
        line = tried;
        break;
      }
    }
    QVERIFY(start);
    const OnlyMoves only = OnlyMovesOf(*start, line);
    QCOMPARE(only.count, only.found + 1);

    TForm1 form;
    StartWithDatabase(form);
    Play(form, *start);
    for (const SquareMove& m : line) ClickClick(form, m);
    QCOMPARE(choices_.size(), std::size_t{1});
    const QString review = QString::fromStdString(choices_[0].second);
    QVERIFY2(review.contains(QString::fromStdString(OnlyMovesLine(only))), choices_[0].second.c_str());
    QVERIFY2(review.contains(QString::fromStdString(DifficultyLine(*start))), choices_[0].second.c_str());
  }

  // H rings a piece of an optimal move, then marks its target; both count.
  // Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y and Ctrl+R; takebacks and restarts count.
  void hintTakebackAndRestartCounts() {
    TForm1 form;
    StartWithDatabase(form);
    const TPosition start = PlacementAt(2);
    Play(form, start);
    Key(form, Qt::Key_H);
    QCOMPARE(form.Game().Hints(), 1);
    const SquareMove hint = form.Game().HintMove();
    TPosition p = start;
    QVERIFY(ApplyMove(p, hint));
    QCOMPARE(FixtureDistance(p), 1);
    QImage image = Grab(form);
    QVERIFY(ColourAt(image, RingPoint(hint.from), PlayHintColor));
    QVERIFY(!ColourAt(image, Centre(hint.to), PlayHintColor));
    RussianKey(form, u'Р', Qt::NoModifier);  // H's key on a Russian layout
    QCOMPARE(form.Game().Hints(), 2);
    QVERIFY(ColourAt(Grab(form), Centre(hint.to), PlayHintColor));
    Key(form, Qt::Key_H);  // nothing more to show
    QCOMPARE(form.Game().Hints(), 2);
    QCOMPARE(beeps_, 1);

    ClickClick(form, hint);
    QVERIFY(!ColourAt(Grab(form), RingPoint(hint.from), PlayHintColor));
    Key(form, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.Game().Position(), start);
    QCOMPARE(form.Game().Takebacks(), 1);
    QCOMPARE(form.Caption(), std::string("Ходов: 0"));
    Key(form, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form.Game().Position(), p);
    QCOMPARE(form.Caption(), std::string("Ходов: 1"));
    Key(form, Qt::Key_Y, Qt::ControlModifier);  // nothing to replay
    QCOMPARE(beeps_, 2);
    Key(form, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(form.Game().Position(), start);
    QCOMPARE(form.Game().Restarts(), 1);
    QCOMPARE(form.Caption(), std::string("Ходов: 0"));
    QCOMPARE(form.StringGrid1->RowCount(), 0);
    Key(form, Qt::Key_R, Qt::ControlModifier);  // already at the start
    QCOMPARE(beeps_, 3);
    QCOMPARE(form.Game().Restarts(), 1);

    // A new move after a takeback drops the moves taken back.
    Key(form, Qt::Key_Y, Qt::ControlModifier);
    Key(form, Qt::Key_Z, Qt::ControlModifier);
    const SquareMove worse = MoveTo(start, 3);
    ClickClick(form, worse);
    Key(form, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(beeps_, 4);
    Key(form, Qt::Key_Z, Qt::ControlModifier);
    for (const SquareMove& m : OptimalMoves(start)) ClickClick(form, m);
    QCOMPARE(choices_.size(), std::size_t{1});
    QVERIFY2(QString::fromStdString(choices_[0].second)
                 .endsWith(QString::fromUtf8("Подсказок: 2\nХодов взято назад: 3\nНачато сначала: 1 раз")),
             choices_[0].second.c_str());
    QCOMPARE(form.Caption(), std::string("Решено за 2 хода (кратчайшее решение 2)"));
    QVERIFY(QString::fromStdString(choices_[0].second).contains(QString::fromUtf8("Все ходы кратчайшие.")));
  }

  // The whole puzzle from the keyboard: P, arrows, Space and Enter.
  void keyboardPlay() {
    TForm1 form;
    StartWithDatabase(form);
    const TPosition start = PlacementAt(4);
    Paste(form, start);
    Key(form, Qt::Key_P);
    QVERIFY(form.Playing());
    int first = FirstSquare;
    while (!(IsPlayableCell(first) && start[first] == Piece)) ++first;
    QCOMPARE(form.Game().Cursor(), first);
    QVERIFY(ColourAt(Grab(form), CursorPoint(first), CursorColor));
    Key(form, Qt::Key_Left);  // stops at the edge
    Key(form, Qt::Key_Down);
    QVERIFY(form.Game().Cursor() == first || start[first - 1] != OffBoard);

    // Space on an empty square with nothing in hand beeps.
    int empty = FirstSquare;
    while (!(IsPlayableCell(empty) && start[empty] == EmptySquare)) ++empty;
    CursorTo(form, empty);
    QVERIFY(ColourAt(Grab(form), CursorPoint(empty), CursorColor));
    Key(form, Qt::Key_Space);
    QCOMPARE(beeps_, 1);
    // Space twice on a piece: picked up, put down.
    CursorTo(form, first);
    Key(form, Qt::Key_Space);
    QCOMPARE(form.Game().Selected(), first);
    Key(form, Qt::Key_Enter);
    QCOMPARE(form.Game().Selected(), 0);

    const std::vector<SquareMove> line = OptimalMoves(start);
    for (const SquareMove& m : line) KeyboardMove(form, m);
    QCOMPARE(form.Game().Position(), GoalPosition());
    QCOMPARE(form.Caption(), std::string("Решено за 4 хода (кратчайшее решение 4)"));
    QCOMPARE(choices_.size(), std::size_t{1});
    CheckTable(form, line);
    QCOMPARE(beeps_, 1);
  }

  // The last move by a drag: the review opens after the release has been
  // handled, as the real dialog, and waits for its answer; the puzzle stays
  // solved on the board, with no new one started behind it.
  void solveByDragOpensTheReview() {
    TForm1 form;
    StartWithDatabase(form);
    const TPosition start = PlacementAt(2);
    Play(form, start);
    ui::DialogHooks hooks = AnsweringHooks();
    hooks.choice = nullptr;
    ui::SetDialogHooks(hooks);
    QString title;
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || !title.isEmpty()) return;
      title = modal->windowTitle();
      QTest::keyClick(modal, Qt::Key_Escape);  // Закрыть
    });
    closer.start();
    for (const SquareMove& m : OptimalMoves(start)) Drag(form, m);
    QTRY_COMPARE(title, QString::fromUtf8("Задача решена"));
    QVERIFY(form.Playing());
    QCOMPARE(form.Game().Position(), GoalPosition());
    QCOMPARE(form.Game().MovesPlayed(), 2);
    QCOMPARE(form.Caption(), std::string("Решено за 2 хода (кратчайшее решение 2)"));
    TRecord record;
    std::vector<PuzzleEntry> rows;
    QVERIFY(record.Open(form.RecordFile(), {.readOnly = true}) && record.ReadPuzzles(rows));
    QCOMPARE(rows.size(), std::size_t{1});
    QVERIFY(rows[0].solved);
  }

  // Ctrl+N in play asks for a distance and plays the new puzzle; the moves
  // of the last one stay in the board's history.
  void newPuzzleInPlay() {
    TForm1 form;
    StartWithDatabase(form);
    const TPosition start = PlacementAt(3);
    Play(form, start);
    const SquareMove first = MoveTo(start, 2);
    ClickClick(form, first);
    puzzleAnswer_ = 2;
    answer_ = true;  // to leaving the puzzle begun
    Key(form, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(questions_, std::vector<std::string>{LeaveQuestion});
    QVERIFY(form.Playing());
    QCOMPARE(FixtureDistance(form.Game().StartPosition()), 2);
    QCOMPARE(form.Caption(), std::string("Ходов: 0"));
    QCOMPARE(form.StringGrid1->RowCount(), 0);
    RussianKey(form, u'З', Qt::ShiftModifier);
    QVERIFY(!form.Playing());
    QCOMPARE(form.Caption(), std::string("2"));
    Key(form, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.Model().Position(), Apply(start, first));
    Key(form, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.Model().Position(), start);
  }

  // The captions' Russian forms.
  void captionTexts() {
    struct Case {
      int n;
      const char* caption;
    };
    const Case cases[] = {
        {1, "Решено за 1 ход (кратчайшее решение 1)"},     {2, "Решено за 2 хода (кратчайшее решение 1)"},
        {4, "Решено за 4 хода (кратчайшее решение 1)"},    {5, "Решено за 5 ходов (кратчайшее решение 1)"},
        {11, "Решено за 11 ходов (кратчайшее решение 1)"}, {12, "Решено за 12 ходов (кратчайшее решение 1)"},
        {21, "Решено за 21 ход (кратчайшее решение 1)"},   {22, "Решено за 22 хода (кратчайшее решение 1)"},
        {25, "Решено за 25 ходов (кратчайшее решение 1)"}, {111, "Решено за 111 ходов (кратчайшее решение 1)"},
        {101, "Решено за 101 ход (кратчайшее решение 1)"},
    };
    for (const Case& c : cases) QCOMPARE(SolvedCaption(c.n, 1), std::string(c.caption));
    QCOMPARE(MovesCaption(0), std::string("Ходов: 0"));
    QCOMPARE(MovesCaption(1), std::string("Ходов: 1"));
  }

  // Damaged distances can make a move look better than optimal: its loss is
  // negative and shows as a gain, with one sign.
  void reviewSignsEachLossOnce() {
    LineScore score;
    score.startDistance = 3;
    score.solved = true;
    for (const auto& [notation, lost] : {std::pair{"f6f7", -2}, std::pair{"c8d8", 0}, std::pair{"d8f8", 2}}) {
      ScoredMove move;
      move.notation = notation;
      move.lost = lost;
      score.moves.push_back(move);
    }
    QCOMPARE(ReviewText(score, ReviewDifficulty{}, 0, 0, 0),
             std::string("Решено за 3 хода (кратчайшее решение 3)\n\nход 1, f6f7: +2\n"
                         "ход 3, d8f8: −2\nЕдинственных ходов на пути: 0, найдено: 0\n\nПодсказок: 0\n"
                         "Ходов взято назад: 0\nНачато сначала: 0 раз"));
  }

 private:
  static TPosition Apply(TPosition p, SquareMove m) {
    if (!ApplyMove(p, m)) qFatal("illegal move");
    return p;
  }
};

}  // namespace zv

int main(int argc, char** argv) { return zv::RunWindowTests<zv::PlayTest>(argc, argv); }

#include "play_test.moc"
