// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/draw_board.h"

#include <string>

namespace zv {

// Paints in layers, squares with their pieces, frame, goal outline, then labels, so that the lines
// are not covered by the squares. The canvas gets its pen and brush colours back at the end.
void DrawBoard(ui::TCanvas& Canvas, int X0, int Y0, int Size, const TPosition& P) {
  const ui::TColor savedPen = Canvas.PenColor();
  const ui::TColor savedBrush = Canvas.BrushColor();
  Canvas.SetPenColor(BoardDarkColor);
  Canvas.SetBrushColor(BoardLightColor);

  const TBoardGeometry board{X0, Y0, Size};
  for (int c = FirstSquare; c <= LastSquare; ++c) {
    if (!IsPlayableCell(c)) continue;
    const int x = board.SquareLeft(c);
    const int y = board.SquareTop(c);
    // c3 (column 0, rank 3) is light.
    const bool light = (TBoardGeometry::Column(c) + 5 - TBoardGeometry::RowFromTop(c)) % 2 == 0;
    Canvas.SetBrushColor(light ? BoardLightColor : BoardDarkColor);
    // The next square starts at x + Size, so the extra 1 makes neighbours overlap and share a
    // border line.
    Canvas.Rectangle(x, y, x + Size + 1, y + Size + 1);
    if (P[c] == Piece) {
      // The margin scales with the square: Size 40 gives 5 on each side and a piece 30 wide.
      const int h = Size / 8;
      Canvas.SetBrushColor(PieceColor);
      Canvas.Ellipse(x + h, y + h, x + Size - h, y + Size - h);
    }
  }

  const int S = Size;
  Canvas.Polyline(
      {{X0 - 1, Y0 + 6 * S}, {X0 + 6 * S, Y0 + 6 * S}, {X0 + 6 * S, Y0 - 1}, {X0 - 1, Y0 - 1}, {X0 - 1, Y0 + 6 * S}});

  // The staircase encloses ten squares: e8 to h8, f7 to h7, g6, h6 and h5.
  Canvas.SetPenColor(GoalOutlineColor);
  Canvas.Polyline({{X0 + 2 * S, Y0},
                   {X0 + 2 * S, Y0 + S},
                   {X0 + 3 * S, Y0 + S},
                   {X0 + 3 * S, Y0 + 2 * S},
                   {X0 + 4 * S, Y0 + 2 * S},
                   {X0 + 4 * S, Y0 + 3 * S},
                   {X0 + 5 * S, Y0 + 3 * S},
                   {X0 + 5 * S, Y0 + 4 * S},
                   {X0 + 6 * S, Y0 + 4 * S},
                   {X0 + 6 * S, Y0},
                   {X0 + 2 * S, Y0}});

  Canvas.SetBrushColor(ui::ButtonFaceColor());
  // Ranks run downwards from 8 to 3, and files below run from c to h.
  for (int j = 0; j <= 5; ++j) Canvas.TextOut(X0 + 6 * S + 5, Y0 + j * S + 10, std::to_string(8 - j));
  for (int j = 0; j <= 5; ++j)
    Canvas.TextOut(X0 + j * S + 15, Y0 + 6 * S + 5, std::string(1, static_cast<char>('c' + j)));

  Canvas.SetPenColor(savedPen);
  Canvas.SetBrushColor(savedBrush);
}

void WriteNumberOnSquare(ui::TCanvas& Canvas, int cell, int number) {
  // The place comes from WindowBoard, so the number fits only a board drawn with that same
  // geometry.
  const ui::TPoint at = WindowBoard.NumberAt(cell, number);
  const ui::TColor savedBrush = Canvas.BrushColor();
  const ui::TColor savedFont = Canvas.FontColor();
  // Matches the piece, so that no differently coloured box shows behind the digits.
  Canvas.SetBrushColor(PieceColor);
  Canvas.SetFontColor(ui::clWhite);
  Canvas.TextOut(at.x, at.y, std::to_string(number));
  Canvas.SetBrushColor(savedBrush);
  Canvas.SetFontColor(savedFont);
}

}  // namespace zv
