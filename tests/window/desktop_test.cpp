// SPDX-License-Identifier: GPL-3.0-or-later
// The window on the user's desktop: the entry, class and icon it is matched
// by, and its size at the desktop's scale. A scale is chosen before the
// application exists, so each is drawn by a child process of this program.

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QtTest>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/window/window_harness.h"
#include "window/main_form.h"
#include "window/platform.h"

namespace zv {
namespace {

constexpr const char* RenderArgument = "--render-window";

// The value of key in the desktop entry's main group.
QString DesktopEntryValue(const QString& key) {
  QFile file(QStringLiteral(ZV_DESKTOP_ENTRY));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString prefix = key + '=';
  for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
    if (line.startsWith(prefix)) return line.mid(prefix.size());
  return {};
}

// The child: the window as the program starts it, at zoom percent, with a
// placement three moves from the goal on the board, grabbed into out.
int RenderWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  ui::ConfigureApplication(app);
  const QString out = QString::fromLocal8Bit(argv[2]);
  const int zoom = QString::fromLatin1(argv[3]).toInt();
  TempDir dir, settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(settings.path().string()));
  std::filesystem::create_symlink(DatabasePath(NearGoalDatabaseDir()), DatabasePath(dir.path()));
  std::filesystem::current_path(dir.path());
  // A record of its own: one of the user's could bring a puzzle back into play.
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir.path() / "data").string()));

  TForm1 form;
  form.SetZoom(zoom);
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 3;
  if (!QTest::qWaitFor([&] { return !form.FirstActivation() && form.Model().DatabaseLoaded(); })) return 4;
  const TPosition placement = PlacementAt(3);
  for (int cell = FirstSquare; cell <= LastSquare; ++cell) {
    if (!IsPlayableCell(cell) || placement[cell] != Piece) continue;
    const QPoint at = SquareCentre(cell);
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      InWindow(form, QPoint(ui::Zoomed(at.x(), zoom), ui::Zoomed(at.y(), zoom))));
  }
  QTest::qWait(50);
  return Grab(form).save(out) ? 0 : 5;
}

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT

 private:
  TempDir images_;
  int rendered_ = 0;
  QHash<QString, QImage> renders_;  // by zoom and environment: each is drawn once

  // The window drawn by a child process whose environment has the variables
  // of set and none other of Qt's scaling.
  QImage Render(int zoom, const QStringList& set) {
    const QString key = QString::number(zoom) + ' ' + set.join(' ');
    if (const auto found = renders_.constFind(key); found != renders_.constEnd()) return *found;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* scaling : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                                "QT_FONT_DPI", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_USE_PHYSICAL_DPI"})
      environment.remove(QString::fromLatin1(scaling));
    for (const QString& pair : set) environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
    environment.insert(QStringLiteral("ZV_NEAR_GOAL_DIR"), QString::fromStdString(NearGoalDatabaseDir().string()));
    const QString out = QString::fromStdString((images_.path() / std::to_string(++rendered_)).string()) + ".png";
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(RenderArgument), out, QString::number(zoom)});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
      qWarning("the child drawing the window failed with status %d", child.exitCode());
      return {};
    }
    return renders_[key] = QImage(out).convertToFormat(QImage::Format_RGB32);
  }

 private slots:
  // Docks and task switchers match the window to its menu entry by these.
  void windowKnownToItsDesktopEntry() {
    QCOMPARE(QCoreApplication::applicationName(), DesktopEntryValue(QStringLiteral("StartupWMClass")));
    QCOMPARE(QCoreApplication::applicationName(), QString::fromLatin1(ui::WindowClass.data()));
    QCOMPARE(QGuiApplication::desktopFileName() + ".desktop",
             QString::fromStdString(std::filesystem::path(ZV_DESKTOP_ENTRY).filename().string()));
    QCOMPARE(DesktopEntryValue(QStringLiteral("Icon")), QGuiApplication::desktopFileName());
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(!icon.isNull());
    for (const int size : {48, 256}) QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    // Through a pixmap, as the window system gets it.
    const QImage installed =
        QPixmap::fromImage(QImage(QStringLiteral(ZV_ICON_48))).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32), installed);
  }

  // At scale 1 the window is what it was when the program turned Qt's
  // scaling off and fixed the text at 96 dots per inch.
  void scaleOneIsTheLayoutPixelForPixel() {
    const QImage unscaled =
        Render(100, {QStringLiteral("QT_ENABLE_HIGHDPI_SCALING=0"), QStringLiteral("QT_FONT_DPI=96")});
    const QImage scaleOne = Render(100, {});
    QVERIFY(!unscaled.isNull());
    QCOMPARE(scaleOne.size(), QSize(400, 285));
    QVERIFY(scaleOne == unscaled);
  }

  // The desktop's scale doubles every size, and the zoom multiplies on top.
  void scaleFactorTwoDoublesTheWindow() {
    for (const int zoom : {100, 150}) {
      const QImage one = Render(zoom, {});
      const QImage two = Render(zoom, {QStringLiteral("QT_SCALE_FACTOR=2")});
      QVERIFY(!one.isNull() && !two.isNull());
      QCOMPARE(two.size(), one.size() * 2);
    }
    // Drawn at twice the size, not enlarged: the board, its pieces, numbers
    // and labels (left of the table, which starts at x 280) are those of the
    // zoom of 200%.
    const QRect board(0, 0, 2 * 275, 2 * 285);
    QVERIFY(Render(100, {QStringLiteral("QT_SCALE_FACTOR=2")}).copy(board) == Render(200, {}).copy(board));
  }
};

}  // namespace zv

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], zv::RenderArgument) == 0) return zv::RenderWindow(argc, argv);
  return zv::RunWindowTests<zv::DesktopTest>(argc, argv);
}

#include "desktop_test.moc"
