// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program behind every face: the board and its history, the analysis,
// play and its input, new puzzles, the review at the goal, the record of
// the puzzle in play, the settings and the commands' state. A face (the Qt
// window, the web page) forwards what the user did, then reads View() to
// show it and takes the requests it queued: a beep, a message, a question,
// the review, the new-puzzle dialog, a build to run, text to copy. Nothing
// waits inside an input call: a question is answered later by Answer(), so
// the release of a drag that reaches the goal only queues the review.
//
// Positions of the pointer are the board's client pixels at 100%: the board
// at (10, 10), 40-pixel squares (WindowBoard). Texts handed out are in the
// face's language, through the translate function (controller/translate.h).

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/moves.h"
#include "board/position.h"
#include "controller/board_model.h"
#include "controller/commands.h"
#include "controller/distances.h"
#include "controller/play_game.h"
#include "controller/play_input.h"
#include "controller/window_language.h"
#include "database/build.h"
#include "database/difficulty.h"
#include "database/stores.h"
#include "record/puzzle_recorder.h"
#include "record/record.h"
#include "record/record_stats.h"

namespace zv {

// The zoom steps of the client area, in percent; the first is the window as
// designed.
inline constexpr std::array<int, 5> ZoomSteps = {100, 150, 200, 250, 300};
inline constexpr int FirstPuzzleDistance = 10;

// Everything the program remembers between starts, in one place.
struct TSettings {
  int zoom = ZoomSteps.front();
  std::optional<Language> language;  // none: the system's
  // Ctrl+N's last answer, offered again at the next Ctrl+N.
  int puzzleDistance = FirstPuzzleDistance;
  Band puzzleBand = Band::None;
};

// Where a face keeps the settings (QSettings, the browser's localStorage).
class TSettingsStore {
 public:
  virtual ~TSettingsStore() = default;
  // Fills in what is stored, leaving the rest as it is. Empty when the
  // settings can be used; otherwise why not, and nothing is written.
  virtual std::string Read(TSettings& settings) = 0;
  virtual void Write(const TSettings& settings) = 0;
};

// The face's clipboard, when it can be read at once (the window's). Without
// one, copying and pasting go through RequestKind::Copy and Paste.
class TClipboard {
 public:
  virtual ~TClipboard() = default;
  virtual std::string Text() = 0;
  virtual void SetText(std::string_view text) = 0;
};

// What the controller asks of the face.
enum class RequestKind {
  Beep,
  Message,          // title, text; an OK button
  Text,             // title, text: a longer text to read and copy (the optimal line)
  Question,         // id, title, text, buttons (the first the default, "Да"); answered by Answer(id, button)
  Review,           // id, title, text, buttons {"Новая задача", "Закрыть"}: the review at the goal
  NewPuzzleDialog,  // id, title, text, number in [minimum, maximum], choiceTitle, choices, choice
  Build,            // compute the database into folder, reporting BuildProgress, then BuildFinished
  LoadDatabase,     // load the database of folder and AttachDistances
  Copy,             // text to the clipboard
  Paste,            // the clipboard's text to Paste()
  Statistics,       // open (or raise) the statistics: ReadStatistics, CountsPerDistance
  Help,             // title: open the help (HelpHtml())
  Zoom,             // the zoom changed: Settings().zoom
  Language,         // the language chosen changed: install View().language, then show View() again
  Quit,             // close the face
};

struct TRequest {
  RequestKind kind = RequestKind::Beep;
  int id = 0;  // Question, Review, NewPuzzleDialog: what Answer() takes back
  std::string title = {};
  std::string text = {};
  std::string detail = {};  // Question: a second, smaller paragraph; may be empty
  std::vector<std::string> buttons = {};
  // NewPuzzleDialog: the distance asked for, and the band as a choice.
  int number = 0;
  int minimum = 0;
  int maximum = 0;
  std::string choiceTitle = {};
  std::vector<std::string> choices = {};
  int choice = 0;
  std::filesystem::path folder = {};  // Build, LoadDatabase
};

// The state of a command's menu entry.
struct TCommandState {
  CommandId id;
  bool enabled = false;
  bool checked = false;
};

struct TTableRow {
  std::string move;   // "e6e8"
  std::string total;  // the game's length after it
  TBoardModel::RowKind kind = TBoardModel::RowKind::Unknown;
};

// The build's progress as numbers; each face words it.
struct TBuildState {
  bool running = false;
  int level = 0;
  int64_t settled = 0;
  double elapsedSeconds = 0;
};

// A snapshot of what to show.
struct TView {
  std::string caption;
  // The status line: what just happened or what to do next; empty for nothing.
  std::string status;
  std::string modeText;      // "Анализ" or "Игра"
  std::string puzzleText;    // "Задача № N" in play, empty otherwise
  std::string databaseNote;  // what to do without a database, empty otherwise
  Mode mode = Mode::Analysis;
  int32_t puzzle = -1;  // the index of the puzzle in play, -1 outside play
  Language language = Language::Russian;
  int zoom = ZoomSteps.front();

