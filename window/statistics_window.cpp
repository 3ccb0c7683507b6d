// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/statistics_window.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "controller/play_texts.h"
#include "controller/translate.h"
#include "database/difficulty.h"

namespace zv {

namespace {

// The context string here must match the one in each QT_TRANSLATE_NOOP below: the macro only marks
// a literal for extraction, and the lookup happens here at run time. A literal marked under
// another context would come out untranslated.
QString Tr(const char* text) { return QCoreApplication::translate("Statistics", text); }

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The table is returned with no parent, so the caller has to hand it to a container that takes
// ownership. It starts with zero rows; Show sets the row count on each fill.
QTableWidget* MakeTable(const QStringList& headers) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()));
  table->setHorizontalHeaderLabels(headers);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return table;
}

// The row must already exist, so setRowCount comes before this call. The table owns each item and
// deletes the one it replaces, which lets Show refill the same cells repeatedly.
void SetRow(QTableWidget* table, int row, const QStringList& cells) {
  for (int c = 0; c < cells.size(); ++c) {
    auto* item = new QTableWidgetItem(cells[c]);
    item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    table->setItem(row, c, item);
  }
}

QString Mean(double value) { return QString::number(value, 'f', 1); }

// The start as the player's clock shows it.
QString LocalTime(const std::string& iso) {
  const QDateTime time = QDateTime::fromString(Q(iso), Qt::ISODate);
  // Text that does not parse as an ISO date is shown as it was recorded rather than as an empty
  // cell.
  return time.isValid() ? time.toLocalTime().toString("yyyy-MM-dd HH:mm") : Q(iso);
}

QString Outcome(const PuzzleEntry& puzzle) {
  // The solved flag is tested first, so the state only tells apart the puzzles that were not
  // solved.
  if (puzzle.solved)
    return puzzle.movesLost == 0 ? Tr(QT_TRANSLATE_NOOP("Statistics", "решена оптимально"))
                                 : Tr(QT_TRANSLATE_NOOP("Statistics", "решена"));
  if (puzzle.state == PuzzleState::GivenUp) return Tr(QT_TRANSLATE_NOOP("Statistics", "брошена"));
  if (puzzle.state == PuzzleState::Ended) return Tr(QT_TRANSLATE_NOOP("Statistics", "не решена"));
  return Tr(QT_TRANSLATE_NOOP("Statistics", "не закончена"));
}

}  // namespace

