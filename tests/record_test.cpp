// SPDX-License-Identifier: GPL-3.0-or-later
// The player's record: rows written and read back, the puzzle recorder as
// the window drives it, resume, the statistics, the time actually spent, two
// writers at once, and `zorventala-cli history`.

#include "record/record.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "child_process.h"
#include "record/active_time.h"
#include "record/puzzle_recorder.h"
#include "record/record_stats.h"
#include "record_files.h"
#include "temp_dir.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Dereferences each parse result without checking it, so the texts must be valid move notation; an
// invalid one is an error in the test, not a case it handles.
std::vector<SquareMove> Moves(const std::vector<std::string>& texts) {
  std::vector<SquareMove> moves;
  for (const std::string& text : texts) moves.push_back(*ParseMoveText(text));
  return moves;
}

// Builds the snapshot the recorder takes after a change. The moves are the whole line played so
// far, not just the newest one, and hints and takebacks are running totals. The distance left is
// given by hand: nothing here checks that the moves lead to it.
PuzzleProgress Progress(const std::vector<std::string>& moves, int distanceLeft, int hints = 0, int takebacks = 0,
                        const std::vector<std::string>& replay = {}) {
  PuzzleProgress progress;
  progress.moves = Moves(moves);
  progress.replay = Moves(replay);
  progress.distanceLeft = distanceLeft;
  progress.hints = hints;
  progress.takebacks = takebacks;
  return progress;
}

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the command inside the test process, with string streams in place of the terminal. It
// therefore sees this process's environment, which matters when no --file is given. The word
// "history" is put in front, so callers pass options alone.
CliRun RunHistory(const std::vector<std::string>& options) {
  std::vector<std::string> args = {"history"};
  args.insert(args.end(), options.begin(), options.end());
  std::ostringstream out;
  std::ostringstream err;
  CliRun run;
  run.status = RunCli(args, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// A final line break adds no empty last line: "a\nb\n" gives two lines. A quoted CSV field that
// held a line break would be split in two.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class RecordTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Built from dir, so it must stay declared after it. The folders data/zorventala are not made
  // here, which leaves that to Open; "data" also serves as XDG_DATA_HOME in the test that looks
  // for the user's record.
  fs::path file = dir.path() / "data" / "zorventala" / RecordFileName;
};

TEST_F(RecordTest, NewFileIsMadeWithItsFolderInWalModeAtTheCurrentVersion) {
  TRecord record;
  ASSERT_TRUE(record.Open(file)) << record.Problem().message;
  EXPECT_TRUE(record.Recording());
  EXPECT_EQ(QueryText(file, "PRAGMA user_version"), std::to_string(RecordSchemaVersion));
  // WAL mode is stored in the file itself, so a separate read-only connection reports it too;
  // other journal modes belong to a connection.
  EXPECT_EQ(QueryText(file, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(QueryText(file, "PRAGMA integrity_check"), "ok");
  record.Close();
  // An empty SQLite file (version 0, no tables) is taken and brought up to date.
  const fs::path empty = dir.path() / "empty.sqlite";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(empty.c_str(), &db), SQLITE_OK);
  // sqlite3_open puts off touching the file until a statement needs it, so something has to run
  // for the file to be written.
  sqlite3_exec(db, "PRAGMA user_version=0; VACUUM", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  // The same object is opened again on another file after Close.
  ASSERT_TRUE(record.Open(empty)) << record.Problem().message;
  EXPECT_EQ(QueryText(empty, "PRAGMA user_version"), std::to_string(RecordSchemaVersion));
}

// Every field goes in and comes out as it was, null or not; a second save of
// the same puzzle updates its row.
TEST_F(RecordTest, APuzzleIsWrittenWholeAndReadBackOldestFirst) {
  TRecord record;
  ASSERT_TRUE(record.Open(file));
  PuzzleEntry first;
  first.index = 254186625;
  first.distance = 21;
  first.started = "2026-05-01T18:03:12Z";
  // One digit more than is kept, so that the rounding shows: 12.3456 is read back as 12.346.
  first.seconds = 12.3456;
  first.moves = Moves({"d5e5", "h5h6"});
  first.replay = Moves({"c3c4"});
  first.movesLost = 2;
  first.hints = 3;
  first.takebacks = 1;
  first.restarts = 4;
  ASSERT_TRUE(record.Save(first));
  // Save writes the new row's id into the entry; a later Save of that entry finds its row by it.
  EXPECT_NE(first.id, 0);
  PuzzleEntry second = first;
  // The copy carries the first row's id. Without this reset, saving it would update that row
  // instead of adding a second.
  second.id = 0;
  second.band = "hard";
  second.bits = 47.25;
  second.ended = "2026-05-01T18:10:00Z";
  second.solved = true;
  second.moves.clear();
  second.replay.clear();
  second.state = PuzzleState::Ended;
  ASSERT_TRUE(record.Save(second));
  // Changed after the second row was written, so the read below also shows that an update keeps
  // the row's place. Both entries have the same start text, so that text alone cannot decide their
  // order.
  first.moves.push_back(*ParseMoveText("e5e6"));
  const int64_t firstId = first.id;
  ASSERT_TRUE(record.Save(first));
  EXPECT_EQ(first.id, firstId);

  std::vector<PuzzleEntry> read;
  ASSERT_TRUE(record.ReadPuzzles(read));
  ASSERT_EQ(read.size(), 2u);
  // Compares field by field so that a failure names the field. The time is checked against the
  // rounded figure, not against b, which was given the unrounded one.
  const auto same = [](const PuzzleEntry& a, const PuzzleEntry& b) {
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.distance, b.distance);
    EXPECT_EQ(a.band, b.band);
    EXPECT_EQ(a.bits, b.bits);
    EXPECT_EQ(a.started, b.started);
    EXPECT_EQ(a.ended, b.ended);
    EXPECT_DOUBLE_EQ(a.seconds, 12.346);  // kept to the millisecond
    EXPECT_EQ(a.moves, b.moves);
    EXPECT_EQ(a.replay, b.replay);
    EXPECT_EQ(a.solved, b.solved);
    EXPECT_EQ(a.movesLost, b.movesLost);
    EXPECT_EQ(a.hints, b.hints);
    EXPECT_EQ(a.takebacks, b.takebacks);
    EXPECT_EQ(a.restarts, b.restarts);
    EXPECT_EQ(a.state, b.state);
  };
  same(read[0], first);
  same(read[1], second);
}

// The scenario as the window drives it: a puzzle solved with one
// move lost, a second with two moves played when the window closes; history
// lists both, and the next start resumes the second, once.
TEST_F(RecordTest, RecorderKeepsSolvedAndClosedPuzzlesAndResumesTheClosedOneOnce) {
  // Makes both clocks from one offset: the wall clock for the dates and the other for the time
  // spent. Offset 0 is 2027-01-15T08:00:00Z, so at(20) must appear as 08:00:20.
  const auto at = [](int seconds) {
    return RecordClock{std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000 + seconds)),
                       TActiveTime::Clock::time_point(std::chrono::seconds(seconds))};
  };
  {
    TRecord record;
    ASSERT_TRUE(record.Open(file));
    TPuzzleRecorder recorder(record);
    recorder.Started(1234, 3, std::nullopt, std::nullopt, at(0), true);
    // The first move leaves the distance at 3, so it is the lost one. The figures expected below
    // fit moves played plus distance left minus starting distance: here 1 + 3 - 3 = 1, and at the
    // goal 4 + 0 - 3 = 1.
    recorder.Changed(Progress({"h5h4"}, 3), at(5));
    recorder.Changed(Progress({"h5h4", "h4h5"}, 2), at(10));
    recorder.Changed(Progress({"h5h4", "h4h5", "g8g7"}, 1, 1), at(15));
    // Distance 0 solves and ends the puzzle by itself; neither Left nor Closed is called for it.
    recorder.Changed(Progress({"h5h4", "h4h5", "g8g7", "g7g8"}, 0, 1), at(20));
    EXPECT_FALSE(recorder.InPlay());
    // After the goal nothing changes the result.
    recorder.Changed(Progress({"h5h4"}, 3, 0, 3), at(21));

    recorder.Started(5678, 7, "medium", 30.5, at(100), true);
    recorder.Changed(Progress({"c3c4"}, 6), at(110));
    // Two moves on the line and still 6 from the goal gives 2 + 6 - 7 = 1 lost. The move taken
    // back waits in replay, which has to survive the closing as well.
    recorder.Changed(Progress({"c3c4", "d4d5"}, 6, 0, 1, {"e5e6"}), at(120));
    // Closed, unlike Left, keeps the puzzle unfinished: its end stays null and a later start can
    // resume it. By now 30 seconds have been spent, from 100 to 130.
    recorder.Closed(at(130));
  }
  const CliRun history = RunHistory({"--json", "--file", file.string()});
  ASSERT_EQ(history.status, ExitOk) << history.err;
  const std::vector<std::string> lines = Lines(history.out);
  ASSERT_EQ(lines.size(), 2u) << history.out;
  const nlohmann::ordered_json solved = nlohmann::ordered_json::parse(lines[0]);
  const nlohmann::ordered_json open = nlohmann::ordered_json::parse(lines[1]);
  // The ordered JSON type keeps the keys as they were printed, so this checks their order too; the
  // plain type would sort them.
  std::vector<std::string> keys;
  for (const auto& [key, value] : solved.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"index", "distance", "band", "bits", "started", "ended", "seconds", "moves",
                                            "solved", "movesLost", "hints", "takebacks", "restarts"}));
  EXPECT_EQ(solved["index"], 1234);
  EXPECT_EQ(solved["distance"], 3);
  EXPECT_TRUE(solved["band"].is_null());
  EXPECT_TRUE(solved["bits"].is_null());
  EXPECT_EQ(solved["started"], "2027-01-15T08:00:00Z");
  EXPECT_EQ(solved["ended"], "2027-01-15T08:00:20Z");
  EXPECT_EQ(solved["seconds"], 20.0);
  EXPECT_EQ(solved["moves"], nlohmann::json({"h5h4", "h4h5", "g8g7", "g7g8"}));
  EXPECT_EQ(solved["solved"], true);
  EXPECT_EQ(solved["movesLost"], 1);
  EXPECT_EQ(solved["hints"], 1);
  EXPECT_EQ(open["index"], 5678);
  EXPECT_EQ(open["band"], "medium");
  EXPECT_EQ(open["bits"], 30.5);
  EXPECT_TRUE(open["ended"].is_null());
  EXPECT_EQ(open["moves"], nlohmann::json({"c3c4", "d4d5"}));
  EXPECT_EQ(open["solved"], false);
  EXPECT_EQ(open["movesLost"], 1);
  EXPECT_EQ(open["takebacks"], 1);

  TRecord record;
  ASSERT_TRUE(record.Open(file));
  TPuzzleRecorder recorder(record);
  // The 870 seconds between closing at 130 and resuming at 1000 must not count as play.
  const std::optional<PuzzleEntry> resumed = recorder.Resume(at(1000), true);
  ASSERT_TRUE(resumed);
  EXPECT_EQ(resumed->index, 5678);
  EXPECT_EQ(resumed->moves, Moves({"c3c4", "d4d5"}));
  EXPECT_EQ(resumed->replay, Moves({"e5e6"}));
  EXPECT_EQ(resumed->takebacks, 1);
  EXPECT_EQ(resumed->state, PuzzleState::InPlay);
  EXPECT_TRUE(recorder.InPlay());
  // Its time counts on from what was kept; a second window finds nothing to resume.
  recorder.Changed(Progress({"c3c4", "d4d5", "e5e6"}, 5, 0, 1), at(1010));
  // 30 seconds kept from before the closing plus 10 since the resume, 1000 to 1010.
  EXPECT_DOUBLE_EQ(recorder.Current().seconds, 40.0);
  TRecord other;
  ASSERT_TRUE(other.Open(file));
  // This recorder works through a connection of its own, so it learns from the file that the
  // puzzle is already back in play.
  EXPECT_FALSE(TPuzzleRecorder(other).Resume(at(1000), true));
  // Leaving play ends it unsolved: nothing left to resume.
  recorder.Left(at(1020));
  std::vector<PuzzleEntry> puzzles;
  ASSERT_TRUE(record.ReadPuzzles(puzzles));
  ASSERT_EQ(puzzles.size(), 2u);
  EXPECT_EQ(puzzles[1].state, PuzzleState::Ended);
  EXPECT_TRUE(puzzles[1].ended);
  EXPECT_FALSE(puzzles[1].solved);
  EXPECT_FALSE(TPuzzleRecorder(record).Resume(at(1030), true));
}