  // The position shown (in play, the game's).
  TPosition position = EmptyBoard;
  // The 36 squares row by row from rank 8, files c to h: true for a piece.
  std::array<bool, 36> squares{};

  // The table: the analysis' moves, or in play the moves played.
  std::vector<TTableRow> rows;
  int selectedRow = -1;       // -1: leave the face's selection as it is
  bool tableCurrent = false;  // the table belongs to the position shown
  bool scrollToBottom = false;

  // Analysis: the numbers on the pieces and the hint's rings.
  std::vector<PieceBest> numbers;
  std::vector<int> hintCells;
  // Play: the last move, the picked-up piece and its targets, the hint, the
  // keyboard's cursor.
  std::optional<SquareMove> lastMove;
  int selected = 0;
  CellSet targets = 0;
  int hintLevel = 0;
  SquareMove hintMove;
  int cursor = 0;
  // The piece under the pointer while it is dragged, in either mode.
  std::optional<DraggedPiece> dragged;

  std::vector<TCommandState> commands;
  TBuildState build;
  bool waitingForDatabase = false;  // until start-up has loaded it
  bool databaseLoaded = false;
};

// Where start-up finds things.
struct TStartup {
  std::filesystem::path folder;                     // the database's folder
  bool userFolder = false;                          // the user's data folder rather than the current one
  bool databaseFound = false;                       // the file is there
  std::optional<std::filesystem::path> recordFile;  // none: play unrecorded
  std::string folderProblem;                        // the folder could not be made: why (shown, start-up goes on)
  bool windowActive = true;
  std::string version;  // the program's, for About
};

class TController {
 public:
  // settings may be nullptr: the defaults, nothing remembered.
  explicit TController(TSettingsStore* settings = nullptr);
  // nullptr: through requests.
  void SetClipboard(TClipboard* clipboard) { clipboard_ = clipboard; }
  ~TController();
  TController(const TController&) = delete;
  TController& operator=(const TController&) = delete;

  // --- Start-up: asks whether to compute a missing database, else requests
  // its loading; what the user does before it is loaded waits.
  void Start(const TStartup& startup);
  // The face loaded the database the request named (or failed to: nullptr).
  // A damaged or short file counts as loaded: the message queued says what
  // its distances are worth.
  void AttachDistances(std::unique_ptr<TDistances> distances, const LoadResult& loaded);

  // --- Input.
  void Press(int x, int y);
  void Move(int x, int y);
  void Release(int x, int y);
  // A key as the command table spells it ("Ctrl+N", "Enter", "Left"); true
  // when it belongs to the window, false when it goes on to the focused control.
  bool Key(std::string_view key);
  // A menu entry, or a key the face matched itself.
  void Command(CommandId id);
  // The table's row the face selected (Enter plays it) and a double click on one.
  void SelectRow(int row);
  void DoubleClickRow(int row);
  // The clipboard's text, after RequestKind::Paste.
  void Paste(std::string_view text);
  // A dialog's answer: the button (0 first), -1 for closed or cancelled;
  // NewPuzzleDialog: choice and number.
  void Answer(int id, int button, int number = 0);
  // A puzzle of the record played again from its start (the statistics).
  void PlayAgain(int32_t index);
  // One of ZoomSteps, chosen: remembered, and RequestKind::Zoom.
  void SetZoom(int percent);
  // The zoom the face shows, when the screen allowed less than the one
  // remembered: the zoom keys step from it, and nothing is written.
  void SetShownZoom(int percent);
  // The face came to the front or went behind (time spent on a puzzle).
  void SetActive(bool active);
  // The face closes: a puzzle in play is kept to resume.
  void Close();

  // --- The build, run by the face.
  // Computes the database without asking (the window's hidden button).
  void Build();
  void BuildProgress(int level, int64_t settled, double elapsedSeconds);
  // The store is then loaded through LoadDatabase.
  void BuildFinished(const BuildResult& result);

