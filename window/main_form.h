// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's window: the board on the left, the move table on the right,
// the distance in the caption.

#include <QCoreApplication>
#include <QPushButton>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controller/board_model.h"
#include "controller/commands.h"
#include "controller/database_builder.h"
#include "controller/play_game.h"
#include "controller/play_input.h"
#include "controller/play_texts.h"
#include "controller/window_language.h"
#include "record/puzzle_recorder.h"
#include "record/record.h"
#include "window/platform.h"
#include "window/play_view.h"

class QAction;
class QLabel;

namespace zv {

class TStatisticsWindow;

inline constexpr std::string_view InitialCaption = ":)";
inline constexpr std::string_view BuildQuestion = QT_TRANSLATE_NOOP("TForm1", "Расчитать базу данных?");

// Where the window opens and how large its client area is.
inline constexpr int FormLeft = 503;
inline constexpr int FormTop = 225;
inline constexpr int FormClientWidth = 400;
inline constexpr int FormClientHeight = 285;

// The table's rows by what their move does to the game's length.
inline constexpr ui::TColor OptimalRowColor = ui::clPaleGreen;
inline constexpr ui::TColor LosesOneRowColor = ui::clPaleYellow;
inline constexpr ui::TColor LosesMoreRowColor = ui::clPaleRed;
// The ring around a piece that starts an optimal move.
inline constexpr ui::TColor HintColor{0, 200, 0};
inline constexpr int HintRingWidth = 3;

// The zoom steps of the client area, in percent; the first is the window as
// designed.
inline constexpr std::array<int, 5> ZoomSteps = {100, 150, 200, 250, 300};
// Where the zoom is remembered: QSettings(NativeFormat, UserScope,
// SettingsOrganization, SettingsApplication), key ZoomSettingKey.
inline constexpr std::string_view SettingsOrganization = "zorventala";
inline constexpr std::string_view SettingsApplication = "zorventala";
inline constexpr std::string_view ZoomSettingKey = "window/zoom";
// Ctrl+N's last answer, shown again at the next Ctrl+N: the distance, and the
// band as the command line names it ("easy", "medium", "hard"), "any" for none.
inline constexpr std::string_view PuzzleDistanceSettingKey = "puzzle/distance";
inline constexpr std::string_view PuzzleBandSettingKey = "puzzle/band";
inline constexpr int FirstPuzzleDistance = 10;
// The language chosen under Вид → Язык, as LanguageCode writes it; none: the
// system's.
inline constexpr std::string_view LanguageSettingKey = "window/language";

// Chooses the window's language (the saved choice, else the system's) and
// makes Qt and the program's logic speak it. Before the first window.
void InstallWindowLanguage();
// Makes Qt and the program's logic speak language, whatever was chosen.
void InstallLanguage(Language language);
// The language the window speaks since it started.
Language ShownLanguage();

// Longer text on the clipboard is not a position: not worth reading through.
inline constexpr std::size_t MaxPositionTextLength = 4096;

class TForm1 : public ui::TForm {
  Q_DECLARE_TR_FUNCTIONS(TForm1)

 public:
  // build computes and saves the database; tests pass a quick stand-in.
  explicit TForm1(BuildFunction build = BuildDatabase);
  ~TForm1() override;

  TBoardModel& Model() { return model_; }
  const TBoardModel& Model() const { return model_; }
  ui::TStringGrid* StringGrid1 = nullptr;
  std::array<QPushButton*, 5> Buttons{};  // Button1..Button5, hidden

  bool FirstActivation() const { return firstActivation_; }
  const std::filesystem::path& BaseDir() const { return baseDir_; }
  // Where start-up looks for the database instead of the current directory;
  // it is created when missing. To be set before the window is shown.
  void SetDatabaseDirectory(const std::filesystem::path& dir) { databaseDir_ = dir; }

  // One of ZoomSteps; the window's size follows, and the choice is
  // remembered for the next start.
  void SetZoom(int percent);
  int Zoom() const { return ZoomPercent(); }
  bool BuildRunning() const { return model_.Locked(); }

  // Play: a puzzle solved on the board with the answer hidden (P).
  bool Playing() const { return playing_; }
  const TPlayGame& Game() const { return game_; }

  // The player's record: the file, open from the first activation on, and
  // the statistics window once Ctrl+I has made it.
  const std::filesystem::path& RecordFile() const { return recordFile_; }
  const TRecord& Record() const { return record_; }
  TStatisticsWindow* StatisticsWindow() const { return statistics_; }
  // A puzzle of the record played again from its start, in play.
  void PlayAgain(int32_t index);

  // The hidden Button5's handler: computes the database.
  void Button5Click();
  // A double click on a row of the grid plays its move.
  void StringGrid1DblClick(int row);