// Each case: events at seconds from the start, then the time spent at the end.
TEST(ActiveTimeTest, CountsTheWindowInFrontUpToTwoMinutesAfterTheLastInput) {
  enum Event { Input, Activated, Deactivated };
  // The time spent leaves out the 5 seconds each case starts with.
  struct Case {
    const char* name;
    bool activeAtStart;
    std::vector<std::pair<int, Event>> events;
    int end;
    int spent;
  };
  // Time counts while the window is in front, up to 120 seconds after the last input or
  // activation. In the activation case, 0 to 100 gives 100, 200 to 320 gives 120 and 400 to 410
  // gives 10, together 230. In the long think, 120 seconds count before the input at 300 and 10
  // after it.
  const Case cases[] = {
      {"steady play", true, {{10, Input}, {20, Input}}, 30, 30},
      {"a long think counts two minutes", true, {{300, Input}}, 310, 130},
      {"idle at the end stops at two minutes", true, {}, 1000, 120},
      {"behind another window nothing counts", true, {{10, Deactivated}, {500, Activated}}, 520, 30},
      {"started behind", false, {{60, Activated}, {70, Input}}, 80, 20},
      {"activation counts as input", true, {{100, Deactivated}, {200, Activated}, {400, Input}}, 410, 230},
      {"events out of order count nothing twice", true, {{50, Input}, {40, Input}}, 60, 60},
  };
  const auto at = [](int seconds) { return TActiveTime::Clock::time_point(std::chrono::seconds(seconds)); };
  for (const Case& c : cases) {
    TActiveTime time;
    // The third argument is time already spent, as a resumed puzzle brings it; the expected total
    // adds it back.
    time.Start(at(0), c.activeAtStart, 5s);
    for (const auto& [when, event] : c.events) {
      if (event == Input) time.Input(at(when));
      if (event == Activated) time.Activated(at(when));
      if (event == Deactivated) time.Deactivated(at(when));
    }
    EXPECT_EQ(time.Spent(at(c.end)), std::chrono::seconds(5 + c.spent)) << c.name;
  }
}

