// SPDX-License-Identifier: GPL-3.0-or-later
// The build's entry points: the progress text, the search, and the save
// with progress reports. The search itself is in level_plan.cpp.

#include "database/build.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "database/duration_text.h"
#include "database/level_search.h"
#include "database/worker_threads.h"

namespace zv {

std::string FormatBuildProgress(int level, int64_t settled, double elapsedSeconds) {
  const double percent = static_cast<double>(settled) / PositionCount * 100.0;
  char text[64];
  std::snprintf(text, sizeof text, "Создание базы (%d): %.2f%%   ", level, percent);
  return text + DurationText(elapsedSeconds);
}

namespace {

using Clock = std::chrono::steady_clock;

// Writing and syncing 254 MB can take seconds; the caller still hears from
// the build as often as during the passes.
SaveResult SaveReportingProgress(const TBuf& buf, const std::filesystem::path& path, const BuildOptions& options,
                                 const BuildResult& built) {
  SaveOptions saveOptions;
  saveOptions.replace = options.replace;
  saveOptions.cancel = options.cancel;
  if (!options.onProgress) return buf.SaveToFile(path, saveOptions);
  SaveResult saved;
  std::atomic<bool> done{false};
  const auto saveStart = Clock::now();
  BuildProgress progress;
  progress.level = static_cast<int>(built.countPerDistance.size());
  progress.settled = PositionCount;
  // Without a thread of its own the save runs on this one, without reports.
  RunOnWorkers(
      1, std::chrono::milliseconds(250),
      [&](int) {
        saved = buf.SaveToFile(path, saveOptions);
        done = true;
      },
      [&] {
        if (done) return;
        progress.elapsedSeconds = built.seconds + std::chrono::duration<double>(Clock::now() - saveStart).count();
        progress.caption = FormatBuildProgress(progress.level, progress.settled, progress.elapsedSeconds);
        options.onProgress(progress);
      });
  return saved;
}

}  // namespace

BuildResult ComputeDistances(TBuf& buf, const BuildOptions& options) {
  try {
    return SearchAllLevels(buf, options);
  } catch (const std::bad_alloc&) {
    BuildResult result;
    result.Fail({QT_TRANSLATE_NOOP("Engine", "not enough memory for the build")});
    return result;
  } catch (const std::system_error& e) {
    BuildResult result;
    result.Fail({QT_TRANSLATE_NOOP("Engine", "the build could not start its threads: %1"), {e.what()}});
    return result;
  } catch (const std::logic_error& e) {
    // A table of the build found inconsistent, or a caller's progress
    // callback that failed: the build stops with a message instead of
    // taking the program down.
    BuildResult result;
    result.Fail({QT_TRANSLATE_NOOP("Engine", "the build failed: %1"), {e.what()}});
    return result;
  }
}

BuildResult BuildDatabase(const std::filesystem::path& baseDir, const BuildOptions& options) {
  std::unique_ptr<TBuf> buf;
  try {
    buf = std::make_unique<TBuf>();
  } catch (const std::bad_alloc&) {
    BuildResult result;
    result.Fail({QT_TRANSLATE_NOOP("Engine", "not enough memory for the build: it needs 254 MB")});
    return result;
  }
  BuildResult result = ComputeDistances(*buf, options);
  if (!result.completed) return result;
  if (options.cancel != nullptr && options.cancel->load()) {
    result.completed = false;
    result.cancelled = true;
    return result;
  }
  SaveResult saved;
  try {
    saved = SaveReportingProgress(*buf, DatabasePath(baseDir), options, result);
  } catch (const std::bad_alloc&) {
    saved.Fail({QT_TRANSLATE_NOOP("Engine", "not enough memory to write the file")});
  }
  if (!saved.ok) {
    result.completed = false;
    result.cancelled = saved.cancelled;
    result.targetExists = saved.targetExists;
    result.Fail(saved.problem);
  }
  return result;
}

}  // namespace zv
