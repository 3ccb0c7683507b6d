// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The time a player actually spends on a puzzle: while the window is in
// front, up to two minutes after the last thing the player did. Past that
// the player is taken to be away until the next input; a long think ends up
// counted as two minutes. Fed with the window's events and the time of each,
// so that it runs without a window and a clock of its own.

#include <chrono>

namespace zv {

class TActiveTime {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds IdleAfter{2 * 60 * 1000};

  // Counting from `already` (a puzzle resumed), with the window in front or not.
  void Start(Clock::time_point now, bool active, std::chrono::milliseconds already = {});

  void Activated(Clock::time_point now);
  void Deactivated(Clock::time_point now);
  // A key, a click, a move of the pointer over the window.
  void Input(Clock::time_point now);

  std::chrono::milliseconds Spent(Clock::time_point now) const;
  double SpentSeconds(Clock::time_point now) const;

 private:
  // The time since the last input that counts, up to IdleAfter.
  std::chrono::milliseconds SinceInput(Clock::time_point now) const;

  std::chrono::milliseconds banked_{};
  Clock::time_point lastInput_{};
  bool active_ = false;
};

}  // namespace zv
