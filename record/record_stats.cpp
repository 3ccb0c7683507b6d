// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/record_stats.h"

#include <sqlite3.h>

#include "record/sqlite_statement.h"

namespace zv {

namespace {

// The figures of each group: the group's key first, then the counts and means.
constexpr const char* GroupColumns =
    "count(*), sum(solved), sum(solved AND moves_lost = 0), "
    "coalesce(avg(CASE WHEN solved THEN moves_lost END), 0), coalesce(avg(CASE WHEN solved THEN seconds END), 0)";

// Leaves column 0 to the caller, since the key is a number for some queries and text for another.
// Columns 1 to 5 must keep the order of GroupColumns. Over no rows sum() gives NULL, which
// sqlite3_column_int64 reads as 0, so only the means need coalesce.
GroupFigures ReadGroup(const TSqliteStatement& row) {
  GroupFigures group;
  group.played = static_cast<int>(row.Int(1));
  group.solved = static_cast<int>(row.Int(2));
  group.optimal = static_cast<int>(row.Int(3));
  group.meanMovesLost = row.Real(4);
  group.meanSeconds = row.Real(5);
  return group;
}

}  // namespace

// Returns true with all figures zero when the record has no tables yet, and false without a
// connection or when a read fails. On failure the figures read so far stay in statistics, so a
// caller should use them only after true.
bool TRecord::ReadStatistics(RecordStatistics& statistics, int recent) {
  statistics = {};
  if (db_ == nullptr) return false;
  if (!hasTables_) return true;
  // One read transaction: the figures agree with each other even while
  // another window writes.
  if (const int begun = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr); begun != SQLITE_OK)
    return Fail(RecordFault::Damaged, "", begun);
  // Ends the transaction and passes the result through. Each return after BEGIN goes by here,
  // since a transaction left open would make the next BEGIN on this connection fail.
  const auto done = [this](bool ok) {
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    return ok;
  };
  const auto readGroups = [&](const std::string& sql, std::vector<GroupFigures>& groups, bool byBand) {
    TSqliteStatement rows(db_, sql);
    int step = SQLITE_OK;
    while ((step = rows.Step()) == SQLITE_ROW) {
      GroupFigures group = ReadGroup(rows);
      if (byBand) {
        group.band = rows.Text(0);
      } else {
        group.distance = static_cast<int>(rows.Int(0));
      }
      groups.push_back(group);
    }
    // A statement that failed to prepare ends here too, as Step() hands back the error of the
    // prepare.
    return step == SQLITE_DONE || Fail(RecordFault::Damaged, "", step);
  };

  // An aggregate without GROUP BY gives one row even for an empty table. The constant 0 stands in
  // the key's place so that ReadGroup finds its columns.
  std::vector<GroupFigures> all;
  if (!readGroups(std::string("SELECT 0, ") + GroupColumns + " FROM puzzle", all, false)) return done(false);
  if (!all.empty()) {
    statistics.played = all.front().played;
    statistics.solved = all.front().solved;
    statistics.optimal = all.front().optimal;
  }
  if (!readGroups(std::string("SELECT distance, ") + GroupColumns + " FROM puzzle GROUP BY distance ORDER BY distance",
                  statistics.perDistance, false) ||
      !readGroups(std::string("SELECT band, ") + GroupColumns +
                      " FROM puzzle WHERE band IS NOT NULL GROUP BY band ORDER BY "
                      "CASE band WHEN 'easy' THEN 0 WHEN 'medium' THEN 1 WHEN 'hard' THEN 2 ELSE 3 END, band",
                  statistics.perBand, true))
    return done(false);

  {
    // The order by id matters: the running mean and the streaks both depend on the rows before.
    TSqliteStatement rows(db_,
                          "SELECT id, solved AND moves_lost = 0, moves_lost, solved, state FROM puzzle ORDER BY id");
    int step = SQLITE_OK;
    int run = 0;
    int solvedSoFar = 0;
    double lostSoFar = 0;
    while ((step = rows.Step()) == SQLITE_ROW) {
      const bool optimal = rows.Int(1) != 0;
      if (rows.Int(3) != 0) {
        // Moves lost of 2, 0 and 4 give running means of 2, 1 and 2.
        ++solvedSoFar;
        lostSoFar += static_cast<double>(rows.Int(2));
        statistics.movesLost.push_back({rows.Int(0), static_cast<int>(rows.Int(2)), lostSoFar / solvedSoFar});
      }
      const int64_t state = rows.Int(4);
      if (state == static_cast<int>(PuzzleState::GivenUp)) ++statistics.givenUp;
      if (state != static_cast<int>(PuzzleState::Ended) && state != static_cast<int>(PuzzleState::GivenUp)) continue;
      // Optimal, optimal, not optimal, optimal leaves a best streak of 2 and a current one of 1.
      run = optimal ? run + 1 : 0;
      statistics.bestStreak = std::max(statistics.bestStreak, run);
    }
    if (step != SQLITE_DONE) return done(Fail(RecordFault::Damaged, "", step));
    statistics.currentStreak = run;
  }

  std::vector<PuzzleEntry> hardest;
  // In the second query row_number() numbers the solved puzzles of each distance by time, the
  // lower id first on a tie, and place 1 is kept.
  if (!ReadRows(SelectPuzzles("puzzle WHERE solved AND moves_lost = 0 ORDER BY distance DESC, bits DESC, id LIMIT 1"),
                hardest) ||
      !ReadRows(SelectPuzzles("(SELECT *, row_number() OVER (PARTITION BY distance ORDER BY seconds, id) AS place "
                              "FROM puzzle WHERE solved) WHERE place = 1 ORDER BY distance"),
                statistics.fastestPerDistance) ||
      !ReadRows(SelectPuzzles("puzzle ORDER BY id DESC LIMIT ?1"), statistics.recent, recent))
    return done(false);
  if (!hardest.empty()) statistics.hardestOptimal = hardest.front();
  return done(true);
}

}  // namespace zv
