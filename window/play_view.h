// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the board shows in play besides the pieces: the last move, the
// selected piece and the squares it can reach, the hint, the keyboard's
// cursor, and the piece being dragged.

#include <optional>

#include "controller/play_game.h"
#include "controller/play_input.h"
#include "window/draw_board.h"
#include "window/platform.h"

namespace zv {

inline constexpr ui::TColor LastMoveColor{250, 225, 60};  // a frame in the move's two squares
inline constexpr ui::TColor SelectionColor{0, 90, 255};   // the picked piece's ring, its targets' dots
inline constexpr ui::TColor PlayHintColor{0, 200, 0};     // the hinted piece's ring, its target's dot
inline constexpr ui::TColor CursorColor{0, 0, 120};       // the keyboard's square
inline constexpr int MarkWidth = 3;

// A piece under the pointer, ringed as picked up; pen and brush colours are
// kept.
void DrawDraggedPiece(ui::TCanvas& canvas, const TBoardGeometry& board, ui::TPoint pointer);

// The board in play: the position with the dragged piece lifted off its
// square, the marks, then the dragged piece under the pointer.
void DrawPlayBoard(ui::TCanvas& canvas, const TBoardGeometry& board, const TPlayGame& game,
                   const std::optional<DraggedPiece>& dragged);

}  // namespace zv
