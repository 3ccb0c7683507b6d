// SPDX-License-Identifier: GPL-3.0-or-later
// The controller without a display: whole puzzles played through the calls
// the window makes (drags, clicks, keys, answers to dialogs), over the
// suite's small database held as the file's bytes, as the web page holds it.

#include "controller/controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "board/moves.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "controller/board_geometry.h"
#include "controller/distances.h"
#include "database/distance_bytes.h"
#include "tests/distance_fixture.h"
#include "tests/temp_dir.h"

namespace zv {
namespace {

class MemorySettings : public TSettingsStore {
 public:
  std::string Read(TSettings& settings) override {
    if (saved) settings = *saved;
    return {};
  }
  void Write(const TSettings& settings) override { saved = settings; }
  std::optional<TSettings> saved;
};

class MemoryClipboard : public TClipboard {
 public:
  std::string Text() override { return text; }
  void SetText(std::string_view t) override { text = t; }
  std::string text;
};

int FixtureDistance(const TPosition& p) {
  return SharedNearGoalFile().bytes[static_cast<std::size_t>(RankPosition(p))];
}

TPosition PlacementAt(int distance) {
  TPosition p;
  UnrankPosition(SharedNearGoalFile().FirstIndexAt(distance), p);
  return p;
}

// The first move of p, in scan order, whose distance after it in the
// fixture satisfies wanted (given the distance before it).
SquareMove FirstMoveWhere(const TPosition& p, const std::function<bool(int before, int after)>& wanted,
                          const char* what) {
  const int distance = FixtureDistance(p);
  for (int from = FirstSquare; from <= LastSquare; ++from) {
    const CellSet targets = ReachableTargets(p, from);
    for (int to = FirstSquare; to <= LastSquare; ++to) {
      if (!HasCell(targets, to)) continue;
      TPosition after = p;
      ApplyMove(after, {from, to});
      if (wanted(distance, FixtureDistance(after))) return {from, to};
    }
  }
  ADD_FAILURE() << "no " << what;
  return {};
}

// A move of p to a placement one step nearer the goal.
SquareMove OptimalMove(const TPosition& p) {
  return FirstMoveWhere(
      p, [](int before, int after) { return after == before - 1; }, "optimal move");
}

// A move of p that keeps it off the goal and loses moves.
SquareMove LosingMove(const TPosition& p) {
  return FirstMoveWhere(
      p, [](int before, int after) { return after > before; }, "losing move");
}

enum class Way { Drag, ClickClick, Keys };

// A window's face in miniature: it forwards input and answers the
// controller's requests as a test says, keeping what it was asked.
class ControllerTest : public ::testing::Test {
 public:  // for the tables of cases, which act on the fixture
  void SetUp() override { Begin(); }

  void Begin(bool databaseFound = true) {
    controller_.emplace(&settings_);
    controller_->SetClipboard(&clipboard_);
    TStartup startup;
    startup.folder = dir_.path();
    startup.databaseFound = databaseFound;
    startup.recordFile = dir_.path() / "record.sqlite";
    controller_->Start(startup);
    Serve();
  }

  TController& C() { return *controller_; }

  // Every request served; the questions answered by yes_, the new-puzzle
  // dialog by puzzleDistance_, the review by reviewButton_.
  void Serve() {
    while (C().HasRequests()) {
      for (const TRequest& request : C().TakeRequests()) {
        seen_.push_back(request);
        switch (request.kind) {
          case RequestKind::Message:
            EXPECT_FALSE(request.title.empty()) << request.text;
            break;
          case RequestKind::Question:
            EXPECT_FALSE(request.title.empty()) << request.text;
            C().Answer(request.id, yes_ ? 0 : 1);
            break;
          case RequestKind::Review:
            C().Answer(request.id, reviewButton_);
            break;
          case RequestKind::NewPuzzleDialog:
            C().Answer(request.id, 3, puzzleDistance_);  // any band
            break;
          case RequestKind::LoadDatabase:
            if (databaseOnDisk_) {
              LoadResult loaded;
              loaded.found = true;
              loaded.fileSize = static_cast<uint64_t>(PositionCount);
              C().AttachDistances(ByteDistances(SharedNearGoalFile().bytes), loaded);
            } else {
              C().AttachDistances(ByteDistances({}), LoadResult{});
            }
            break;
          default:
            break;
        }
      }
    }
  }

