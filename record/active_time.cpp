// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/active_time.h"

#include <algorithm>

namespace zv {

using std::chrono::milliseconds;

void TActiveTime::Start(Clock::time_point now, bool active, milliseconds already) {
  banked_ = already;
  lastInput_ = now;
  active_ = active;
}

// Zero when the window is not in front or `now` is not past the last input, so an event stamped
// out of order takes nothing away. With input at 0 s, asking at 300 s gives 120 s.
milliseconds TActiveTime::SinceInput(Clock::time_point now) const {
  if (!active_ || now <= lastInput_) return {};
  return std::min(std::chrono::duration_cast<milliseconds>(now - lastInput_), IdleAfter);
}

void TActiveTime::Activated(Clock::time_point now) {
  if (active_) return Input(now);
  active_ = true;
  lastInput_ = now;
}

void TActiveTime::Deactivated(Clock::time_point now) {
  // Added while active_ is still true; SinceInput gives zero once it is false.
  banked_ += SinceInput(now);
  active_ = false;
}

void TActiveTime::Input(Clock::time_point now) {
  banked_ += SinceInput(now);
  // An earlier stamp must not move lastInput_ back, or that span would count twice.
  if (now > lastInput_ || !active_) lastInput_ = now;
  active_ = true;
}

milliseconds TActiveTime::Spent(Clock::time_point now) const { return banked_ + SinceInput(now); }

double TActiveTime::SpentSeconds(Clock::time_point now) const {
  return std::chrono::duration<double>(Spent(now)).count();
}

}  // namespace zv