std::string PlayTimeText(double seconds) {
  // Rounding to whole seconds comes before the split into units, so 59.6 becomes 60 and prints as
  // "1:00", never "0:60". Negative times count as zero.
  const auto whole = static_cast<long long>(std::llround(std::max(seconds, 0.0)));
  char text[40];
  if (whole >= 3600) {
    // 3723 seconds give 3723 / 3600 = 1, 3723 / 60 % 60 = 62 % 60 = 2 and 3723 % 60 = 3, hence
    // "1:02:03". Below an hour the minutes lead and are not padded.
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

// A band that ParseBand does not recognise is returned unchanged, so such a record still gets a
// readable cell. Known titles are looked up in the "Play" context, not in this window's own.
std::string BandName(const std::string& band) {
  const std::optional<Band> known = ParseBand(band);
  return known ? Translate("Play", PuzzleBandTitle(*known)) : band;
}

// Builds the widgets once and leaves them empty; Show fills them and may be called again. Widgets
// made without a parent get one when they are added to a tab widget, splitter or layout, and are
// destroyed with the dialog.
TStatisticsWindow::TStatisticsWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Tr(QT_TRANSLATE_NOOP("Statistics", "Статистика")));
  resize(760, 620);
  tabs_ = new QTabWidget;

  auto* player = new QWidget;
  summary_ = new QLabel;
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lostChart_ = new QChartView;
  lostChart_->setMinimumHeight(220);
  perDistance_ = MakeTable(
      {Tr(QT_TRANSLATE_NOOP("Statistics", "Расстояние")), Tr(QT_TRANSLATE_NOOP("Statistics", "Сыграно")),
       Tr(QT_TRANSLATE_NOOP("Statistics", "Решено")), Tr(QT_TRANSLATE_NOOP("Statistics", "Оптимально")),
       Tr(QT_TRANSLATE_NOOP("Statistics", "Потеряно ходов, в среднем")),
       Tr(QT_TRANSLATE_NOOP("Statistics", "Время, в среднем")), Tr(QT_TRANSLATE_NOOP("Statistics", "Лучшее время"))});
  perBand_ =
      MakeTable({Tr(QT_TRANSLATE_NOOP("Statistics", "Сложность")), Tr(QT_TRANSLATE_NOOP("Statistics", "Сыграно")),
                 Tr(QT_TRANSLATE_NOOP("Statistics", "Решено")), Tr(QT_TRANSLATE_NOOP("Statistics", "Оптимально")),
                 Tr(QT_TRANSLATE_NOOP("Statistics", "Потеряно ходов, в среднем")),
                 Tr(QT_TRANSLATE_NOOP("Statistics", "Время, в среднем"))});
  recent_ = MakeTable({Tr(QT_TRANSLATE_NOOP("Statistics", "Начало")), Tr(QT_TRANSLATE_NOOP("Statistics", "Расстояние")),
                       Tr(QT_TRANSLATE_NOOP("Statistics", "Сложность")), Tr(QT_TRANSLATE_NOOP("Statistics", "Ходов")),
                       Tr(QT_TRANSLATE_NOOP("Statistics", "Потеряно")), Tr(QT_TRANSLATE_NOOP("Statistics", "Время")),
                       Tr(QT_TRANSLATE_NOOP("Statistics", "Итог"))});
  recent_->setToolTip(Tr(QT_TRANSLATE_NOOP("Statistics", "Двойной щелчок — сыграть задачу заново")));
  connect(recent_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    // The table row doubles as the position in recentIndices_, which Show fills in row order.
    // Turning on sorting in this table would break that match. The callback is tested too, because
    // calling an empty std::function throws.
    if (row >= 0 && row < static_cast<int>(recentIndices_.size()) && onPlayAgain)
      onPlayAgain(recentIndices_[static_cast<std::size_t>(row)]);
  });
  auto* figures = new QTabWidget;
  figures->addTab(perDistance_, Tr(QT_TRANSLATE_NOOP("Statistics", "По расстоянию")));
  figures->addTab(perBand_, Tr(QT_TRANSLATE_NOOP("Statistics", "По сложности")));
  figures->addTab(recent_, Tr(QT_TRANSLATE_NOOP("Statistics", "Последние задачи")));
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(lostChart_);
  split->addWidget(figures);
  auto* playerLayout = new QVBoxLayout(player);
  playerLayout->addWidget(summary_);
  playerLayout->addWidget(split, 1);
  tabs_->addTab(player, Tr(QT_TRANSLATE_NOOP("Statistics", "Игрок")));

  countsChart_ = new QChartView;
  tabs_->addTab(countsChart_, Tr(QT_TRANSLATE_NOOP("Statistics", "База данных")));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  buttons->button(QDialogButtonBox::Close)->setText(Tr(QT_TRANSLATE_NOOP("Statistics", "Закрыть")));
  // The Close button has the reject role, so pressing it emits rejected, not accepted.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_, 1);
  layout->addWidget(buttons);
}

