// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs the database build on a thread of its own, so the window keeps
// painting and answering while it works.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "database/build.h"

namespace zv {

using BuildFunction = std::function<BuildResult(const std::filesystem::path& baseDir, const BuildOptions& options)>;

// The status line while the build runs, the caption's figures in words:
// "Рассчитывается расстояние 7 от цели, готово 12.34%".
std::string BuildProgressStatus(const BuildProgress& progress);

class TDatabaseBuilder {
 public:
  explicit TDatabaseBuilder(BuildFunction build);
  TDatabaseBuilder(const TDatabaseBuilder&) = delete;
  TDatabaseBuilder& operator=(const TDatabaseBuilder&) = delete;
  // Cancels a running build and waits for it.
  ~TDatabaseBuilder();

  // Both callbacks run on the build's thread; onFinished runs exactly once,
  // last. Failures (an exception included) arrive as BuildResult::error;
  // when the thread itself cannot be started, onFinished says so at once, on
  // the calling thread.
  void Start(const std::filesystem::path& baseDir, std::function<void(const BuildProgress&)> onProgress,
             std::function<void(const BuildResult&)> onFinished);
  void Cancel() { cancel_.store(true); }
  // Waits for the thread; nothing when none was started.
  void Join();

 private:
  BuildFunction build_;
  std::atomic<bool> cancel_{false};
  std::thread worker_;
};

}  // namespace zv
