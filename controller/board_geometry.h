// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the squares of the window's board lie, in the client area's pixels
// at 100%: for drawing, for presses and for the tests alike.

#include <optional>

namespace zv {

namespace ui {
struct TPoint {
  int x = 0, y = 0;
};
}  // namespace ui

// Cell-to-pixel geometry of a board whose squares start at (X0, Y0) and are
// Size pixels wide: rank 8 on top, file c on the left. Every drawing, every
// click and every test finds its squares here.
struct TBoardGeometry {
  int X0 = 0, Y0 = 0, Size = 0;

  // 0..5, files c..h from the left.
  static constexpr int Column(int cell) { return (cell - 1) % 7; }
  // 0..5, ranks 8..3 from the top.
  static constexpr int RowFromTop(int cell) { return 5 - (cell - 1) / 7; }
  static constexpr int CellAt(int column, int rowFromTop) { return column + 1 + (5 - rowFromTop) * 7; }

  constexpr int SquareLeft(int cell) const { return X0 + Column(cell) * Size; }
  constexpr int SquareTop(int cell) const { return Y0 + RowFromTop(cell) * Size; }
  constexpr ui::TPoint SquareCentre(int cell) const {
    return {SquareLeft(cell) + Size / 2, SquareTop(cell) + Size / 2};
  }

  struct Hit {
    int column = 0, rowFromTop = 0, cell = 0;
  };
  // The square a press at (x, y) lands on. The division truncates toward
  // zero, so the margin left of and above the board counts as the first
  // column and row; right of and below the last square is nothing.
  constexpr std::optional<Hit> SquareAt(int x, int y) const {
    const int column = (x - X0) / Size;
    const int row = (y - Y0) / Size;
    if (column < 0 || column > 5 || row < 0 || row > 5) return std::nullopt;
    return Hit{column, row, CellAt(column, row)};
  }

  // The top-left corner of a piece's number: one digit or two.
  constexpr ui::TPoint NumberAt(int cell, int number) const {
    return {SquareLeft(cell) + (number <= 9 ? 16 : 13), SquareTop(cell) + 13};
  }
};

// The window's board: 40-pixel squares from (10, 10) of the client area.
inline constexpr TBoardGeometry WindowBoard{10, 10, 40};

}  // namespace zv
