// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/play_input.h"

#include <cstdlib>

namespace zv {

// Turns mouse and keyboard events into selections and moves of a game held by reference, which
// must outlive this object. Press on a piece opens a drag, MoveTo updates it and Release closes
// it. The selection lives in the game, not in the drag, so a piece picked up by mouse can be
// played with the keyboard and the other way round. All these ways end in Play, which moves the
// cursor to the target once the game accepts the move.
TPlayInput::Outcome TPlayInput::Play(int from, int to) {
  if (!game_.Play({from, to})) return Outcome::Refused;
  game_.SetCursor(to);
  return Outcome::Played;
}

TPlayInput::Outcome TPlayInput::Press(int x, int y) {
  const std::optional<TBoardGeometry::Hit> hit = WindowBoard.SquareAt(x, y);
  if (!hit) return Outcome::Nothing;
  const int cell = hit->cell;
  game_.SetCursor(cell);
  if (game_.Position()[cell] == Piece) {
    // Must be read before Select, which would make it true for every press. Release needs it to
    // tell a second click from the first.
    const bool wasSelected = game_.Selected() == cell;
    game_.Select(cell);
    drag_ = Drag{cell, wasSelected, false, {x, y}, {x, y}};
    return Outcome::Redraw;
  }
  drag_.reset();
  if (game_.Selected() != 0) return Play(game_.Selected(), cell);
  return Outcome::Redraw;
}

TPlayInput::Outcome TPlayInput::MoveTo(int x, int y) {
  if (!drag_) return Outcome::Nothing;
  // The distance is the sum of both axes: 2 right and 2 down make 4 and start the drag. Once set,
  // moved stays set even if the pointer comes back.
  if (std::abs(x - drag_->pressed.x) + std::abs(y - drag_->pressed.y) >= DragStart) drag_->moved = true;
  drag_->pointer = {x, y};
  return drag_->moved ? Outcome::Redraw : Outcome::Nothing;
}

TPlayInput::Outcome TPlayInput::Release(int x, int y) {
  if (!drag_) return Outcome::Nothing;
  const Drag drag = *drag_;
  drag_.reset();
  const std::optional<TBoardGeometry::Hit> hit = WindowBoard.SquareAt(x, y);
  // Another square is enough to play, even when the pointer moved less than DragStart. Off the
  // board there is no hit, and the piece stays selected.
  if (hit && hit->cell != drag.cell) return Play(drag.cell, hit->cell);
  // Released where it was picked up without being dragged: a click, which
  // puts down a piece that was already selected.
  if (hit && !drag.moved && drag.wasSelected) game_.ClearSelection();
  return Outcome::Redraw;
}

TPlayInput::Outcome TPlayInput::SelectAtCursor() {
  const int cell = game_.Cursor();
  if (game_.Position()[cell] == Piece) {
    if (game_.Selected() == cell) {
      game_.ClearSelection();
    } else {
      game_.Select(cell);
    }
    return Outcome::Redraw;
  }
  // An empty square with nothing picked up has no move to offer.
  if (game_.Selected() == 0) return Outcome::Refused;
  return Play(game_.Selected(), cell);
}

TPlayInput::Outcome TPlayInput::PutDown() {
  game_.ClearSelection();
  drag_.reset();
  return Outcome::Redraw;
}

std::optional<DraggedPiece> TPlayInput::Dragged() const {
  if (!drag_ || !drag_->moved) return std::nullopt;
  return DraggedPiece{drag_->cell, drag_->pointer};
}

}  // namespace zv
