// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The statistics window (Игра → Статистика…): the player's figures from the
// record, with a chart of the moves lost per puzzle solved and their running
// mean, and the recent puzzles, a double click on one playing it again from
// its start; on a second tab, the database's count of placements at each
// distance. It shows what it is given and reads no file itself.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "record/record_stats.h"

class QChart;
class QChartView;
class QLabel;
class QValueAxis;
class QTabWidget;
class QTableWidget;

namespace zv {

// "1:05", "12:00", "1:02:03".
std::string PlayTimeText(double seconds);
// "Лёгкая", "Средняя", "Трудная"; any other band as it is written.
std::string BandName(const std::string& band);

class TStatisticsWindow : public QDialog {
 public:
  explicit TStatisticsWindow(QWidget* parent = nullptr);

  // countsPerDistance: the placements at each distance from 0; empty while
  // no database is loaded.
  // Written at the zoom of the window it belongs to, sized for it as far as
  // the screen's available area allows; what does not fit scrolls.
  void Show(const RecordStatistics& statistics, const std::vector<int64_t>& countsPerDistance);

  // Letters and size at percent of the designed ones; Show takes the
  // zoom of the window it belongs to.
  void SetZoom(int percent);
  int Zoom() const { return zoom_; }

  // A recent puzzle double-clicked: its start's index.
  std::function<void(int32_t index)> onPlayAgain;

  QTabWidget* Tabs() const { return tabs_; }
  QLabel* Summary() const { return summary_; }
  QChartView* LostChart() const { return lostChart_; }
  QTableWidget* PerDistance() const { return perDistance_; }
  QTableWidget* PerBand() const { return perBand_; }
  QTableWidget* Recent() const { return recent_; }
  QChartView* CountsChart() const { return countsChart_; }

 private:
  void ShowLostChart(const std::vector<LostPoint>& points);
  void ShowCountsChart(const std::vector<int64_t>& counts);
  void ChartFonts(QChart& chart) const;
  QSize WantedSize() const;

  QTabWidget* tabs_ = nullptr;
  QLabel* summary_ = nullptr;
  QChartView* lostChart_ = nullptr;
  QTableWidget* perDistance_ = nullptr;
  QTableWidget* perBand_ = nullptr;
  QTableWidget* recent_ = nullptr;
  QChartView* countsChart_ = nullptr;
  std::vector<int32_t> recentIndices_;
  int zoom_ = 100;
};

// The step between the ticks of an axis of whole numbers from 0 to most: 1,
// 2 or 5 times a power of ten, with at most maxTicks steps.
int WholeTickStep(int most, int maxTicks);
// An axis from 0 to a multiple of that step at or above most (at least 1),
// with a tick at each multiple and whole-number labels.
void SetWholeNumberAxis(QValueAxis& axis, int most, int maxTicks);

}  // namespace zv
