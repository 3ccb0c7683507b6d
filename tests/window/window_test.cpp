// SPDX-License-Identifier: GPL-3.0-or-later
// The window driven like a user drives it: real mouse events on the real
// widget, checked through grabbed images and the window's state.

#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "board/moves.h"
#include "board/position_index.h"
#include "controller/load_messages.h"
#include "tests/window/window_harness.h"
#include "window/draw_board.h"
#include "window/main_form.h"
#include "window/platform.h"

namespace zv {
namespace {

using ui::TColor;

constexpr TColor Light = BoardLightColor;
constexpr TColor Dark = BoardDarkColor;
constexpr TColor Red = GoalOutlineColor;
constexpr TColor Brown = PieceColor;

struct ExpectedPixel {
  int x, y;
  TColor colour;
  const char* what;
};

// The first pixel of the table that the image has in another colour, said
// with what it shows; empty when all agree.
QByteArray WrongPixel(const QImage& image, std::span<const ExpectedPixel> expected) {
  for (const ExpectedPixel& e : expected) {
    const TColor got = PixelAt(image, e.x, e.y);
    if (!(got == e.colour))
      return QByteArray(e.what) + " at (" + QByteArray::number(e.x) + ", " + QByteArray::number(e.y) + "): got " +
             Describe(got) + ", expected " + Describe(e.colour);
  }
  return {};
}

}  // namespace

class WindowTest : public WindowHarness {
  Q_OBJECT

 private:
  // A store in which the goal's successors are at distance 1 and all else 0.
  static void GiveGoalSuccessorsDistanceOne(TForm1& form) {
    QVERIFY(form.Model().Huf() != nullptr);
    TMoveList moves;
    GenerateSuccessors(GoalPosition(), moves);
    for (const TPosition& after : moves) form.Model().Huf()->SetValue(RankPosition(after), 1);
  }

 private slots:
  void init() { Init(); }
  void cleanup() { Cleanup(); }

