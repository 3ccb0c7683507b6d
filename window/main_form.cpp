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
#include "board/position_index.h"
#include "board/position_text.h"
#include "controller/explorer_texts.h"
#include "controller/help_text.h"
#include "controller/load_messages.h"
#include "controller/play_texts.h"
#include "controller/record_texts.h"
#include "database/difficulty.h"
#include "database/explore.h"
#include "database/play.h"
#include "database/posix_file.h"
#include "database/temporary_files.h"
#include "window/draw_board.h"
#include "window/eliding_label.h"
#include "window/screen_fit.h"
#include "window/statistics_window.h"

namespace zv {

namespace {

// A text of the logic's tables, in the language shown.
QString Translated(const char* context, std::string_view text) {
  return QCoreApplication::translate(context, std::string(text).c_str());
}

// The key as the table of commands spells it: Return and the keypad's Enter
// alike, the keypad's keys as the main ones.
std::string KeyText(int key, Qt::KeyboardModifiers shift) {
  if (key == Qt::Key_Return) key = Qt::Key_Enter;
  const Qt::KeyboardModifiers held =
      shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  return QKeySequence(QKeyCombination(held, static_cast<Qt::Key>(key)))
      .toString(QKeySequence::PortableText)
      .toStdString();
}

struct ButtonPlace {
  const char* text;
  int left, top, width, height;
};

constexpr ButtonPlace ButtonPlaces[] = {
    {"Button1", 8, 212, 77, 25},   {"Button2", 12, 244, 75, 25},  {"Button3", 96, 240, 75, 25},
    {"Button4", 184, 208, 85, 25}, {"Button5", 180, 240, 89, 25},
};

QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

QSettings Settings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, Latin1(SettingsOrganization),
                   Latin1(SettingsApplication));
}

// QSettings reads its file as soon as it is made, and a FIFO under the name
// would keep it waiting for a writer: the window would never show. So the
// name is asked of settings under another name beside it, and a file that
// is not a regular one is not read at all. Empty when the settings can be used.
std::string SettingsProblem() {
  const QFileInfo beside(QSettings(QSettings::NativeFormat, QSettings::UserScope, Latin1(SettingsOrganization),
                                   Latin1(SettingsApplication) + QStringLiteral("-location"))
                             .fileName());
  const QString file = beside.dir().filePath(Latin1(SettingsApplication) + '.' + beside.suffix());
  struct stat status {};
  if (::stat(QFile::encodeName(file).constData(), &status) == 0 && !S_ISREG(status.st_mode))
    return MessageText(NotRegularFileProblem(file.toStdString(), status.st_mode));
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

QString BandSetting(Band band) { return Latin1(band == Band::None ? AnyBandSetting : BandName(band)); }

// Anything else, an older program's or a hand-edited value, reads as any band.
Band BandOfSetting(const QString& text) { return ParseBand(text.toStdString()).value_or(Band::None); }

int ChoiceOfBand(Band band) {
  return static_cast<int>(std::find(PuzzleBandChoices.begin(), PuzzleBandChoices.end(), band) -
                          PuzzleBandChoices.begin());
}

Language& Shown() {
  static Language shown = Language::Russian;
  return shown;
}

std::string TranslateWithQt(const char* context, const char* source, int n) {
  return QCoreApplication::translate(context, source, nullptr, n).toStdString();
}

std::optional<Language> SavedLanguage() {
  if (!SettingsProblem().empty()) return std::nullopt;
  return LanguageOfCode(Settings().value(Latin1(LanguageSettingKey)).toString().toStdString());
}

}  // namespace

void InstallWindowLanguage() {
  InstallLanguage(WindowLanguage(SavedLanguage(), SystemLanguage(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                                                 std::getenv("LC_MESSAGES"), std::getenv("LANG"))));
}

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

