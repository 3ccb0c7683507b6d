// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the mouse and the keys do to a puzzle in play: a press on a piece
// picks it up, a release on another square (after a drag) or a press on a
// square (after a click) plays it there, a click on the picked-up piece puts
// it down; Enter or Space does the same at the keyboard's cursor. Positions
// are the client area's pixels at 100%.

#include <optional>

#include "controller/board_geometry.h"
#include "controller/play_game.h"

namespace zv {

struct DraggedPiece {
  int cell = 0;          // where it was picked up
  ui::TPoint pointer{};  // where it is now
};

class TPlayInput {
 public:
  enum class Outcome {
    Nothing,  // nothing changed
    Redraw,   // the selection, the cursor or the dragged piece changed
    Played,   // a move was played
    Refused,  // a move the piece cannot make: beep
  };

  explicit TPlayInput(TPlayGame& game) : game_(game) {}

  // Every press of any button, the second press of a double click included.
  Outcome Press(int x, int y);
  // The pointer moved with a button held.
  Outcome MoveTo(int x, int y);
  Outcome Release(int x, int y);
  // Enter or Space: the piece under the cursor is picked up or put down, or
  // the picked-up one is played to the cursor's square.
  Outcome SelectAtCursor();
  // Esc: the piece is put down, a drag ends where it is.
  Outcome PutDown();
  // A new puzzle, a takeback or the end of play: no drag goes on.
  void Reset() { drag_.reset(); }

  // The piece under the pointer while it is dragged.
  std::optional<DraggedPiece> Dragged() const;

  // Pixels the pointer moves before the piece leaves its square.
  static constexpr int DragStart = 4;

 private:
  Outcome Play(int from, int to);

  struct Drag {
    int cell = 0;
    bool wasSelected = false;  // a click on it then puts it down
    bool moved = false;
    ui::TPoint pressed{}, pointer{};
  };
  TPlayGame& game_;
  std::optional<Drag> drag_;
};

}  // namespace zv