// A small record with a known answer for every figure.
TEST_F(RecordTest, StatisticsOfAKnownRecord) {
  TRecord record;
  ASSERT_TRUE(record.Open(file));
  struct Row {
    int distance;
    const char* band;
    bool solved;
    int lost;
    double seconds;
    PuzzleState state;
  };
  // The row at position n gets index 100 + n, so the row marked 3 is index 102. The order matters,
  // as streaks, running means and the recent list follow it.
  const Row rows[] = {
      {5, nullptr, true, 0, 50, PuzzleState::Ended},    // 1: streak 1
      {5, nullptr, true, 0, 40, PuzzleState::Ended},    // 2: streak 2
      {7, "hard", true, 0, 90, PuzzleState::Ended},     // 3: streak 3, the hardest
      {7, "easy", true, 2, 70, PuzzleState::Ended},     // 4: ends the streak
      {5, "easy", false, 3, 10, PuzzleState::Ended},    // 5: left unsolved
      {6, "easy", true, 0, 30, PuzzleState::Ended},     // 6: streak 1
      {9, nullptr, false, 1, 20, PuzzleState::InPlay},  // 7: in play: neither ends nor extends
      {6, "hard", true, 0, 30, PuzzleState::Ended},     // 8: streak 2
  };
  for (const Row& row : rows) {
    // The position comes from the element's address, so the loop must take the row by reference; a
    // copy would not lie in the array.
    PuzzleEntry puzzle = StartedPuzzle(100 + static_cast<int>(&row - rows), row.distance);
    if (row.band != nullptr) puzzle.band = row.band;
    puzzle.bits = row.band != nullptr ? std::optional<double>(row.distance * 3.0) : std::nullopt;
    puzzle.solved = row.solved;
    puzzle.movesLost = row.lost;
    puzzle.seconds = row.seconds;
    puzzle.state = row.state;
    ASSERT_TRUE(record.Save(puzzle));
  }
  RecordStatistics s;
  // The 3 limits the recent list, which comes newest first: 107, 106, 105. The other figures still
  // cover all eight rows.
  ASSERT_TRUE(record.ReadStatistics(s, 3));
  EXPECT_EQ(s.played, 8);
  // Unsolved and running puzzles count as played but not as solved. Of the six solved, row 4 lost
  // moves, which leaves five optimal.
  EXPECT_EQ(s.solved, 6);
  EXPECT_EQ(s.optimal, 5);
  ASSERT_EQ(s.perDistance.size(), 4u);
  EXPECT_EQ(s.perDistance[0].distance, 5);
  EXPECT_EQ(s.perDistance[0].played, 3);
  EXPECT_EQ(s.perDistance[0].solved, 2);
  EXPECT_DOUBLE_EQ(s.perDistance[0].meanMovesLost, 0);  // the unsolved one's 3 is no result
  // The mean of 50 and 40; the unsolved puzzle's 10 seconds stay out, though it is among the three
  // played.
  EXPECT_DOUBLE_EQ(s.perDistance[0].meanSeconds, 45);
  EXPECT_EQ(s.perDistance[1].distance, 6);
  EXPECT_EQ(s.perDistance[2].distance, 7);
  EXPECT_DOUBLE_EQ(s.perDistance[2].meanMovesLost, 1);
  EXPECT_DOUBLE_EQ(s.perDistance[2].meanSeconds, 80);
  EXPECT_EQ(s.perDistance[3].solved, 0);
  // Distance 9 has just the puzzle in play, so there is nothing to average and the mean is 0.
  EXPECT_DOUBLE_EQ(s.perDistance[3].meanSeconds, 0);
  // Rows without a band form no group. "easy" has rows 4, 5 and 6, but its mean of moves lost
  // covers the two solved: (2 + 0) / 2 = 1.
  ASSERT_EQ(s.perBand.size(), 2u);
  EXPECT_EQ(s.perBand[0].band, "easy");
  EXPECT_EQ(s.perBand[0].played, 3);
  EXPECT_EQ(s.perBand[0].optimal, 1);
  EXPECT_DOUBLE_EQ(s.perBand[0].meanMovesLost, 1);
  EXPECT_EQ(s.perBand[1].band, "hard");
  EXPECT_DOUBLE_EQ(s.perBand[1].meanSeconds, 60);
  EXPECT_EQ(s.bestStreak, 3);
  EXPECT_EQ(s.currentStreak, 2);
  ASSERT_TRUE(s.hardestOptimal);
  // Row 4 has the same distance and bits as row 3 but lost two moves, so index 102 is the answer
  // and not 103.
  EXPECT_EQ(s.hardestOptimal->index, 102);
  // Distance 9 has no solved puzzle and so no entry. At distance 7 the 70 seconds of index 103 win
  // although it lost moves: being fastest does not need an optimal solution.
  ASSERT_EQ(s.fastestPerDistance.size(), 3u);
  EXPECT_EQ(s.fastestPerDistance[0].index, 101);  // 40 s at distance 5; the unsolved 10 s does not count
  EXPECT_EQ(s.fastestPerDistance[1].index, 105);  // a tie at distance 6: the first
  EXPECT_EQ(s.fastestPerDistance[2].index, 103);
  ASSERT_EQ(s.recent.size(), 3u);
  EXPECT_EQ(s.recent[0].index, 107);
  EXPECT_EQ(s.recent[2].index, 105);
  // One point for each solved puzzle, in order. The fourth is row 4: 2 lost over 4 puzzles is 0.5,
  // and two clean results later it is 2 / 6.
  ASSERT_EQ(s.movesLost.size(), 6u);
  EXPECT_EQ(s.movesLost[3].movesLost, 2);
  EXPECT_DOUBLE_EQ(s.movesLost[3].runningMean, 0.5);
  EXPECT_DOUBLE_EQ(s.movesLost[5].runningMean, 2.0 / 6);

  RecordStatistics none;
  TRecord empty;
  ASSERT_TRUE(empty.Open(dir.path() / "empty.sqlite"));
  ASSERT_TRUE(empty.ReadStatistics(none));
  EXPECT_EQ(none.played, 0);
  EXPECT_EQ(none.currentStreak, 0);
  EXPECT_FALSE(none.hardestOptimal);
}

