// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics window shows what the record and the database give it: the
// figures, the chart of moves lost with its running mean, the recent puzzles
// (a double click plays one again), the counts per distance.

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "controller/record_texts.h"
#include "record/record_stats.h"
#include "window/platform.h"
#include "window/screen_fit.h"
#include "window/statistics_window.h"

namespace zv {

namespace {

PuzzleEntry Puzzle(int32_t index, int distance, bool solved, int lost, double seconds) {
  PuzzleEntry p;
  p.index = index;
  p.distance = distance;
  p.solved = solved;
  p.movesLost = lost;
  p.seconds = seconds;
  p.started = "2026-05-01T18:00:00Z";
  p.state = PuzzleState::Ended;
  return p;
}

RecordStatistics SomeStatistics() {
  RecordStatistics s;
  s.played = 5;
  s.solved = 4;
  s.optimal = 2;
  s.currentStreak = 1;
  s.bestStreak = 2;
  s.perDistance = {{5, "", 3, 2, 1, 1.5, 65}, {7, "", 2, 2, 1, 0.5, 3725}};
  s.perBand = {{0, "hard", 2, 2, 1, 0.5, 100}};
  PuzzleEntry hardest = Puzzle(777, 7, true, 0, 90);
  hardest.bits = 31.25;
  hardest.band = "hard";
  s.hardestOptimal = hardest;
  s.fastestPerDistance = {Puzzle(11, 5, true, 0, 40)};
  s.recent = {Puzzle(501, 7, true, 1, 100), Puzzle(502, 5, false, 2, 20)};
  s.recent[1].state = PuzzleState::Closed;
  s.movesLost = {{1, 0, 0}, {2, 3, 1.5}, {3, 0, 1}, {4, 1, 1}};
  return s;
}

QString Cell(const QTableWidget* table, int row, int column) { return table->item(row, column)->text(); }

}  // namespace

class StatisticsTest : public QObject {
  Q_OBJECT

 private slots:
  void figuresTablesAndSummary() {
    TStatisticsWindow window;
    window.Show(SomeStatistics(), {});
    QCOMPARE(window.Tabs()->count(), 2);
    QCOMPARE(window.Tabs()->tabText(0), QString("Игрок"));
    QCOMPARE(window.Tabs()->tabText(1), QString("База данных"));
    const QString summary = window.Summary()->text();
    QVERIFY2(summary.contains("Сыграно задач: 5, решено: 4, из них оптимально: 2"), qPrintable(summary));
    QVERIFY2(summary.contains("сейчас 1, лучшая серия 2"), qPrintable(summary));
    QVERIFY2(summary.contains("задача 777, расстояние 7, 31.3 бит, трудная"), qPrintable(summary));

    QCOMPARE(window.PerDistance()->rowCount(), 2);
    QCOMPARE(Cell(window.PerDistance(), 0, 0), QString("5"));
    QCOMPARE(Cell(window.PerDistance(), 0, 4), QString("1.5"));
    QCOMPARE(Cell(window.PerDistance(), 0, 5), QString("1:05"));
    QCOMPARE(Cell(window.PerDistance(), 0, 6), QString("0:40"));
    QCOMPARE(Cell(window.PerDistance(), 1, 5), QString("1:02:05"));
    QCOMPARE(Cell(window.PerDistance(), 1, 6), QString("—"));  // none solved faster: none listed
    QCOMPARE(Cell(window.PerBand(), 0, 0), QString("Трудная"));
    QCOMPARE(Cell(window.Recent(), 0, 6), QString("решена"));
    QCOMPARE(Cell(window.Recent(), 1, 4), QString("—"));  // unsolved: no moves lost yet
    QCOMPARE(Cell(window.Recent(), 1, 6), QString("не закончена"));

    // Shown again with nothing recorded: no row of before is left.
    window.Show({}, {});
    QCOMPARE(window.PerDistance()->rowCount(), 0);
    QCOMPARE(window.Recent()->rowCount(), 0);
    QVERIFY(window.Summary()->text().contains("Оптимально решённых задач пока нет"));
  }