  void layout() {
    TForm1 form;
    QCOMPARE(QString::fromStdString(form.Caption()), QStringLiteral(":)"));
    QCOMPARE(form.pos(), QPoint(503, 225));
    QCOMPARE(form.ClientArea()->size(), QSize(400, 285));
    // The menu bar above and the status line below add to it.
    QCOMPARE(form.size(), QSize(400, 285 + form.BarsHeight()));
    QCOMPARE(form.ClientArea()->pos(), QPoint(0, form.MenuBar()->height()));
    QCOMPARE(form.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(form.font().family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(form.font().pixelSize(), 11);
    QCOMPARE(QFontInfo(form.font()).family(), QStringLiteral("DejaVu Sans"));  // installed, not a substitute

    const ui::TStringGrid& grid = *form.StringGrid1;
    QCOMPARE(grid.geometry(), QRect(280, 8, 109, 265));
    QCOMPARE(grid.columnCount(), 2);
    QCOMPARE(grid.columnWidth(0), 51);
    QCOMPARE(grid.columnWidth(1), 27);
    QCOMPARE(grid.RowCount(), 50);
    QCOMPARE(grid.rowHeight(0), 16);
    QVERIFY(grid.horizontalHeader()->isHidden());
    QVERIFY(grid.verticalHeader()->isHidden());
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(grid.selectionMode(), QAbstractItemView::ContiguousSelection);
    QCOMPARE(grid.cursor().shape(), Qt::ArrowCursor);
    QVERIFY(grid.Cells(0, 0).empty());
  }

  // The five buttons of the form are there but hidden: at every zoom a press
  // where one lies reaches the board beneath as any press there does, and
  // nothing of them is painted. Button5 still starts a build when clicked.
  void hiddenButtonsLeaveTheBoardToPresses() {
    FakeBuild fake;
    TForm1 form(fake.Function());
    Start(form);
    const QImage bare = Grab(form);
    for (std::size_t i = 0; i < form.Buttons.size(); ++i) {
      QCOMPARE(form.Buttons[i]->text(), QStringLiteral("Button%1").arg(i + 1));
      QVERIFY(form.Buttons[i]->isHidden());
    }
    for (const int percent : ZoomSteps) {
      form.SetZoom(percent);
      for (const QPushButton* button : form.Buttons) {
        QVERIFY(!button->isVisible());
        const QRect place = button->geometry();
        QVERIFY(form.ClientArea()->rect().contains(place));
        const QPoint at = place.center();
        // The pixel of 100% that this one shows, and the square it lies on.
        const std::optional<TBoardGeometry::Hit> hit =
            WindowBoard.SquareAt(at.x() * 100 / percent, at.y() * 100 / percent);
        const TPosition before = form.Model().Position();
        Click(form, at);
        TPosition expected = before;
        if (hit) expected[hit->cell] = before[hit->cell] == Piece ? EmptySquare : Piece;
        if (!(form.Model().Position() == expected))
          QFAIL(QByteArray("at ") + QByteArray::number(percent) + "% a press on " + button->text().toLatin1() +
                " did not act as on the board");
      }
    }
    QCOMPARE(fake.calls.load(), 0);
    form.SetZoom(100);
    form.Model().SetPosition(EmptyBoard);
    QVERIFY(Grab(form) == bare);

    form.Buttons[4]->click();
    QTRY_COMPARE(fake.calls.load(), 1);
    QVERIFY(form.BuildRunning());
    fake.release = true;
    QTRY_VERIFY(!form.BuildRunning());
  }

  void emptyBoardPixels() {
    TForm1 form;
    Start(form);
    const QImage image = Grab(form);
    const TColor face = ui::ButtonFaceColor();
    const ExpectedPixel expected[] = {
        {30, 230, Light, "c3 is light"},
        {230, 30, Light, "h8 is light"},
        {30, 30, Dark, "c8 is dark"},
        {230, 230, Dark, "h3 is dark"},
        {70, 230, Dark, "d3 is dark"},
        {11, 211, Light, "c3's inside starts right of its border"},
        {10, 230, Dark, "c3's left border"},
        {30, 210, Dark, "c3's top border, shared with c4"},
        {30, 250, Dark, "c3's bottom border"},
        {50, 230, Dark, "border shared by c3 and d3"},
        {249, 11, Light, "h8's inside ends left of its right border"},
        {9, 100, Dark, "frame, left"},
        {100, 9, Dark, "frame, top"},
        {9, 9, Dark, "frame, top-left corner"},
        {9, 250, Dark, "frame, bottom-left corner"},
        {250, 200, Dark, "frame, right, below the outline"},
        {100, 250, Dark, "frame, bottom"},
        {8, 100, face, "nothing left of the frame"},
        {100, 8, face, "nothing above the frame"},
        {251, 200, face, "nothing right of the frame"},
        {100, 251, face, "nothing below the frame"},
        {90, 10, Red, "outline starts at e8's top-left corner"},
        {90, 30, Red, "outline down the left of e8"},
        {90, 50, Red, "outline corner below e8"},
        {110, 50, Red, "outline under e8"},
        {130, 70, Red, "outline left of f7"},
        {150, 90, Red, "outline under f7"},
        {170, 110, Red, "outline left of g6"},
        {190, 130, Red, "outline under g6"},
        {210, 150, Red, "outline left of h5"},
        {230, 170, Red, "outline under h5"},
        {250, 170, Red, "outline's bottom-right corner"},
        {250, 100, Red, "outline along the right edge"},
        {250, 10, Red, "outline's top-right corner"},
        {150, 10, Red, "outline along the top edge"},
        {250, 171, Dark, "frame again below the outline"},
        {89, 30, Light, "d8 beside the outline"},
        {91, 30, Dark, "e8 inside the outline"},
        {50, 10, Dark, "d8's top border is not red"},
    };
    const QByteArray wrong = WrongPixel(image, expected);
    QVERIFY2(wrong.isEmpty(), wrong.constData());

    // Rank labels at x = 255 beside each rank, file letters at y = 255 below
    // each file: some ink in each label's cell, none left of or above it.
    const auto inkIn = [&](QRect area) {
      int ink = 0;
      for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
          if (PixelAt(image, x, y).r < 128) ++ink;
      return ink;
    };
    for (int j = 0; j < 6; ++j) {
      QVERIFY2(inkIn(QRect(255, 20 + 40 * j, 8, 13)) > 0, "rank label");
      QCOMPARE(inkIn(QRect(252, 20 + 40 * j, 3, 13)), 0);
      QVERIFY2(inkIn(QRect(25 + 40 * j, 255, 8, 13)) > 0, "file letter");
      QCOMPARE(inkIn(QRect(25 + 40 * j, 252, 8, 3)), 0);
    }
  }

  void pieceEllipseBounds() {
    TForm1 form;
    Start(form);
    TPosition p = EmptyBoard;
    p[41] = Piece;  // h8
    form.Model().SetPosition(p);
    const QImage image = Grab(form);
    // Inside h8's borders.
    QCOMPARE(BoundsOfOther(image, QRect(211, 11, 39, 39), Light), QRect(QPoint(215, 15), QPoint(244, 44)));
    QVERIFY(PixelAt(image, 230, 30) == Brown);
    QVERIFY(PixelAt(image, 215, 30) == Dark);  // outlined with the squares' pen
    QVERIFY(PixelAt(image, 230, 44) == Dark);
  }

  // The corner rule of the canvas, on which every board pixel above rests.
  void canvasCornerRule() {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      ui::TCanvas canvas(painter, ui::WindowFont());
      canvas.SetPenColor(Red);
      canvas.SetBrushColor(Light);
      canvas.Rectangle(2, 2, 6, 6);  // 4 x 4: outline on 2 and 5, inside 3..4
      canvas.SetPenColor(Dark);
      canvas.Polyline({{10, 1}, {15, 1}, {15, 4}});  // leaves out (15, 4)
    }
    const TColor white = ui::clWhite;
    const ExpectedPixel expected[] = {
        {2, 2, Red, "the rectangle's top-left corner"},
        {5, 5, Red, "its bottom-right corner, one inside the right and bottom given"},
        {3, 4, Light, "its inside"},
        {6, 3, white, "nothing on the right given"},
        {3, 6, white, "nothing on the bottom given"},
        {10, 1, Dark, "the polyline's first point"},
        {15, 1, Dark, "its corner"},
        {15, 3, Dark, "its last segment"},
        {15, 4, white, "not its last point"},
        {9, 1, white, "nothing before its first point"},
    };
    const QByteArray wrong = WrongPixel(image, expected);
    QVERIFY2(wrong.isEmpty(), wrong.constData());
  }

  void drawBoardRestoresColours() {
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    ui::TCanvas canvas(painter, ui::WindowFont());
    canvas.SetPenColor({1, 2, 3});
    canvas.SetBrushColor({4, 5, 6});
    DrawBoard(canvas, 10, 10, 40, GoalPosition());
    QVERIFY(canvas.PenColor() == (TColor{1, 2, 3}));
    QVERIFY(canvas.BrushColor() == (TColor{4, 5, 6}));
  }

  void goalSquaresShowTheAnalysis() {
    TForm1 form;
    Start(form);
    GiveGoalSuccessorsDistanceOne(form);
    ClickCells(form, {20, 26, 27, 32, 33, 34, 38, 39, 40, 41});
    QCOMPARE(form.Model().Position(), GoalPosition());
    QCOMPARE(QString::fromStdString(form.Caption()), QStringLiteral("0"));
    const std::vector<std::string> moves = {"h5g5", "h5h4", "g6f6", "g6g5", "f7e7", "f7f6", "e8d8",
                                            "e8e7", "h6f6", "h6h4", "g7e7", "g7g5", "f8d8", "f8f6"};
    QCOMPARE(GridColumn(*form.StringGrid1, 0), moves);
    QCOMPARE(GridColumn(*form.StringGrid1, 1), std::vector<std::string>(14, "2"));
    // The grid's rows lead back to the positions their moves reach.
    for (int row = 0; row < 14; ++row)
      QCOMPARE(MoveText(GoalPosition(), form.Model().Table()[static_cast<std::size_t>(row)].after),
               form.StringGrid1->Cells(0, row));

    const auto checkNumbers = [&](const QImage& image) {
      for (int cell : {20, 26, 27, 32, 33, 39, 38})
        QVERIFY2(WhitePixelsOnPiece(image, cell) > 0, CellNames[cell].data());
      for (int cell : {34, 40, 41}) QCOMPARE(WhitePixelsOnPiece(image, cell), 0);
    };
    checkNumbers(Grab(form));
    // Uncovering or repainting the window keeps them.
    form.hide();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Repaint();
    checkNumbers(Grab(form));

    // A ninth piece: the message, the table kept, the numbers gone with the change.
    Click(form, SquareCentre(41));
    QCOMPARE(QString::fromStdString(form.Caption()), QString::fromUtf8("Число фишек не равно 10"));
    QCOMPARE(GridColumn(*form.StringGrid1, 0), moves);
    QCOMPARE(GridColumn(*form.StringGrid1, 1), std::vector<std::string>(14, "2"));
    const QImage nine = Grab(form);
    for (int cell : {20, 26, 27, 32, 33, 39, 38}) QCOMPARE(WhitePixelsOnPiece(nine, cell), 0);

    // An eleventh piece likewise.
    Click(form, SquareCentre(41));
    Click(form, SquareCentre(1));
    QCOMPARE(QString::fromUtf8(form.Caption().c_str()), QString::fromUtf8("Число фишек не равно 10"));
    QCOMPARE(form.StringGrid1->RowCount(), 14);
    QCOMPARE(beeps_, 0);
  }

  void clicksAndMargins() {
    TForm1 form;
    Start(form);
    struct Case {
      int x, y;
      int cell;  // 0: nothing toggles
    };
    const Case cases[] = {
        {5, 5, 36},    {10, 10, 36},  {0, 100, 22},  {100, 0, 38}, {249, 249, 6}, {49, 49, 36},  {50, 50, 30},
        {250, 100, 0}, {100, 250, 0}, {300, 100, 0}, {249, 0, 41}, {0, 249, 1},   {260, 260, 0}, {270, 30, 0},
    };
    for (const Case& c : cases) {
      const TPosition before = form.Model().Position();
      Click(form, QPoint(c.x, c.y));
      TPosition expected = before;
      if (c.cell != 0) expected[c.cell] = before[c.cell] == Piece ? EmptySquare : Piece;
      if (!(form.Model().Position() == expected))
        QFAIL(QByteArray("click at ") + QByteArray::number(c.x) + ", " + QByteArray::number(c.y));
    }

    // Any button counts; a double click is two presses, so it toggles twice.
    form.Model().SetPosition(EmptyBoard);
    Click(form, SquareCentre(1), Qt::RightButton, Qt::ShiftModifier);
    QCOMPARE(form.Model().Position()[1], static_cast<int32_t>(Piece));
    const TPosition before = form.Model().Position();
    QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(form, SquareCentre(2)));
    QCOMPARE(form.Model().Position(), before);
  }

