// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/main_form.h"

#include <sys/stat.h>

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaObject>
#include <QPalette>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTranslator>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "app/version.h"
#include "controller/help_text.h"
#include "controller/startup.h"
#include "controller/translate.h"
#include "window/draw_board.h"
#include "window/play_view.h"
#include "window/statistics_window.h"

namespace zv {

namespace {

// A text of the logic's tables, in the language shown.
QString Translated(const char* context, std::string_view text) {
  // The view need not end in a null character, which translate() requires, so it is copied; the
  // copy lives until the call returns.
  return QCoreApplication::translate(context, std::string(text).c_str());
}

// The key as the table of commands spells it: Return and the keypad's Enter
// alike, the keypad's keys as the main ones.
std::string KeyText(int key, Qt::KeyboardModifiers shift) {
  if (key == Qt::Key_Return) key = Qt::Key_Enter;
  // The mask drops the keypad's modifier, which would otherwise become part of the text.
  const Qt::KeyboardModifiers held =
      shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // Portable text does not change with the language or the desktop, so it can be compared with the
  // table: Ctrl with Return gives "Ctrl+Enter".
  return QKeySequence(QKeyCombination(held, static_cast<Qt::Key>(key)))
      .toString(QKeySequence::PortableText)
      .toStdString();
}

// The largest zoom step whose window fits the screen's free area, frame and
// all, but no larger than wanted.
int LargestFittingZoom(int wanted, int barsHeight) {
  // With no screen to measure, the wanted zoom is taken as it is.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return wanted;
  constexpr int FrameWidth = 16, FrameHeight = 48;  // what the desktop adds around the window, at most
  const QRect available = screen->availableGeometry();
  // The first step is the answer even when nothing fits. A later fitting step replaces an earlier
  // one, so ZoomSteps must run from small to large. barsHeight is the height at 100%: bars of 45
  // pixels count as 90 at 200%.
  int fitting = ZoomSteps.front();
  for (const int step : ZoomSteps)
    if (step <= wanted && ui::Zoomed(FormClientWidth, step) + FrameWidth <= available.width() &&
        ui::Zoomed(FormClientHeight, step) + barsHeight * step / 100 + FrameHeight <= available.height())
      fitting = step;
  return fitting;
}

// A button's caption and its place in pixels at 100% zoom.
struct ButtonPlace {
  const char* text;
  int left, top, width, height;
};

// Matched to Buttons by index, so the order counts: Buttons[4], which starts the build, is the one
// placed last here.
constexpr ButtonPlace ButtonPlaces[] = {
    {"Button1", 8, 212, 77, 25},   {"Button2", 12, 244, 75, 25},  {"Button3", 96, 240, 75, 25},
    {"Button4", 184, 208, 85, 25}, {"Button5", 180, 240, 89, 25},
};

// The length is passed along, so the view need not end in a null character. Fit for names and
// codes, not for Russian text, which Latin-1 cannot hold.
QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// QSettings can be neither copied nor moved; it is built directly in the caller's object. Changes
// still pending are written when that object is destroyed.
QSettings Settings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, Latin1(SettingsOrganization),
                   Latin1(SettingsApplication));
}

// QSettings reads its file as soon as it is made, and a FIFO under the name
// would keep it waiting for a writer: the window would never show. So the
// name is asked of settings under another name beside it, and a file that
// is not a regular one is not read at all. Empty when the settings can be used.
std::string SettingsProblem() {
  // Making a QSettings for the neighbouring name tells the folder and the suffix without opening
  // the real file: a neighbour ending in "-location.conf" gives the same name without "-location",
  // in the same folder, with ".conf".
  const QFileInfo beside(QSettings(QSettings::NativeFormat, QSettings::UserScope, Latin1(SettingsOrganization),
                                   Latin1(SettingsApplication) + QStringLiteral("-location"))
                             .fileName());
  const QString file = beside.dir().filePath(Latin1(SettingsApplication) + '.' + beside.suffix());
  struct stat status {};
  // A failed stat() is no problem by itself, since no file exists before the first save. stat()
  // follows links, so a link to a regular file passes. This must come before Settings() below,
  // which opens the file.
  if (::stat(QFile::encodeName(file).constData(), &status) == 0 && !S_ISREG(status.st_mode))
    return NotRegularFileText(file.toStdString(), status.st_mode);
  // From here the file may be opened. An access error leaves the switch for the general message
  // after it.
  switch (Settings().status()) {
    case QSettings::NoError:
      return {};
    case QSettings::FormatError:
      return TForm1::tr("%1 не в формате настроек").arg(file).toStdString();
    case QSettings::AccessError:
      break;
  }
  return TForm1::tr("не удалось прочитать %1").arg(file).toStdString();
}

