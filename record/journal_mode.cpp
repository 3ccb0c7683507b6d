// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/journal_mode.h"

namespace zv {

// A commit survives the process however it ends, and readers (the command
// line's history) never wait for the window.
const char* RecordJournalMode() { return "wal"; }

}  // namespace zv
