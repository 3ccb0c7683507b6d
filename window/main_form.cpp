#include "window/main_form.h"

#include <sys/stat.h>

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPalette>
#include <QScreen>
#include <QSettings>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "board/position_index.h"
#include "board/position_text.h"
#include "database/play.h"
#include "window/draw_board.h"
#include "window/explorer_texts.h"
#include "window/help_text.h"
#include "window/load_messages.h"
#include "window/play_texts.h"

namespace zv {

namespace {

// The modifiers a key's command depends on; keypad and group switches do not count.
struct Held {
  bool plain;      // none
  bool letter;     // none or Shift alone, as for a capital
  bool ctrl;       // Ctrl alone
  bool ctrlShift;  // Ctrl and Shift
};

Held HeldKeys(Qt::KeyboardModifiers shift) {
  const Qt::KeyboardModifiers held =
      shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const bool plain = held == Qt::NoModifier;
  return {plain, plain || held == Qt::ShiftModifier, held == Qt::ControlModifier,
          held == (Qt::ControlModifier | Qt::ShiftModifier)};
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
    return file.toStdString() + ": not a regular file but " + FileTypeText(status.st_mode);
  switch (Settings().status()) {
    case QSettings::NoError:
      return {};
    case QSettings::FormatError:
      return file.toStdString() + ": not in the settings' format";
    case QSettings::AccessError:
      break;
  }
  return "cannot read " + file.toStdString();
}

bool IsZoomStep(int percent) { return std::find(ZoomSteps.begin(), ZoomSteps.end(), percent) != ZoomSteps.end(); }

}  // namespace

TForm1::TForm1(BuildFunction build) : builder_(std::move(build)) {
  setFont(ui::WindowFont());
  QPalette face = palette();
  const ui::TColor buttonFace = ui::ButtonFaceColor();
  face.setColor(QPalette::Window, QColor(buttonFace.r, buttonFace.g, buttonFace.b));
  setPalette(face);
  setAutoFillBackground(true);
  setCursor(Qt::PointingHandCursor);
  SetCaption(InitialCaption);
  move(FormLeft, FormTop);
  resize(FormClientWidth, FormClientHeight);
  // The grid has the focus, yet the window's keys must reach the window.
  SetKeyPreview(true);

  StringGrid1 = new ui::TStringGrid(
      this,
      {.left = 280, .top = 8, .width = 109, .height = 265, .columnWidths = {51, 27}, .rowCount = 50, .rowHeight = 16});
  for (std::size_t i = 0; i < Buttons.size(); ++i) {
    const ButtonPlace& place = ButtonPlaces[i];
    Buttons[i] = new QPushButton(QString::fromLatin1(place.text), this);
    Buttons[i]->setGeometry(place.left, place.top, place.width, place.height);
    Buttons[i]->hide();
  }
  StringGrid1->OnCellDblClick = [this](int, int row) { StringGrid1DblClick(row); };
  connect(Buttons[4], &QPushButton::clicked, this, [this] { Button5Click(); });
  settingsProblem_ = SettingsProblem();
  bool valid = false;
  const int zoom = settingsProblem_.empty() ? Settings().value(Latin1(ZoomSettingKey), ZoomSteps.front()).toInt(&valid)
                                            : ZoomSteps.front();
  if (valid && IsZoomStep(zoom)) ApplyZoom(zoom);
  Created();
}

void TForm1::SetZoom(int percent) {
  if (!IsZoomStep(percent)) return;
  ApplyZoom(percent);
  if (settingsProblem_.empty()) Settings().setValue(Latin1(ZoomSettingKey), percent);
}

void TForm1::ApplyZoom(int percent) {
  SetZoomPercent(percent);
  resize(ui::Zoomed(FormClientWidth, percent), ui::Zoomed(FormClientHeight, percent));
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
  if (at == ZoomSteps.end() || next < ZoomSteps.begin() || next >= ZoomSteps.end()) return ui::Beep();
  SetZoom(*next);
}

void TForm1::ShowHelp() { ui::ShowHelpWindow(this, HelpTitle, HelpHtml(), Zoom()); }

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
  std::error_code error;
  if (databaseDir_) {
    baseDir_ = *databaseDir_;
    std::filesystem::create_directories(baseDir_, error);
    if (error) ui::ShowMessage(this, DirectoryFailedText(baseDir_.string(), error.message()));
  } else {
    baseDir_ = std::filesystem::current_path(error);
    if (error) baseDir_ = ".";
  }
  // Left by a build that was killed; one still running elsewhere keeps its file.
  RemoveStaleTemporaryFiles(DatabasePath(baseDir_));
  if (!std::filesystem::exists(DatabasePath(baseDir_), error) && ui::ConfirmYesNo(this, BuildQuestion)) {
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

void TForm1::StartBuild() {
  if (const std::string problem = DirectoryWriteProblem(baseDir_); !problem.empty())
    return ui::ShowMessage(this, BuildFailedText(problem));
  model_.SetLocked(true);
  builder_.Start(
      baseDir_,
      [this](const BuildProgress& progress) {
        QMetaObject::invokeMethod(
            this, [this, caption = progress.caption] { SetCaption(caption); }, Qt::QueuedConnection);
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
  if (!result.completed) {
    // As when start-up fails before the store exists: analyses read 0.
    ui::ShowMessage(this, BuildFailedText(result.error));
    return;
  }
  model_.SetPosition(result.lastPosition);
  Invalidate();
  CreateAndLoadStore();
}

void TForm1::CreateAndLoadStore() {
  std::unique_ptr<THuf> store;
  try {
    store = std::make_unique<THuf>();
  } catch (const std::bad_alloc&) {
    ui::ShowMessage(this, NoMemoryForStoreText);
    return;
  }
  std::optional<ui::TBusyCursor> busy(std::in_place);
  const LoadResult loaded = store->LoadFromFile(DatabasePath(baseDir_));
  busy.reset();
  // A damaged or short file counts as loaded: the message below says what
  // its distances are worth.
  model_.AttachStore(std::move(store), loaded.found);
  const std::string problems = LoadProblemsText(loaded);
  if (!problems.empty()) ui::ShowMessage(this, problems);
}

void TForm1::FormPaint(ui::TCanvas& canvas) {
  if (playing_) {
    std::optional<DraggedPiece> dragged;
    if (drag_ && drag_->moved) dragged = DraggedPiece{drag_->cell, drag_->pointer};
    return DrawPlayBoard(canvas, WindowBoard, game_, dragged);
  }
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
}

void TForm1::FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  if (waitingForStore_) return Defer([this, button, shift, x, y] { FormMouseDown(button, shift, x, y); });
  if (model_.Locked()) return;
  if (playing_) return PlayMouseDown(x, y);
  // The 10-pixel margin left of and above the board counts as the first
  // column and row.
  const std::optional<TBoardGeometry::Hit> hit = WindowBoard.SquareAt(x, y);
  if (!hit) return;
  const int Cell = hit->cell;
  SetCaption(std::to_string(hit->column) + ":" + std::to_string(hit->rowFromTop) + ":" + std::to_string(Cell));
  if (model_.ToggleSquare(Cell) == TBoardModel::ToggleOutcome::Refused) ui::Beep();
  Repaint();
  AnalyzePosition();
}

void TForm1::AnalyzePosition() {
  const Analysis& analysis = model_.Analyze();
  SetCaption(analysis.caption);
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

TForm1::Command TForm1::CommandOfKey(int key, Qt::KeyboardModifiers shift) {
  const auto [plain, letter, ctrl, ctrlShift] = HeldKeys(shift);
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return plain ? Command::PlaySelectedRow : Command::None;
    case Qt::Key_Space:
      return plain ? Command::PlayBestMove : Command::None;
    case Qt::Key_Z:
      return ctrl ? Command::Undo : ctrlShift ? Command::Redo : Command::None;
    case Qt::Key_Y:
      return ctrl ? Command::Redo : Command::None;
    case Qt::Key_L:
      return letter ? Command::ShowOptimalLine : Command::None;
    case Qt::Key_H:
      return letter ? Command::ShowHint : Command::None;
    case Qt::Key_C:
      return ctrl ? Command::CopyPosition : Command::None;
    case Qt::Key_V:
      return ctrl ? Command::PastePosition : Command::None;
    case Qt::Key_N:
      return ctrl ? Command::NewPuzzle : Command::None;
    // Ctrl++ is Ctrl+Shift+= on many keyboards.
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      return ctrl || ctrlShift ? Command::ZoomIn : Command::None;
    case Qt::Key_Minus:
      return ctrl ? Command::ZoomOut : Command::None;
    case Qt::Key_0:
      return ctrl ? Command::ZoomReset : Command::None;
    case Qt::Key_F1:
      return plain ? Command::ShowHelp : Command::None;
    case Qt::Key_P:
      return letter ? Command::TogglePlay : Command::None;
    default:
      return Command::None;
  }
}

bool TForm1::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
  const Command command = CommandOfKey(key, shift);
  // The zoom and the help change nothing on the board: they work at any time.
  const bool windowOnly = command == Command::ZoomIn || command == Command::ZoomOut || command == Command::ZoomReset ||
                          command == Command::ShowHelp;
  if (playing_ && !windowOnly) return PlayKeyDown(key, shift);
  if (command == Command::None) return false;
  if (windowOnly) {
    Run(command);
  } else if (waitingForStore_) {
    Defer([this, command] {
      if (!model_.Locked()) Run(command);
    });
  } else if (!model_.Locked()) {
    // While a build runs the keys are the window's all the same: nothing happens.
    Run(command);
  }
  return true;
}

void TForm1::Run(Command command) {
  switch (command) {
    case Command::PlaySelectedRow:
      if (StringGrid1->Row() < 0) return ui::Beep();
      return PlayRow(StringGrid1->Row());
    case Command::PlayBestMove:
      return PlayBestMove();
    case Command::Undo:
      return Undo();
    case Command::Redo:
      return Redo();
    case Command::ShowOptimalLine:
      return ShowOptimalLine();
    case Command::ShowHint:
      return ShowHint();
    case Command::CopyPosition:
      return CopyPosition();
    case Command::PastePosition:
      return PastePosition();
    case Command::NewPuzzle:
      return NewPuzzle();
    case Command::ZoomIn:
      return StepZoom(+1);
    case Command::ZoomOut:
      return StepZoom(-1);
    case Command::ZoomReset:
      return SetZoom(ZoomSteps.front());
    case Command::ShowHelp:
      return ShowHelp();
    case Command::TogglePlay:
      return EnterPlay();
    case Command::None:
      return;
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
  ui::ShowText(this, OptimalLineTitle, OptimalLineText(line));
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
  const std::optional<int> distance =
      ui::AskInteger(this, NewPuzzleTitle, NewPuzzleQuestion(largest), lastPuzzleDistance_, 1, largest);
  if (!distance) return;
  lastPuzzleDistance_ = *distance;
  DrawPuzzle(*distance);
}

void TForm1::DrawPuzzle(int distance) {
  std::random_device entropy;
  const uint64_t seed = (uint64_t{entropy()} << 32) | entropy();
  if (playing_) KeepPlayedMoves();
  std::optional<ui::TBusyCursor> busy(std::in_place);
  const Refusal refusal = model_.NewPuzzle(distance, seed);
  busy.reset();
  if (refusal != Refusal::None) return Refuse(refusal, distance);
  if (playing_) return StartGame(model_.Position());
  ShowNewPosition();
}

void TForm1::FormClose() {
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
  drag_.reset();
  game_.Start(start, model_.Huf()->GetValue(RankPosition(start)));
  ShowPlay();
}

void TForm1::KeepPlayedMoves() {
  if (std::exchange(movesKept_, true)) return;
  TPosition p = game_.StartPosition();
  for (const SquareMove& move : game_.Line())
    if (ApplyMove(p, move)) model_.ChangePosition(p);
}

void TForm1::LeavePlay() {
  KeepPlayedMoves();
  playing_ = false;
  drag_.reset();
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
  const std::string review = ReviewText(score, game_.Hints(), game_.Takebacks(), game_.Restarts());
  if (ui::AskChoice(this, SolvedTitle, review, {NewPuzzleButton, CloseButton}) == 0) DrawPuzzle(game_.StartDistance());
}

void TForm1::PlayMove(int from, int to) {
  if (!game_.Play({from, to})) {
    ui::Beep();
    return Invalidate();
  }
  game_.SetCursor(to);
  ShowPlay();
  if (game_.AtGoal()) ShowSolved();
}

void TForm1::PlayMouseDown(int x, int y) {
  const std::optional<TBoardGeometry::Hit> hit = WindowBoard.SquareAt(x, y);
  if (!hit) return;
  const int cell = hit->cell;
  game_.SetCursor(cell);
  if (game_.Position()[cell] == Piece) {
    const bool wasSelected = game_.Selected() == cell;
    game_.Select(cell);
    drag_ = Drag{cell, wasSelected, false, {x, y}, {x, y}};
    return Invalidate();
  }
  drag_.reset();
  if (game_.Selected() != 0) return PlayMove(game_.Selected(), cell);
  Invalidate();
}

void TForm1::FormMouseMove(Qt::KeyboardModifiers, int x, int y) {
  if (!playing_ || !drag_) return;
  constexpr int DragStart = 4;  // pixels the pointer moves before the piece leaves its square
  if (std::abs(x - drag_->pressed.x) + std::abs(y - drag_->pressed.y) >= DragStart) drag_->moved = true;
  drag_->pointer = {x, y};
  if (drag_->moved) Invalidate();
}

void TForm1::FormMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
  if (!playing_ || !drag_) return;
  const Drag drag = *drag_;
  drag_.reset();
  const std::optional<TBoardGeometry::Hit> hit = WindowBoard.SquareAt(x, y);
  if (hit && hit->cell != drag.cell) return PlayMove(drag.cell, hit->cell);
  // Released where it was picked up without being dragged: a click, which
  // puts down a piece that was already selected.
  if (hit && !drag.moved && drag.wasSelected) game_.ClearSelection();
  Invalidate();
}

void TForm1::PlayKeySelect() {
  const int cell = game_.Cursor();
  if (game_.Position()[cell] == Piece) {
    if (game_.Selected() == cell) {
      game_.ClearSelection();
    } else {
      game_.Select(cell);
    }
    return Invalidate();
  }
  if (game_.Selected() == 0) return ui::Beep();
  PlayMove(game_.Selected(), cell);
}

void TForm1::PlayHint() {
  if (game_.AtGoal()) return ui::Beep();
  const Analysis analysis = zv::AnalyzePosition(game_.Position(), model_.Huf());
  const std::optional<SquareMove> best =
      analysis.rows.empty() ? std::nullopt : ParseMoveText(analysis.rows.front().notation);
  if (!best || analysis.rows.front().total != analysis.distance) return Refuse(Refusal::NoOptimalMove);
  if (!game_.ShowHint(*best)) return ui::Beep();
  Invalidate();
}

bool TForm1::PlayKeyDown(int key, Qt::KeyboardModifiers shift) {
  if (model_.Locked()) return false;
  const auto [plain, letter, ctrl, ctrlShift] = HeldKeys(shift);
  const auto changed = [this](bool done) {
    if (!done) return ui::Beep();
    ShowPlay();
    if (game_.AtGoal()) ShowSolved();
  };
  switch (key) {
    case Qt::Key_P:
      if (!letter) return false;
      LeavePlay();
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (!plain) return false;
      game_.MoveCursor(key == Qt::Key_Left    ? -1
                       : key == Qt::Key_Right ? 1
                                              : 0,
                       key == Qt::Key_Up     ? 1
                       : key == Qt::Key_Down ? -1
                                             : 0);
      Invalidate();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (!plain) return false;
      PlayKeySelect();
      return true;
    case Qt::Key_Escape:
      game_.ClearSelection();
      drag_.reset();
      Invalidate();
      return true;
    case Qt::Key_H:
      if (!letter) return false;
      PlayHint();
      return true;
    case Qt::Key_Z:
      if (ctrl) changed(game_.TakeBack());
      if (ctrlShift) changed(game_.Replay());
      return ctrl || ctrlShift;
    case Qt::Key_Y:
      if (ctrl) changed(game_.Replay());
      return ctrl;
    case Qt::Key_R:
      if (ctrl) changed(game_.Restart());
      return ctrl;
    case Qt::Key_N:
      if (ctrl) NewPuzzle();
      return ctrl;
    case Qt::Key_C:
      if (ctrl) ui::SetClipboardText(SquaresText(game_.Position()));
      return ctrl;
    case Qt::Key_L:
    case Qt::Key_V:
      // The optimal line would give the answer away; a pasted position is no move.
      if (key == Qt::Key_L ? letter : ctrl) ui::Beep();
      return key == Qt::Key_L ? letter : ctrl;
    default:
      return false;
  }
}

}  // namespace zv
