// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <csignal>
#include <iterator>
#include <string>

namespace zv::cli {

inline constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Ctrl+C (SIGINT), SIGTERM and SIGHUP ask a running build or check to stop
// while the scope lasts; a second one ends the program at once, removing the
// file it was writing.
class InterruptScope {
 public:
  InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;
  ~InterruptScope();
  const std::atomic<bool>* Flag() const;
  bool Requested() const;
  // 128 + the signal's number, as a shell reports a program the signal ended.
  int ExitStatus() const;
  std::string SignalName() const;

 private:
  struct sigaction previous_[std::size(InterruptSignals)]{};
  bool installed_[std::size(InterruptSignals)] = {};
};

}  // namespace zv::cli