  void lostChartWithRunningMean() {
    TStatisticsWindow window;
    const RecordStatistics s = SomeStatistics();
    window.Show(s, {});
    const QList<QAbstractSeries*> series = window.LostChart()->chart()->series();
    QCOMPARE(series.size(), 2);
    const auto* lost = qobject_cast<QLineSeries*>(series[0]);
    const auto* mean = qobject_cast<QLineSeries*>(series[1]);
    QVERIFY(lost != nullptr && mean != nullptr);
    QCOMPARE(lost->count(), 4);
    QCOMPARE(lost->at(1), QPointF(2, 3));
    QCOMPARE(mean->at(1), QPointF(2, 1.5));
    QCOMPARE(mean->at(3), QPointF(4, 1));
  }

  // Both axes of the moves-lost chart count whole things: they run from 0
  // to a multiple of a whole step (1, 2, 5, 10, ...), a tick on each
  // multiple, labelled without fractions; every puzzle's point lies on a
  // whole number inside them.
  void lostChartHasWholeNumberAxes() {
    struct Case {
      int puzzles, mostLost;
      int xTop, xTicks, yTop, yTicks;
    };
    const Case cases[] = {
        {0, 0, 1, 2, 1, 2},       // nothing solved yet: one step each
        {4, 3, 5, 6, 3, 4},       // a tick per puzzle and per move, and one beyond the last puzzle
        {9, 10, 10, 11, 10, 11},  // as many as ten steps of one
        {11, 2, 12, 7, 2, 3},     // then steps of two
        {37, 14, 40, 9, 14, 8},   // five, two
        {250, 0, 300, 7, 1, 2},   // fifty; none lost
    };
    for (const Case& c : cases) {
      RecordStatistics s;
      for (int k = 0; k < c.puzzles; ++k) s.movesLost.push_back({k + 1, k == c.puzzles / 2 ? c.mostLost : 0, 0.5});
      TStatisticsWindow window;
      window.Show(s, {});
      QChart* chart = window.LostChart()->chart();
      const QList<QAbstractAxis*> xs = chart->axes(Qt::Horizontal), ys = chart->axes(Qt::Vertical);
      QCOMPARE(xs.size(), 1);
      QCOMPARE(ys.size(), 1);
      const QString where = QStringLiteral("%1 puzzles, %2 lost").arg(c.puzzles).arg(c.mostLost);
      const auto check = [&](QAbstractAxis* abstract, int top, int ticks) {
        auto* axis = qobject_cast<QValueAxis*>(abstract);
        QVERIFY2(axis != nullptr, qPrintable(where));
        QCOMPARE(axis->labelFormat(), QStringLiteral("%d"));
        QCOMPARE(axis->tickType(), QValueAxis::TicksFixed);
        QCOMPARE(axis->min(), 0.0);
        QVERIFY2(axis->max() == top, qPrintable(where + QStringLiteral(": top %1").arg(axis->max())));
        QVERIFY2(axis->tickCount() == ticks, qPrintable(where + QStringLiteral(": %1 ticks").arg(axis->tickCount())));
        QCOMPARE(axis->minorTickCount(), 0);
        // The ticks, evenly spaced, fall on whole numbers.
        QCOMPARE(top % (ticks - 1), 0);
      };
      check(xs[0], c.xTop, c.xTicks);
      check(ys[0], c.yTop, c.yTicks);
      const auto* lost = qobject_cast<QLineSeries*>(chart->series()[0]);
      for (const QPointF& point : lost->points()) {
        QCOMPARE(point.x(), std::round(point.x()));
        QCOMPARE(point.y(), std::round(point.y()));
        QVERIFY(point.x() <= c.xTop && point.y() <= c.yTop);
      }
    }
    QCOMPARE(WholeTickStep(1000, 10), 100);
    QCOMPARE(WholeTickStep(1001, 10), 200);
    QCOMPARE(WholeTickStep(5, 1), 5);
  }

