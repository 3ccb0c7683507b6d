// SPDX-License-Identifier: GPL-3.0-or-later
// Exploring with the window: playing moves from the table, undo and redo,
// the optimal line, hints, the rows' colours, positions on the clipboard and
// new puzzles, driven by real key and mouse events on the real widget.

#include <QImage>
#include <QtTest>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/moves.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "database/analysis.h"
#include "tests/distance_fixture.h"
#include "tests/window/window_harness.h"
#include "window/draw_board.h"
#include "window/main_form.h"
#include "window/platform.h"

namespace zv {
namespace {

using ui::TColor;

// On the left edge of the square, where the hint's ring runs and nothing else
// is drawn.
QPoint RingPoint(int cell) {
  const QPoint centre = SquareCentre(cell);
  return {centre.x() - WindowBoard.Size / 2 + 2, centre.y()};
}

// The position a move in the notation "h5g5" leads to: the piece leaves the
// first square and lands on the second, however many hops it makes.
TPosition Apply(const TPosition& p, const std::string& notation) {
  TPosition after = p;
  after[CellOfSquareName(notation.substr(0, 2))] = EmptySquare;
  after[CellOfSquareName(notation.substr(2, 2))] = Piece;
  return after;
}

// The pieces that start a move down to distance - 1, found from the fixture.
std::set<int> PiecesWithAnOptimalMove(const TPosition& p) {
  std::set<int> cells;
  TMoveList moves;
  GenerateSuccessors(p, moves);
  for (const TPosition& after : moves) {
    if (FixtureDistance(after) != FixtureDistance(p) - 1) continue;
    for (int c = FirstSquare; c <= LastSquare; ++c)
      if (IsPlayableCell(c) && p[c] == Piece && after[c] == EmptySquare) cells.insert(c);
  }
  return cells;
}

}  // namespace

class ExplorerTest : public WindowHarness {
  Q_OBJECT

 private:
  // As at any start with a database: no question and no message.
  void StartQuietlyWithDatabase(TForm1& form) {
    StartWithDatabase(form);
    QVERIFY(questions_.empty());
    QVERIFY(messages_.empty());
  }

  // Answers No to the build: no database.
  void StartWithoutDatabase(TForm1& form) {
    Start(form);
    QCOMPARE(questions_.size(), std::size_t{1});
    QVERIFY(form.Model().Huf() != nullptr);
    QVERIFY(!form.Model().DatabaseLoaded());
  }

  void Paste(TForm1& form, const std::string& text) {
    ui::SetClipboardText(text);
    Key(form, Qt::Key_V, Qt::ControlModifier);
  }

  // The position on the board with the caption, table and numbers an edit
  // would show for it.
  void CheckShows(TForm1& form, const TPosition& p) {
    QCOMPARE(form.Model().Position(), p);
    const Analysis expected = AnalyzePosition(p, form.Model().Huf());
    QCOMPARE(form.Caption(), expected.caption);
    if (!expected.isPlacement) return;
    std::vector<std::string> notations, totals;
    for (const MoveRow& row : expected.rows) {
      notations.push_back(row.notation);
      totals.push_back(std::to_string(row.total));
    }
    QCOMPARE(GridColumn(*form.StringGrid1, 0), notations);
    QCOMPARE(GridColumn(*form.StringGrid1, 1), totals);
    QCOMPARE(form.Model().PieceNumbers().size(), expected.pieceBests.size());
  }

 private slots:
  void init() { Init(); }
  void cleanup() { Cleanup(); }