// Two windows open at once, each a process of its own, both writing after
// every change: no row and no change is lost.
TEST_F(RecordTest, TwoWritersAtOnceLoseNothing) {
  {
    // Makes the file before the fork, so that the children do not compete to create it, and closes
    // it again, because an SQLite connection must not be carried across a fork.
    TRecord record;
    ASSERT_TRUE(record.Open(file));
  }
  constexpr int Puzzles = 40;
  constexpr int Changes = 5;
  std::vector<pid_t> children;
  for (int writer = 0; writer < 2; ++writer) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      PrepareChild({});
      TRecord record;
      // _exit ends the child without running destructors or the rest of the test, so the fixture
      // is left to the parent. Status 1 means the file did not open, 2 that a save failed.
      if (!record.Open(file)) ::_exit(1);
      for (int p = 0; p < Puzzles; ++p) {
        // Indexes 0 to 39 for one writer and 1000 to 1039 for the other, so the two never write
        // the same puzzle.
        PuzzleEntry puzzle = StartedPuzzle(writer * 1000 + p, 0);
        for (int c = 0; c < Changes; ++c) {
          // The first save adds the row and the next four update it, so a puzzle whose changes all
          // arrived ends with 5 hints.
          puzzle.hints = c + 1;
          if (!record.Save(puzzle)) ::_exit(2);
        }
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    const ChildEnd end = WaitForChild(pid);
    EXPECT_EQ(end.status, 0) << "signal " << end.signal;
  }
  // Both counts must be 80. This one fails if a last change was lost, the next if a row is missing
  // or was added twice.
  EXPECT_EQ(QueryText(file, "SELECT count(*) FROM puzzle WHERE hints = 5"), std::to_string(2 * Puzzles));
  EXPECT_EQ(QueryText(file, "SELECT count(*) FROM puzzle"), std::to_string(2 * Puzzles));
}