bool IsZoomStep(int percent) { return std::find(ZoomSteps.begin(), ZoomSteps.end(), percent) != ZoomSteps.end(); }

constexpr std::string_view AnyBandSetting = "any";

// Band::None is stored as a word of its own, so the file says openly that any band will do.
QString BandSetting(Band band) { return Latin1(band == Band::None ? AnyBandSetting : BandName(band)); }

// Anything else, an older program's or a hand-edited value, reads as any band.
Band BandOfSetting(const QString& text) { return ParseBand(text.toStdString()).value_or(Band::None); }

// The language last installed, Russian until then. It is a reference so that InstallLanguage() can
// set it.
Language& Shown() {
  static Language shown = Language::Russian;
  return shown;
}

// Has the form that SetTranslateFunction() takes; n chooses the plural form in languages that have
// several.
std::string TranslateWithQt(const char* context, const char* source, int n) {
  return QCoreApplication::translate(context, source, nullptr, n).toStdString();
}

// The problem check comes first because reading the value opens the file. Unusable settings count
// as no saved language.
std::optional<Language> SavedLanguage() {
  if (!SettingsProblem().empty()) return std::nullopt;
  return LanguageOfCode(Settings().value(Latin1(LanguageSettingKey)).toString().toStdString());
}

}  // namespace

// To be called before the form is made: its constructor builds the menus in the language installed
// by then. An unset variable is passed on as a null pointer.
void InstallWindowLanguage() {
  InstallLanguage(WindowLanguage(SavedLanguage(), SystemLanguage(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                                                 std::getenv("LC_MESSAGES"), std::getenv("LANG"))));
}

// One translator serves all languages and must outlive its installation, hence static. It is taken
// out before it loads another file, and put back when the load succeeds; otherwise the Russian
// source texts show. Widgets already made keep their old texts until they are filled again.
void InstallLanguage(Language language) {
  static QTranslator translator;
  QCoreApplication::removeTranslator(&translator);
  // Built in as resources.
  if (translator.load(QStringLiteral(":/i18n/zorventala_%1.qm").arg(Latin1(LanguageCode(language)))))
    QCoreApplication::installTranslator(&translator);
  SetTranslateFunction(TranslateWithQt);
  Shown() = language;
}

Language ShownLanguage() { return Shown(); }

// Gives the reason when the settings cannot be used, and then leaves the caller's values
// untouched; an empty string means they were read.
std::string TQtSettingsStore::Read(TSettings& settings) {
  std::string problem = SettingsProblem();
  if (!problem.empty()) return problem;
  const QSettings stored = Settings();
  bool valid = false;
  // A missing key reads as the first step. Text that is no number, or a number that is not one of
  // the steps, leaves the caller's zoom in place.
  const int zoom = stored.value(Latin1(ZoomSettingKey), ZoomSteps.front()).toInt(&valid);
  if (valid && IsZoomStep(zoom)) settings.zoom = zoom;
  settings.language = LanguageOfCode(stored.value(Latin1(LanguageSettingKey)).toString().toStdString());
  const int distance = stored.value(Latin1(PuzzleDistanceSettingKey), FirstPuzzleDistance).toInt(&valid);
  // Kept within the database's distances when it is asked for.
  if (valid) settings.puzzleDistance = distance;
  settings.puzzleBand = BandOfSetting(stored.value(Latin1(PuzzleBandSettingKey)).toString());
  return {};
}

