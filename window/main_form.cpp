#include "window/main_form.h"

#include <QCursor>
#include <QMetaObject>
#include <QPalette>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "window/draw_board.h"
#include "window/load_messages.h"

namespace zv {

namespace {

struct ButtonPlace {
  const char* text;
  int left, top, width, height;
};

constexpr ButtonPlace ButtonPlaces[] = {
    {"Button1", 8, 212, 77, 25},   {"Button2", 12, 244, 75, 25},  {"Button3", 96, 240, 75, 25},
    {"Button4", 184, 208, 85, 25}, {"Button5", 180, 240, 89, 25},
};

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

  StringGrid1 = new ui::TStringGrid(
      this,
      {.left = 280, .top = 8, .width = 109, .height = 265, .columnWidths = {51, 27}, .rowCount = 50, .rowHeight = 16});
  for (std::size_t i = 0; i < Buttons.size(); ++i) {
    const ButtonPlace& place = ButtonPlaces[i];
    Buttons[i] = new QPushButton(QString::fromLatin1(place.text), this);
    Buttons[i]->setGeometry(place.left, place.top, place.width, place.height);
    Buttons[i]->hide();
  }
  connect(Buttons[4], &QPushButton::clicked, this, [this] { Button5Click(); });
  Created();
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
  model_.SetPosition(EmptyBoard);
  std::error_code error;
  baseDir_ = std::filesystem::current_path(error);
  if (error) baseDir_ = ".";
  if (!std::filesystem::exists(DatabasePath(baseDir_), error) && ui::ConfirmYesNo(this, BuildQuestion)) {
    // The store is created and loaded when the build has finished.
    StartBuild();
    return;
  }
  CreateAndLoadStore();
}

void TForm1::Button5Click() {
  if (model_.Locked()) return;
  if (baseDir_.empty()) baseDir_ = std::filesystem::current_path();
  StartBuild();
}

void TForm1::StartBuild() {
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
  const LoadResult loaded = store->LoadFromFile(DatabasePath(baseDir_));
  model_.AttachStore(std::move(store));
  const std::string problems = LoadProblemsText(loaded);
  if (!problems.empty()) ui::ShowMessage(this, problems);
}

void TForm1::FormPaint(ui::TCanvas& canvas) {
  DrawBoard(canvas, BoardLeft, BoardTop, SquareSize, model_.Position());
  // Kept on screen until the board changes, however often the window repaints.
  for (const PieceBest& piece : model_.PieceNumbers()) WriteNumberOnSquare(canvas, piece.cell, piece.best);
}

void TForm1::FormMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
  if (model_.Locked()) return;
  // Truncating division: the 10-pixel margin left of and above the board
  // counts as the first column and row.
  const int Column = (x - BoardLeft) / SquareSize;
  const int Row = (y - BoardTop) / SquareSize;
  if (Column < 0 || Column > 5 || Row < 0 || Row > 5) return;
  const int Cell = Column + 1 + (5 - Row) * 7;
  SetCaption(std::to_string(Column) + ":" + std::to_string(Row) + ":" + std::to_string(Cell));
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
  }
}

void TForm1::FormClose() {
  if (!model_.Locked()) return;
  // Closing ends the program: stop the build; it writes no file.
  closing_ = true;
  builder_.Cancel();
  builder_.Join();
}

}  // namespace zv
