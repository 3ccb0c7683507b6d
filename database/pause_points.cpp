// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/pause_points.h"

#include <atomic>

namespace zv {

namespace {

// Holds one hook for the whole process, kept atomic so that it can be set while other threads
// reach pause points.
std::atomic<PausePointHook> pausePointHook{nullptr};

}  // namespace

void SetPausePointHook(PausePointHook hook) { pausePointHook.store(hook); }

void ReachPausePoint(PausePoint point) {
  if (const PausePointHook hook = pausePointHook.load(std::memory_order_relaxed)) hook(point);
}

}  // namespace zv