  std::vector<TRequest> Seen(RequestKind kind) const {
    std::vector<TRequest> found;
    for (const TRequest& request : seen_)
      if (request.kind == kind) found.push_back(request);
    return found;
  }
  void Forget() { seen_.clear(); }

  void Press(int cell) {
    const ui::TPoint at = WindowBoard.SquareCentre(cell);
    C().Press(at.x, at.y);
    Serve();
  }
  void MoveTo(int cell) {
    const ui::TPoint at = WindowBoard.SquareCentre(cell);
    C().Move(at.x + 1, at.y + 1);
    C().Move(at.x, at.y);
  }
  void Release(int cell) {
    const ui::TPoint at = WindowBoard.SquareCentre(cell);
    C().Release(at.x, at.y);
    Serve();
  }
  void Key(std::string_view key) {
    C().Key(key);
    Serve();
  }

  void Play(SquareMove move, Way way) {
    switch (way) {
      case Way::Drag:
        Press(move.from);
        MoveTo(move.to);
        EXPECT_TRUE(C().View().dragged.has_value());
        Release(move.to);
        return;
      case Way::ClickClick:
        Press(move.from);
        Release(move.from);
        Press(move.to);
        Release(move.to);
        return;
      case Way::Keys:
        for (const int cell : {move.from, move.to}) {
          while (TBoardGeometry::Column(C().Game().Cursor()) < TBoardGeometry::Column(cell)) Key("Right");
          while (TBoardGeometry::Column(C().Game().Cursor()) > TBoardGeometry::Column(cell)) Key("Left");
          while (TBoardGeometry::RowFromTop(C().Game().Cursor()) < TBoardGeometry::RowFromTop(cell)) Key("Down");
          while (TBoardGeometry::RowFromTop(C().Game().Cursor()) > TBoardGeometry::RowFromTop(cell)) Key("Up");
          Key("Enter");
        }
        return;
    }
  }

  // Ctrl+N at that distance: a puzzle in play.
  TPosition NewPuzzle(int distance) {
    puzzleDistance_ = distance;
    Key("Ctrl+N");
    EXPECT_TRUE(C().Playing());
    EXPECT_EQ(C().Game().StartDistance(), distance);
    return C().Game().StartPosition();
  }

  std::vector<PuzzleEntry> RecordRows() {
    TRecord record;
    std::vector<PuzzleEntry> rows;
    EXPECT_TRUE(record.Open(dir_.path() / "record.sqlite", {.readOnly = true}));
    EXPECT_TRUE(record.ReadPuzzles(rows));
    return rows;
  }