TForm1::TForm1(BuildFunction build) : builder_(std::move(build)) {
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
  databaseNote_ = new ui::TElidingLabel(tr("Нет базы данных: Игра → Рассчитать базу данных…"), StatusBar());
  puzzleLabel_ = new ui::TElidingLabel(StatusBar());
  modeLabel_ = new QLabel(StatusBar());
  modeLabel_->setContentsMargins(0, 0, 4, 0);  // clear of the window's edge
  for (QLabel* label : {databaseNote_, puzzleLabel_, modeLabel_}) StatusBar()->addPermanentWidget(label);
  SetCaption(InitialCaption);
  move(FormLeft, FormTop);
  SetClientSize(FormClientWidth, FormClientHeight);
  // The grid has the focus, yet the window's keys must reach the window.
  SetKeyPreview(true);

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
  settingsProblem_ = SettingsProblem();
  bool valid = false;
  const int zoom = settingsProblem_.empty() ? Settings().value(Latin1(ZoomSettingKey), ZoomSteps.front()).toInt(&valid)
                                            : ZoomSteps.front();
  // A zoom saved on a larger screen: the largest step that fits this one,
  // and the saved one again on the larger screen.
  ApplyZoom(valid && IsZoomStep(zoom)
                ? ui::LargestFittingZoom(*this, {FormClientWidth, FormClientHeight}, ZoomSteps, zoom)
                : ZoomSteps.front());
  ui::KeepZoomStepsOnScreen(*this, {FormClientWidth, FormClientHeight}, zoomActions_,
                            [this](int percent) { ApplyZoom(percent); });
  if (settingsProblem_.empty()) {
    const int distance = Settings().value(Latin1(PuzzleDistanceSettingKey), FirstPuzzleDistance).toInt(&valid);
    // Kept within the database's distances when it is asked for.
    if (valid) lastPuzzleDistance_ = distance;
    puzzleBand_ = BandOfSetting(Settings().value(Latin1(PuzzleBandSettingKey)).toString());
  }
  UpdateCommands();
  Created();
}

void TForm1::SetZoom(int percent) {
  if (!IsZoomStep(percent)) return;
  ApplyZoom(percent);
  if (settingsProblem_.empty()) Settings().setValue(Latin1(ZoomSettingKey), percent);
}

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
  if (isVisible() && screen() != nullptr) KeepInside(screen()->availableGeometry());
}

void TForm1::StepZoom(int direction) {
  const auto at = std::find(ZoomSteps.begin(), ZoomSteps.end(), Zoom());
  const auto next = at + direction;
  if (at == ZoomSteps.end() || next < ZoomSteps.begin() || next >= ZoomSteps.end() ||
      !ui::ZoomFits(*this, {FormClientWidth, FormClientHeight}, *next))
    return ui::Beep();
  SetZoom(*next);
}

void TForm1::ShowHelp() { ui::ShowHelpWindow(this, Translated("Help", HelpTitle).toStdString(), HelpHtml(), Zoom()); }

void TForm1::ShowAbout() {
  ui::ShowMessage(this, tr("Зорвентала %1\n\nРасстояния до цели всех 254 186 856 расстановок десяти фишек на доске "
                           "6×6: анализ позиции и игра.")
                            .arg(QString::fromLatin1(ProgramVersion))
                            .toStdString());
}

void TForm1::CreateMenus() {
  for (const MenuId menuId : MenuBarOrder) {
    QMenu* menu = MenuBar()->addMenu(Translated(CommandsContext, MenuTitle(menuId)));
    const auto add = [this](QMenu* to, const Command& command) {
      if (command.startsGroup) to->addSeparator();
      QString text = Translated(CommandsContext, command.text);
      // The key is shown, not bound: keys reach the window's own handling,
      // which works whatever has the focus and on either keyboard layout.
      if (!command.keys.empty()) text += QLatin1Char('\t') + Translated(CommandsContext, KeyName(command.keys.front()));
      QAction* action = to->addAction(text);
      action->setCheckable(command.checkable);
      const CommandId id = command.id;
      connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
      actions_[id] = action;
    };
    for (const Command& command : Commands())
      if (command.menu == menuId && command.submenu.empty()) add(menu, command);
    if (menuId == MenuId::View) {
      menu->addSeparator();
      auto* steps = new QActionGroup(menu);
      for (const int step : ZoomSteps) {
        QAction* action = menu->addAction(QStringLiteral("%1%").arg(step));
        action->setCheckable(true);
        steps->addAction(action);
        connect(action, &QAction::triggered, this, [this, step] { SetZoom(step); });
        zoomActions_.emplace_back(step, action);
      }
    }
    // Submenus last, each once, under their first entry's separator.
    std::map<std::string_view, QMenu*> submenus;
    for (const Command& command : Commands()) {
      if (command.menu != menuId || command.submenu.empty()) continue;
      QMenu*& submenu = submenus[command.submenu];
      if (!submenu) {
        if (command.startsGroup) menu->addSeparator();
        submenu = menu->addMenu(Translated(CommandsContext, command.submenu));
        Command first = command;
        first.startsGroup = false;
        add(submenu, first);
      } else {
        add(submenu, command);
      }
    }
  }
  ShowLanguageChoice();
}

void TForm1::ShowLanguageChoice() {
  const Language chosen = SavedLanguage().value_or(ShownLanguage());
  actions_.at(CommandId::LanguageRussian)->setChecked(chosen == Language::Russian);
  actions_.at(CommandId::LanguageEnglish)->setChecked(chosen == Language::English);
}

