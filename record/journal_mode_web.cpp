// SPDX-License-Identifier: GPL-3.0-or-later
// In the browser the record lives in emscripten's memory file system, which
// has no shared memory for WAL's index, and the page copies the file to the
// browser's storage after each change: a rollback journal leaves every commit
// in the one file.
#include "record/journal_mode.h"

namespace zv {

const char* RecordJournalMode() { return "delete"; }

}  // namespace zv