  void firstStartAnsweredNo() {
    FakeBuild fake;
    TForm1 form(fake.Function());
    Start(form);
    QCOMPARE(questions_, std::vector<std::string>{"Расчитать базу данных?"});
    QCOMPARE(fake.calls.load(), 0);
    QCOMPARE(form.BaseDir(), dir_->path());
    QVERIFY(form.Model().Huf() != nullptr);
    QVERIFY(messages_.empty());
    ClickCells(form, {20, 26, 27, 32, 33, 34, 38, 39, 40, 41});
    QCOMPARE(QString::fromStdString(form.Caption()), QStringLiteral("0"));
    QCOMPARE(GridColumn(*form.StringGrid1, 1), std::vector<std::string>(14, "1"));
    QVERIFY(!std::filesystem::exists(DatabasePath(dir_->path())));
  }

  void firstStartAnsweredYes() {
    answer_ = true;
    FakeBuild fake;
    TPosition last = EmptyBoard;
    for (int cell : {1, 2, 3, 4, 5, 6, 8, 9, 10, 41}) last[cell] = Piece;
    fake.lastPosition = last;
    TForm1 form(fake.Function());
    Start(form);
    QCOMPARE(questions_.size(), std::size_t{1});
    QTRY_COMPARE(QString::fromStdString(form.Caption()), QString::fromUtf8("Создание базы (1): 0.00%   0:00:00"));
    QVERIFY(form.BuildRunning());

    // The board belongs to the build: clicks change nothing.
    const TPosition during = form.Model().Position();
    Click(form, SquareCentre(1));
    QCOMPARE(form.Model().Position(), during);
    QCOMPARE(QString::fromStdString(form.Caption()), QString::fromUtf8("Создание базы (1): 0.00%   0:00:00"));
    // And it still paints.
    QVERIFY(PixelAt(Grab(form), 30, 230) == Light);

    fake.release = true;
    QTRY_VERIFY(!form.BuildRunning());
    QCOMPARE(fake.calls.load(), 1);
    QCOMPARE(form.Model().Position(), last);
    // Left of the number the analysis writes on the piece.
    QVERIFY(PixelAt(Grab(form), 218, 30) == Brown);
    // Analysed at once, as after a click: the caption and the table are the
    // build's last placement's.
    QVERIFY(form.Model().TableIsCurrent());
    QVERIFY(!QString::fromStdString(form.Caption()).startsWith(QString::fromUtf8("Создание базы")));
    // The new file is loaded: the stand-in writes eight bytes, so it is also short.
    QVERIFY(form.Model().Huf() != nullptr);
    for (int i = 0; i < 8; ++i) QCOMPARE(form.Model().Huf()->GetValue(i), i);
    QCOMPARE(messages_.size(), std::size_t{1});
    QVERIFY(QString::fromStdString(messages_[0]).contains(QString::fromUtf8("неполная")));
  }

