// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+N's dialog: the distance and the band asked together, both remembered
// in the window's settings, and the new puzzle drawn in that band, in play.

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/position_index.h"
#include "controller/play_texts.h"
#include "database/difficulty.h"
#include "tests/distance_fixture.h"
#include "tests/window/window_harness.h"
#include "window/main_form.h"
#include "window/platform.h"

namespace zv {
namespace {

Band BandOfStart(const TForm1& form) { return MeasureDifficulty(form.Game().StartPosition(), FixtureBytes()).band; }

// The place of a band in the dialog's list.
int ChoiceOf(Band band) {
  for (std::size_t k = 0; k < PuzzleBandChoices.size(); ++k)
    if (PuzzleBandChoices[k] == band) return static_cast<int>(k);
  qFatal("band not offered");
}

// What the real dialog showed.
struct Shown {
  int value = 0, minimum = 0, maximum = 0;
  std::vector<std::string> bands;
  std::string band;
};

}  // namespace

class NewPuzzleTest : public WindowHarness {
  Q_OBJECT

 private:
  // Ctrl+N with the real dialog on screen: what it shows, then `answer` fills
  // it in and closes it.
  Shown CtrlNWithTheDialog(TForm1& form, const std::function<void(ui::TNumberAndChoiceDialog&)>& answer) {
    ui::DialogHooks hooks = AnsweringHooks();
    hooks.askNumberAndChoice = nullptr;
    ui::SetDialogHooks(hooks);
    Shown shown;
    bool answered = false;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = dynamic_cast<ui::TNumberAndChoiceDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || answered) return;
      answered = true;
      shown.value = dialog->NumberBox()->value();
      shown.minimum = dialog->NumberBox()->minimum();
      shown.maximum = dialog->NumberBox()->maximum();
      for (int k = 0; k < dialog->ChoiceBox()->count(); ++k)
        shown.bands.push_back(dialog->ChoiceBox()->itemText(k).toStdString());
      shown.band = dialog->ChoiceBox()->currentText().toStdString();
      answer(*dialog);
    });
    poll.start();
    Key(form, Qt::Key_N, Qt::ControlModifier);
    poll.stop();
    ui::SetDialogHooks(AnsweringHooks());
    if (!answered) qFatal("Ctrl+N showed no dialog");
    return shown;
  }

  static void Answer(ui::TNumberAndChoiceDialog& dialog, int distance, Band band) {
    dialog.NumberBox()->selectAll();
    QTest::keyClicks(dialog.NumberBox(), QString::number(distance));
    dialog.ChoiceBox()->setCurrentIndex(ChoiceOf(band));
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }

 private slots:
  void init() { Init(); }
  void cleanup() { Cleanup(); }

  // The dialog lists the bands with "Любая" chosen at first. A band chosen
  // there draws the puzzle in it, and the next dialog shows the distance and
  // the band again, in this window and in the next one; a cancelled dialog
  // changes nothing.
  void bandChoiceAndItsMemory() {
    {
      TForm1 form;
      StartWithDatabase(form);
      const Shown first = CtrlNWithTheDialog(form, [](ui::TNumberAndChoiceDialog& d) { Answer(d, 3, Band::Hard); });
      QCOMPARE(first.value, FirstPuzzleDistance);
      QCOMPARE(first.minimum, 1);
      QCOMPARE(first.maximum, int{NearGoalBackground});
      QCOMPARE(first.bands, (std::vector<std::string>{"Лёгкая", "Средняя", "Трудная", "Любая"}));
      QCOMPARE(first.band, std::string("Любая"));
      QVERIFY(form.Playing());
      QCOMPARE(form.Game().StartDistance(), 3);
      QCOMPARE(BandOfStart(form), Band::Hard);

      const TPosition start = form.Game().StartPosition();
      const Shown again = CtrlNWithTheDialog(form, [](ui::TNumberAndChoiceDialog& d) { d.reject(); });
      QCOMPARE(again.value, 3);
      QCOMPARE(again.band, std::string("Трудная"));
      QCOMPARE(form.Game().StartPosition(), start);
      QCOMPARE(form.Game().MovesPlayed(), 0);
    }
    TForm1 next;
    StartWithDatabase(next);
    const Shown remembered = CtrlNWithTheDialog(next, [](ui::TNumberAndChoiceDialog& d) { Answer(d, 2, Band::Easy); });
    QCOMPARE(remembered.value, 3);
    QCOMPARE(remembered.band, std::string("Трудная"));
    QCOMPARE(next.Game().StartDistance(), 2);
    QCOMPARE(BandOfStart(next), Band::Easy);
    QVERIFY(messages_.empty());
  }

  // Every draw falls in the band asked for, at every distance whose bands
  // the fixture holds exactly; "Любая" draws at the distance alone.
  void drawsInTheBandAskedFor() {
    TForm1 form;
    StartWithDatabase(form);
    ui::NumberAndChoice last{FirstPuzzleDistance, ChoiceOf(Band::None)};
    for (const Band band : PuzzleBandChoices)
      for (const int distance : {1, 2, 3, 4})
        for (int draw = 0; draw < 3; ++draw) {
          puzzleAnswer_ = distance;
          puzzleBandAnswer_ = ChoiceOf(band);
          Key(form, Qt::Key_N, Qt::ControlModifier);
          QVERIFY(form.Playing());
          QCOMPARE(FixtureDistance(form.Game().StartPosition()), distance);
          if (band != Band::None) QCOMPARE(BandOfStart(form), band);
          QCOMPARE(puzzleShown_.back(), last);
          last = {distance, ChoiceOf(band)};
        }
    QVERIFY(messages_.empty());
  }

  // The review's "Новая задача" draws at the puzzle's distance in the band
  // last asked for.
  void reviewsNewPuzzleKeepsTheBand() {
    TForm1 form;
    StartWithDatabase(form);
    puzzleAnswer_ = 2;
    puzzleBandAnswer_ = ChoiceOf(Band::Medium);
    Key(form, Qt::Key_N, Qt::ControlModifier);
    TPosition p = form.Game().StartPosition();
    choiceAnswer_ = 0;
    for (int d = 2; d > 0; --d) {
      const SquareMove m = OptimalMoveFrom(p);
      ApplyMove(p, m);
      Click(form, SquareCentre(m.from));
      Click(form, SquareCentre(m.to));
    }
    QCOMPARE(choices_.size(), std::size_t{1});
    QVERIFY(form.Playing());
    QCOMPARE(form.Game().MovesPlayed(), 0);
    QCOMPARE(FixtureDistance(form.Game().StartPosition()), 2);
    QCOMPARE(BandOfStart(form), Band::Medium);
    QCOMPARE(puzzleShown_.size(), std::size_t{1});
  }

  // Where the bands are unknown (beyond distance 21, as the fixture's
  // background is) a band is refused with a message, any band is drawn.
  void bandUnknownAtDistance() {
    TForm1 form;
    StartWithDatabase(form);
    const TPosition before = form.Model().Position();
    puzzleAnswer_ = NearGoalBackground;
    puzzleBandAnswer_ = ChoiceOf(Band::Easy);
    Key(form, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(messages_, std::vector<std::string>{"Задачу такой сложности на расстоянии 31 найти не удалось."});
    QVERIFY(!form.Playing());
    QCOMPARE(form.Model().Position(), before);
    puzzleBandAnswer_ = ChoiceOf(Band::None);
    Key(form, Qt::Key_N, Qt::ControlModifier);
    QVERIFY(form.Playing());
    QCOMPARE(FixtureDistance(form.Game().StartPosition()), int{NearGoalBackground});
  }

  // What the settings hold is shown as far as it makes sense: a distance
  // beyond the database's at its largest, anything unknown as the defaults.
  void rememberedValuesAsShown() {
    struct Case {
      QVariant distance, band;
      ui::NumberAndChoice shown;
    };
    const std::vector<Case> cases = {
        {QVariant(), QVariant(), {FirstPuzzleDistance, ChoiceOf(Band::None)}},
        {4, "medium", {4, ChoiceOf(Band::Medium)}},
        {99, "hard", {int{NearGoalBackground}, ChoiceOf(Band::Hard)}},
        {-5, "any", {1, ChoiceOf(Band::None)}},
        {"seven", "Трудная", {FirstPuzzleDistance, ChoiceOf(Band::None)}},
    };
    for (const Case& c : cases) {
      {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "zorventala", "zorventala");
        settings.clear();
        if (c.distance.isValid()) settings.setValue("puzzle/distance", c.distance);
        if (c.band.isValid()) settings.setValue("puzzle/band", c.band);
      }
      TForm1 form;
      StartWithDatabase(form);
      puzzleShown_.clear();
      Key(form, Qt::Key_N, Qt::ControlModifier);  // cancelled
      QCOMPARE(puzzleShown_, std::vector<ui::NumberAndChoice>{c.shown});
    }
  }

 private:
  static SquareMove OptimalMoveFrom(const TPosition& p) {
    if (const std::optional<SquareMove> move = FixtureMoveTo(p, FixtureDistance(p) - 1)) return *move;
    qFatal("no optimal move");
  }
};

}  // namespace zv

int main(int argc, char** argv) { return zv::RunWindowTests<zv::NewPuzzleTest>(argc, argv); }

#include "new_puzzle_test.moc"