TEST_F(RecordTest, HistoryAsCsvAndTextWithNullsAndQuoting) {
  {
    TRecord record;
    ASSERT_TRUE(record.Open(file));
    PuzzleEntry plain = StartedPuzzle(7, 2);
    plain.moves = Moves({"g8g7", "h5h6"});
    plain.seconds = 1.5;
    ASSERT_TRUE(record.Save(plain));
    PuzzleEntry odd = plain;
    // Zero again, so that the copy becomes a second row.
    odd.id = 0;
    odd.band = "very, \"odd\"";  // no band of ours, but whatever a later version writes is read safely
    odd.bits = 1.25;
    odd.ended = "2026-05-01T18:01:00Z";
    odd.solved = true;
    ASSERT_TRUE(record.Save(odd));
  }
  const CliRun csv = RunHistory({"--csv", "--file=" + file.string()});
  ASSERT_EQ(csv.status, ExitOk) << csv.err;
  // Null band, bits and end are empty fields. The odd band is quoted for its comma and its inner
  // quotes are doubled; moves are joined by spaces and need no quoting.
  EXPECT_EQ(Lines(csv.out), (std::vector<std::string>{
                                "index,distance,band,bits,started,ended,seconds,moves,solved,movesLost,hints,"
                                "takebacks,restarts",
                                "7,2,,,2026-05-01T18:00:00Z,,1.5,g8g7 h5h6,false,0,0,0,0",
                                "7,2,\"very, \"\"odd\"\"\",1.25,2026-05-01T18:00:00Z,2026-05-01T18:01:00Z,1.5,g8g7 "
                                "h5h6,true,0,0,0,0",
                            }));
  const CliRun text = RunHistory({"--file", file.string()});
  ASSERT_EQ(text.status, ExitOk) << text.err;
  EXPECT_EQ(Lines(text.out).at(1), "7\t2\t-\t-\t2026-05-01T18:00:00Z\t-\t1.5\tg8g7 h5h6\tfalse\t0\t0\t0\t0");
}