  void buildFailure() {
    answer_ = true;
    FakeBuild fake;
    fake.failWith = "нет места на диске";
    fake.release = true;
    TForm1 form(fake.Function());
    Start(form);
    QTRY_VERIFY(!form.BuildRunning());
    QCOMPARE(messages_, std::vector<std::string>{"Не удалось рассчитать базу данных: нет места на диске."});
    QVERIFY(form.Model().Huf() == nullptr);
    ClickCells(form, {20, 26, 27, 32, 33, 34, 38, 39, 40, 41});
    QCOMPARE(QString::fromStdString(form.Caption()), QStringLiteral("0"));
    QCOMPARE(GridColumn(*form.StringGrid1, 1), std::vector<std::string>(14, "1"));
  }

  void closingDuringBuildCancelsIt() {
    answer_ = true;
    FakeBuild fake;
    {
      TForm1 form(fake.Function());
      Start(form);
      QTRY_VERIFY(QString::fromStdString(form.Caption()).startsWith(QString::fromUtf8("Создание базы")));
      QVERIFY(form.close());
      QVERIFY(fake.returned.load());
      QVERIFY(fake.sawCancel.load());
      QVERIFY(!form.isVisible());
      QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    QVERIFY(!std::filesystem::exists(DatabasePath(dir_->path())));
    QVERIFY(messages_.empty());
  }

  void damagedFileIsReported() {
    std::vector<uint8_t> bytes(16, 3);
    bytes[5] = 200;
    WriteDatabaseFile(DatabasePath(dir_->path()), bytes);
    TForm1 form;
    Start(form);
    QVERIFY(questions_.empty());
    QCOMPARE(messages_.size(), std::size_t{1});
    const QString text = QString::fromStdString(messages_[0]);
    QVERIFY2(text.contains(QString::fromUtf8("База данных повреждена")), qPrintable(text));
    QVERIFY2(text.contains(QString::fromUtf8("первый по смещению 5 (значение 200)")), qPrintable(text));
    QVERIFY2(text.contains(QString::fromUtf8("База данных неполная: в файле 16 байт")), qPrintable(text));
    // The program goes on with what could be read.
    QVERIFY(form.Model().Huf() != nullptr);
    QCOMPARE(form.Model().Huf()->GetValue(4), 3);
    QCOMPARE(form.Model().Huf()->GetValue(5), 0);
    QVERIFY(form.isVisible());
  }

  // The menu bar lists every command of the menus with its key; entries that
  // do not work in the mode are greyed out; an entry runs its command.
  void menusListTheCommands() {
    TForm1 form;
    Start(form);
    QStringList titles;
    std::map<QString, QAction*> entries;
    for (QAction* menuAction : form.MenuBar()->actions()) {
      titles << menuAction->text();
      for (QAction* entry : menuAction->menu()->actions())
        if (!entry->isSeparator()) entries[menuAction->text() + "/" + entry->text()] = entry;
    }
    QCOMPARE(titles, QString::fromUtf8("Игра Ход Позиция Вид Справка").split(' '));
    for (const char* expected :
         {"Игра/Новая задача…\tCtrl+N", "Игра/Играть\tP", "Игра/Начать сначала\tCtrl+R", "Игра/Рассчитать базу данных…",
          "Игра/Выход\tCtrl+Q", "Ход/Отменить\tCtrl+Z", "Ход/Повторить\tCtrl+Shift+Z", "Ход/Лучший ход\tПробел",
          "Ход/Подсказка\tH", "Ход/Оптимальная линия\tL", "Позиция/Копировать\tCtrl+C", "Позиция/Вставить\tCtrl+V",
          "Позиция/Очистить доску", "Вид/Крупнее\tCtrl+=", "Вид/200%", "Справка/Правила и клавиши\tF1",
          "Справка/О программе"})
      QVERIFY2(entries.contains(QString::fromUtf8(expected)), expected);
    QVERIFY(!entries[QString::fromUtf8("Игра/Начать сначала\tCtrl+R")]->isEnabled());
    QVERIFY(entries[QString::fromUtf8("Ход/Оптимальная линия\tL")]->isEnabled());
    QVERIFY(entries[QString::fromUtf8("Вид/100%")]->isChecked());

    ClickCells(form, {1, 2, 3});
    entries[QString::fromUtf8("Позиция/Очистить доску")]->trigger();
    QCOMPARE(form.Model().Position(), EmptyBoard);
    entries[QString::fromUtf8("Ход/Отменить\tCtrl+Z")]->trigger();
    QCOMPARE(PieceCount(form.Model().Position()), 3);
    // (The offscreen screen of 800 x 600 takes 150% but not 200%.)
    entries[QString::fromUtf8("Вид/150%")]->trigger();
    QCOMPARE(form.Zoom(), 150);
    QVERIFY(entries[QString::fromUtf8("Вид/150%")]->isChecked());
    entries[QString::fromUtf8("Справка/Правила и клавиши\tF1")]->trigger();
    QCOMPARE(texts_.size(), std::size_t{1});
    entries[QString::fromUtf8("Справка/О программе")]->trigger();
    QCOMPARE(messages_.size(), std::size_t{1});
    QVERIFY(QString::fromStdString(messages_[0]).startsWith(QString::fromUtf8("Зорвентала ")));
  }

  // The status line repeats the caption in the zoom's letters, beside the
  // mode; without a database it says where to compute one.
  void statusLine() {
    TForm1 form;
    Start(form);  // answered No
    const auto label = [&form](const char* text) {
      for (QLabel* l : form.StatusBar()->findChildren<QLabel*>())
        if (l->text() == QString::fromUtf8(text)) return l;
      return static_cast<QLabel*>(nullptr);
    };
    QVERIFY(label("Анализ") != nullptr && label("Анализ")->isVisible());
    QLabel* note = label("Нет базы данных: Игра → Рассчитать базу данных…");
    QVERIFY(note != nullptr && note->isVisible());
    Click(form, SquareCentre(1));
    QLabel* status = form.StatusBar()->findChild<QLabel*>(QStringLiteral("statusText"));
    QCOMPARE(status->text(), QString::fromUtf8("Число фишек не равно 10"));
    QCOMPARE(status->text().toStdString(), form.Caption());
    QCOMPARE(status->font().pixelSize(), 11);
    form.SetZoom(300);
    QCOMPARE(status->font().pixelSize(), 33);
    QCOMPARE(form.MenuBar()->font().pixelSize(), 33);
    QCOMPARE(form.ClientArea()->size(), QSize(1200, 855));
    QCOMPARE(form.height(), 855 + form.BarsHeight());
  }

  // Игра → Рассчитать базу данных… after No: the same question, progress
  // and end as at the start.
  void buildFromTheMenu() {
    FakeBuild fake;
    TPosition last = GoalPosition();
    fake.lastPosition = last;
    TForm1 form(fake.Function());
    Start(form);
    QCOMPARE(questions_.size(), std::size_t{1});
    answer_ = true;
    QAction* build = nullptr;
    for (QAction* menuAction : form.MenuBar()->actions())
      for (QAction* entry : menuAction->menu()->actions())
        if (entry->text() == QString::fromUtf8("Рассчитать базу данных…")) build = entry;
    QVERIFY(build != nullptr);
    build->trigger();
    QCOMPARE(questions_.size(), std::size_t{2});
    QTRY_VERIFY(QString::fromStdString(form.Caption()).startsWith(QString::fromUtf8("Создание базы")));
    QVERIFY(!build->isEnabled());
    fake.release = true;
    QTRY_VERIFY(!form.BuildRunning());
    QVERIFY(build->isEnabled());
    QCOMPARE(form.Model().Position(), last);
    QVERIFY(form.Model().TableIsCurrent());
  }

  // A drag in analysis moves the piece: h5 to h4 on the goal shows that
  // placement's analysis, and Ctrl+Z takes the whole drag back.
  void dragMovesAPiece() {
    TForm1 form;
    Start(form);
    GiveGoalSuccessorsDistanceOne(form);
    ClickCells(form, {20, 26, 27, 32, 33, 34, 38, 39, 40, 41});
    QCOMPARE(QString::fromStdString(form.Caption()), QStringLiteral("0"));
    QWindow* window = form.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, InWindow(form, SquareCentre(20)));
    QCOMPARE(QString::fromStdString(form.Caption()), QString::fromUtf8("Число фишек не равно 10"));
    QTest::mouseMove(window, InWindow(form, SquareCentre(13)));
    // On its way, the piece is under the pointer.
    QVERIFY(PixelAt(Grab(form), SquareCentre(13).x(), SquareCentre(13).y()) == Brown);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, InWindow(form, SquareCentre(13)));
    TPosition moved = GoalPosition();
    moved[20] = EmptySquare;
    moved[13] = Piece;
    QCOMPARE(form.Model().Position(), moved);
    QCOMPARE(QString::fromStdString(form.Caption()), QStringLiteral("1"));
    QCOMPARE(form.StringGrid1->RowCount(), static_cast<int>(form.Model().Table().size()));
    Key(form, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.Model().Position(), GoalPosition());
    // Released on a piece: the press's removal stays, as a click.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, InWindow(form, SquareCentre(20)));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, InWindow(form, SquareCentre(27)));
    QCOMPARE(PieceCount(form.Model().Position()), 9);
    QCOMPARE(beeps_, 0);
  }