void TForm1::ChooseLanguage(Language language) {
  if (settingsProblem_.empty()) Settings().setValue(Latin1(LanguageSettingKey), Latin1(LanguageCode(language)));
  ShowLanguageChoice();
  if (!settingsProblem_.empty()) return ui::ShowMessage(this, SettingsSkippedText(settingsProblem_));
  if (language != ShownLanguage())
    ui::ShowMessage(this, tr("Язык окна сменится при следующем запуске программы.").toStdString());
}

void TForm1::UpdateCommands() {
  const Mode mode = CurrentMode();
  for (const auto& [id, action] : actions_) {
    const Command& command = CommandOf(id);
    action->setEnabled(WorksIn(command, mode) && (command.anyTime || !model_.Locked()));
  }
  actions_.at(CommandId::TogglePlay)->setChecked(playing_);
  modeLabel_->setText(playing_ ? tr("Игра") : tr("Анализ"));
  puzzleLabel_->setText(tr("Задача № %1").arg(RankPosition(game_.StartPosition())));
  puzzleLabel_->setVisible(playing_);
  databaseNote_->setVisible(!waitingForStore_ && !model_.Locked() && !model_.DatabaseLoaded());
}

TForm1::~TForm1() {
  closing_ = true;
  builder_.Cancel();
  builder_.Join();
}

void TForm1::FormCreate() { firstActivation_ = true; }

void TForm1::FormActivate() {
  if (!firstActivation_) return;
  firstActivation_ = false;
  if (!settingsProblem_.empty()) ui::ShowMessage(this, SettingsSkippedText(settingsProblem_));
  model_.SetPosition(EmptyBoard);
  OpenRecord();
  std::error_code error;
  if (databaseDir_) {
    baseDir_ = *databaseDir_;
    std::filesystem::create_directories(baseDir_, error);
    if (error) ui::ShowMessage(this, DirectoryFailedText(baseDir_.string(), SystemErrorReason(error.value())));
  } else {
    baseDir_ = std::filesystem::current_path(error);
    if (error) baseDir_ = ".";
  }
  // Left by a build that was killed; one still running elsewhere keeps its file.
  RemoveStaleTemporaryFiles(DatabasePath(baseDir_));
  if (!std::filesystem::exists(DatabasePath(baseDir_), error) &&
      ui::ConfirmYesNo(this, Translated("TForm1", BuildQuestion).toStdString(),
                       BuildQuestionDetail(baseDir_.string(), databaseDir_.has_value()))) {
    // The store is created and loaded when the build has finished. What the
    // user did before the question belongs to the empty board, which the
    // build replaces: it is dropped.
    waitingForStore_ = false;
    deferred_.clear();
    StartBuild();
    return;
  }
  CreateAndLoadStore();
  waitingForStore_ = false;
  if (model_.DatabaseLoaded()) ResumePuzzle();
  UpdateCommands();
  RunDeferred();
}

void TForm1::RunDeferred() {
  std::vector<std::function<void()>> inputs = std::move(deferred_);
  deferred_.clear();
  for (const std::function<void()>& input : inputs) input();
}

void TForm1::Button5Click() {
  if (model_.Locked()) return;
  if (baseDir_.empty()) baseDir_ = std::filesystem::current_path();
  StartBuild();
}

void TForm1::AskAndBuild() {
  if (baseDir_.empty()) return;  // start-up has not chosen the folder yet
  if (!ui::ConfirmYesNo(this, Translated("TForm1", BuildQuestion).toStdString(),
                        BuildQuestionDetail(baseDir_.string(), databaseDir_.has_value())))
    return;
  if (playing_) LeavePlay();
  StartBuild();
}

void TForm1::StartBuild() {
  if (const Message problem = DirectoryWriteMessage(baseDir_); !problem.Empty())
    return ui::ShowMessage(this, BuildFailedText(MessageText(problem)));
  model_.SetLocked(true);
  UpdateCommands();
  builder_.Start(
      baseDir_,
      [this](const BuildProgress& progress) {
        QMetaObject::invokeMethod(
            this,
            [this, progress] {
              SetCaption(CaptionText(progress.caption));
              // The caption's "(7)" and percentage, in words.
              SetStatusText(BuildProgressStatus(progress));
            },
            Qt::QueuedConnection);
      },
      [this](const BuildResult& result) {
        QMetaObject::invokeMethod(
            this, [this, result] { BuildFinished(result); }, Qt::QueuedConnection);
      });
}

