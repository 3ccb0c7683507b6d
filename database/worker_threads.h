#pragma once

// Long passes run on worker threads while the calling thread stays free to
// report progress, so callers' callbacks always run on the thread that asked
// for the work.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace zv {

// The number of threads to use for a request of `requested` (0: every core).
inline int WorkerCount(int requested) {
  return requested > 0 ? requested : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Runs work(t) for t = 0..threads-1, each on its own thread, and calls
// whileWaiting() on the calling thread at least every `interval` until all
// have finished.
template <class Work, class WhileWaiting>
void RunOnWorkers(int threads, std::chrono::milliseconds interval, Work&& work, WhileWaiting&& whileWaiting) {
  std::mutex mutex;
  std::condition_variable finished;
  int running = threads;
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      work(t);
      const std::lock_guard lock(mutex);
      --running;
      finished.notify_one();
    });
  std::unique_lock lock(mutex);
  while (running > 0) {
    finished.wait_for(lock, interval);
    lock.unlock();
    whileWaiting();
    lock.lock();
  }
  lock.unlock();
  for (std::thread& w : workers) w.join();
}

}  // namespace zv