  // --- Output.
  TView View() const;
  // The face has shown the view: its one-time marks (select the table's top
  // row, scroll to the table's end) are done.
  void ViewShown();
  std::vector<TRequest> TakeRequests();
  bool HasRequests() const { return !requests_.empty(); }

  const TSettings& Settings() const { return settings_; }
  // The language shown; the face installs it.
  void SetShownLanguage(Language language) { shown_ = language; }
  Language ShownLanguage() const { return shown_; }

  // For the statistics window.
  bool ReadStatistics(RecordStatistics& statistics);
  const std::vector<int64_t>& CountsPerDistance();

  // The parts, for faces that draw from them and for tests.
  const TBoardModel& Model() const { return model_; }
  TBoardModel& Model() { return model_; }
  const TPlayGame& Game() const { return game_; }
  const TPlayInput& Input() const { return playInput_; }
  const TRecord& Record() const { return record_; }
  const std::filesystem::path& RecordFile() const { return recordFile_; }
  const std::filesystem::path& Folder() const { return folder_; }
  bool Playing() const { return playing_; }
  bool BuildRunning() const { return model_.Locked(); }
  bool WaitingForDatabase() const { return waitingForStore_; }
  std::optional<ui::TPoint> LiftedPointer() const { return lifted_ ? liftedPointer_ : std::nullopt; }

 private:
  using Reply = std::function<void(int button, int number)>;
  void Queue(TRequest request);
  void Beep();
  void Message(std::string title, std::string text);
  void Ask(std::string title, std::string text, std::string detail, std::vector<std::string> buttons, Reply reply);
  void Defer(std::function<void()> input) { deferred_.push_back(std::move(input)); }
  void RunDeferred();

  void RunCommand(CommandId id);
  void Run(CommandId id);
  void Refuse(Refusal refusal, int distance = 0);
  void OfferBuild(std::string why);

  void ShowNewPosition();
  void AnalyzePosition();
  bool RefreshStaleTable();
  void PlayRow(int row);
  void PlayBestMove();
  void ShowOptimalLine();
  void AskNewPuzzle();
  void DrawPuzzle(int distance);
  void AskAndBuild();
  void StartBuild();
  void LoadDatabase();
  void ChooseLanguage(Language language);
  void StepZoom(int direction);
  void SaveSettings();

  void EnterPlay();
  void LeavePlay(bool givenUp);
  void StartGame(const TPosition& start);
  void KeepPlayedMoves();
  void PlayInputDone(TPlayInput::Outcome outcome);
  void PlayHistoryChanged(bool done);
  void PlayHint();
  void ShowSolved();
  // An unfinished puzzle is left only when the player says so: then
  // `then` runs, with the puzzle given up. Runs it at once outside play or
  // at the goal.
  void LeaveUnfinished(std::function<void()> then);
  bool Unfinished() const;

  void OpenRecord(const std::filesystem::path& file);
  void RecordStarted();
  void RecordProgress();
  void ReportRecordProblem();
  void ResumePuzzle();
  void PlayerInput();

  enum class CaptionKind { Initial, Text, Analysis, Moves, Building };
  enum class StatusKind { None, BuildDone };

  TSettingsStore* settingsStore_ = nullptr;
  TClipboard* clipboard_ = nullptr;
  TSettings settings_;
  std::string settingsProblem_;
  Language shown_ = Language::Russian;

  TBoardModel model_;
  TPlayGame game_;
  TPlayInput playInput_{game_};
  bool playing_ = false;
  bool movesKept_ = false;
  std::optional<int> lifted_;
  std::optional<ui::TPoint> liftedPointer_;
  int selectedRow_ = -1;
  bool selectTopRow_ = false;
  bool scrollToBottom_ = false;

  CaptionKind caption_ = CaptionKind::Initial;
  std::string captionText_;  // CaptionKind::Text
  bool analysisIsPlacement_ = false;
  int analysisDistance_ = 0;
  StatusKind status_ = StatusKind::None;
  double buildSeconds_ = 0;
  TBuildState build_;

  std::filesystem::path folder_;
  bool userFolder_ = false;
  bool started_ = false;
  bool resumeOnLoad_ = false;
  bool waitingForStore_ = true;
  bool windowActive_ = true;
  int shownZoom_ = 0;  // 0: the one remembered
  std::string version_;
  std::vector<std::function<void()>> deferred_;

  TRecord record_;
  TPuzzleRecorder recorder_{record_};
  std::filesystem::path recordFile_;
  std::vector<int64_t> countsPerDistance_;

  std::vector<TRequest> requests_;
  int nextId_ = 1;
  std::map<int, Reply> replies_;
};

}  // namespace zv
