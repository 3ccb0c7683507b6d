// SPDX-License-Identifier: GPL-3.0-or-later
// The build module: computes the database in a browser Worker (or node) and
// hands its bytes to JavaScript, which stores them. Built twice: with threads
// for cross-origin isolated pages, without for the others (docs/web.md).

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <memory>
#include <string>

#include "board/position_index.h"
#include "database/build.h"
#include "database/stores.h"
#include "database/system_threads.h"

namespace {

using emscripten::val;

// One build at a time per module instance; the Worker ends the instance when
// the bytes are stored, which gives the heap back.
std::unique_ptr<zv::TBuf> built;

// threads: 0 for every core this build may use. onProgress(level, settled,
// seconds) is called at least once a second on the calling thread.
val Build(int threads, val onProgress) {
  zv::BuildOptions options;
  options.threads = threads;
  options.onProgress = [&onProgress](const zv::BuildProgress& progress) {
    if (onProgress.isUndefined() || onProgress.isNull()) return;
    onProgress(progress.level, static_cast<double>(progress.settled), progress.elapsedSeconds);
  };
  val answer = val::object();
  zv::BuildResult result;
  try {
    built = std::make_unique<zv::TBuf>();
    result = zv::ComputeDistances(*built, options);
  } catch (const std::bad_alloc&) {
    result.Fail({"not enough memory for the build"});
  }
  if (!result.completed) built.reset();
  answer.set("ok", result.completed);
  answer.set("error", result.error);
  answer.set("seconds", result.seconds);
  answer.set("threads", result.threads);
  answer.set("levels", static_cast<int>(result.countPerDistance.size()));
  // The placement the window shows after a build: the last of the farthest.
  answer.set("lastIndex", result.completed ? zv::RankPosition(result.lastPosition) : -1);
  return answer;
}

// The computed bytes, one per placement in index order: a view of the
// module's heap, valid until ReleaseBytes or the next Build.
val Bytes() {
  if (!built) return val::null();
  return val(emscripten::typed_memory_view(static_cast<std::size_t>(zv::PositionCount), built->Data()));
}

void ReleaseBytes() { built.reset(); }

bool HasThreads() { return zv::SystemThreadsAvailable(); }

}  // namespace

EMSCRIPTEN_BINDINGS(zorventala_build) {
  emscripten::function("build", &Build);
  emscripten::function("bytes", &Bytes);
  emscripten::function("releaseBytes", &ReleaseBytes);
  emscripten::function("hasThreads", &HasThreads);
  emscripten::constant("positionCount", static_cast<double>(zv::PositionCount));
}