TEST_F(RecordTest, HistoryUsageAndMissingFile) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--json", "--csv"}, ExitBadUsage, "exclude each other"},
      {{"--file"}, ExitBadUsage, "--file needs a path"},
      {{"--dir", "x"}, ExitBadUsage, "unknown option '--dir'"},
      {{"extra"}, ExitBadUsage, "unexpected argument 'extra'"},
      {{"--file", (dir.path() / "none.sqlite").string()}, ExitFailure, "no record at"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunHistory(c.args);
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  // Asking for the history of a missing file must not create it, which a plain sqlite3_open
  // followed by a query could do.
  EXPECT_FALSE(fs::exists(dir.path() / "none.sqlite"));
}

// Without --file: $XDG_DATA_HOME/zorventala/record.sqlite, else under
// ~/.local/share; set in a child, as the environment is the process's.
TEST_F(RecordTest, HistoryFindsTheUsersRecord) {
  {
    TRecord record;
    ASSERT_TRUE(record.Open(file));
    PuzzleEntry puzzle;
    puzzle.index = 42;
    ASSERT_TRUE(record.Save(puzzle));
  }
  // Runs the command in a child under the given environment and gives 0 when the puzzle with index
  // 42 was found, else 1. A null xdg means the variable is unset, not empty.
  const auto historyWith = [&](const char* xdg, const std::string& home) {
    return RunInChild({}, [&] {
      if (xdg == nullptr) {
        ::unsetenv("XDG_DATA_HOME");
      } else {
        ::setenv("XDG_DATA_HOME", xdg, 1);
      }
      ::setenv("HOME", home.c_str(), 1);
      const CliRun run = RunHistory({"--json"});
      return run.status == ExitOk && run.out.find("\"index\":42") != std::string::npos ? 0 : 1;
    });
  };
  const std::string data = (dir.path() / "data").string();
  // With a home that does not exist, the record can be found through XDG_DATA_HOME alone.
  EXPECT_EQ(historyWith(data.c_str(), "/nonexistent").status, 0);
  fs::create_directories(dir.path() / "home" / ".local");
  // The link makes the one record appear under ~/.local/share too. Its parent folder must exist
  // first, and "share" itself must not.
  fs::create_directory_symlink(dir.path() / "data", dir.path() / "home" / ".local" / "share");
  EXPECT_EQ(historyWith(nullptr, (dir.path() / "home").string()).status, 0);
  // The XDG rules call for absolute paths, so a relative one is passed over and the folder under
  // home is used.
  EXPECT_EQ(historyWith("relative/is/ignored", (dir.path() / "home").string()).status, 0);
}

