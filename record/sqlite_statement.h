// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A prepared SQLite statement that finalizes itself; used inside the record
// only.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// Wraps one prepared statement from its prepare to its finalize. The constructor prepares and
// keeps the status; the caller then binds values, calls Step() until it stops giving SQLITE_ROW,
// and reads the columns of the current row. Parameters count from 1, columns from 0. The
// connection must outlive the object.
class TSqliteStatement {
 public:
  TSqliteStatement(sqlite3* db, std::string_view sql) {
    status_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
  }
  // A copy would finalize the same statement twice.
  TSqliteStatement(const TSqliteStatement&) = delete;
  TSqliteStatement& operator=(const TSqliteStatement&) = delete;
  ~TSqliteStatement() { sqlite3_finalize(statement_); }

  // SQLITE_OK after a good prepare; the error of the prepare otherwise.
  int PrepareStatus() const { return status_; }

  void Bind(int k, int64_t value) { sqlite3_bind_int64(statement_, k, value); }
  void Bind(int k, double value) { sqlite3_bind_double(statement_, k, value); }
  void Bind(int k, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's text may go away before
    // Step().
    sqlite3_bind_text(statement_, k, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  template <typename T>
  void Bind(int k, const std::optional<T>& value) {
    if (value) {
      Bind(k, *value);
    } else {
      sqlite3_bind_null(statement_, k);
    }
  }

  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() { return status_ == SQLITE_OK ? sqlite3_step(statement_) : status_; }

  bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
  double Real(int column) const { return sqlite3_column_double(statement_, column); }
  std::string Text(int column) const {
    // The text is fetched before its byte count, because fetching may convert the value and change
    // its length. NULL becomes an empty string; OptionalText tells the two apart.
    const auto* text = sqlite3_column_text(statement_, column);
    return text == nullptr ? std::string()
                           : std::string(reinterpret_cast<const char*>(text),
                                         static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
  }
  std::optional<std::string> OptionalText(int column) const {
    // The type is asked before the value is read, as sqlite3_column_type is undefined after a
    // conversion.
    if (IsNull(column)) return std::nullopt;
    return Text(column);
  }
  std::optional<double> OptionalReal(int column) const {
    if (IsNull(column)) return std::nullopt;
    return Real(column);
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
  int status_ = SQLITE_OK;
};

}  // namespace zv
