// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics window shows what the record and the database give it: the
// figures, the chart of moves lost with its running mean, the recent puzzles
// (a double click plays one again), the counts per distance.

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "controller/record_texts.h"
#include "record/record_stats.h"
#include "window/platform.h"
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
