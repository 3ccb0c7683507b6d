// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace zv {

// The temporary file of the save in progress, kept where a signal handler
// may read it: no allocation, no lock. One save at a time is recorded.

// False when another save holds the record, or the path is too long for it.
bool RecordUnfinishedSave(const std::string& path) noexcept;
// Called only by the save whose RecordUnfinishedSave returned true.
void ForgetUnfinishedSave() noexcept;

// Removes the temporary file of a save in progress in this process, if any.
// Async-signal-safe: for a signal handler that is about to end the program.
void RemoveUnfinishedSaveFile() noexcept;

}  // namespace zv
