// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zv {

// The journal mode the record's file is kept in, as SQLite names it. One file
// per platform, chosen by CMake: journal_mode.cpp ("wal"), journal_mode_web.cpp.
const char* RecordJournalMode();

}  // namespace zv