// Replaces the whole content of both tabs from the arguments. It does not make the dialog visible;
// that is left to the caller.
void TStatisticsWindow::Show(const RecordStatistics& s, const std::vector<int64_t>& countsPerDistance) {
  QString summary = Tr(QT_TRANSLATE_NOOP("Statistics", "Сыграно задач: %1, решено: %2, из них оптимально: %3.\n"))
                        .arg(s.played)
                        .arg(s.solved)
                        .arg(s.optimal);
  if (s.givenUp > 0) summary += Tr(QT_TRANSLATE_NOOP("Statistics", "Брошено нерешёнными: %1.\n")).arg(s.givenUp);
  summary += Tr(QT_TRANSLATE_NOOP("Statistics", "Оптимальных решений подряд: сейчас %1, лучшая серия %2.\n"))
                 .arg(s.currentStreak)
                 .arg(s.bestStreak);
  if (s.hardestOptimal) {
    const PuzzleEntry& h = *s.hardestOptimal;
    summary += Tr(QT_TRANSLATE_NOOP("Statistics", "Самая трудная решённая оптимально: задача %1, расстояние %2"))
                   .arg(h.index)
                   .arg(h.distance);
    // The size in bits and the band are both optional in an entry, so each adds its own piece to
    // the sentence and the full stop follows whichever were present.
    if (h.bits) summary += Tr(QT_TRANSLATE_NOOP("Statistics", ", %1 бит")).arg(*h.bits, 0, 'f', 1);
    if (h.band) summary += ", " + Q(BandName(*h.band)).toLower();
    summary += ".";
  } else {
    summary += Tr(QT_TRANSLATE_NOOP("Statistics", "Оптимально решённых задач пока нет."));
  }
  summary_->setText(summary);

  // Setting the count first creates the rows SetRow writes to, and drops surplus rows left from a
  // longer earlier fill.
  perDistance_->setRowCount(static_cast<int>(s.perDistance.size()));
  for (std::size_t k = 0; k < s.perDistance.size(); ++k) {
    const GroupFigures& g = s.perDistance[k];
    // The fastest entries are matched by distance, not by position, since a distance that was
    // played may have no entry there. In that case the last column shows a dash.
    const auto fastest = std::find_if(s.fastestPerDistance.begin(), s.fastestPerDistance.end(),
                                      [&](const PuzzleEntry& p) { return p.distance == g.distance; });
    // With nothing solved in the group the means are replaced by dashes, so that a zero is not
    // read as a perfect result.
    const bool anySolved = g.solved > 0;
    SetRow(
        perDistance_, static_cast<int>(k),
        {QString::number(g.distance), QString::number(g.played), QString::number(g.solved), QString::number(g.optimal),
         anySolved ? Mean(g.meanMovesLost) : "—", anySolved ? Q(PlayTimeText(g.meanSeconds)) : "—",
         fastest != s.fastestPerDistance.end() ? Q(PlayTimeText(fastest->seconds)) : "—"});
  }
  perBand_->setRowCount(static_cast<int>(s.perBand.size()));
  for (std::size_t k = 0; k < s.perBand.size(); ++k) {
    const GroupFigures& g = s.perBand[k];
    const bool anySolved = g.solved > 0;
    SetRow(perBand_, static_cast<int>(k),
           {Q(BandName(g.band)), QString::number(g.played), QString::number(g.solved), QString::number(g.optimal),
            anySolved ? Mean(g.meanMovesLost) : "—", anySolved ? Q(PlayTimeText(g.meanSeconds)) : "—"});
  }
  recent_->setRowCount(static_cast<int>(s.recent.size()));
  // Cleared and refilled together with the rows, so that a double click finds the index of the
  // puzzle now shown in that row.
  recentIndices_.clear();
  for (std::size_t k = 0; k < s.recent.size(); ++k) {
    const PuzzleEntry& p = s.recent[k];
    recentIndices_.push_back(p.index);
    SetRow(recent_, static_cast<int>(k),
           {LocalTime(p.started), QString::number(p.distance), p.band ? Q(BandName(*p.band)) : "—",
            QString::number(p.moves.size()), p.solved ? QString::number(p.movesLost) : "—", Q(PlayTimeText(p.seconds)),
            Outcome(p)});
  }
  ShowLostChart(s.movesLost);
  ShowCountsChart(countsPerDistance);
}