void TForm1::BuildFinished(const BuildResult& result) {
  builder_.Join();
  model_.SetLocked(false);
  if (closing_ || result.cancelled) return;
  UpdateCommands();
  if (!result.completed) {
    // As when start-up fails before the store exists: analyses read 0.
    ui::ShowMessage(this, BuildFailedText(result.problem.Empty() ? result.error : MessageText(result.problem)));
    return;
  }
  model_.SetPosition(result.lastPosition);
  CreateAndLoadStore();
  UpdateCommands();
  // As after a click: the build's last placement with its distance, table
  // and numbers.
  ShowNewPosition();
}

void TForm1::CreateAndLoadStore() {
  std::unique_ptr<THuf> store;
  try {
    store = std::make_unique<THuf>();
  } catch (const std::bad_alloc&) {
    ui::ShowMessage(this, Translated("Messages", NoMemoryForStoreText).toStdString());
    return;
  }
  std::optional<ui::TBusyCursor> busy(std::in_place);
  const LoadResult loaded = store->LoadFromFile(DatabasePath(baseDir_));
  busy.reset();
  // A damaged or short file counts as loaded: the message below says what
  // its distances are worth.
  model_.AttachStore(std::move(store), loaded.found);
  countsPerDistance_.clear();
  const std::string problems = LoadProblemsText(loaded);
  if (!problems.empty()) ui::ShowMessage(this, problems);
}

void TForm1::FormPaint(ui::TCanvas& canvas) {
  if (playing_) return DrawPlayBoard(canvas, WindowBoard, game_, playInput_.Dragged());
  DrawBoard(canvas, WindowBoard.X0, WindowBoard.Y0, WindowBoard.Size, model_.Position());
  // Kept on screen until the board changes, however often the window repaints.
  for (const PieceBest& piece : model_.PieceNumbers()) WriteNumberOnSquare(canvas, piece.cell, piece.best);
  const ui::TColor savedPen = canvas.PenColor();
  canvas.SetPenColor(HintColor);
  for (const int cell : model_.HintCells()) {
    const int x = WindowBoard.SquareLeft(cell);
    const int y = WindowBoard.SquareTop(cell);
    canvas.EllipseOutline(x + 1, y + 1, x + WindowBoard.Size, y + WindowBoard.Size, HintRingWidth);
  }
  canvas.SetPenColor(savedPen);
  if (lifted_ && liftedPointer_) DrawDraggedPiece(canvas, WindowBoard, *liftedPointer_);
}

void TForm1::FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  PlayerInput();
  if (waitingForStore_) return Defer([this, button, shift, x, y] { FormMouseDown(button, shift, x, y); });
  if (model_.Locked()) return;
  if (playing_) return PlayInputDone(playInput_.Press(x, y));
  lifted_.reset();
  liftedPointer_.reset();
  // The 10-pixel margin left of and above the board counts as the first
  // column and row.
  const std::optional<TBoardGeometry::Hit> hit = WindowBoard.SquareAt(x, y);
  if (!hit) return;
  const int Cell = hit->cell;
  SetCaption(std::to_string(hit->column) + ":" + std::to_string(hit->rowFromTop) + ":" + std::to_string(Cell));
  const bool hadPiece = model_.Position()[Cell] == Piece;
  if (model_.ToggleSquare(Cell) == TBoardModel::ToggleOutcome::Refused) ui::Beep();
  if (hadPiece) lifted_ = Cell;
  Repaint();
  AnalyzePosition();
}

void TForm1::FormMouseMove(Qt::KeyboardModifiers, int x, int y) {
  PlayerInput();
  if (playing_ && playInput_.MoveTo(x, y) == TPlayInput::Outcome::Redraw) Invalidate();
  if (playing_ || !lifted_) return;
  const std::optional<TBoardGeometry::Hit> hit = WindowBoard.SquareAt(x, y);
  if (!liftedPointer_ && hit && hit->cell == *lifted_) return;
  liftedPointer_ = ui::TPoint{x, y};
  Invalidate();
}

void TForm1::FormMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  // In the order of the presses they belong to.
  if (waitingForStore_) return Defer([this, button, shift, x, y] { FormMouseUp(button, shift, x, y); });
  if (model_.Locked()) return;
  if (playing_) return PlayInputDone(playInput_.Release(x, y));
  const std::optional<int> from = std::exchange(lifted_, std::nullopt);
  if (std::exchange(liftedPointer_, std::nullopt)) Invalidate();
  const std::optional<TBoardGeometry::Hit> hit = WindowBoard.SquareAt(x, y);
  // Released on the square it was pressed on: a click, which took the piece off.
  if (!from || !hit || hit->cell == *from) return;
  if (model_.PutLiftedPiece(*from, hit->cell)) ShowNewPosition();
}

