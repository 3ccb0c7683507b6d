// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board as the window paints it, and where each of its parts lies.

#include "board/position.h"
#include "controller/board_geometry.h"
#include "window/platform.h"

namespace zv {

inline constexpr ui::TColor BoardLightColor = ui::clSilver;
inline constexpr ui::TColor BoardDarkColor{128, 128, 96};  // dark squares, borders, frame
inline constexpr ui::TColor PieceColor{128, 64, 0};
inline constexpr ui::TColor GoalOutlineColor = ui::clRed;

// The squares, the pieces, the frame, the outline of the goal staircase and
// the rank and file labels; (X0, Y0) is the board's top-left corner. Pen and
// brush colours are as before on return.
void DrawBoard(ui::TCanvas& Canvas, int X0, int Y0, int Size, const TPosition& P);

// A piece's best total, white on the piece's colour, in the middle of the
// piece on cell of the window's board. Brush and font colours are kept.
void WriteNumberOnSquare(ui::TCanvas& Canvas, int cell, int number);

}  // namespace zv
