// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A child process for the tests of fault paths: it starts with every signal
// at its default action and none blocked, whatever the test runner set, so
// that the program under test must handle the signals itself.

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zv {

struct ChildLimits {
  std::vector<std::pair<int, rlim_t>> resources;  // (RLIMIT_..., soft limit)
  std::optional<uid_t> user;                      // switch to it first (root only)
  std::vector<int> ignoredSignals;                // as a shell's trap '' SIGNAL leaves them
};

// Only async-signal-safe calls: the child of a threaded test may run nothing else.
inline void PrepareChild(const ChildLimits& limits) {
  for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
  for (const int signal : limits.ignoredSignals) std::signal(signal, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (limits.user && (::setgroups(0, nullptr) != 0 || ::setgid(*limits.user) != 0 || ::setuid(*limits.user) != 0))
    ::_exit(126);
  for (const auto& [resource, value] : limits.resources) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0) ::_exit(126);
    limit.rlim_cur = value;
    if (::setrlimit(resource, &limit) != 0) ::_exit(126);
  }
}

// How a child ended.
struct ChildEnd {
  int status = -1;  // the exit status, or -1 when a signal ended it or it could not be waited for
  int signal = 0;   // the signal that ended it
};

inline ChildEnd WaitForChild(pid_t pid) {
  int raw = 0;
  for (;;) {
    if (::waitpid(pid, &raw, 0) == pid) break;
    if (errno != EINTR) return {};  // no such child
  }
  ChildEnd end;
  if (WIFEXITED(raw)) end.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) end.signal = WTERMSIG(raw);
  return end;
}

// Runs body() in a forked child under the limits; its return value is the
// exit status.
inline ChildEnd RunInChild(const ChildLimits& limits, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    PrepareChild(limits);
    ::_exit(body());
  }
  return WaitForChild(pid);
}

}  // namespace zv