// Builds a fresh chart on each call instead of updating the old one, so no series or axes carry
// over from the previous figures.
void TStatisticsWindow::ShowLostChart(const std::vector<LostPoint>& points) {
  auto* chart = new QChart;
  chart->setTitle(points.empty() ? Tr(QT_TRANSLATE_NOOP("Statistics", "Решённых задач пока нет"))
                                 : Tr(QT_TRANSLATE_NOOP("Statistics", "Потеряно ходов в каждой решённой задаче")));
  auto* lost = new QLineSeries;
  lost->setName(Tr(QT_TRANSLATE_NOOP("Statistics", "Потеряно ходов")));
  lost->setPointsVisible(true);
  auto* mean = new QLineSeries;
  mean->setName(Tr(QT_TRANSLATE_NOOP("Statistics", "Среднее")));
  // Starting at 1 keeps the vertical range from collapsing to 0..0 when there are no points or no
  // moves were lost.
  int most = 1;
  for (std::size_t k = 0; k < points.size(); ++k) {
    // Puzzles are numbered from 1 on the axis, so the point at k = 0 is drawn at x = 1.
    lost->append(static_cast<double>(k + 1), points[k].movesLost);
    mean->append(static_cast<double>(k + 1), points[k].runningMean);
    most = std::max(most, points[k].movesLost);
  }
  chart->addSeries(lost);
  chart->addSeries(mean);
  auto* x = new QValueAxis;
  x->setTitleText(Tr(QT_TRANSLATE_NOOP("Statistics", "Задача")));
  x->setLabelFormat("%d");
  // With no points or a single one the range would be 1..0 or 1..1; the lower bound of 2 keeps it
  // at 1..2.
  x->setRange(1, std::max<double>(2, static_cast<double>(points.size())));
  auto* y = new QValueAxis;
  y->setTitleText(Tr(QT_TRANSLATE_NOOP("Statistics", "Ходов")));
  y->setLabelFormat("%d");
  y->setRange(0, most);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  // A series can be attached only to axes the chart already holds, so this follows addSeries and
  // addAxis.
  for (QLineSeries* series : {lost, mean}) {
    series->attachAxis(x);
    series->attachAxis(y);
  }
  // setChart gives the new chart to the view and releases the previous one to the caller, so it
  // must be deleted here or each call would leak a chart. It is deleted only after the swap, while
  // the view no longer uses it.
  QChart* old = lostChart_->chart();
  lostChart_->setChart(chart);
  delete old;
}

// The position in counts is the distance itself, starting from 0. An empty vector yields an empty
// chart whose title says that no database is loaded.
void TStatisticsWindow::ShowCountsChart(const std::vector<int64_t>& counts) {
  auto* chart = new QChart;
  chart->setTitle(counts.empty() ? Tr(QT_TRANSLATE_NOOP("Statistics", "База данных не загружена"))
                                 : Tr(QT_TRANSLATE_NOOP("Statistics", "Позиций на каждом расстоянии до цели")));
  chart->legend()->hide();
  auto* set = new QBarSet(Tr(QT_TRANSLATE_NOOP("Statistics", "Позиций")));
  QStringList distances;
  int64_t most = 1;
  for (std::size_t d = 0; d < counts.size(); ++d) {
    *set << static_cast<double>(counts[d]);
    // One category is added per bar in the same loop, because bars and categories are paired by
    // position.
    distances << QString::number(d);
    most = std::max(most, counts[d]);
  }
  auto* series = new QBarSeries;
  series->append(set);
  chart->addSeries(series);
  auto* x = new QBarCategoryAxis;
  x->append(distances);
  x->setTitleText(Tr(QT_TRANSLATE_NOOP("Statistics", "Расстояние")));
  auto* y = new QValueAxis;
  y->setRange(0, static_cast<double>(most));
  // Widens the range set just before to round tick values, so it has to come after setRange.
  y->applyNiceNumbers();
  y->setLabelFormat("%.0f");
  y->setTitleText(Tr(QT_TRANSLATE_NOOP("Statistics", "Позиций")));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
  // Same exchange of ownership as in ShowLostChart: the view keeps the new chart and the old one
  // is ours to delete.
  QChart* old = countsChart_->chart();
  countsChart_->setChart(chart);
  delete old;
}

}  // namespace zv
