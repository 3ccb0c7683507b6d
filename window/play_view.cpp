// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/play_view.h"

namespace zv {

namespace {

// The second corner is excluded, so at Size 40 the ring covers pixels 1 to 39 of the square and
// leaves its border lines alone.
void Ring(ui::TCanvas& canvas, const TBoardGeometry& board, int cell, ui::TColor color) {
  canvas.SetPenColor(color);
  const int x = board.SquareLeft(cell);
  const int y = board.SquareTop(cell);
  canvas.EllipseOutline(x + 1, y + 1, x + board.Size, y + board.Size, MarkWidth);
}

// The + 1 makes up for the excluded second corner and keeps the dot symmetric about the centre: at
// Size 40, r is 5 and the dot is 11 pixels wide.
void Dot(ui::TCanvas& canvas, const TBoardGeometry& board, int cell, ui::TColor color) {
  canvas.SetPenColor(color);
  canvas.SetBrushColor(color);
  const ui::TPoint centre = board.SquareCentre(cell);
  const int r = board.Size / 8;
  canvas.Ellipse(centre.x - r, centre.y - r, centre.x + r + 1, centre.y + r + 1);
}

// With inset 0 the frame takes in the square's border lines, pixels 0 to 40 at Size 40; each unit
// of inset moves all four sides inwards by one pixel.
void Frame(ui::TCanvas& canvas, const TBoardGeometry& board, int cell, int inset, ui::TColor color) {
  canvas.SetPenColor(color);
  const int x = board.SquareLeft(cell);
  const int y = board.SquareTop(cell);
  canvas.FrameRect(x + inset, y + inset, x + board.Size + 1 - inset, y + board.Size + 1 - inset, MarkWidth);
}

}  // namespace

// At Size 40 the disc is 30 pixels wide and the ring around it 39, the same width Ring gives a
// piece on its square.
void DrawDraggedPiece(ui::TCanvas& canvas, const TBoardGeometry& board, ui::TPoint pointer) {
  const ui::TColor savedPen = canvas.PenColor();
  const ui::TColor savedBrush = canvas.BrushColor();
  const int h = board.Size / 8;
  const int half = board.Size / 2;
  canvas.SetPenColor(BoardDarkColor);
  canvas.SetBrushColor(PieceColor);
  canvas.Ellipse(pointer.x - half + h, pointer.y - half + h, pointer.x + half - h, pointer.y + half - h);
  canvas.SetPenColor(SelectionColor);
  canvas.EllipseOutline(pointer.x - half + 1, pointer.y - half + 1, pointer.x + half, pointer.y + half, MarkWidth);
  canvas.SetPenColor(savedPen);
  canvas.SetBrushColor(savedBrush);
}

void DrawPlayBoard(ui::TCanvas& canvas, const TBoardGeometry& board, const TPlayGame& game,
                   const std::optional<DraggedPiece>& dragged) {
  TPosition shown = game.Position();
  // Blanked only in the local position handed to DrawBoard; the game still has the piece on its
  // square.
  if (dragged) shown[dragged->cell] = EmptySquare;
  DrawBoard(canvas, board.X0, board.Y0, board.Size, shown);

  const ui::TColor savedPen = canvas.PenColor();
  const ui::TColor savedBrush = canvas.BrushColor();
  if (const std::optional<SquareMove> last = game.LastMove()) {
    // Inset 2 keeps these frames visible inside the cursor's. At width 3 they cover pixels 2 to 4
    // and the cursor's 0 to 2, so on a shared square the cursor, drawn later, takes pixel 2.
    Frame(canvas, board, last->from, 2, LastMoveColor);
    Frame(canvas, board, last->to, 2, LastMoveColor);
  }
  // The rings cross the cursor's frame only in the middle of its sides.
  Frame(canvas, board, game.Cursor(), 0, CursorColor);
  // Level 1 shows only which piece to move; level 2 adds where it goes.
  if (game.HintLevel() >= 1) Ring(canvas, board, game.HintMove().from, PlayHintColor);
  if (game.HintLevel() >= 2) Dot(canvas, board, game.HintMove().to, PlayHintColor);
  if (game.Selected() != 0) {
    // While dragging, the ring travels with the piece, so none is left on the empty square. Drawn
    // after the hint, the selection's marks cover the hint's on the same square.
    if (!dragged) Ring(canvas, board, game.Selected(), SelectionColor);
    const CellSet targets = game.SelectedTargets();
    for (int c = FirstSquare; c <= LastSquare; ++c)
      if (HasCell(targets, c)) Dot(canvas, board, c, SelectionColor);
  }

  // Last, so that the piece passes over every mark.
  if (dragged) DrawDraggedPiece(canvas, board, dragged->pointer);
  canvas.SetPenColor(savedPen);
  canvas.SetBrushColor(savedBrush);
}

}  // namespace zv
