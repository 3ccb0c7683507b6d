// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests of the player's record share: a value read from the file
// with SQLite itself, behind the record's back, and a puzzle to save.

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "record/record.h"

namespace zv {

// One value of an SQL query on the file, "(null)" for NULL and "(error)"
// when the query fails.
inline std::string QueryText(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  std::string value = "(error)";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(statement, 0);
    value = text == nullptr ? "(null)" : reinterpret_cast<const char*>(text);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

// A puzzle started at one fixed moment, with nothing played yet.
inline PuzzleEntry StartedPuzzle(int32_t index, int distance) {
  PuzzleEntry puzzle;
  puzzle.index = index;
  puzzle.distance = distance;
  puzzle.started = "2026-05-01T18:00:00Z";
  return puzzle;
}

}  // namespace zv