void TForm1::AnalyzePosition() {
  const Analysis& analysis = model_.Analyze();
  SetCaption(CaptionText(analysis.caption));
  if (!analysis.isPlacement) return;
  DisplayTable();
  Invalidate();
}

void TForm1::DisplayTable() {
  const std::vector<MoveRow>& rows = model_.Table();
  StringGrid1->SetRowCount(static_cast<int>(rows.size()));
  for (std::size_t k = 0; k < rows.size(); ++k) {
    StringGrid1->SetCells(0, static_cast<int>(k), rows[k].notation);
    StringGrid1->SetCells(1, static_cast<int>(k), std::to_string(rows[k].total));
    std::optional<ui::TColor> color;
    switch (model_.KindOfRow(k)) {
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
    StringGrid1->SetRowColor(static_cast<int>(k), color);
  }
}

bool TForm1::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
  PlayerInput();
  const KeyMatch match = MatchKey(KeyText(key, shift), CurrentMode());
  if (match.command == nullptr) {
    // A command of the menus that does not work in this mode.
    if (match.refused && !model_.Locked() && !waitingForStore_) ui::Beep();
    return match.refused;
  }
  RunCommand(match.command->id);
  return true;
}

void TForm1::RunCommand(CommandId id) {
  const Command& command = CommandOf(id);
  // The zoom and the help change nothing on the board: they work at any time.
  if (command.anyTime) return Run(id);
  if (waitingForStore_) return Defer([this, id] { RunCommand(id); });
  // While a build runs the keys are the window's all the same: nothing happens.
  if (model_.Locked()) return;
  if (!WorksIn(command, CurrentMode())) return ui::Beep();
  Run(id);
}

void TForm1::Run(CommandId id) {
  switch (id) {
    case CommandId::NewPuzzle:
      return NewPuzzle();
    case CommandId::TogglePlay:
      UpdateCommands();  // a checkable entry checks itself: the mode decides
      return playing_ ? LeavePlay() : EnterPlay();
    case CommandId::Restart:
      return PlayHistoryChanged(game_.Restart());
    case CommandId::ShowStatistics:
      return ShowStatistics();
    case CommandId::BuildDatabase:
      return AskAndBuild();
    case CommandId::Quit:
      close();
      return;
    case CommandId::Undo:
      return playing_ ? PlayHistoryChanged(game_.TakeBack()) : Undo();
    case CommandId::Redo:
      return playing_ ? PlayHistoryChanged(game_.Replay()) : Redo();
    case CommandId::PlaySelectedRow:
      if (StringGrid1->Row() < 0) return ui::Beep();
      return PlayRow(StringGrid1->Row());
    case CommandId::PlayBestMove:
      return PlayBestMove();
    case CommandId::ShowHint:
      return playing_ ? PlayHint() : ShowHint();
    case CommandId::ShowOptimalLine:
      return ShowOptimalLine();
    case CommandId::CopyPosition:
      return playing_ ? ui::SetClipboardText(SquaresText(game_.Position())) : CopyPosition();
    case CommandId::PastePosition:
      return PastePosition();
    case CommandId::ClearBoard:
      if (!model_.ChangePosition(EmptyBoard)) return ui::Beep();
      return ShowNewPosition();
    case CommandId::ZoomIn:
      return StepZoom(+1);
    case CommandId::ZoomOut:
      return StepZoom(-1);
    case CommandId::ZoomReset:
      return SetZoom(ZoomSteps.front());
    case CommandId::LanguageRussian:
      return ChooseLanguage(Language::Russian);
    case CommandId::LanguageEnglish:
      return ChooseLanguage(Language::English);
    case CommandId::ShowHelp:
      return ShowHelp();
    case CommandId::About:
      return ShowAbout();
    case CommandId::CursorLeft:
    case CommandId::CursorRight:
    case CommandId::CursorUp:
    case CommandId::CursorDown:
      game_.MoveCursor(id == CommandId::CursorLeft    ? -1
                       : id == CommandId::CursorRight ? 1
                                                      : 0,
                       id == CommandId::CursorUp     ? 1
                       : id == CommandId::CursorDown ? -1
                                                     : 0);
      return Invalidate();
    case CommandId::SelectAtCursor:
      return PlayInputDone(playInput_.SelectAtCursor());
    case CommandId::PutDown:
      return PlayInputDone(playInput_.PutDown());
  }
}

void TForm1::StringGrid1DblClick(int row) {
  if (waitingForStore_) return Defer([this, row] { StringGrid1DblClick(row); });
  if (model_.Locked() || row < 0 || playing_) return;
  PlayRow(row);
}

void TForm1::ShowNewPosition() {
  Repaint();
  AnalyzePosition();
}

