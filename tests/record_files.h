// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests of the player's record share: a value read from the file
// with SQLite itself, behind the record's back, and a puzzle to save.

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "board/moves.h"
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

// Every file of the folder with its bytes; what is not a regular file (a
// FIFO would wait for a writer) with its type only.
inline std::map<std::string, std::string> FolderBytes(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) {
      files[entry.path().filename().string()] = "type " + std::to_string(static_cast<int>(entry.status().type()));
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
  }
  return files;
}

// Runs SQL on a file behind the record's back; false when it fails.
inline bool RunSql(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  const bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// A record of `count` puzzles written and closed, so that no log is left.
inline bool MakeClosedRecord(const std::filesystem::path& file, int count, int firstIndex = 0) {
  TRecord record;
  if (!record.Open(file)) return false;
  for (int k = 0; k < count; ++k) {
    PuzzleEntry puzzle = StartedPuzzle(firstIndex + k, 9);
    puzzle.moves = {*ParseMoveText("d5e5"), *ParseMoveText("e5d5")};
    if (!record.Save(puzzle)) return false;
  }
  return true;
}

// `count` more puzzles written by a window that is then killed: they stay in
// the log beside the file (file-wal, with its index file-shm).
inline bool AddRowsOfAKilledWindow(const std::filesystem::path& file, int count, int firstIndex) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    auto* record = new TRecord;  // never closed: the log stays as a killed window leaves it
    if (!record->Open(file)) ::_exit(1);
    for (int k = 0; k < count; ++k) {
      PuzzleEntry puzzle = StartedPuzzle(firstIndex + k, 9);
      if (!record->Save(puzzle)) ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The log of another SQLite file, with its first page and a table of its
// own, put beside `file` as its log.
inline bool PutAForeignLogBeside(const std::filesystem::path& file) {
  const std::filesystem::path other = file.parent_path() / "other" / "notes.sqlite";
  std::filesystem::create_directories(other.parent_path());
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(other.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                         "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')",
                         nullptr, nullptr, nullptr) == SQLITE_OK;
  std::error_code error;
  if (ok)  // while it is open: its log still holds everything
    std::filesystem::copy_file(other.string() + "-wal", file.string() + "-wal", error);
  sqlite3_close(db);
  std::filesystem::remove_all(other.parent_path());
  return ok && !error;
}

}  // namespace zv
