// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Long passes run on worker threads while the calling thread stays free to
// report progress, so callers' callbacks always run on the thread that asked
// for the work.

#include <algorithm>
#include <barrier>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "database/system_threads.h"

namespace zv {

// The number of threads to use for a request of `requested` (0: every core);
// one where the build has no threads.
inline int WorkerCount(int requested) {
  if (!SystemThreadsAvailable()) return 1;
  return requested > 0 ? requested : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// The workers that actually run one RunOnWorkers call: how many, and a
// barrier among them.
class WorkerTeam {
 public:
  int Size() const { return size_; }
  // Waits until every worker of the team has called Sync as often.
  void Sync() { barrier_->arrive_and_wait(); }

  // For RunOnWorkers.
  void Form(int size) {
    size_ = size;
    barrier_.emplace(size);
  }
  // A worker that stops early (by an exception) no longer holds the others up.
  void Leave() { barrier_->arrive_and_drop(); }

 private:
  int size_ = 0;
  std::optional<std::barrier<>> barrier_;
};

// Runs work(t) — or work(t, team) — for t = 0..n-1, each on its own thread,
// and calls whileWaiting() on the calling thread at least every `interval`
// until all have finished.
//
// n is `threads`, or fewer when the system refuses to start more threads (a
// process limit, no address space for a stack); when it starts none at all,
// worker 0 runs on the calling thread, without calls of whileWaiting. Returns
// the number of threads started: 0 when the calling thread did the work. A
// build without threads always runs worker 0 on the calling thread, and then
// calls whileWaiting once. An
// exception thrown by work or whileWaiting is rethrown once every started
// thread has been joined.
template <class Work, class WhileWaiting>
int RunOnWorkers(int threads, std::chrono::milliseconds interval, Work&& work, WhileWaiting&& whileWaiting) {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;   // the team is formed: workers may start
  bool abandoned = false;  // it could not be formed: workers end at once
  int running = 0;
  std::exception_ptr failure;
  WorkerTeam team;

  const auto runOne = [&](int t) {
    try {
      if constexpr (std::is_invocable_v<Work&, int, WorkerTeam&>)
        work(t, team);
      else
        work(t);
    } catch (...) {
      const std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
      team.Leave();
    }
  };

  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(std::max(threads, 1)));
  if (!SystemThreadsAvailable()) threads = 0;
  for (int t = 0; t < threads; ++t) {
    try {
      workers.emplace_back([&, t] {
        {
          std::unique_lock lock(mutex);
          changed.wait(lock, [&] { return released; });
        }
        if (!abandoned) runOne(t);
        const std::lock_guard lock(mutex);
        --running;
        changed.notify_all();
      });
    } catch (const std::exception&) {  // std::system_error, or no memory for the thread's state
      break;
    }
  }
  const int started = static_cast<int>(workers.size());
  try {
    team.Form(std::max(started, 1));
  } catch (...) {
    failure = std::current_exception();
    abandoned = true;
  }
  {
    const std::lock_guard lock(mutex);
    running = started;
    released = true;
  }
  changed.notify_all();

  if (abandoned) {
    // Only the joins below are left.
  } else if (started == 0) {
    runOne(0);
    // A build without threads still hears after each run of work how it
    // went; where threads failed to start, nothing changes for the caller.
    if (!SystemThreadsAvailable() && !failure) {
      try {
        whileWaiting();
      } catch (...) {
        failure = std::current_exception();
      }
    }
  } else {
    bool reporting = true;
    std::unique_lock lock(mutex);
    while (running > 0) {
      changed.wait_for(lock, interval);
      if (!reporting) continue;
      lock.unlock();
      try {
        whileWaiting();
      } catch (...) {
        reporting = false;
        const std::lock_guard failureLock(mutex);
        if (!failure) failure = std::current_exception();
      }
      lock.lock();
    }
  }
  for (std::thread& w : workers) w.join();
  if (failure) std::rethrow_exception(failure);
  return started;
}

}  // namespace zv