bool TForm1::RefreshStaleTable() {
  if (PieceCount(model_.Position()) != PiecesInPlacement || model_.TableIsCurrent()) return false;
  AnalyzePosition();
  return true;
}

void TForm1::Refuse(Refusal refusal, int distance) {
  const std::string text = RefusalText(refusal, distance);
  if (text.empty()) {
    ui::Beep();
  } else {
    ui::ShowMessage(this, text);
  }
}

void TForm1::PlayRow(int row) {
  // The row the user chose belongs to a table no longer shown.
  if (RefreshStaleTable()) return ui::Beep();
  const Refusal refusal = model_.PlayRow(static_cast<std::size_t>(row));
  if (refusal != Refusal::None) return Refuse(refusal);
  ShowNewPosition();
  SelectTopRow();
}

void TForm1::SelectTopRow() {
  if (model_.TableIsCurrent() && StringGrid1->RowCount() > 0) StringGrid1->SetRow(0);
}

void TForm1::PlayBestMove() {
  if (model_.DatabaseLoaded()) RefreshStaleTable();
  const Refusal refusal = model_.PlayBestMove();
  if (refusal != Refusal::None) return Refuse(refusal);
  ShowNewPosition();
  SelectTopRow();
}

void TForm1::Undo() {
  const Refusal refusal = model_.Undo();
  if (refusal != Refusal::None) return Refuse(refusal);
  ShowNewPosition();
}

void TForm1::Redo() {
  const Refusal refusal = model_.Redo();
  if (refusal != Refusal::None) return Refuse(refusal);
  ShowNewPosition();
}

void TForm1::ShowOptimalLine() {
  OptimalLineResult line;
  std::optional<ui::TBusyCursor> busy(std::in_place);
  const Refusal refusal = model_.OptimalLineFromHere(line);
  busy.reset();
  if (refusal != Refusal::None) return Refuse(refusal);
  if (!line.ok) return ui::ShowMessage(this, BrokenLineText(line, model_.Position()));
  ui::ShowText(this, Translated("Messages", OptimalLineTitle).toStdString(), OptimalLineText(line));
}

void TForm1::ShowHint() {
  if (model_.DatabaseLoaded()) RefreshStaleTable();
  const Refusal refusal = model_.ShowHint();
  if (refusal != Refusal::None) return Refuse(refusal);
  Invalidate();
}

void TForm1::CopyPosition() { ui::SetClipboardText(SquaresText(model_.Position())); }

void TForm1::PastePosition() {
  const std::string text = ui::ClipboardText();
  // Any set of squares, as editing allows; empty text is no position.
  const bool hasWords = text.find_first_not_of(" ,\t\r\n") != std::string::npos;
  const ParsedPosition parsed =
      text.size() <= MaxPositionTextLength ? ParsePosition(text, PieceCountRule::Any) : ParsedPosition{};
  if (!hasWords || !parsed.ok) return ui::ShowMessage(this, NotAPositionText(text));
  model_.ChangePosition(parsed.position);
  ShowNewPosition();
}

void TForm1::NewPuzzle() {
  int largest = 0;
  std::optional<ui::TBusyCursor> busy(std::in_place);
  Refusal refusal = model_.LargestDistance(largest);
  busy.reset();
  if (refusal != Refusal::None) return Refuse(refusal);
  std::vector<std::string> bands;
  for (const Band band : PuzzleBandChoices) bands.push_back(Translated("Play", PuzzleBandTitle(band)).toStdString());
  const std::optional<ui::NumberAndChoice> answer =
      ui::AskNumberAndChoice(this, Translated("Messages", NewPuzzleTitle).toStdString(), NewPuzzleQuestion(largest), 1,
                             largest, Translated("Messages", NewPuzzleBandQuestion).toStdString(), bands,
                             {std::clamp(lastPuzzleDistance_, 1, largest), ChoiceOfBand(puzzleBand_)});
  if (!answer) return;
  lastPuzzleDistance_ = answer->number;
  puzzleBand_ = PuzzleBandChoices.at(static_cast<std::size_t>(answer->choice));
  if (settingsProblem_.empty()) {
    QSettings settings = Settings();
    settings.setValue(Latin1(PuzzleDistanceSettingKey), lastPuzzleDistance_);
    settings.setValue(Latin1(PuzzleBandSettingKey), BandSetting(puzzleBand_));
  }
  DrawPuzzle(lastPuzzleDistance_);
}

