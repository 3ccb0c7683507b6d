// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/puzzle_recorder.h"

#include <cmath>
#include <utility>

namespace zv {

void TPuzzleRecorder::Started(int32_t index, int distance, std::optional<std::string> band, std::optional<double> bits,
                              const RecordClock& now, bool windowActive) {
  // The old puzzle ends first: Left writes current_ and reads time_, and both are overwritten
  // below.
  if (inPlay_) Left(now);
  // The cleared entry has id 0, so the Save below makes a new row and sets the id that later saves
  // update.
  current_ = {};
  current_.index = index;
  current_.distance = distance;
  current_.band = std::move(band);
  current_.bits = bits;
  current_.started = IsoTime(now.wall);
  time_.Start(now.steady, windowActive);
  inPlay_ = true;
  Save(now);
}

void TPuzzleRecorder::Changed(const PuzzleProgress& progress, const RecordClock& now) {
  if (!inPlay_) return;
  current_.moves = progress.moves;
  current_.replay = progress.replay;
  // Started at distance 10, with 4 moves played and 7 left: 4 + 7 - 10 = 1 move lost.
  current_.movesLost = static_cast<int>(progress.moves.size()) + progress.distanceLeft - current_.distance;
  current_.hints = progress.hints;
  current_.takebacks = progress.takebacks;
  current_.restarts = progress.restarts;
  if (progress.distanceLeft == 0) {
    current_.solved = true;
    current_.ended = IsoTime(now.wall);
    current_.state = PuzzleState::Ended;
    inPlay_ = false;
  }
  Save(now);
}

void TPuzzleRecorder::Left(const RecordClock& now) {
  if (!inPlay_) return;
  current_.ended = IsoTime(now.wall);
  current_.state = PuzzleState::Ended;
  inPlay_ = false;
  Save(now);
}

void TPuzzleRecorder::GaveUp(const RecordClock& now) {
  if (!inPlay_) return;
  current_.ended = IsoTime(now.wall);
  current_.state = PuzzleState::GivenUp;
  inPlay_ = false;
  Save(now);
}

void TPuzzleRecorder::Closed(const RecordClock& now) {
  if (!inPlay_) return;
  // No end time is set; the Closed state is what TakeResumable looks for at the next start.
  current_.state = PuzzleState::Closed;
  inPlay_ = false;
  Save(now);
}

std::optional<PuzzleEntry> TPuzzleRecorder::Resume(const RecordClock& now, bool windowActive) {
  // Checked before TakeResumable, which marks the row as in play: a puzzle taken and then dropped
  // here would not be offered again.
  if (inPlay_) return std::nullopt;
  std::optional<PuzzleEntry> puzzle = record_.TakeResumable();
  if (!puzzle) return std::nullopt;
  current_ = *puzzle;
  // Rounded, not cut: a stored 12.345 may come out just under 12345 when multiplied, and would
  // lose a millisecond at each resume.
  time_.Start(now.steady, windowActive,
              std::chrono::milliseconds(static_cast<int64_t>(std::llround(current_.seconds * 1000))));
  inPlay_ = true;
  return puzzle;
}

void TPuzzleRecorder::Save(const RecordClock& now) {
  current_.seconds = time_.SpentSeconds(now.steady);
  record_.Save(current_);
}

}  // namespace zv