  TempDir dir_;
  MemorySettings settings_;
  MemoryClipboard clipboard_;
  std::optional<TController> controller_;
  std::vector<TRequest> seen_;
  bool yes_ = false;
  bool databaseOnDisk_ = true;
  int reviewButton_ = 1;  // Закрыть
  int puzzleDistance_ = 2;
};

// The last move, by whatever input, ends in the solved caption and the
// review; the record holds the puzzle solved. "New puzzle" starts the next.
TEST_F(ControllerTest, ASolveByAnyInputShowsTheReview) {
  for (const Way way : {Way::Drag, Way::ClickClick, Way::Keys}) {
    SCOPED_TRACE(static_cast<int>(way));
    Forget();
    const TPosition start = NewPuzzle(3);
    TPosition p = start;
    for (int k = 0; k < 3; ++k) {
      const SquareMove move = OptimalMove(p);
      Play(move, way);
      ApplyMove(p, move);
      ASSERT_EQ(C().Game().Position(), p);
      EXPECT_EQ(C().View().rows.size(), static_cast<std::size_t>(k + 1));
    }
    EXPECT_EQ(C().View().caption, "Решено за 3 хода (кратчайшее решение 3)");
    const std::vector<TRequest> reviews = Seen(RequestKind::Review);
    ASSERT_EQ(reviews.size(), 1u);
    EXPECT_EQ(reviews[0].title, "Задача решена");
    EXPECT_EQ(reviews[0].text.substr(0, reviews[0].text.find('\n')), "Решено за 3 хода (кратчайшее решение 3)");
    EXPECT_TRUE(C().Playing());  // the review closed: the solved board stays
    const std::vector<PuzzleEntry> rows = RecordRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(rows.back().solved);
    EXPECT_EQ(rows.back().state, PuzzleState::Ended);
    EXPECT_EQ(rows.back().index, RankPosition(start));
  }
  EXPECT_EQ(RecordRows().size(), 3u);

  // The review's "New puzzle": one more puzzle at the same distance.
  reviewButton_ = 0;
  TPosition p = NewPuzzle(2);
  for (int k = 0; k < 2; ++k) {
    const SquareMove move = OptimalMove(p);
    Play(move, Way::Drag);
    ApplyMove(p, move);
  }
  EXPECT_TRUE(C().Playing());
  EXPECT_EQ(C().Game().MovesPlayed(), 0);
  EXPECT_EQ(C().Game().StartDistance(), 2);
  EXPECT_EQ(RecordRows().size(), 5u);
}

// P, Ctrl+N, a pasted position and a puzzle played again leave an
// unfinished puzzle only after a yes; it is then recorded as given up, and
// the statistics count it.
TEST_F(ControllerTest, LeavingAnUnfinishedPuzzleAsksFirst) {
  struct Case {
    const char* name;
    std::function<void(ControllerTest&)> leave;
    bool playingAfter;  // in play again (another puzzle) once left
  };
  const std::vector<Case> cases = {
      {"P", [](ControllerTest& t) { t.Key("P"); }, false},
      {"Ctrl+N", [](ControllerTest& t) { t.Key("Ctrl+N"); }, true},
      // Ctrl+V beeps in play; a face that reads the clipboard itself (the
      // web page's paste event) hands the text over all the same.
      {"paste",
       [](ControllerTest& t) {
         t.C().Paste(SquaresText(PlacementAt(1)));
         t.Serve();
       },
       false},
      {"play again",
       [](ControllerTest& t) {
         t.C().PlayAgain(RankPosition(PlacementAt(4)));
         t.Serve();
       },
       true},
  };
  int givenUp = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPosition start = NewPuzzle(3);
    Play(OptimalMove(start), Way::Drag);
    Forget();
    yes_ = false;
    c.leave(*this);
    ASSERT_EQ(Seen(RequestKind::Question).size(), 1u);
    EXPECT_EQ(Seen(RequestKind::Question)[0].text, "Задача не решена. Сдаться и оставить её?");
    EXPECT_TRUE(C().Playing());
    EXPECT_EQ(C().Game().StartPosition(), start);
    EXPECT_EQ(C().Game().MovesPlayed(), 1);
    EXPECT_EQ(RecordRows().back().state, PuzzleState::InPlay);

    Forget();
    yes_ = true;
    c.leave(*this);
    EXPECT_EQ(Seen(RequestKind::Question).size(), 1u);
    EXPECT_EQ(C().Playing(), c.playingAfter);
    ++givenUp;
    const std::vector<PuzzleEntry> rows = RecordRows();
    const auto left = std::find_if(rows.begin(), rows.end(),
                                   [&](const PuzzleEntry& row) { return row.index == RankPosition(start); });
    ASSERT_NE(left, rows.end());
    EXPECT_EQ(left->state, PuzzleState::GivenUp);
    EXPECT_FALSE(left->solved);
    RecordStatistics statistics;
    ASSERT_TRUE(C().ReadStatistics(statistics));
    EXPECT_EQ(statistics.givenUp, givenUp);
    EXPECT_EQ(statistics.currentStreak, 0);
    if (C().Playing()) {
      yes_ = true;
      Key("P");  // nothing tried yet: left without a question
    }
  }

