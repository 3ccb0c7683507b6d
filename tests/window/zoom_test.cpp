// SPDX-License-Identifier: GPL-3.0-or-later
// The window on any screen: zoom, placement, start-up, help and the program's
// options, driven by real key and mouse events on the real widget.

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTextBrowser>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/position.h"
#include "controller/help_text.h"
#include "controller/load_messages.h"
#include "controller/start_options.h"
#include "tests/window/window_harness.h"
#include "window/draw_board.h"
#include "window/main_form.h"
#include "window/platform.h"
#include "window/screen_fit.h"

namespace zv {
namespace {

using ui::TColor;

// The first client pixel of the zoomed window that shows the pixel (x, y) of
// 100%, and the last one.
int FirstShowing(int x, int percent) { return (x * percent + 99) / 100; }
int LastShowing(int x, int percent) { return FirstShowing(x + 1, percent) - 1; }

QSize ClientSizeAt(int percent) { return {ui::Zoomed(400, percent), ui::Zoomed(285, percent)}; }

QString SettingsFile(const std::filesystem::path& dir) {
  return QString::fromStdString((dir / "zorventala" / "zorventala.conf").string());
}

}  // namespace

class ZoomTest : public WindowHarness {
  Q_OBJECT

 private:
  void Zoom(TForm1& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    Key(form, key, modifiers);
  }