// The zoom is written when it differs from the stored one. A language never chosen is not written,
// so the system's language can go on deciding at the next start.
void TQtSettingsStore::Write(const TSettings& settings) {
  QSettings stored = Settings();
  if (stored.value(Latin1(ZoomSettingKey)).toInt() != settings.zoom)
    stored.setValue(Latin1(ZoomSettingKey), settings.zoom);
  if (settings.language) stored.setValue(Latin1(LanguageSettingKey), Latin1(LanguageCode(*settings.language)));
  stored.setValue(Latin1(PuzzleDistanceSettingKey), settings.puzzleDistance);
  stored.setValue(Latin1(PuzzleBandSettingKey), BandSetting(settings.puzzleBand));
}

std::string TQtClipboard::Text() { return ui::ClipboardText(); }

void TQtClipboard::SetText(std::string_view text) { ui::SetClipboardText(text); }

// Input goes to controller_, which changes its state and queues requests; Show() then serves the
// requests and copies the controller's view into the widgets. The menus, labels and grid must
// therefore exist before the first Show() at the end, and the controller must know its language
// and clipboard by then.
TForm1::TForm1(BuildFunction build) : controller_(&settingsStore_), builder_(std::move(build)) {
  controller_.SetShownLanguage(ShownLanguage());
  controller_.SetClipboard(&clipboard_);
  setFont(ui::WindowFont());
  QPalette face = palette();
  const ui::TColor buttonFace = ui::ButtonFaceColor();
  face.setColor(QPalette::Window, QColor(buttonFace.r, buttonFace.g, buttonFace.b));
  setPalette(face);
  setAutoFillBackground(true);
  setCursor(Qt::PointingHandCursor);
  MenuBar()->setCursor(Qt::ArrowCursor);
  StatusBar()->setCursor(Qt::ArrowCursor);
  CreateMenus();
  databaseNote_ = new QLabel(StatusBar());
  puzzleLabel_ = new QLabel(StatusBar());
  modeLabel_ = new QLabel(StatusBar());
  modeLabel_->setContentsMargins(0, 0, 4, 0);  // clear of the window's edge
  for (QLabel* label : {databaseNote_, puzzleLabel_, modeLabel_}) StatusBar()->addPermanentWidget(label);
  SetCaption(InitialCaption);
  move(FormLeft, FormTop);
  SetClientSize(FormClientWidth, FormClientHeight);
  // The grid has the focus, yet the window's keys must reach the window.
  SetKeyPreview(true);

  // The places are those at 100%; ApplyZoom() below brings the grid and the buttons to the zoom
  // shown.
  StringGrid1 = new ui::TStringGrid(
      ClientArea(),
      {.left = 280, .top = 8, .width = 109, .height = 265, .columnWidths = {51, 27}, .rowCount = 50, .rowHeight = 16});
  for (std::size_t i = 0; i < Buttons.size(); ++i) {
    const ButtonPlace& place = ButtonPlaces[i];
    Buttons[i] = new QPushButton(QString::fromLatin1(place.text), ClientArea());
    Buttons[i]->setGeometry(place.left, place.top, place.width, place.height);
    Buttons[i]->hide();
  }
  StringGrid1->OnCellDblClick = [this](int, int row) { StringGrid1DblClick(row); };
  connect(Buttons[4], &QPushButton::clicked, this, [this] { Button5Click(); });
  // A zoom saved on a larger screen: the largest step that fits this one,
  // and the saved one again on the larger screen.
  ApplyZoom(LargestFittingZoom(controller_.Settings().zoom, BarsHeight()));
  // The step really shown may be smaller than the saved one, so the controller is told of it
  // separately.
  controller_.SetShownZoom(Zoom());
  Show();
  Created();
}

// The build's callbacks hold this, so its thread must have ended before the members go: Cancel()
// asks it to stop and Join() waits for it.
TForm1::~TForm1() {
  closing_ = true;
  builder_.Cancel();
  builder_.Join();
}