  // A puzzle only looked at, or solved, is left without asking.
  NewPuzzle(2);
  Forget();
  Key("P");
  EXPECT_TRUE(Seen(RequestKind::Question).empty());
  EXPECT_FALSE(C().Playing());
}

// Closed in the middle of a puzzle, the next start resumes it where it was,
// moves taken back and help counted.
TEST_F(ControllerTest, AnUnfinishedPuzzleResumesAtTheNextStart) {
  const TPosition start = NewPuzzle(3);
  const SquareMove first = OptimalMove(start);
  Play(first, Way::ClickClick);
  TPosition p = start;
  ApplyMove(p, first);
  Play(LosingMove(p), Way::Drag);
  Key("Ctrl+Z");
  Key("H");
  C().Close();

  Begin();
  ASSERT_TRUE(C().Playing());
  EXPECT_EQ(C().Game().StartPosition(), start);
  EXPECT_EQ(C().Game().Line(), std::vector<SquareMove>{first});
  EXPECT_EQ(C().Game().Replayable().size(), 1u);
  EXPECT_EQ(C().Game().Takebacks(), 1);
  EXPECT_EQ(C().Game().Hints(), 1);
  EXPECT_EQ(C().View().caption, "Ходов: 1");
  EXPECT_EQ(C().View().puzzle, RankPosition(start));

  // Solved from there by keys after a drag: the review.
  const SquareMove second = OptimalMove(p);
  Play(second, Way::Drag);
  ApplyMove(p, second);
  Play(OptimalMove(p), Way::Keys);
  EXPECT_EQ(Seen(RequestKind::Review).size(), 1u);
  EXPECT_TRUE(RecordRows().back().solved);
}

// The analysis board by drag and click; a board that holds no placement
// keeps the old table, whose rows then only beep; an empty board says what
// to do.
TEST_F(ControllerTest, AnalysisKeepsAStaleTableThatOnlyBeeps) {
  EXPECT_NE(C().View().status.find("Ctrl+N"), std::string::npos);
  clipboard_.text = SquaresText(PlacementAt(2));
  Key("Ctrl+V");
  EXPECT_EQ(C().View().caption, "2");
  EXPECT_TRUE(C().View().status.empty());
  const std::vector<TTableRow> rows = C().View().rows;
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].kind, TBoardModel::RowKind::Optimal);

  // A piece dragged off to an empty square: one step, analysed.
  const TPosition two = PlacementAt(2);
  const SquareMove move = OptimalMove(two);
  Press(move.from);
  MoveTo(move.to);
  ASSERT_TRUE(C().View().dragged.has_value());
  Release(move.to);
  EXPECT_FALSE(C().View().dragged.has_value());
  EXPECT_EQ(C().View().caption, "1");
  EXPECT_EQ(C().Model().History().size(), 3u);  // empty, pasted, moved

  // Nine pieces: the caption says so, the table stays and its rows only beep.
  const std::vector<TTableRow> one = C().View().rows;
  Press(move.to);
  Release(move.to);
  EXPECT_EQ(C().View().caption, "Число фишек не равно 10");
  EXPECT_EQ(C().View().rows.size(), one.size());
  EXPECT_FALSE(C().View().tableCurrent);
  Forget();
  C().DoubleClickRow(0);
  Serve();
  C().SelectRow(0);
  Key("Enter");
  EXPECT_EQ(Seen(RequestKind::Beep).size(), 2u);
  EXPECT_TRUE(Seen(RequestKind::Message).empty());
  EXPECT_EQ(C().Model().Position()[move.to], EmptySquare);

  Key("Ctrl+Z");
  C().SelectRow(0);
  Key("Enter");
  EXPECT_EQ(C().View().caption, "0");
  Key("Ctrl+Z");
  Key("Ctrl+Z");
  Key("Ctrl+Z");
  EXPECT_EQ(C().Model().Position(), EmptyBoard);
  EXPECT_NE(C().View().status.find("Ctrl+N"), std::string::npos);
}