  // The window follows the zoom: its letters, and its size as far as the
  // screen's available area allows (the offscreen screen is 800 x 600);
  // beyond that it is no larger than the screen, and its tabs scroll.
  void followsTheZoomAndFitsTheScreen() {
    for (const int percent : {100, 150, 300}) {
      TStatisticsWindow window;
      window.SetZoom(percent);
      window.Show(SomeStatistics(), {1, 9, 70, 300});
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      QCOMPARE(window.Zoom(), percent);
      QCOMPARE(window.font().pixelSize(), ui::Zoomed(11, percent));
      QCOMPARE(window.Recent()->font().pixelSize(), ui::Zoomed(11, percent));
      QCOMPARE(window.Recent()->horizontalHeader()->font().pixelSize(), ui::Zoomed(11, percent));
      for (QAbstractAxis* axis : window.LostChart()->chart()->axes())
        QCOMPARE(axis->labelsFont().pixelSize(), ui::Zoomed(11, percent));
      const QRect available = window.screen()->availableGeometry();
      QVERIFY2(available.contains(window.frameGeometry()),
               qPrintable(QStringLiteral("at %1%: %2x%3").arg(percent).arg(window.width()).arg(window.height())));
      const QSize wanted(ui::Zoomed(760, percent), ui::Zoomed(620, percent));
      if (wanted.width() + ui::AssumedFrame.width() <= available.width() &&
          wanted.height() + ui::AssumedFrame.height() <= available.height())
        QCOMPARE(window.size(), wanted);
      auto* close = window.findChild<QDialogButtonBox*>();
      QVERIFY(close != nullptr && close->isVisible());
      QVERIFY(window.rect().contains(QRect(close->mapTo(&window, QPoint(0, 0)), close->size())));
    }
  }

  void doubleClickPlaysARecentPuzzleAgain() {
    TStatisticsWindow window;
    window.Show(SomeStatistics(), {});
    std::optional<int32_t> asked;
    window.onPlayAgain = [&](int32_t index) { asked = index; };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Tabs()->setCurrentIndex(0);
    QTableWidget* recent = window.Recent();
    // The list is on its own tab of the figures.
    for (QWidget* w = recent->parentWidget(); w != nullptr; w = w->parentWidget())
      if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs != nullptr && tabs != window.Tabs())
        tabs->setCurrentWidget(recent);
    QTRY_VERIFY(recent->isVisible());
    const QRect cell = recent->visualItemRect(recent->item(1, 0));
    // A double click reaches a view as a press, a release, then the double click.
    QTest::mouseClick(recent->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(recent->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(asked, std::optional<int32_t>(502));
  }

  void databaseCountsPerDistance() {
    TStatisticsWindow window;
    window.Show({}, {1, 9, 70, 300});
    const QList<QAbstractSeries*> series = window.CountsChart()->chart()->series();
    QCOMPARE(series.size(), 1);
    const auto* bars = qobject_cast<QAbstractBarSeries*>(series[0]);
    QVERIFY(bars != nullptr);
    QCOMPARE(bars->barSets().size(), 1);
    QCOMPARE(bars->barSets()[0]->count(), 4);
    QCOMPARE(bars->barSets()[0]->at(3), 300.0);
    window.Show({}, {});
    QCOMPARE(window.CountsChart()->chart()->title(), QString("База данных не загружена"));
  }

  void timeTexts() {
    QCOMPARE(PlayTimeText(0), std::string("0:00"));
    QCOMPARE(PlayTimeText(59.6), std::string("1:00"));
    QCOMPARE(PlayTimeText(3599), std::string("59:59"));
    QCOMPARE(PlayTimeText(3600), std::string("1:00:00"));
    QCOMPARE(BandName("medium"), std::string("Средняя"));
  }

  // Each fault the window may meet has its own sentence naming the file.
  void recordProblemTexts() {
    const RecordFault faults[] = {RecordFault::Damaged,   RecordFault::Foreign,  RecordFault::Newer,
                                  RecordFault::Locked,    RecordFault::ReadOnly, RecordFault::WriteFailed,
                                  RecordFault::CannotOpen};
    std::vector<std::string> texts;
    for (const RecordFault fault : faults) {
      const std::string text = RecordProblemText({fault, "detail"}, "/home/u/record.sqlite");
      QVERIFY2(text.find("/home/u/record.sqlite") != std::string::npos, text.c_str());
      QVERIFY2(std::find(texts.begin(), texts.end(), text) == texts.end(), text.c_str());
      texts.push_back(text);
    }
    QVERIFY(RecordProblemText({}, "/home/u/record.sqlite").empty());
  }
};

}  // namespace zv

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  zv::ui::ConfigureApplication(app);
  zv::StatisticsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "statistics_test.moc"
