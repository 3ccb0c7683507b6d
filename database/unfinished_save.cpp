// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/unfinished_save.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace zv {

namespace {

char unfinishedPath[4096];
std::atomic<bool> unfinishedClaimed{false};
std::atomic<bool> unfinishedRecorded{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");

}  // namespace

bool RecordUnfinishedSave(const std::string& path) noexcept {
  bool expected = false;
  // The test is >= to leave room for the terminating null: a path has at most 4095 bytes.
  if (path.size() >= sizeof unfinishedPath || !unfinishedClaimed.compare_exchange_strong(expected, true)) return false;
  std::memcpy(unfinishedPath, path.c_str(), path.size() + 1);
  // Set only after the copy, so that a signal handler does not read a half-written path.
  unfinishedRecorded.store(true);
  return true;
}

void ForgetUnfinishedSave() noexcept {
  // Cleared before the claim, or another save could overwrite the path while it still counts as
  // recorded.
  unfinishedRecorded.store(false);
  unfinishedClaimed.store(false);
}

void RemoveUnfinishedSaveFile() noexcept {
  if (unfinishedRecorded.load()) ::unlink(unfinishedPath);
}

}  // namespace zv