// Without a database, a command that needs it offers to compute it; the
// build's progress is numbers; its end says so with its time, and its last
// placement is analysed.
TEST_F(ControllerTest, CommandsWithoutADatabaseOfferToComputeIt) {
  databaseOnDisk_ = false;
  Begin(false);
  ASSERT_EQ(Seen(RequestKind::Question).size(), 1u);  // at the start: no
  EXPECT_FALSE(C().View().databaseNote.empty());
  for (const char* key : {"Ctrl+N", "Space", "H"}) {
    Forget();
    clipboard_.text = SquaresText(PlacementAt(3));
    Key("Ctrl+V");
    Key(key);
    ASSERT_EQ(Seen(RequestKind::Question).size(), 1u) << key;
    EXPECT_EQ(Seen(RequestKind::Question)[0].text, "Расчитать базу данных?");
    EXPECT_NE(Seen(RequestKind::Question)[0].detail.find("База данных не загружена"), std::string::npos);
    EXPECT_TRUE(Seen(RequestKind::Build).empty());
  }
  Forget();
  yes_ = true;
  Key("P");
  ASSERT_EQ(Seen(RequestKind::Build).size(), 1u);
  EXPECT_EQ(Seen(RequestKind::Build)[0].folder, dir_.path());
  EXPECT_TRUE(C().BuildRunning());
  C().BuildProgress(3, 5120, 1.5);
  EXPECT_EQ(C().View().build.level, 3);
  EXPECT_EQ(C().View().caption.rfind("Создание базы (3): ", 0), 0u) << C().View().caption;
  Key("Ctrl+N");  // the board belongs to the build
  EXPECT_TRUE(Seen(RequestKind::NewPuzzleDialog).empty());

  C().BuildProgress(5, 6000, 65.2);
  BuildResult done;
  done.completed = true;
  done.lastPosition = PlacementAt(4);
  databaseOnDisk_ = true;
  C().BuildFinished(done);
  Serve();
  EXPECT_FALSE(C().BuildRunning());
  EXPECT_TRUE(C().View().databaseLoaded);
  EXPECT_EQ(C().View().caption, "4");
  EXPECT_EQ(C().View().status, "База данных рассчитана за 0:01:05.");
  EXPECT_TRUE(C().View().databaseNote.empty());
}

// The page can be given the database's file after a position was set: the
// position shown is then analysed with it, not left at the empty store's 0.
TEST_F(ControllerTest, APositionSetBeforeTheDatabaseIsAnalysedWhenItArrives) {
  databaseOnDisk_ = false;
  Begin(false);
  clipboard_.text = SquaresText(PlacementAt(3));
  Key("Ctrl+V");
  EXPECT_EQ(C().View().caption, "0");
  LoadResult loaded;
  loaded.found = true;
  loaded.fileSize = static_cast<uint64_t>(PositionCount);
  C().AttachDistances(ByteDistances(SharedNearGoalFile().bytes), loaded);
  Serve();
  EXPECT_EQ(C().View().caption, "3");
  ASSERT_FALSE(C().View().rows.empty());
  EXPECT_EQ(C().View().rows[0].total, "3");
}