void TForm1::DrawPuzzle(int distance) {
  std::random_device entropy;
  const uint64_t seed = (uint64_t{entropy()} << 32) | entropy();
  if (playing_) KeepPlayedMoves();
  std::optional<ui::TBusyCursor> busy(std::in_place);
  const Refusal refusal = model_.NewPuzzle(distance, puzzleBand_, seed);
  busy.reset();
  if (refusal != Refusal::None) return Refuse(refusal, distance);
  // The answer stays hidden until P shows the analysis.
  StartGame(model_.Position());
}

void TForm1::FormClose() {
  if (playing_) recorder_.Closed(RecordClock::Now());
  if (!model_.Locked()) return;
  // Closing ends the program: stop the build; it writes no file.
  closing_ = true;
  builder_.Cancel();
  builder_.Join();
}

// ---------------------------------------------------------------------------
// Play

void TForm1::EnterPlay() {
  const TPosition& p = model_.Position();
  const bool tenPieces = PieceCount(p) == PiecesInPlacement;
  const std::string needs = PlayNeedsText(tenPieces, p != GoalPosition(), model_.DatabaseLoaded());
  if (!needs.empty()) return ui::ShowMessage(this, needs);
  StartGame(p);
}

void TForm1::StartGame(const TPosition& start) {
  playing_ = true;
  movesKept_ = false;
  playInput_.Reset();
  lifted_.reset();
  game_.Start(start, model_.Huf()->GetValue(RankPosition(start)));
  RecordStarted();
  UpdateCommands();
  ShowPlay();
}

void TForm1::KeepPlayedMoves() {
  if (std::exchange(movesKept_, true)) return;
  TPosition p = game_.StartPosition();
  for (const SquareMove& move : game_.Line())
    if (ApplyMove(p, move)) model_.ChangePosition(p);
}

void TForm1::LeavePlay() {
  recorder_.Left(RecordClock::Now());
  ReportRecordProblem();
  KeepPlayedMoves();
  playing_ = false;
  playInput_.Reset();
  UpdateCommands();
  ShowNewPosition();
}

void TForm1::ShowPlay() {
  const int played = game_.MovesPlayed();
  SetCaption(game_.AtGoal() ? SolvedCaption(played, game_.StartDistance()) : MovesCaption(played));
  const std::vector<SquareMove> line = game_.Line();
  StringGrid1->SetRowCount(static_cast<int>(line.size()));
  for (std::size_t k = 0; k < line.size(); ++k) {
    StringGrid1->SetCells(0, static_cast<int>(k), MoveText(line[k]));
    StringGrid1->SetCells(1, static_cast<int>(k), "");
    StringGrid1->SetRowColor(static_cast<int>(k), std::nullopt);
  }
  if (!line.empty()) StringGrid1->scrollToBottom();
  Repaint();
}

void TForm1::ShowSolved() {
  const THuf& store = *model_.Huf();
  const std::vector<SquareMove> line = game_.Line();
  const LineScore score =
      ScoreLine(game_.StartPosition(), line, [&store](int32_t index) { return store.GetValue(index); });
  const std::string review =
      ReviewText(score, MeasureForReview(line), game_.Hints(), game_.Takebacks(), game_.Restarts());
  if (ui::AskChoice(
          this, Translated("Play", SolvedTitle).toStdString(), review,
          {Translated("Play", NewPuzzleButton).toStdString(), Translated("Play", CloseButton).toStdString()}) == 0)
    DrawPuzzle(game_.StartDistance());
}

ReviewDifficulty TForm1::MeasureForReview(const std::vector<SquareMove>& line) const {
  const THuf& store = *model_.Huf();
  ReviewDifficulty review;
  const Difficulty measured = MeasureDifficulty(game_.StartPosition(), store);
  if (measured.ok) {
    review.bits = measured.bits;
    review.band = measured.band;
  }
  review.onlyMoves =
      FindOnlyMovesOnPath(game_.StartPosition(), line, [&store](int32_t index) { return store.GetValue(index); });
  return review;
}

void TForm1::PlayInputDone(TPlayInput::Outcome outcome) {
  switch (outcome) {
    case TPlayInput::Outcome::Nothing:
      return;
    case TPlayInput::Outcome::Redraw:
      return Invalidate();
    case TPlayInput::Outcome::Refused:
      ui::Beep();
      return Invalidate();
    case TPlayInput::Outcome::Played:
      RecordProgress();
      ShowPlay();
      if (game_.AtGoal()) ShowSolved();
      return;
  }
}

void TForm1::PlayHistoryChanged(bool done) {
  if (!done) return ui::Beep();
  RecordProgress();
  playInput_.Reset();
  ShowPlay();
  if (game_.AtGoal()) ShowSolved();
}