// Runs again after a change of language. The lists of actions are emptied along with the menu bar,
// or Apply() and ApplyZoom() would go on using the old menus' actions. A menu is filled in three
// passes: plain commands, the zoom steps in View, then submenus.
void TForm1::CreateMenus() {
  MenuBar()->clear();
  actions_.clear();
  zoomActions_.clear();
  for (const MenuId menuId : MenuBarOrder) {
    QMenu* menu = MenuBar()->addMenu(Translated(CommandsContext, MenuTitle(menuId)));
    const auto add = [this](QMenu* to, const Command& command) {
      if (command.startsGroup) to->addSeparator();
      QString text = Translated(CommandsContext, command.text);
      // The key is shown, not bound: keys reach the window's own handling,
      // which works whatever has the focus and on either keyboard layout.
      if (!command.keys.empty()) text += QLatin1Char('\t') + Translated(CommandsContext, KeyName(command.keys.front()));
      QAction* action = to->addAction(text);
      // The two language commands get a tick whatever their checkable flag says, and Apply() then
      // sets it from the controller's state.
      action->setCheckable(command.checkable || command.id == CommandId::LanguageRussian ||
                           command.id == CommandId::LanguageEnglish);
      // The handler runs long after this call, so it keeps a copy of the id and no reference to
      // the command.
      const CommandId id = command.id;
      connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
      actions_[id] = action;
    };
    for (const Command& command : Commands())
      if (command.menu == menuId && command.submenu.empty()) add(menu, command);
    if (menuId == MenuId::View) {
      menu->addSeparator();
      // The group is exclusive: ticking one step clears the tick of another. These actions are not
      // in the table of commands, so ApplyZoom() keeps their ticks through zoomActions_.
      auto* steps = new QActionGroup(menu);
      for (const int step : ZoomSteps) {
        QAction* action = menu->addAction(QStringLiteral("%1%").arg(step));
        action->setCheckable(true);
        action->setChecked(step == Zoom());
        steps->addAction(action);
        connect(action, &QAction::triggered, this, [this, step] { SetZoom(step); });
        zoomActions_.emplace_back(step, action);
      }
    }
    // Submenus last, each once, under their first entry's separator.
    std::map<std::string_view, QMenu*> submenus;
    // The map finds a submenu by its name, so its commands need not stand together in the table. A
    // null entry means the name is met for the first time in this menu.
    for (const Command& command : Commands()) {
      if (command.menu != menuId || command.submenu.empty()) continue;
      QMenu*& submenu = submenus[command.submenu];
      if (!submenu) {
        if (command.startsGroup) menu->addSeparator();
        submenu = menu->addMenu(Translated(CommandsContext, command.submenu));
        // The first entry's separator has just gone into the outer menu, so a copy without the
        // flag is added, or the submenu would open with another one.
        Command first = command;
        first.startsGroup = false;
        add(submenu, first);
      } else {
        add(submenu, command);
      }
    }
  }
}

// Changes no widget itself: the controller decides, and its zoom request reaches ApplyZoom() when
// Show() serves it.
void TForm1::SetZoom(int percent) {
  controller_.SetZoom(percent);
  Show();
}

// Sizes are worked out from the places at 100%, not from the present ones, so rounding does not
// add up over many changes. The controller's saved zoom is not touched here.
void TForm1::ApplyZoom(int percent) {
  SetZoomPercent(percent);
  SetClientSize(ui::Zoomed(FormClientWidth, percent), ui::Zoomed(FormClientHeight, percent));
  for (const auto& [step, action] : zoomActions_) action->setChecked(step == percent);
  StringGrid1->SetZoom(percent);
  for (std::size_t i = 0; i < Buttons.size(); ++i) {
    const ButtonPlace& place = ButtonPlaces[i];
    Buttons[i]->setGeometry(ui::Zoomed(place.left, percent), ui::Zoomed(place.top, percent),
                            ui::Zoomed(place.width, percent), ui::Zoomed(place.height, percent));
  }
  // Skipped while the constructor runs, when the window is not visible yet; later, a larger step
  // could push the window over the screen's edge.
  if (isVisible() && screen() != nullptr) KeepInside(screen()->availableGeometry());
}

// ---------------------------------------------------------------------------
// Events

void TForm1::FormCreate() { firstActivation_ = true; }

// Startup waits for the first activation, so its dialogs open over a window already on screen. The
// flag is cleared before anything else because such a dialog, on closing, activates the window
// again.
void TForm1::FormActivate() {
  if (!firstActivation_) return;
  firstActivation_ = false;
  TStartup startup = PrepareStartup(databaseDir_);
  startup.windowActive = isActiveWindow();
  startup.version = ProgramVersion;
  controller_.Start(startup);
  Show();
}

