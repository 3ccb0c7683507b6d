// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The clock of the plain benchmark programs, which time whole runs of a
// query and report the median, steadier than the mean on a shared machine.

#include <algorithm>
#include <chrono>
#include <vector>

namespace zv {

using Clock = std::chrono::steady_clock;

inline double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace zv
