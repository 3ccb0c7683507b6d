// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli_signals.h"

#include "database/unfinished_save.h"

namespace zv::cli {

namespace {

// Lets a long command stop in good order on a signal. The first signal is recorded and raises a
// flag that the work can poll; a second removes the unfinished save and ends the process by the
// signal's default action. InterruptScope installs the handler and puts the previous ones back
// when it ends.
std::atomic<int> interruptSignal{0};
std::atomic<bool> interruptRequested{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "set from a signal handler");

extern "C" void RequestInterrupt(int signal) {
  int none = 0;
  // Swaps only while no signal is stored, so the first one is kept for ExitStatus and SignalName.
  if (interruptSignal.compare_exchange_strong(none, signal)) {
    interruptRequested.store(true);
    return;
  }
  RemoveUnfinishedSaveFile();
  ::signal(signal, SIG_DFL);
  ::raise(signal);  // delivered with the default action once the handler returns
}

}  // namespace

InterruptScope::InterruptScope() {
  interruptSignal.store(0);
  interruptRequested.store(false);
  struct sigaction action {};
  action.sa_handler = RequestInterrupt;
  sigemptyset(&action.sa_mask);
  // Blocks the other listed signals while the handler runs, so it is not interrupted by itself.
  for (const int signal : InterruptSignals) sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < std::size(InterruptSignals); ++i) {
    installed_[i] = ::sigaction(InterruptSignals[i], &action, &previous_[i]) == 0;
    // Ignored when the program started (nohup): stays ignored.
    if (installed_[i] && previous_[i].sa_handler == SIG_IGN) ::sigaction(InterruptSignals[i], &previous_[i], nullptr);
  }
}

InterruptScope::~InterruptScope() {
  for (std::size_t i = 0; i < std::size(InterruptSignals); ++i)
    if (installed_[i]) ::sigaction(InterruptSignals[i], &previous_[i], nullptr);
}

const std::atomic<bool>* InterruptScope::Flag() const { return &interruptRequested; }

bool InterruptScope::Requested() const { return interruptRequested.load(); }

// The shell convention for death by signal: SIGINT, number 2, gives 130.
int InterruptScope::ExitStatus() const { return 128 + interruptSignal.load(); }

std::string InterruptScope::SignalName() const {
  switch (interruptSignal.load()) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "Ctrl+C";
  }
}

}  // namespace zv::cli