// Apply() shows the new state at once, while requests wait for ShowSoon(): a dialog opened here
// would run its event loop inside the handling of the press.
void TForm1::FormMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
  controller_.Press(x, y);
  Apply();
  ShowSoon();
}

// Mouse moves come in great numbers, so the window is repainted just when a drag begins, ends or
// changes its cell or pointer. Nothing else of the view is refreshed here.
void TForm1::FormMouseMove(Qt::KeyboardModifiers, int x, int y) {
  const std::optional<DraggedPiece> before = controller_.View().dragged;
  controller_.Move(x, y);
  const std::optional<DraggedPiece> after = controller_.View().dragged;
  if (before.has_value() != after.has_value() ||
      (after &&
       (after->cell != before->cell || after->pointer.x != before->pointer.x || after->pointer.y != before->pointer.y)))
    Invalidate();
}

void TForm1::FormMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
  controller_.Release(x, y);
  Apply();
  ShowSoon();
}

// The grid moves its selection on its own, so the controller is given the current row before a key
// that may act on it. The result tells the caller whether the key was used.
bool TForm1::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
  controller_.SelectRow(StringGrid1->Row());
  const bool handled = controller_.Key(KeyText(key, shift));
  Show();
  return handled;
}

// The menu's way to the controller; the row is passed first, as for a key.
void TForm1::RunCommand(CommandId id) {
  controller_.SelectRow(StringGrid1->Row());
  controller_.Command(id);
  Show();
}

void TForm1::StringGrid1DblClick(int row) {
  controller_.DoubleClickRow(row);
  Apply();
  ShowSoon();
}

void TForm1::Button5Click() {
  controller_.Build();
  Show();
}

// The request comes from the statistics window, so the main window is brought forward, but not
// when no game has started.
void TForm1::PlayAgain(int32_t index) {
  controller_.PlayAgain(index);
  Show();
  if (controller_.Playing()) activateWindow();
}

// With a build running, closing_ is set before the wait: the build's queued result is then not
// reported, and Serve() opens no more dialogs.
void TForm1::FormClose() {
  controller_.Close();
  if (!controller_.BuildRunning()) return;
  // Closing ends the program: stop the build; it writes no file.
  closing_ = true;
  builder_.Cancel();
  builder_.Join();
}

void TForm1::changeEvent(QEvent* event) {
  TForm::changeEvent(event);
  if (event->type() == QEvent::ActivationChange) controller_.SetActive(isActiveWindow());
}

// ---------------------------------------------------------------------------
// What the controller shows and asks

void TForm1::FormPaint(ui::TCanvas& canvas) {
  const TView view = controller_.View();
  // The play board draws its own dragged piece; the rest of this method is for analysis. Later
  // drawing covers earlier: squares and pieces, numbers, hint rings, and the dragged piece on top.
  if (controller_.Playing()) return DrawPlayBoard(canvas, WindowBoard, controller_.Game(), view.dragged);
  DrawBoard(canvas, WindowBoard.X0, WindowBoard.Y0, WindowBoard.Size, view.position);
  // Kept on screen until the board changes, however often the window repaints.
  for (const PieceBest& piece : view.numbers) WriteNumberOnSquare(canvas, piece.cell, piece.best);
  // The pen's colour is put back after the rings, so that what is drawn next does not inherit it.
  const ui::TColor savedPen = canvas.PenColor();
  canvas.SetPenColor(HintColor);
  for (const int cell : view.hintCells) {
    const int x = WindowBoard.SquareLeft(cell);
    const int y = WindowBoard.SquareTop(cell);
    canvas.EllipseOutline(x + 1, y + 1, x + WindowBoard.Size, y + WindowBoard.Size, HintRingWidth);
  }
  canvas.SetPenColor(savedPen);
  if (view.dragged) DrawDraggedPiece(canvas, WindowBoard, view.dragged->pointer);
}

// Calls made before the queued one runs are merged into it: a press and a release handled in a row
// lead to one Show(). The flag is cleared before Show(), so a call made during it queues another.
void TForm1::ShowSoon() {
  if (std::exchange(showQueued_, true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        showQueued_ = false;
        Show();
      },
      Qt::QueuedConnection);
}

// Requests come first because serving them changes the controller's state; Apply() then shows the
// outcome.
void TForm1::Show() {
  Serve();
  Apply();
}