  // Space plays the top row, all the way to the goal, with the grid focused.
  void spacePlaysTheTopRow() {
    TForm1 form;
    StartQuietlyWithDatabase(form);
    QVERIFY(form.StringGrid1->hasFocus());
    const TPosition start = PlacementAt(4);
    for (int c = FirstSquare; c <= LastSquare; ++c)
      if (IsPlayableCell(c) && start[c] == Piece) Click(form, SquareCentre(c));
    CheckShows(form, start);
    QCOMPARE(form.Caption(), std::string("4"));

    TPosition p = start;
    for (int distance = 3; distance >= 0; --distance) {
      const std::string top = form.StringGrid1->Cells(0, 0);
      Key(form, Qt::Key_Space);
      p = Apply(p, top);
      CheckShows(form, p);
      QCOMPARE(form.Caption(), std::to_string(distance));
      QCOMPARE(FixtureDistance(p), distance);
    }
    QCOMPARE(p, GoalPosition());
    QVERIFY(messages_.empty());

    // At the goal there is nothing to play.
    Key(form, Qt::Key_Space);
    QCOMPARE(messages_, std::vector<std::string>{"Фишки уже стоят на цели."});
    QCOMPARE(form.Model().Position(), GoalPosition());

    // The numbers on the pieces are those of the new position, on screen.
    Key(form, Qt::Key_Z, Qt::ControlModifier);
    const QImage image = Grab(form);
    for (const PieceBest& piece : form.Model().PieceNumbers())
      QVERIFY2(WhitePixelsOnPiece(image, piece.cell) > 0, CellNames[static_cast<std::size_t>(piece.cell)].data());
  }

  // A double click on a row, or Enter on the selected row, plays its move;
  // the move needs no database.
  void doubleClickAndEnterPlayARow() {
    TForm1 form;
    StartQuietlyWithDatabase(form);
    Paste(form, "44989");
    CheckShows(form, GoalPosition());

    const std::string third = form.StringGrid1->Cells(0, 3);
    QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(form, GridCell(form, 3)));
    const TPosition afterDoubleClick = Apply(GoalPosition(), third);
    CheckShows(form, afterDoubleClick);
    QCOMPARE(form.Caption(), std::string("1"));

    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
      const TPosition before = form.Model().Position();
      Click(form, GridCell(form, 2, 1));
      QCOMPARE(form.StringGrid1->Row(), 2);
      const std::string move = form.StringGrid1->Cells(0, 2);
      Key(form, enter, enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      CheckShows(form, Apply(before, move));
    }
    QVERIFY(messages_.empty());

    // Nine pieces: the table shown belongs to the position before; no move.
    const TPosition nine = [&] {
      TPosition p = form.Model().Position();
      for (int c = FirstSquare; c <= LastSquare; ++c)
        if (IsPlayableCell(c) && p[c] == Piece) {
          p[c] = EmptySquare;
          Click(form, SquareCentre(c));
          break;
        }
      return p;
    }();
    // The old table stays, and a row of it only beeps.
    const int beepsBefore = beeps_;
    Click(form, GridCell(form, 0));
    Key(form, Qt::Key_Return);
    QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(form, GridCell(form, 1)));
    QCoreApplication::processEvents();
    QCOMPARE(form.Model().Position(), nine);
    QVERIFY(messages_.empty());
    QCOMPARE(beeps_, beepsBefore + 2);