  // Runs one test function of this program in a child process on an
  // offscreen screen of that size, with window frames, and with the variable
  // telling it what to expect; what went wrong, or empty.
  QByteArray RunOnScreen(int width, int height, const char* function, std::pair<QString, QString> expectation) {
    const std::filesystem::path config = dir_->path() / "screen.json";
    std::ofstream(config) << "{\"windowFrameMargins\": true, \"screens\": [{\"name\": \"s\", \"x\": 0, \"y\": 0, "
                             "\"width\": "
                          << width << ", \"height\": " << height
                          << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + QString::fromStdString(config.string()));
    environment.insert(expectation.first, expectation.second);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(function)});
    if (!child.waitForFinished(60000)) return QByteArray(function) + " did not finish on its screen";
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 ||
        !output.contains("PASS   : zv::ZoomTest::" + QByteArray(function) + "()"))
      return output;
    return {};
  }

 private slots:
  void init() { Init(); }
  void cleanup() { Cleanup(); }

  // Ctrl+= (or Ctrl++) and Ctrl+- step through the zooms, Ctrl+0 goes back
  // to 100%; the client area and the table follow. On a screen that takes
  // every step.
  void sizeAtEachZoomStep() {
    const QByteArray failure = RunOnScreen(1920, 1200, "sizeAtEachZoomStepOnThisScreen", {"ZV_LARGE_SCREEN", "1"});
    QVERIFY2(failure.isEmpty(), failure.constData());
  }

  void sizeAtEachZoomStepOnThisScreen() {
    if (qEnvironmentVariableIsEmpty("ZV_LARGE_SCREEN")) QSKIP("run by sizeAtEachZoomStep");
    TForm1 form;
    Start(form);
    QCOMPARE(form.Zoom(), 100);
    QCOMPARE(form.ClientArea()->size(), QSize(400, 285));
    const QSize sizes[] = {{400, 285}, {600, 428}, {800, 570}, {1000, 713}, {1200, 855}};
    for (std::size_t i = 1; i < ZoomSteps.size(); ++i) {
      Zoom(form, Qt::Key_Equal);
      const int percent = ZoomSteps[i];
      QCOMPARE(form.Zoom(), percent);
      QCOMPARE(form.ClientArea()->size(), sizes[i]);
      QCOMPARE(form.ClientArea()->size(), ClientSizeAt(percent));
      const ui::TStringGrid& grid = *form.StringGrid1;
      QCOMPARE(grid.geometry(), QRect(ui::Zoomed(280, percent), ui::Zoomed(8, percent), ui::Zoomed(109, percent),
                                      ui::Zoomed(265, percent)));
      QCOMPARE(grid.columnWidth(0), ui::Zoomed(51, percent));
      QCOMPARE(grid.columnWidth(1), ui::Zoomed(27, percent));
      QCOMPARE(grid.rowHeight(0), ui::Zoomed(16, percent));
      QCOMPARE(grid.rowHeight(49), ui::Zoomed(16, percent));
      QCOMPARE(grid.font().pixelSize(), ui::Zoomed(11, percent));
      // The drawing's font stays that of 100%: the painter scales it.
      QCOMPARE(form.font().pixelSize(), 11);
    }
    QCOMPARE(beeps_, 0);
    Zoom(form, Qt::Key_Equal);  // no step beyond 300%
    QCOMPARE(beeps_, 1);
    QCOMPARE(form.Zoom(), 300);
    Zoom(form, Qt::Key_Minus);
    QCOMPARE(form.Zoom(), 250);
    QCOMPARE(form.ClientArea()->size(), sizes[3]);
    Zoom(form, Qt::Key_0);
    QCOMPARE(form.Zoom(), 100);
    QCOMPARE(form.ClientArea()->size(), sizes[0]);
    Zoom(form, Qt::Key_Minus);  // none below 100%
    QCOMPARE(beeps_, 2);
    QCOMPARE(form.Zoom(), 100);

    // Ctrl++ as it arrives: with Shift on the main keys, alone on the keypad.
    Zoom(form, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form.Zoom(), 150);
    Zoom(form, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(form.Zoom(), 200);
    Zoom(form, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(form.Zoom(), 150);
    // Without Ctrl these keys are nothing.
    Zoom(form, Qt::Key_Equal, Qt::NoModifier);
    Zoom(form, Qt::Key_0, Qt::NoModifier);
    QCOMPARE(form.Zoom(), 150);
  }

  // A step whose window would not fit the screen's available area is greyed
  // out in the menu, and the keys beep instead of taking it: the window
  // stays inside the screen. Run on screens of each size, with frames.
  void stepsThatDoNotFitAreRefused() {
    const struct {
      int width, height;
      const char* largest;
    } screens[] = {{1366, 768, "200"}, {800, 600, "150"}, {1920, 1200, "300"}};
    for (const auto& screen : screens) {
      const QByteArray failure =
          RunOnScreen(screen.width, screen.height, "stepsThatFitThisScreen", {"ZV_EXPECT_ZOOM", screen.largest});
      QVERIFY2(failure.isEmpty(), failure.constData());
    }
  }

  void stepsThatFitThisScreen() {
    if (qEnvironmentVariableIsEmpty("ZV_EXPECT_ZOOM")) QSKIP("run by stepsThatDoNotFitAreRefused");
    const int largest = qEnvironmentVariableIntValue("ZV_EXPECT_ZOOM");
    TForm1 form;
    Start(form);
    const QRect available = form.screen()->availableGeometry();
    QMenu* view = nullptr;
    for (QAction* menu : form.MenuBar()->actions())
      if (menu->text() == QString::fromUtf8("Вид")) view = menu->menu();
    QVERIFY(view != nullptr);
    for (const int step : ZoomSteps) {
      QAction* entry = nullptr;
      for (QAction* action : view->actions())
        if (action->text() == QStringLiteral("%1%").arg(step)) entry = action;
      QVERIFY(entry != nullptr);
      QVERIFY2(entry->isEnabled() == (step <= largest), qPrintable(entry->text()));
      // A greyed-out entry does nothing when triggered.
      entry->trigger();
      QCOMPARE(form.Zoom(), std::min(step, largest));
      QVERIFY2(available.contains(form.frameGeometry()), qPrintable(QStringLiteral("at %1%").arg(form.Zoom())));
    }
    Key(form, Qt::Key_0, Qt::ControlModifier);
    for (std::size_t i = 0; ZoomSteps[i] < largest; ++i) Zoom(form, Qt::Key_Equal);
    QCOMPARE(form.Zoom(), largest);
    QCOMPARE(beeps_, 0);
    Zoom(form, Qt::Key_Equal);
    QCOMPARE(beeps_, 1);
    QCOMPARE(form.Zoom(), largest);
    QVERIFY(available.contains(form.frameGeometry()));
    // The largest step that fits is the one allowed: the next is not refused
    // for a few pixels to spare. (The frame is the one assumed or larger.)
    if (largest != ZoomSteps.back()) {
      const int next = ZoomSteps[static_cast<std::size_t>(std::find(ZoomSteps.begin(), ZoomSteps.end(), largest) -
                                                          ZoomSteps.begin() + 1)];
      const int nextHeight = ui::Zoomed(285, next) + form.BarsHeight() * next / largest;
      QVERIFY2(nextHeight + ui::AssumedFrame.height() > available.height() - 16 ||
                   ui::Zoomed(400, next) + ui::AssumedFrame.width() > available.width(),
               qPrintable(QStringLiteral("%1% refused with room to spare").arg(next)));
    }
  }

  // When the screen changes under the window (its free area, the scale), the
  // steps are checked again: a zoom that no longer fits steps down to the
  // largest that does. Here a zoom too large for the offscreen 800 x 600 is
  // set directly, then the screen says its area changed.
  void screenChangeStepsDown() {
    TForm1 form;
    Start(form);
    form.SetZoom(300);
    QCOMPARE(form.Zoom(), 300);
    emit form.screen()->availableGeometryChanged(form.screen()->availableGeometry());
    QCOMPARE(form.Zoom(), 150);
    QVERIFY(form.screen()->availableGeometry().contains(form.frameGeometry()));
    // Stepped down for this screen, not chosen: the saved zoom stays.
    QCOMPARE(QSettings(QSettings::NativeFormat, QSettings::UserScope, "zorventala", "zorventala")
                 .value("window/zoom")
                 .toInt(),
             300);
  }

  // Every press maps to the square it lands on at every zoom: the first and
  // the last pixel showing each point of 100%, margins included.
  void clicksMapAtEveryZoom() {
    TForm1 form;
    Start(form);
    for (const int percent : ZoomSteps) {
      form.SetZoom(percent);
      for (int cell = FirstSquare; cell <= LastSquare; ++cell) {
        if (!IsPlayableCell(cell)) continue;
        const int left = WindowBoard.SquareLeft(cell), top = WindowBoard.SquareTop(cell);
        const int right = left + WindowBoard.Size - 1, bottom = top + WindowBoard.Size - 1;
        const int centreX = (FirstShowing(left, percent) + LastShowing(right, percent)) / 2;
        const int centreY = (FirstShowing(top, percent) + LastShowing(bottom, percent)) / 2;
        const QPoint presses[] = {
            {centreX, centreY},
            {FirstShowing(left, percent), centreY},
            {LastShowing(right, percent), centreY},
            {centreX, FirstShowing(top, percent)},
            {centreX, LastShowing(bottom, percent)},
            {FirstShowing(left, percent), FirstShowing(top, percent)},
            {LastShowing(right, percent), LastShowing(bottom, percent)},
        };
        for (const QPoint& at : presses) {
          const TPosition before = form.Model().Position();
          Click(form, at);
          if (form.Model().Position()[cell] == before[cell])
            QFAIL(QByteArray("at ") + QByteArray::number(percent) + "% the press at " + QByteArray::number(at.x()) +
                  ", " + QByteArray::number(at.y()) + " missed " + CellNames[static_cast<std::size_t>(cell)].data());
        }
      }
      // The margins of 100%, zoomed: left of and above the board is the
      // first column and row; right of and below the last square, nothing.
      // (Not at 0, 0: to QTest, a press there means the window's centre.)
      struct Case {
        int x, y;
        int cell;  // 0: nothing toggles
      };
      const Case margins[] = {
          {1, 1, 36}, {9, 100, 22}, {100, 9, 38}, {249, 249, 6}, {250, 100, 0}, {100, 250, 0}, {270, 30, 0},
      };
      for (const Case& c : margins) {
        const TPosition before = form.Model().Position();
        const QPoint at(LastShowing(c.x, percent), LastShowing(c.y, percent));
        Click(form, at);
        TPosition expected = before;
        if (c.cell != 0) expected[c.cell] = before[c.cell] == Piece ? EmptySquare : Piece;
        if (!(form.Model().Position() == expected))
          QFAIL(QByteArray("at ") + QByteArray::number(percent) + "% the press at " + QByteArray::number(at.x()) +
                ", " + QByteArray::number(at.y()));
      }
    }
  }

  // At 200% the board is the board of 100% with every pixel doubled: each
  // square a block of 80 x 80, its inside one colour; the pieces as large
  // and where they were.
  void boardPixelsAt200() {
    TForm1 plain;
    Start(plain);
    TPosition p = EmptyBoard;
    p[41] = Piece;  // h8
    plain.Model().SetPosition(p);
    const QImage small = Grab(plain);

    TForm1 form;
    Start(form);
    form.SetZoom(200);
    form.Model().SetPosition(p);
    const QImage image = Grab(form);
    QCOMPARE(image.size(), QSize(800, 570));

    // The squares, the frame and the goal's outline, away from the piece.
    const QRect piece(2 * 211, 2 * 11, 2 * 39, 2 * 39);
    for (int y = 2 * 8; y < 2 * 252; ++y)
      for (int x = 2 * 8; x < 2 * 252; ++x) {
        if (piece.contains(x, y)) continue;
        if (!(PixelAt(image, x, y) == PixelAt(small, x / 2, y / 2)))
          QFAIL(QByteArray("at ") + QByteArray::number(x) + ", " + QByteArray::number(y) + ": " +
                Describe(PixelAt(image, x, y)) + " where 100% has " + Describe(PixelAt(small, x / 2, y / 2)));
      }
    for (int cell = FirstSquare; cell <= LastSquare; ++cell) {
      if (!IsPlayableCell(cell) || cell == 41) continue;
      const int left = 2 * WindowBoard.SquareLeft(cell), top = 2 * WindowBoard.SquareTop(cell);
      const bool light = (TBoardGeometry::Column(cell) + 5 - TBoardGeometry::RowFromTop(cell)) % 2 == 0;
      const TColor colour = light ? BoardLightColor : BoardDarkColor;
      int other = 0;
      // Inside the two-pixel borders it shares with its neighbours.
      for (int y = top + 2; y < top + 80; ++y)
        for (int x = left + 2; x < left + 80; ++x) other += PixelAt(image, x, y) == colour ? 0 : 1;
      QVERIFY2(other == 0, CellNames[static_cast<std::size_t>(cell)].data());
      for (int i = 0; i < 82; ++i) {
        QVERIFY(PixelAt(image, left + i, top) == BoardDarkColor || PixelAt(image, left + i, top) == Red());
        QVERIFY(PixelAt(image, left, top + i) == BoardDarkColor || PixelAt(image, left, top + i) == Red());
      }
    }

    // The piece on h8: (215, 15)-(245, 45) at 100%, twice that here.
    QCOMPARE(BoundsOfOther(image, piece, BoardLightColor), QRect(QPoint(430, 30), QPoint(489, 89)));
    QVERIFY(PixelAt(image, 460, 60) == PieceColor);
    QVERIFY(PixelAt(image, 430, 60) == BoardDarkColor);
    QVERIFY(PixelAt(image, 431, 60) == BoardDarkColor);  // its outline two pixels wide
    QVERIFY(PixelAt(image, 432, 60) == PieceColor);

    // The labels are drawn at the larger size, not enlarged: ink in each
    // label's doubled cell, with edges finer than two-pixel steps.
    int ink = 0;
    for (int y = 2 * 255; y < 2 * 268; ++y)
      for (int x = 2 * 25; x < 2 * 33; ++x) ink += PixelAt(image, x, y).r < 128 ? 1 : 0;
    QVERIFY(ink > 0);
  }

  // Back at 100% the window is what it was before any zoom, pixel for pixel.
  void hundredPercentUnchanged() {
    TForm1 untouched;
    Start(untouched);
    const QImage before = Grab(untouched);

    TForm1 form;
    Start(form);
    for (int percent : {150, 300, 200, 100}) form.SetZoom(percent);
    QCOMPARE(form.ClientArea()->size(), QSize(400, 285));
    QCOMPARE(form.StringGrid1->geometry(), QRect(280, 8, 109, 265));
    QCOMPARE(form.StringGrid1->font(), untouched.StringGrid1->font());
    QCOMPARE(form.StringGrid1->style(), untouched.StringGrid1->style());
    QCOMPARE(form.StringGrid1->rowHeight(0), 16);
    const QImage after = Grab(form);
    QCOMPARE(after.size(), before.size());
    QVERIFY(after == before);
  }

  // The zoom is remembered in the settings and used at the next start;
  // anything else found there means 100%.
  void zoomIsRemembered() {
    {
      TForm1 form;
      Start(form);
      Key(form, Qt::Key_Equal, Qt::ControlModifier);
      QCOMPARE(form.Zoom(), 150);
    }
    QVERIFY(QFile::exists(SettingsFile(settingsDir_->path())));
    {
      // (The offscreen screen of 800 x 600 takes 150% but not 200%.)
      TForm1 form;
      QCOMPARE(form.Zoom(), 150);
      QCOMPARE(form.ClientArea()->size(), QSize(600, 428));
      Start(form);
      QCOMPARE(Grab(form).size(), QSize(600, 428));
      Key(form, Qt::Key_0, Qt::ControlModifier);
    }
    {
      TForm1 form;
      QCOMPARE(form.Zoom(), 100);
    }
    for (const char* stored : {"175", "abc", "-100", "0", "3000"}) {
      QSettings(QSettings::NativeFormat, QSettings::UserScope, "zorventala", "zorventala")
          .setValue("window/zoom", stored);
      TForm1 form;
      QCOMPARE(form.Zoom(), 100);
      QCOMPARE(form.ClientArea()->size(), QSize(400, 285));
    }
  }

  // Where the window fits, it stays where it was put; otherwise it moves as
  // little as needed to lie inside the available area.
  void keepInsideTheAvailableArea() {
    TForm1 form;
    struct Case {
      QRect available;
      QPoint expected;
    };
    // 285 pixels of client area and the bars around it.
    const int h = form.height();
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {503, 225}},     // fits
        {{0, 0, 903, 225 + h}, {503, 225}},   // just fits
        {{0, 0, 800, 225 + h}, {400, 225}},   // too narrow: moved left
        {{0, 0, 640, 480}, {240, 480 - h}},   // moved left and up
        {{0, 40, 640, 400}, {240, 440 - h}},  // a panel above
        {{100, 0, 300, 200}, {100, 0}},       // smaller than the window: its top-left corner
        {{1920, 0, 1280, 1024}, {1920, 225}},
    };
    for (const Case& c : cases) {
      form.move(503, 225);
      form.KeepInside(c.available);
      QCOMPARE(form.pos(), c.expected);
    }
  }

  // The same with real screens: the test program itself, run on an
  // offscreen screen of each size, with window frames.
  void placementOnSmallScreens() {
    const struct {
      int width, height;
      bool fits;
    } screens[] = {{640, 480, false}, {1024, 768, true}, {300, 200, false}};
    for (const auto& screen : screens) {
      const QByteArray failure = RunOnScreen(screen.width, screen.height, "placementOnThisScreen",
                                             {"ZV_EXPECT_PLACED_AT_START", screen.fits ? "1" : "0"});
      QVERIFY2(failure.isEmpty(), failure.constData());
    }
  }

  // Run alone on whatever screen there is: the whole window, frame included,
  // lies inside the screen's available area, and at the designed place where
  // that fits.
  void placementOnThisScreen() {
    TForm1 form;
    Start(form);
    const QRect available = form.screen()->availableGeometry();
    const bool fits =
        form.frameGeometry().width() <= available.width() && form.frameGeometry().height() <= available.height();
    if (!fits) QCOMPARE(form.frameGeometry().topLeft(), available.topLeft());
    if (fits)
      QVERIFY2(available.contains(form.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                                                        .arg(form.frameGeometry().x())
                                                                        .arg(form.frameGeometry().y())
                                                                        .arg(form.frameGeometry().width())
                                                                        .arg(form.frameGeometry().height())
                                                                        .arg(available.width())
                                                                        .arg(available.height())));
    if (qgetenv("ZV_EXPECT_PLACED_AT_START") == "1") QCOMPARE(form.pos(), QPoint(503, 225));
    // Zoomed, it is kept inside as well, as far as it fits.
    form.SetZoom(200);
    if (form.frameGeometry().width() <= available.width() && form.frameGeometry().height() <= available.height())
      QVERIFY(available.contains(form.frameGeometry()));
    QVERIFY(form.frameGeometry().topLeft().x() >= available.left());
    QVERIFY(form.frameGeometry().topLeft().y() >= available.top());
  }

  // A zoom saved on a larger screen opens at the largest step that fits this
  // one, and stays saved; the help fits the screen at any zoom. Run on
  // screens of each size, as above.
  void savedZoomOnSmallerScreens() {
    const struct {
      int width, height;
      const char* expected;
    } screens[] = {{1024, 768, "200"}, {1366, 768, "200"}, {800, 600, "150"}, {1920, 1200, "300"}};
    for (const auto& screen : screens) {
      const QByteArray failure =
          RunOnScreen(screen.width, screen.height, "savedZoomOnThisScreen", {"ZV_EXPECT_ZOOM", screen.expected});
      QVERIFY2(failure.isEmpty(), failure.constData());
    }
  }

  void savedZoomOnThisScreen() {
    if (qEnvironmentVariableIsEmpty("ZV_EXPECT_ZOOM")) QSKIP("run by savedZoomOnSmallerScreens");
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "zorventala", "zorventala").setValue("window/zoom", 300);
    TForm1 form;
    Start(form);
    QCOMPARE(form.Zoom(), qEnvironmentVariableIntValue("ZV_EXPECT_ZOOM"));
    const QRect available = form.screen()->availableGeometry();
    QVERIFY(available.contains(form.frameGeometry()));
    QCOMPARE(QSettings(QSettings::NativeFormat, QSettings::UserScope, "zorventala", "zorventala")
                 .value("window/zoom")
                 .toInt(),
             300);

    // At 300% on this screen the help's window lies inside it, its Закрыть
    // button included.
    form.SetZoom(300);
    ui::SetDialogHooks({});
    Key(form, Qt::Key_F1);
    QDialog* help = form.findChild<QDialog*>(QStringLiteral("help"));
    QVERIFY(help != nullptr);
    QTRY_VERIFY(help->isVisible());
    QVERIFY2(available.contains(help->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                       .arg(help->frameGeometry().x())
                                                                       .arg(help->frameGeometry().y())
                                                                       .arg(help->frameGeometry().width())
                                                                       .arg(help->frameGeometry().height())));
    help->close();
  }

  // F1 shows every key and mouse action, by mode, zoom included; in a window
  // of its own when no hook takes it.
  void f1OpensTheHelp() {
    TForm1 form;
    Start(form);
    Key(form, Qt::Key_F1);
    QCOMPARE(texts_.size(), std::size_t{1});
    QCOMPARE(texts_[0].first, std::string(HelpTitle));
    const QString html = QString::fromStdString(texts_[0].second);
    const char* inputs[] = {
        // analysis
        "щелчок по полю",
        "двойной щелчок по строке",
        "Enter",
        "Пробел",
        "Ctrl+Z",
        "Ctrl+Shift+Z",
        "Ctrl+Y",
        "<b>L</b>",
        "<b>H</b>",
        "Ctrl+C",
        "Ctrl+V",
        "Ctrl+N",
        // play
        "<b>P</b>",
        "перетаскивание",
        "щелчок по фишке и затем по полю",
        "стрелки",
        "Esc",
        "Ctrl+R",
        // the window
        "Ctrl+=",
        "Ctrl++",
        "Ctrl+-",
        "Ctrl+0",
        "F1",
    };
    for (const char* input : inputs) QVERIFY2(html.contains(QString::fromUtf8(input)), input);
    QCOMPARE(form.Model().Position(), EmptyBoard);

    // With no hook, a window beside the main one; F1 again brings up the same.
    ui::SetDialogHooks({});
    Key(form, Qt::Key_F1);
    QDialog* help = form.findChild<QDialog*>(QStringLiteral("help"));
    QVERIFY(help != nullptr);
    QTRY_VERIFY(help->isVisible());
    QCOMPARE(help->windowTitle(), QString::fromUtf8("Справка"));
    QVERIFY(help->findChild<QTextBrowser*>()->toPlainText().contains(QStringLiteral("Ctrl+0")));
    help->close();
    Key(form, Qt::Key_F1);
    QCOMPARE(form.findChildren<QDialog*>(QStringLiteral("help")).size(), 1);
    QTRY_VERIFY(help->isVisible());
    help->close();
  }

  // The window is on screen, painted, before start-up asks or loads
  // anything.
  void startUpComesAfterThePaint() {
    TForm1 form;
    std::vector<bool> paintedWhenAsked;
    ui::SetDialogHooks({
        .confirm =
            [&](std::string_view) {
              paintedWhenAsked.push_back(form.Painted());
              return false;
            },
        .message = [this](std::string_view text) { messages_.emplace_back(text); },
        .beep = [this] { ++beeps_; },
    });
    Start(form);
    QCOMPARE(paintedWhenAsked, std::vector<bool>{true});
  }

  // With a database directory set (the menu entry's --user-data), start-up
  // creates it and looks there, not in the current directory.
  void databaseDirectory() {
    const std::filesystem::path dir = dir_->path() / "data" / "zorventala";
    {
      TForm1 form;
      form.SetDatabaseDirectory(dir);
      Start(form);
      QVERIFY(std::filesystem::is_directory(dir));
      QCOMPARE(form.BaseDir(), dir);
      QCOMPARE(questions_.size(), std::size_t{1});
      QVERIFY(messages_.empty());
    }
    // A file there is loaded without a question; one in the current
    // directory is not looked at.
    WriteDatabaseFile(DatabasePath(dir), std::vector<uint8_t>(16, 2));
    questions_.clear();
    {
      TForm1 form;
      form.SetDatabaseDirectory(dir);
      Start(form);
      QVERIFY(questions_.empty());
      QVERIFY(form.Model().DatabaseLoaded());
      QCOMPARE(form.Model().Huf()->GetValue(3), 2);
    }
    // Where it cannot be made, the message says so and start-up goes on.
    std::ofstream(dir_->path() / "plain-file") << "x";
    messages_.clear();
    questions_.clear();
    {
      TForm1 form;
      form.SetDatabaseDirectory(dir_->path() / "plain-file" / "zorventala");
      Start(form);
      QVERIFY(!messages_.empty());  // and that the file cannot be read
      QVERIFY2(QString::fromStdString(messages_[0]).startsWith(QString::fromUtf8("Не удалось создать папку")),
               messages_[0].c_str());
      QCOMPARE(questions_.size(), std::size_t{1});
    }
  }

  void commandLine() {
    struct Case {
      std::vector<std::string> args;
      bool help, version, userData, error;
    };
    const Case cases[] = {
        {{}, false, false, false, false},
        {{"--user-data"}, false, false, true, false},
        {{"--version"}, false, true, false, false},
        {{"--help"}, true, false, false, false},
        {{"-h", "--user-data"}, true, false, true, false},
        {{"--user-data", "extra"}, false, false, true, true},
        {{"--dir"}, false, false, false, true},
    };
    for (const Case& c : cases) {
      const WindowOptions options = ParseWindowOptions(c.args);
      QCOMPARE(options.help, c.help);
      QCOMPARE(options.version, c.version);
      QCOMPARE(options.userData, c.userData);
      QCOMPARE(!options.error.empty(), c.error);
    }
    QCOMPARE(UserDataDirectory("/x/data", "/home/u"), std::optional<std::filesystem::path>("/x/data/zorventala"));
    QCOMPARE(UserDataDirectory(nullptr, "/home/u"),
             std::optional<std::filesystem::path>("/home/u/.local/share/zorventala"));
    QCOMPARE(UserDataDirectory("", "/home/u"), std::optional<std::filesystem::path>("/home/u/.local/share/zorventala"));
    QCOMPARE(UserDataDirectory("relative", "/home/u"),
             std::optional<std::filesystem::path>("/home/u/.local/share/zorventala"));
    QCOMPARE(UserDataDirectory(nullptr, nullptr), std::optional<std::filesystem::path>());
    QCOMPARE(UserDataDirectory(nullptr, ""), std::optional<std::filesystem::path>());
  }

 private:
  static TColor Red() { return GoalOutlineColor; }
};

}  // namespace zv

int main(int argc, char** argv) { return zv::RunWindowTests<zv::ZoomTest>(argc, argv); }

#include "zoom_test.moc"