// history reads while a window holds the write lock, and leaves the file as
// it found it.
TEST_F(RecordTest, HistoryNeitherWaitsForAWriterNorWrites) {
  // Stays open to the end of the test. When the last connection to a WAL file closes, SQLite
  // copies the log into the main file, which would change the size or time compared below.
  TRecord record;
  ASSERT_TRUE(record.Open(file));
  PuzzleEntry puzzle;
  puzzle.index = 9;
  ASSERT_TRUE(record.Save(puzzle));
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &writer), SQLITE_OK);
  // In WAL mode a writer's lock does not stop readers: they see the last commit, here the row with
  // 0 hints, while this change stays uncommitted.
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE; UPDATE puzzle SET hints = 7", nullptr, nullptr, nullptr), SQLITE_OK);
  struct stat before {};
  ::stat(file.c_str(), &before);
  const CliRun run = RunHistory({"--csv", "--file", file.string()});
  EXPECT_EQ(run.status, ExitOk) << run.err;
  EXPECT_EQ(Lines(run.out).size(), 2u);
  // The last four columns are movesLost, hints, takebacks and restarts; the uncommitted change
  // would have shown as ",0,7,0,0".
  EXPECT_NE(run.out.find(",0,0,0,0"), std::string::npos) << "read the committed row: " << run.out;
  // The commit goes to the log beside the file, so even this write leaves the main file's size and
  // time alone.
  sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  struct stat after {};
  ::stat(file.c_str(), &after);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(before.st_size, after.st_size);
}

}  // namespace
}  // namespace zv