void TForm1::PlayHint() {
  if (game_.AtGoal()) return ui::Beep();
  const Analysis analysis = zv::AnalyzePosition(game_.Position(), model_.Huf());
  const std::optional<SquareMove> best =
      analysis.rows.empty() ? std::nullopt : ParseMoveText(analysis.rows.front().notation);
  if (!best || analysis.rows.front().total != analysis.distance) return Refuse(Refusal::NoOptimalMove);
  if (!game_.ShowHint(*best)) return ui::Beep();
  RecordProgress();
  Invalidate();
}

// ---------------------------------------------------------------------------
// The record

void TForm1::OpenRecord() {
  const std::optional<std::filesystem::path> file = RecordFilePath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  // Without a home there is nowhere to keep it: play as ever, unrecorded.
  if (!file) return;
  recordFile_ = *file;
  record_.Open(recordFile_);
  ReportRecordProblem();
}

void TForm1::ReportRecordProblem() {
  const std::optional<RecordProblem> problem = record_.TakeNewProblem();
  if (!problem) return;
  const std::string text = RecordProblemText(*problem, recordFile_.string());
  if (!text.empty()) ui::ShowMessage(this, text);
}

void TForm1::ResumePuzzle() {
  const std::optional<PuzzleEntry> puzzle = recorder_.Resume(RecordClock::Now(), isActiveWindow());
  ReportRecordProblem();
  if (!puzzle) return;
  TPosition start;
  const bool isIndex = puzzle->index >= 0 && puzzle->index < PositionCount;
  if (isIndex) UnrankPosition(puzzle->index, start);
  // A row this window cannot play (written by hand, or moves that do not
  // fit): ended, so that it does not come back at every start.
  if (!isIndex || !game_.Restore(start, puzzle->distance, puzzle->moves, puzzle->replay, puzzle->hints,
                                 puzzle->takebacks, puzzle->restarts)) {
    recorder_.Left(RecordClock::Now());
    return ReportRecordProblem();
  }
  model_.ChangePosition(start);
  playing_ = true;
  movesKept_ = false;
  playInput_.Reset();
  lifted_.reset();
  UpdateCommands();
  ShowPlay();
}

void TForm1::RecordStarted() {
  std::optional<std::string> band;
  std::optional<double> bits;
  const Difficulty difficulty = MeasureDifficulty(game_.StartPosition(), *model_.Huf());
  if (difficulty.ok && difficulty.band != Band::None) {
    band = std::string(BandName(difficulty.band));
    bits = difficulty.bits;
  }
  recorder_.Started(RankPosition(game_.StartPosition()), game_.StartDistance(), band, bits, RecordClock::Now(),
                    isActiveWindow());
  ReportRecordProblem();
}

void TForm1::RecordProgress() {
  const int left = game_.AtGoal() ? 0 : std::max(1, int{model_.Huf()->GetValue(RankPosition(game_.Position()))});
  recorder_.Changed({.moves = game_.Line(),
                     .replay = game_.Replayable(),
                     .distanceLeft = left,
                     .hints = game_.Hints(),
                     .takebacks = game_.Takebacks(),
                     .restarts = game_.Restarts()},
                    RecordClock::Now());
  ReportRecordProblem();
}

void TForm1::PlayerInput() { recorder_.Time().Input(TActiveTime::Clock::now()); }

void TForm1::changeEvent(QEvent* event) {
  TForm::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (isActiveWindow()) {
    recorder_.Time().Activated(TActiveTime::Clock::now());
  } else {
    recorder_.Time().Deactivated(TActiveTime::Clock::now());
  }
}

void TForm1::ShowStatistics() {
  RecordStatistics statistics;
  // A record that cannot be read shows as empty; its fault was said at the start.
  record_.ReadStatistics(statistics);
  ReportRecordProblem();
  if (countsPerDistance_.empty() && model_.DatabaseLoaded()) {
    const ui::TBusyCursor busy;
    countsPerDistance_ = CountPerDistance(*model_.Huf());
  }
  if (statistics_ == nullptr) {
    statistics_ = new TStatisticsWindow(this);
    statistics_->onPlayAgain = [this](int32_t index) { PlayAgain(index); };
  }
  statistics_->Show(statistics, countsPerDistance_);
  statistics_->show();
  statistics_->raise();
  statistics_->activateWindow();
}

void TForm1::PlayAgain(int32_t index) {
  if (waitingForStore_ || model_.Locked() || index < 0 || index >= PositionCount) return ui::Beep();
  if (!model_.DatabaseLoaded()) return ui::ShowMessage(this, PlayNeedsText(true, true, false));
  TPosition start;
  UnrankPosition(index, start);
  if (playing_) KeepPlayedMoves();
  model_.ChangePosition(start);
  StartGame(start);
  activateWindow();
}

}  // namespace zv