// Copies the controller's view into the widgets and opens no dialog, so it can be called from
// within an event's handling, and by Serve() before a dialog.
void TForm1::Apply() {
  const TView view = controller_.View();
  SetCaption(view.caption);
  ShowTable(view);
  for (const TCommandState& state : view.commands) {
    const auto action = actions_.find(state.id);
    // A command without a menu entry has no action to update.
    if (action == actions_.end()) continue;
    action->second->setEnabled(state.enabled);
    if (action->second->isCheckable()) action->second->setChecked(state.checked);
  }
  modeLabel_->setText(QString::fromStdString(view.modeText));
  puzzleLabel_->setText(QString::fromStdString(view.puzzleText));
  puzzleLabel_->setVisible(!view.puzzleText.empty());
  databaseNote_->setText(QString::fromStdString(view.databaseNote));
  databaseNote_->setVisible(!view.databaseNote.empty());
  // The message is sent to the status bar again just when it has changed.
  if (view.status != shownStatus_) {
    shownStatus_ = view.status;
    StatusBar()->showMessage(QString::fromStdString(view.status));
  }
  // Called after the widgets have taken over this view, so the controller can tell what has been
  // shown from what is new.
  controller_.ViewShown();
  Invalidate();
}

// Refills the grid when a move, total or kind differs from what it holds, while scrolling and
// selection are applied even to unchanged rows. The sizes are compared first because std::equal()
// with three iterators would read past a shorter shownRows_.
void TForm1::ShowTable(const TView& view) {
  const bool same =
      view.rows.size() == shownRows_.size() &&
      std::equal(view.rows.begin(), view.rows.end(), shownRows_.begin(), [](const auto& a, const auto& b) {
        return a.move == b.move && a.total == b.total && a.kind == b.kind;
      });
  if (!same) {
    shownRows_ = view.rows;
    StringGrid1->SetRowCount(static_cast<int>(view.rows.size()));
    for (std::size_t k = 0; k < view.rows.size(); ++k) {
      const auto row = static_cast<int>(k);
      StringGrid1->SetCells(0, row, view.rows[k].move);
      StringGrid1->SetCells(1, row, view.rows[k].total);
      // Stays empty for rows of unknown kind. It is passed on even so, or a row reused from the
      // previous table would keep its old colour.
      std::optional<ui::TColor> color;
      switch (view.rows[k].kind) {
        case TBoardModel::RowKind::Optimal:
          color = OptimalRowColor;
          break;
        case TBoardModel::RowKind::LosesOne:
          color = LosesOneRowColor;
          break;
        case TBoardModel::RowKind::LosesMore:
          color = LosesMoreRowColor;
          break;
        case TBoardModel::RowKind::Unknown:
          break;
      }
      StringGrid1->SetRowColor(row, color);
    }
  }
  if (view.scrollToBottom) StringGrid1->scrollToBottom();
  // A negative row means no selection to make, and one past the end is ignored.
  if (view.selectedRow >= 0 && view.selectedRow < StringGrid1->RowCount()) StringGrid1->SetRow(view.selectedRow);
}

void TForm1::Serve() {
  // A dialog's own event loop may come back here: the outer loop serves what
  // is queued meanwhile.
  if (closing_ || std::exchange(serving_, true)) return;
  // Serving a request can queue others, as when the answer to a question asks for a build, so the
  // queue is checked again after each batch.
  while (controller_.HasRequests()) {
    Apply();  // the board as it is when a dialog opens over it
    for (const TRequest& request : controller_.TakeRequests()) ServeOne(request);
  }
  serving_ = false;
}