  void loadProblemTexts() {
    LoadResult missing;
    QVERIFY(LoadProblemsText(missing).empty());
    LoadResult clean;
    clean.found = true;
    clean.fileSize = static_cast<uint64_t>(PositionCount);
    QVERIFY(LoadProblemsText(clean).empty());
    LoadResult tooLong = clean;
    tooLong.fileSize += 3;
    QVERIFY(QString::fromStdString(LoadProblemsText(tooLong)).contains(QString::fromUtf8("слишком длинный")));
    LoadResult unreadable;
    unreadable.FailToRead({"cannot open %1: %2", {"x"}, EACCES});
    const QString text = QString::fromStdString(LoadProblemsText(unreadable));
    QCOMPARE(text, QString::fromUtf8("Ошибка чтения базы данных: не удалось открыть x: нет доступа.\n"));
    LoadResult damaged = clean;
    damaged.damagedCount = 2;
    damaged.firstDamagedIndex = 13;
    damaged.firstDamagedValue = 99;
    QCOMPARE(QString::fromStdString(LoadProblemsText(damaged)),
             QString::fromUtf8("База данных повреждена: байтов больше 31 — 2, первый по смещению 13 (значение 99). Эти "
                               "расстояния считаются равными 0.\nЧтобы рассчитать базу заново, удалите файл "
                               "Зорвентала.dat и запустите программу."));
  }
};

}  // namespace zv

int main(int argc, char** argv) { return zv::RunWindowTests<zv::WindowTest>(argc, argv); }

#include "window_test.moc"