    // Without a database the table still lists the moves and they can be played.
    TForm1 bare;
    std::filesystem::remove(DatabasePath(dir_->path()));
    questions_.clear();
    StartWithoutDatabase(bare);
    Paste(bare, "44989");
    const std::string first = bare.StringGrid1->Cells(0, 0);
    Click(bare, GridCell(bare, 0));
    Key(bare, Qt::Key_Return);
    CheckShows(bare, Apply(GoalPosition(), first));
  }

  // After a move played from the table the top row of the new table is
  // selected: Enter twice plays the two top rows, an optimal line.
  void enterTwicePlaysTheTwoTopRows() {
    TForm1 form;
    StartQuietlyWithDatabase(form);
    const TPosition start = PlacementAt(4);
    Paste(form, SquaresText(start));
    Click(form, GridCell(form, 0));
    QCOMPARE(form.StringGrid1->Row(), 0);
    TPosition p = start;
    for (int distance : {3, 2}) {
      const std::string top = form.StringGrid1->Cells(0, 0);
      Key(form, Qt::Key_Return);
      p = Apply(p, top);
      CheckShows(form, p);
      QCOMPARE(form.Caption(), std::to_string(distance));
      QCOMPARE(form.StringGrid1->Row(), 0);
      QCOMPARE(form.StringGrid1->selectedItems().size(), 1);
    }
    // A double click on a lower row, then Enter: the top row again.
    Click(form, SquareCentre(1));
    Click(form, SquareCentre(1));
    const std::string third = form.StringGrid1->Cells(0, 2);
    QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(form, GridCell(form, 2)));
    p = Apply(p, third);
    CheckShows(form, p);
    QCOMPARE(form.StringGrid1->Row(), 0);
    const std::string top = form.StringGrid1->Cells(0, 0);
    Key(form, Qt::Key_Return);
    CheckShows(form, Apply(p, top));
    // Space plays the top row and leaves it selected likewise.
    Click(form, GridCell(form, 1));
    Key(form, Qt::Key_Space);
    QCOMPARE(form.StringGrid1->Row(), 0);
    QVERIFY(messages_.empty());
  }

  // What the user does before start-up has loaded the database waits for it:
  // nothing is lost, and nothing runs on a board without distances.
  void inputBeforeTheLoadWaitsForIt() {
    CopyFixtureDatabase(DatabasePath(dir_->path()));
    const TPosition start = PlacementAt(3);
    TForm1 form;
    form.show();
    // Before the first paint has let start-up run.
    QVERIFY(form.FirstActivation());
    QVERIFY(form.Model().Huf() == nullptr);
    // Sent straight to the window: QTest's own event functions would let the
    // event loop run start-up first.
    const auto send = [&](QEvent&& event) { QCoreApplication::sendEvent(&form, &event); };
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
      send(QKeyEvent(QEvent::KeyPress, key, modifiers));
      send(QKeyEvent(QEvent::KeyRelease, key, modifiers));
    };
    // The presses go to the client area, below the menu bar.
    const auto click = [&](QPoint at) {
      QWidget* client = form.ClientArea();
      QMouseEvent pressed(QEvent::MouseButtonPress, at, client->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
      QCoreApplication::sendEvent(client, &pressed);
      QMouseEvent released(QEvent::MouseButtonRelease, at, client->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
      QCoreApplication::sendEvent(client, &released);
    };
    ui::SetClipboardText(SquaresText(start));
    press(Qt::Key_V, Qt::ControlModifier);
    press(Qt::Key_Space, Qt::NoModifier);
    click(SquareCentre(1));  // c3 on: eleven pieces
    click(SquareCentre(1));  // and off again
    QVERIFY(form.FirstActivation());
    QCOMPARE(form.Model().Position(), EmptyBoard);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(!form.FirstActivation());
    QVERIFY(form.Model().DatabaseLoaded());
    QVERIFY(messages_.empty());
    // The paste, the best move and both clicks, in order, with distances.
    QVERIFY(FixtureDistance(form.Model().Position()) == 2);
    CheckShows(form, form.Model().Position());
    QCOMPARE(form.Caption(), std::string("2"));
    QCOMPARE(form.Model().History().size(), std::size_t{5});
    QCOMPARE(form.Model().History()[1], start);
  }

  // Every change can be undone and redone, to the start and back, and a new
  // change after an undo drops what was undone.
  void undoAndRedo() {
    TForm1 form;
    StartQuietlyWithDatabase(form);
    std::vector<TPosition> seen = {form.Model().Position()};
    const auto record = [&] {
      QVERIFY(!(form.Model().Position() == seen.back()));
      seen.push_back(form.Model().Position());
    };
    for (int cell : {1, 2, 41}) {
      Click(form, SquareCentre(cell));
      record();
    }
    Paste(form, "e8 f8 g8 h8 f7 g7 h7 g6 h6 h5");
    record();
    Click(form, GridCell(form, 4));
    Key(form, Qt::Key_Return);  // a move away from the goal
    record();
    Key(form, Qt::Key_Space);  // and back
    record();
    QCOMPARE(seen.back(), GoalPosition());
    Click(form, SquareCentre(20));  // h5 off: nine pieces
    record();
    ui::SetClipboardText("c3");
    Key(form, Qt::Key_V, Qt::ControlModifier);
    record();
    puzzleAnswer_ = 2;
    Key(form, Qt::Key_N, Qt::ControlModifier);  // in play, the answer hidden
    QCOMPARE(form.Caption(), std::string("Ходов: 0"));
    Key(form, Qt::Key_P);
    record();
    QCOMPARE(form.Caption(), std::string("2"));
    QVERIFY(messages_.empty());
    QCOMPARE(form.Model().History().size(), seen.size());

    for (std::size_t i = seen.size() - 1; i > 0; --i) {
      Key(form, Qt::Key_Z, Qt::ControlModifier);
      CheckShows(form, seen[i - 1]);
    }
    QCOMPARE(beeps_, 0);
    Key(form, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(beeps_, 1);
    QCOMPARE(form.Model().Position(), seen.front());

    for (std::size_t i = 1; i < seen.size(); ++i) {
      if (i % 2 == 0) {
        Key(form, Qt::Key_Y, Qt::ControlModifier);
      } else {
        Key(form, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
      }
      CheckShows(form, seen[i]);
    }
    Key(form, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(beeps_, 2);
    QCOMPARE(form.Model().Position(), seen.back());

    // Back three steps, then a new change: the three are gone.
    for (int i = 0; i < 3; ++i) Key(form, Qt::Key_Z, Qt::ControlModifier);
    CheckShows(form, seen[seen.size() - 4]);
    Click(form, SquareCentre(6));
    TPosition branched = seen[seen.size() - 4];
    branched[6] = branched[6] == Piece ? EmptySquare : Piece;
    CheckShows(form, branched);
    QCOMPARE(form.Model().History().size(), seen.size() - 2);
    Key(form, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(beeps_, 3);
    Key(form, Qt::Key_Z, Qt::ControlModifier);
    CheckShows(form, seen[seen.size() - 4]);

    // On a Russian layout the same keys: Ctrl+Я undoes, Ctrl+Н redoes.
    RussianKey(form, u'Я', Qt::ControlModifier);
    CheckShows(form, seen[seen.size() - 5]);
    RussianKey(form, u'Н', Qt::ControlModifier);
    CheckShows(form, seen[seen.size() - 4]);
  }

  void layoutIndependentKeys() {
    const std::pair<char16_t, int> cases[] = {
        {u'Я', Qt::Key_Z}, {u'Н', Qt::Key_Y}, {u'С', Qt::Key_C}, {u'М', Qt::Key_V},
        {u'Т', Qt::Key_N}, {u'Д', Qt::Key_L}, {u'Р', Qt::Key_H}, {u'Ф', Qt::Key_A},
    };
    for (const auto& [russian, latin] : cases) QCOMPARE(ui::LayoutIndependentKey(russian), latin);
    for (int key : {int{Qt::Key_L}, int{Qt::Key_Space}, int{Qt::Key_Return}, 0x451 /* ё */})
      QCOMPARE(ui::LayoutIndependentKey(key), key);
  }

  // Ctrl+V takes the forms the command line takes, and any set of squares;
  // anything else changes nothing and says why. Ctrl+C copies the squares,
  // not the grid's cell, although the grid has the focus.
  void pasteAndCopy() {
    TForm1 form;
    StartWithoutDatabase(form);
    struct Case {
      std::string text;
      std::vector<int> cells;
    };
    const Case valid[] = {
        {"44989", {20, 26, 27, 32, 33, 34, 38, 39, 40, 41}},
        {"E8,f8 g8 H8\tf7 g7 h7 g6 h6 h5\n", {20, 26, 27, 32, 33, 34, 38, 39, 40, 41}},
        {"c3 d3 e3", {1, 2, 3}},
        {"0", {31, 32, 33, 34, 36, 37, 38, 39, 40, 41}},
        {"  h8 ", {41}},
    };
    for (const Case& c : valid) {
      TPosition expected = EmptyBoard;
      for (int cell : c.cells) expected[cell] = Piece;
      Paste(form, c.text);
      CheckShows(form, expected);
      Key(form, Qt::Key_C, Qt::ControlModifier);
      QCOMPARE(ui::ClipboardText(), SquaresText(expected));
    }
    QVERIFY(messages_.empty());
    const std::size_t steps = form.Model().History().size();

    const std::string invalid[] = {
        "c3 c3",
        "b2 c3",
        "254186856",
        "-1",
        "hello",
        "c3 d3 x",
        "",
        " \n ",
        std::string(3000, 'c') + "3",
        std::string(5000, ' ') + "c3",
    };
    const TPosition before = form.Model().Position();
    const std::string caption = form.Caption();
    for (const std::string& text : invalid) {
      messages_.clear();
      Paste(form, text);
      QCOMPARE(messages_.size(), std::size_t{1});
      const QString message = QString::fromStdString(messages_[0]);
      QVERIFY2(message.startsWith(QString::fromUtf8("В буфере обмена не позиция")) ||
                   message.startsWith(QString::fromUtf8("В буфере обмена нет текста")),
               qPrintable(message));
      QVERIFY2(message.contains(QString::fromUtf8("от c3 до h8")), qPrintable(message));
      QCOMPARE(form.Model().Position(), before);
      QCOMPARE(form.Caption(), caption);
      QCOMPARE(form.Model().History().size(), steps);
    }
    // Long text is quoted by its beginning only.
    QVERIFY(messages_.back().size() < 1000);
    QVERIFY(QString::fromStdString(messages_.back()).contains(QString::fromUtf8("…")));

    // The grid's current cell is not what Ctrl+C copies.
    Paste(form, "44989");
    Click(form, GridCell(form, 1));
    QCOMPARE(form.StringGrid1->Row(), 1);
    ui::SetClipboardText("");
    Key(form, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(ui::ClipboardText(), std::string("h5 g6 h6 f7 g7 h7 e8 f8 g8 h8"));
  }

  // L shows the optimal line: as many moves as the distance, each with the
  // distance left, ending on the goal.
  void optimalLine() {
    TForm1 form;
    StartQuietlyWithDatabase(form);
    for (int distance = 1; distance <= NearGoalDepth; ++distance) {
      const TPosition start = PlacementAt(distance);
      Paste(form, SquaresText(start));
      texts_.clear();
      Key(form, Qt::Key_L);
      QCOMPARE(texts_.size(), std::size_t{1});
      QCOMPARE(texts_[0].first, std::string("Оптимальная линия"));
      std::istringstream lines(texts_[0].second);
      std::string line;
      TPosition p = start;
      int moves = 0;
      while (std::getline(lines, line)) {
        const std::size_t tab = line.find('\t');
        QVERIFY2(tab == 4, line.c_str());
        p = Apply(p, line.substr(0, tab));
        ++moves;
        QCOMPARE(std::stoi(line.substr(tab + 1)), distance - moves);
        QCOMPARE(FixtureDistance(p), distance - moves);
      }
      QCOMPARE(moves, distance);
      QCOMPARE(p, GoalPosition());
      QCOMPARE(form.Model().Position(), start);  // showing the line plays nothing
    }
    QVERIFY(messages_.empty());

    // The goal, nine pieces, and a placement the database has no way down from.
    texts_.clear();
    Paste(form, "44989");
    Key(form, Qt::Key_L);
    Paste(form, "e8 f8 g8 h8 f7 g7 h7 g6 h6");
    Key(form, Qt::Key_L);
    Paste(form, SquaresText(PlacementAt(NearGoalBackground)));
    Key(form, Qt::Key_L);
    QVERIFY(texts_.empty());
    QCOMPARE(messages_.size(), std::size_t{3});
    QCOMPARE(messages_[0], std::string("Фишки уже стоят на цели."));
    QCOMPARE(messages_[1], std::string("Число фишек не равно 10"));
    QVERIFY2(QString::fromStdString(messages_[2]).contains(QString::fromUtf8("обрывается в позиции")),
             messages_[2].c_str());
  }

  // Ctrl+N asks for a distance from 1 to the largest and sets up a placement
  // at it, in play with the answer hidden; P shows its analysis.
  void newPuzzle() {
    TForm1 form;
    StartQuietlyWithDatabase(form);
    for (int distance : {1, 3, 4, 3}) {
      puzzleAnswer_ = distance;
      Key(form, Qt::Key_N, Qt::ControlModifier);
      QVERIFY(form.Playing());
      QCOMPARE(form.Caption(), std::string("Ходов: 0"));
      QCOMPARE(form.Game().StartPosition(), form.Model().Position());
      QCOMPARE(form.Game().StartDistance(), distance);
      Key(form, Qt::Key_P);
      QVERIFY(!form.Playing());
      QCOMPARE(FixtureDistance(form.Model().Position()), distance);
      CheckShows(form, form.Model().Position());
      QCOMPARE(form.Caption(), std::to_string(distance));
    }
    const std::vector<std::pair<int, int>> ranges(4, {1, int{NearGoalBackground}});
    QCOMPARE(puzzleRanges_, ranges);
    QVERIFY(messages_.empty());

    // Cancelled: nothing changes.
    const TPosition before = form.Model().Position();
    const std::size_t steps = form.Model().History().size();
    puzzleAnswer_.reset();
    Key(form, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(form.Model().Position(), before);
    QCOMPARE(form.Model().History().size(), steps);

    // A distance no placement has in this database.
    puzzleAnswer_ = 20;
    Key(form, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(messages_, std::vector<std::string>{"В базе данных нет позиций на расстоянии 20."});
    QCOMPARE(form.Model().Position(), before);
  }

  // H rings the pieces that start an optimal move, until the board changes.
  void hintMarksThePieces() {
    TForm1 form;
    StartQuietlyWithDatabase(form);
    const TPosition p = PlacementAt(4);
    const std::set<int> expected = PiecesWithAnOptimalMove(p);
    QVERIFY(!expected.empty());
    Paste(form, SquaresText(p));
    const QImage plain = Grab(form);
    Key(form, Qt::Key_H);
    const QImage hinted = Grab(form);
    QCOMPARE(std::set<int>(form.Model().HintCells().begin(), form.Model().HintCells().end()), expected);
    for (int c = FirstSquare; c <= LastSquare; ++c) {
      if (!IsPlayableCell(c)) continue;
      const QPoint at = RingPoint(c);
      QVERIFY2(!(PixelAt(plain, at.x(), at.y()) == HintColor), CellNames[static_cast<std::size_t>(c)].data());
      QVERIFY2((PixelAt(hinted, at.x(), at.y()) == HintColor) == (expected.count(c) == 1),
               CellNames[static_cast<std::size_t>(c)].data());
    }
    // The numbers and the board are as before, apart from the rings.
    for (const int c : expected) {
      const QPoint centre = SquareCentre(c);
      QCOMPARE(PixelAt(hinted, centre.x() - 10, centre.y() - 10), PixelAt(plain, centre.x() - 10, centre.y() - 10));
    }
    // A repaint keeps the rings; a change of the board takes them away.
    form.Repaint();
    QVERIFY(PixelAt(Grab(form), RingPoint(*expected.begin()).x(), RingPoint(*expected.begin()).y()) == HintColor);
    Key(form, Qt::Key_Space);
    QVERIFY(form.Model().HintCells().empty());
    const QImage moved = Grab(form);
    for (int c = FirstSquare; c <= LastSquare; ++c)
      if (IsPlayableCell(c)) QVERIFY(!(PixelAt(moved, RingPoint(c).x(), RingPoint(c).y()) == HintColor));

    QVERIFY(messages_.empty());
    Paste(form, "44989");
    Key(form, Qt::Key_H);
    QCOMPARE(messages_, std::vector<std::string>{"Фишки уже стоят на цели."});
    QVERIFY(form.Model().HintCells().empty());
  }

  // Optimal rows green, rows that lose one move yellow, two red; the texts
  // and their order as without colours.
  void rowColours() {
    TForm1 form;
    StartQuietlyWithDatabase(form);
    const TPosition p = PlacementAt(3);
    Paste(form, SquaresText(p));
    CheckShows(form, p);
    std::set<std::string> kinds;
    for (int row = 0; row < form.StringGrid1->RowCount(); ++row) {
      const int total = std::stoi(form.StringGrid1->Cells(1, row));
      const std::optional<TColor> colour = form.StringGrid1->RowColor(row);
      QVERIFY(colour.has_value());
      if (total == 3) {
        QCOMPARE(*colour, OptimalRowColor);
        kinds.insert("optimal");
      } else if (total == 4) {
        QCOMPARE(*colour, LosesOneRowColor);
        kinds.insert("loses one");
      } else {
        QVERIFY(total >= 5);
        QCOMPARE(*colour, LosesMoreRowColor);
        kinds.insert("loses more");
      }
    }
    QCOMPARE(kinds.size(), std::size_t{3});
    QCOMPARE(form.StringGrid1->RowColor(0), std::optional<TColor>(OptimalRowColor));

    // Every move from the goal moves away from it.
    Paste(form, "44989");
    for (int row = 0; row < form.StringGrid1->RowCount(); ++row)
      QCOMPARE(form.StringGrid1->RowColor(row), std::optional<TColor>(LosesMoreRowColor));
  }

  // With no database the features that need distances say so and offer to
  // compute it; the table is not coloured as if its zeros were distances.
  void refusalsWithoutDatabase() {
    TForm1 form;
    StartWithoutDatabase(form);
    const TPosition p = PlacementAt(3);
    Paste(form, SquaresText(p));
    CheckShows(form, p);
    for (int row = 0; row < form.StringGrid1->RowCount(); ++row) QVERIFY(!form.StringGrid1->RowColor(row));
    const std::size_t steps = form.Model().History().size();
    puzzleAnswer_ = 1;
    Key(form, Qt::Key_Space);
    Key(form, Qt::Key_L);
    Key(form, Qt::Key_H);
    Key(form, Qt::Key_N, Qt::ControlModifier);
    QVERIFY(messages_.empty());
    QCOMPARE(questions_, std::vector<std::string>(5, "Расчитать базу данных?"));  // the start's, then each key's
    QVERIFY(texts_.empty());
    QVERIFY(puzzleRanges_.empty());
    QVERIFY(form.Model().HintCells().empty());
    QCOMPARE(form.Model().Position(), p);
    QCOMPARE(form.Model().History().size(), steps);
  }

  // A short file counts as loaded (start-up has said what it lacks); the line
  // then stops where the missing distances read 0.
  void shortFileCountsAsLoaded() {
    WriteDatabaseFile(DatabasePath(dir_->path()), std::vector<uint8_t>(64, 5));
    TForm1 form;
    Start(form);
    QCOMPARE(messages_.size(), std::size_t{1});
    QVERIFY(form.Model().DatabaseLoaded());
    messages_.clear();
    Paste(form, "c3 d3 e3 f3 g3 h3 c4 d4 e4 f4");
    Key(form, Qt::Key_L);
    QCOMPARE(messages_.size(), std::size_t{1});
    QVERIFY2(QString::fromStdString(messages_[0]).contains(QString::fromUtf8("неполная или повреждена")),
             messages_[0].c_str());
  }

  // While the build runs, the keys do nothing, not even in the grid. Once it
  // has finished, its last placement is on the board without an analysis;
  // the keys that play start from it.
  void keysWaitForTheBuild() {
    FakeBuild fake;
    const TPosition last = PlacementAt(2);
    fake.lastPosition = last;
    fake.write = [](const std::filesystem::path& file) { CopyFixtureDatabase(file); };
    TForm1 form(fake.Function());
    answer_ = true;
    puzzleAnswer_ = 1;
    Start(form);
    QTRY_VERIFY(QString::fromStdString(form.Caption()).startsWith(QString::fromUtf8("Создание базы")));
    QVERIFY(form.BuildRunning());
    ui::SetClipboardText("c3");
    const std::string caption = form.Caption();
    for (const auto& [key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_V, Qt::ControlModifier},
             {Qt::Key_Z, Qt::ControlModifier},
             {Qt::Key_Space, Qt::NoModifier},
             {Qt::Key_Return, Qt::NoModifier},
             {Qt::Key_L, Qt::NoModifier},
             {Qt::Key_H, Qt::NoModifier},
             {Qt::Key_N, Qt::ControlModifier},
         })
      Key(form, key, modifiers);
    QCOMPARE(form.Model().Position(), EmptyBoard);
    QCOMPARE(form.Caption(), caption);
    QVERIFY(messages_.empty());
    QVERIFY(texts_.empty());
    QVERIFY(puzzleRanges_.empty());
    QCOMPARE(beeps_, 0);
    fake.release = true;
    QTRY_VERIFY(!form.BuildRunning());
    QTRY_VERIFY(form.Model().DatabaseLoaded());
    QCOMPARE(form.Model().Position(), last);
    QVERIFY(messages_.empty());

    // Analysed at once, as after a click.
    CheckShows(form, last);
    Key(form, Qt::Key_Space);
    QCOMPARE(form.Caption(), std::string("1"));
    QCOMPARE(FixtureDistance(form.Model().Position()), 1);
    // The history starts at the build's placement.
    Key(form, Qt::Key_Z, Qt::ControlModifier);
    CheckShows(form, last);
    QVERIFY(!form.Model().CanUndo());
  }
};

}  // namespace zv

int main(int argc, char** argv) { return zv::RunWindowTests<zv::ExplorerTest>(argc, argv); }

#include "explorer_test.moc"