// Carries out one request. The dialogs wait for the user, and the outcome goes back to the
// controller under the request's id, which ties it to its question.
void TForm1::ServeOne(const TRequest& request) {
  switch (request.kind) {
    case RequestKind::Beep:
      return ui::Beep();
    case RequestKind::Message:
      return ui::ShowMessage(this, request.title, request.text);
    case RequestKind::Text:
      return ui::ShowText(this, request.title, request.text);
    case RequestKind::Question: {
      // Answers are button numbers counted from 0, as in a review: yes is 0 and no is 1.
      const bool yes = ui::ConfirmYesNo(this, request.title, request.text, request.detail);
      // Made after the dialog has closed and kept until the return, so the busy cursor covers the
      // controller's work on the answer.
      const ui::TBusyCursor busy;
      return controller_.Answer(request.id, yes ? 0 : 1);
    }
    case RequestKind::Review: {
      // at() throws when a review comes with fewer than two buttons.
      const int button =
          ui::AskChoice(this, request.title, request.text, {request.buttons.at(0), request.buttons.at(1)});
      const ui::TBusyCursor busy;
      return controller_.Answer(request.id, button);
    }
    case RequestKind::NewPuzzleDialog: {
      const std::optional<ui::NumberAndChoice> answer =
          ui::AskNumberAndChoice(this, request.title, request.text, request.minimum, request.maximum,
                                 request.choiceTitle, request.choices, {request.number, request.choice});
      const ui::TBusyCursor busy;
      // A cancelled dialog is reported as choice -1 with number 0.
      return controller_.Answer(request.id, answer ? answer->choice : -1, answer ? answer->number : 0);
    }
    case RequestKind::Build:
      return StartBuild(request.folder);
    case RequestKind::LoadDatabase: {
      // Held in an optional so that the cursor can be put back once the file is read, before the
      // controller takes the distances over.
      std::optional<ui::TBusyCursor> busy(std::in_place);
      LoadedDistances loaded = LoadPackedDistances(request.folder);
      busy.reset();
      return controller_.AttachDistances(std::move(loaded.distances), loaded.loaded);
    }
    case RequestKind::Copy:
      return ui::SetClipboardText(request.text);
    case RequestKind::Paste:
      return controller_.Paste(ui::ClipboardText());
    case RequestKind::Statistics:
      return ShowStatistics();
    case RequestKind::Help:
      return ui::ShowHelpWindow(this, request.title, HelpHtml(), Zoom());
    case RequestKind::Zoom:
      return ApplyZoom(controller_.Settings().zoom);
    case RequestKind::Language:
      // The translator must be in place before the menus are rebuilt, since they take their texts
      // as they are made. ApplyZoom() then lays the window out again with the new menus.
      InstallLanguage(controller_.ShownLanguage());
      CreateMenus();
      ApplyZoom(Zoom());
      return;
    case RequestKind::Quit:
      close();
      return;
  }
}

// A refused build is reported as a finished one, so the controller has one way to learn the
// outcome; no thread is started then.
void TForm1::StartBuild(const std::filesystem::path& folder) {
  if (const std::optional<BuildResult> refused = BuildRefused(folder)) {
    controller_.BuildFinished(*refused);
    return;
  }
  // The builder runs its callbacks outside the window's thread, where neither widgets nor the
  // controller may be touched, so they just queue the work to the window. Progress and result are
  // captured by value because the references end with the callback.
  builder_.Start(
      folder,
      [this](const BuildProgress& progress) {
        QMetaObject::invokeMethod(
            this,
            [this, progress] {
              controller_.BuildProgress(progress.level, progress.settled, progress.elapsedSeconds);
              Show();
            },
            Qt::QueuedConnection);
      },
      [this](const BuildResult& result) {
        QMetaObject::invokeMethod(
            this,
            [this, result] {
              // Runs in the window's thread, as a thread cannot join itself. The join comes before
              // the closing_ test, so the finished thread is collected in either case.
              builder_.Join();
              if (closing_) return;
              controller_.BuildFinished(result);
              Show();
            },
            Qt::QueuedConnection);
      });
}

void TForm1::ShowStatistics() {
  RecordStatistics statistics;
  controller_.ReadStatistics(statistics);
  // The counts may take a while to work out, so the busy cursor shows until they are ready.
  std::optional<ui::TBusyCursor> busy(std::in_place);
  const std::vector<int64_t>& counts = controller_.CountsPerDistance();
  busy.reset();
  // Made on first use with this form as its parent, which deletes it. Later calls fill the same
  // window anew and bring it forward, even from behind others.
  if (statistics_ == nullptr) {
    statistics_ = new TStatisticsWindow(this);
    statistics_->onPlayAgain = [this](int32_t index) { PlayAgain(index); };
  }
  statistics_->Show(statistics, counts);
  statistics_->show();
  statistics_->raise();
  statistics_->activateWindow();
}

}  // namespace zv