// The settings: read once, written when the zoom, the language or Ctrl+N's
// answer changes.
TEST_F(ControllerTest, SettingsAreOneStructure) {
  Key("Ctrl+=");
  EXPECT_EQ(C().Settings().zoom, 150);
  ASSERT_TRUE(settings_.saved.has_value());
  EXPECT_EQ(settings_.saved->zoom, 150);
  C().Command(CommandId::LanguageEnglish);
  Serve();
  EXPECT_EQ(Seen(RequestKind::Language).size(), 1u);
  EXPECT_EQ(C().ShownLanguage(), Language::English);
  EXPECT_EQ(settings_.saved->language, Language::English);
  NewPuzzle(4);
  EXPECT_EQ(settings_.saved->puzzleDistance, 4);
  const TView view = C().View();
  const auto english = std::find_if(view.commands.begin(), view.commands.end(),
                                    [](const TCommandState& s) { return s.id == CommandId::LanguageEnglish; });
  ASSERT_NE(english, view.commands.end());
  EXPECT_TRUE(english->checked);

  controller_.emplace(&settings_);
  EXPECT_EQ(C().Settings().zoom, 150);
  EXPECT_EQ(C().Settings().puzzleDistance, 4);
  // A screen that allowed only 100%: the keys step from what is shown.
  C().SetShownZoom(100);
  EXPECT_EQ(C().View().zoom, 100);
  EXPECT_EQ(settings_.saved->zoom, 150);
  Key("Ctrl+=");
  EXPECT_EQ(C().Settings().zoom, 150);
  EXPECT_EQ(C().View().zoom, 150);
  Key("Ctrl+=");
  EXPECT_EQ(settings_.saved->zoom, 200);
}

// The web page keeps the file's bytes outside the module's memory: read
// through OutsideBytes, every question gets the answer the bytes in memory give.
class VectorBytes final : public OutsideBytes {
 public:
  explicit VectorBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Size() const override { return bytes_.size(); }
  uint8_t At(std::size_t index) const override { return bytes_[index]; }
  std::array<int64_t, 256> CountValues() const override {
    std::array<int64_t, 256> counts{};
    for (const uint8_t b : bytes_) ++counts[b];
    return counts;
  }
  int64_t NthIndexOf(uint8_t value, int64_t nth) const override {
    for (std::size_t i = 0; i < bytes_.size(); ++i)
      if (bytes_[i] == value && nth-- == 0) return static_cast<int64_t>(i);
    return -1;
  }

 private:
  std::span<const uint8_t> bytes_;
};

TEST(ByteDistancesTest, BytesKeptOutsideAnswerAsBytesInMemory) {
  const std::span<const uint8_t> file = SharedNearGoalFile().bytes;
  for (const std::size_t held : {file.size(), file.size() / 3}) {  // a short file's missing bytes read 0
    SCOPED_TRACE(held);
    const VectorBytes outsideBytes(file.first(held));
    const std::unique_ptr<TDistances> inside = ByteDistances(file.first(held));
    const std::unique_ptr<TDistances> outside = ByteDistances(outsideBytes);
    EXPECT_EQ(outside->CountPerDistance(), inside->CountPerDistance());
    EXPECT_EQ(outside->Distance(static_cast<int32_t>(file.size() - 1)),
              inside->Distance(static_cast<int32_t>(file.size() - 1)));
    for (int distance = 1; distance <= NearGoalDepth; ++distance) {
      SCOPED_TRACE(distance);
      const std::optional<TPosition> a = inside->Draw(distance, Band::None, 7 + distance);
      const std::optional<TPosition> b = outside->Draw(distance, Band::None, 7 + distance);
      ASSERT_EQ(a.has_value(), b.has_value());
      if (!a) continue;
      EXPECT_EQ(RankPosition(*b), RankPosition(*a));
      const Analysis x = inside->Analyze(*a);
      const Analysis y = outside->Analyze(*a);
      EXPECT_EQ(y.distance, x.distance);
      ASSERT_EQ(y.rows.size(), x.rows.size());
      for (std::size_t k = 0; k < x.rows.size(); ++k) {
        EXPECT_EQ(y.rows[k].notation, x.rows[k].notation);
        EXPECT_EQ(y.rows[k].total, x.rows[k].total);
      }
      const Difficulty dx = inside->Measure(*a);
      const Difficulty dy = outside->Measure(*a);
      EXPECT_EQ(dy.ok, dx.ok);
      EXPECT_EQ(dy.bits, dx.bits);
      EXPECT_EQ(dy.band, dx.band);
      EXPECT_EQ(outside->Line(*a).steps.size(), inside->Line(*a).steps.size());
    }
  }
}

}  // namespace
}  // namespace zv