 protected:
  void FormCreate() override;
  void FormActivate() override;
  void FormPaint(ui::TCanvas& canvas) override;
  void FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  void FormMouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
  void FormMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  bool FormKeyDown(int key, Qt::KeyboardModifiers shift) override;
  void FormClose() override;
  void changeEvent(QEvent* event) override;

 private:
  // From a key or a menu: runs the command when it may run now, defers it
  // while start-up loads the database, drops it while a build runs.
  void RunCommand(CommandId id);
  void Run(CommandId id);
  Mode CurrentMode() const { return playing_ ? Mode::Play : Mode::Analysis; }
  void CreateMenus();
  // The menu entries enabled as the mode and the build allow; the status
  // line's mode, puzzle and database notes.
  void UpdateCommands();
  void AskAndBuild();
  void ShowAbout();
  void PlayRow(int row);
  void PlayBestMove();
  void Undo();
  void Redo();
  void ShowOptimalLine();
  void ShowHint();
  void CopyPosition();
  void PastePosition();
  void NewPuzzle();
  void StepZoom(int direction);
  // The saved choice of language, or the one shown, checked in the menu.
  void ShowLanguageChoice();
  void ChooseLanguage(Language language);
  void ShowHelp();
  // After a move played from the table the top row of the new table is the
  // selected one, so that Enter goes on with the best move.
  void SelectTopRow();
  // A placement at exactly that distance in the band last asked for on the
  // board; in play, as a new puzzle.
  void DrawPuzzle(int distance);
  // The board, the caption, the table and the numbers for the position now
  // on the board, as after an edit.
  void ShowNewPosition();
  // Brings the table up to the position on the board when it is a placement
  // the table does not show yet (a build's last placement); true if it did.
  bool RefreshStaleTable();
  // A message for the refusals that explain themselves, a beep for the rest.
  void Refuse(Refusal refusal, int distance = 0);

  void ApplyZoom(int percent);
  // Until start-up has loaded the database, what the user does waits here,
  // in order.
  void Defer(std::function<void()> input) { deferred_.push_back(std::move(input)); }
  void RunDeferred();

  void StartBuild();
  void BuildFinished(const BuildResult& result);
  void CreateAndLoadStore();
  void AnalyzePosition();
  void DisplayTable();

  // Play.
  void EnterPlay();
  void LeavePlay();
  void StartGame(const TPosition& start);
  // The moves played so far become steps of the board's history.
  void KeepPlayedMoves();
  // What the play input did: a move is shown, and reviewed at the goal.
  void PlayInputDone(TPlayInput::Outcome outcome);
  // A takeback, a replay or a restart, when done.
  void PlayHistoryChanged(bool done);
  void PlayHint();
  void ShowPlay();
  void ShowSolved();
  // The puzzle's bits and band, and the only moves on the player's line.
  ReviewDifficulty MeasureForReview(const std::vector<SquareMove>& line) const;

  // The record.
  void OpenRecord();
  // The puzzle the window was closed in last time, in play again.
  void ResumePuzzle();
  void RecordStarted();
  // After a move, a takeback, a replay, a restart or a hint.
  void RecordProgress();
  // A fault of the record, once each; play goes on without recording.
  void ReportRecordProblem();
  void ShowStatistics();
  void PlayerInput();

  TBoardModel model_;
  TDatabaseBuilder builder_;
  bool firstActivation_ = false;
  std::string settingsProblem_;  // empty when the settings are read and written
  bool closing_ = false;
  std::filesystem::path baseDir_;
  std::optional<std::filesystem::path> databaseDir_;
  bool waitingForStore_ = true;
  std::vector<std::function<void()>> deferred_;
  int lastPuzzleDistance_ = FirstPuzzleDistance;
  Band puzzleBand_ = Band::None;
  bool playing_ = false;
  TPlayGame game_;
  TPlayInput playInput_{game_};
  bool movesKept_ = false;  // the game's moves are steps of the history already
  // In analysis, the square whose piece the last press took off, until the
  // release: a release on another empty square puts the piece there.
  std::optional<int> lifted_;
  // Where a lifted piece is dragged, once the pointer has left its square.
  std::optional<ui::TPoint> liftedPointer_;
  std::map<CommandId, QAction*> actions_;
  std::vector<std::pair<int, QAction*>> zoomActions_;
  QLabel* databaseNote_ = nullptr;
  QLabel* puzzleLabel_ = nullptr;
  QLabel* modeLabel_ = nullptr;
  TRecord record_;
  TPuzzleRecorder recorder_{record_};
  std::filesystem::path recordFile_;
  TStatisticsWindow* statistics_ = nullptr;
  std::vector<int64_t> countsPerDistance_;  // of the database loaded; empty until the statistics ask
};

}  // namespace zv
