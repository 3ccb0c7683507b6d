// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/controller.h"

#include <algorithm>
#include <functional>
#include <random>
#include <system_error>
#include <utility>

#include "board/position_index.h"
#include "board/position_text.h"
#include "controller/board_geometry.h"
#include "controller/database_builder.h"
#include "controller/explorer_texts.h"
#include "controller/help_text.h"
#include "controller/load_messages.h"
#include "controller/play_texts.h"
#include "controller/record_texts.h"
#include "controller/translate.h"
#include "database/duration_text.h"
#include "database/play.h"

namespace zv {

namespace {

// Turns the user's input into changes of the board model, of the game being played and of the
// puzzle record, and describes the result for the window. What the window has to do goes into a
// queue that TakeRequests hands over; a question carries an id under which its reply waits until
// Answer runs it. Start comes first. While the database is awaited, board input is put off until
// AttachDistances delivers the store; while a build holds the model locked, it is dropped. View
// gathers the state to draw, and ViewShown then clears the one-time flags.
std::string Tr(const char* context, std::string_view text, int n = -1) { return Translate(context, text, n); }

// Longer text on the clipboard is not a position: not worth reading through.
constexpr std::size_t MaxPositionTextLength = 4096;

// These constants hold source texts. Each is translated where it is used, and the context given to
// Tr there must be the one it is marked with here.
constexpr std::string_view ProgramTitle = QT_TRANSLATE_NOOP("Controller", "Зорвентала");
constexpr std::string_view BuildQuestionText = QT_TRANSLATE_NOOP("TForm1", "Расчитать базу данных?");
constexpr std::string_view NoDatabaseTitle = QT_TRANSLATE_NOOP("Controller", "Нет базы данных");
constexpr std::string_view LeaveTitle = QT_TRANSLATE_NOOP("Controller", "Задача не решена");
constexpr std::string_view RecordTitle = QT_TRANSLATE_NOOP("Controller", "Журнал задач");

// The questions here list Yes first, so their replies take button 0 as consent and any other
// number as a No.
std::string YesText() { return Tr("Dialogs", "Да"); }
std::string NoText() { return Tr("Dialogs", "Нет"); }

// The index of a band in the dialog's list; the reply in AskNewPuzzle turns it back with
// PuzzleBandChoices.at. A band missing from the list gives the list's size, which that reply does
// not accept.
int ChoiceOfBand(Band band) {
  return static_cast<int>(std::find(PuzzleBandChoices.begin(), PuzzleBandChoices.end(), band) -
                          PuzzleBandChoices.begin());
}

bool IsZoomStep(int percent) { return std::find(ZoomSteps.begin(), ZoomSteps.end(), percent) != ZoomSteps.end(); }

}  // namespace

// The store is kept as a plain pointer and used again by SaveSettings, so it has to outlive the
// controller. With nullptr the defaults apply and nothing is saved.
TController::TController(TSettingsStore* settings) : settingsStore_(settings) {
  if (settingsStore_ != nullptr) settingsProblem_ = settingsStore_->Read(settings_);
  // A failed read may have filled some of the fields, so all of them go back to their defaults.
  // settingsProblem_ stays set and keeps SaveSettings from overwriting the file.
  if (!settingsProblem_.empty()) settings_ = {};
  // StepZoom looks the current zoom up in ZoomSteps, so a value outside the list is replaced by
  // the first step.
  if (!IsZoomStep(settings_.zoom)) settings_.zoom = ZoomSteps.front();
}

TController::~TController() = default;

// ---------------------------------------------------------------------------
// Requests

void TController::Queue(TRequest request) { requests_.push_back(std::move(request)); }

void TController::Beep() { Queue({.kind = RequestKind::Beep}); }

void TController::Message(std::string title, std::string text) {
  Queue({.kind = RequestKind::Message, .title = std::move(title), .text = std::move(text)});
}

// Asking does not wait: the call returns at once, and what depends on the answer belongs into
// reply. A reply therefore checks anew whatever may have changed by the time it runs.
void TController::Ask(std::string title, std::string text, std::string detail, std::vector<std::string> buttons,
                      Reply reply) {
  const int id = nextId_++;
  replies_[id] = std::move(reply);
  Queue({.kind = RequestKind::Question,
         .id = id,
         .title = std::move(title),
         .text = std::move(text),
         .detail = std::move(detail),
         .buttons = std::move(buttons)});
}

// Leaves an empty queue behind, so a request is handed out once; what gets queued while the window
// works through this batch is in the next one.
std::vector<TRequest> TController::TakeRequests() { return std::exchange(requests_, {}); }

void TController::Answer(int id, int button, int number) {
  const auto reply = replies_.find(id);
  // An id that is unknown or was answered before is ignored, so a second answer to one question
  // has no effect.
  if (reply == replies_.end()) return;
  // Taken out and erased before it runs, because a reply may ask again and so change replies_: the
  // reply of LeaveUnfinished can lead to AskNewPuzzle, which adds an entry.
  const Reply run = std::move(reply->second);
  replies_.erase(reply);
  run(button, number);
}

// ---------------------------------------------------------------------------
// Start-up and the database

void TController::Start(const TStartup& startup) {
  if (started_) return;
  started_ = true;
  folder_ = startup.folder;
  userFolder_ = startup.userFolder;
  windowActive_ = startup.windowActive;
  version_ = startup.version;
  // The constructor found this problem; it is told here, as the first message of the start.
  if (!settingsProblem_.empty()) Message(Tr("Controller", ProgramTitle), SettingsSkippedText(settingsProblem_));
  model_.SetPosition(EmptyBoard);
  // Opened ahead of the database so that the record is ready when AttachDistances calls
  // ResumePuzzle.
  if (startup.recordFile) OpenRecord(*startup.recordFile);
  if (!startup.folderProblem.empty())
    Message(Tr("Controller", NoDatabaseTitle), DirectoryFailedText(folder_.string(), startup.folderProblem));
  // Set for both ways of loading below; AttachDistances uses it up at the first load.
  resumeOnLoad_ = true;
  if (startup.databaseFound) return LoadDatabase();
  Ask(Tr("Controller", ProgramTitle), Tr("TForm1", BuildQuestionText),
      BuildQuestionDetail(folder_.string(), userFolder_), {YesText(), NoText()}, [this](int button, int) {
        // A No still asks for the load: its AttachDistances ends the waiting, reports what is
        // wrong with the file and runs the input put off so far.
        if (button != 0) return LoadDatabase();
        // After a build the board shows the build's last placement, so the load that follows must
        // not bring back an unfinished puzzle.
        resumeOnLoad_ = false;
        // What the user did before the answer belongs to the empty board,
        // which the build replaces: it is dropped.
        waitingForStore_ = false;
        deferred_.clear();
        StartBuild();
      });
}

// Only queues the request; the result comes back through AttachDistances.
void TController::LoadDatabase() { Queue({.kind = RequestKind::LoadDatabase, .folder = folder_}); }

// The order matters: the store first, then the message about problems, then the puzzle to resume,
// and last the input that waited for all this.
void TController::AttachDistances(std::unique_ptr<TDistances> distances, const LoadResult& loaded) {
  // Without a store the steps below still run, so that the waiting ends and the input put off is
  // not lost.
  if (distances == nullptr) {
    Message(Tr("Controller", NoDatabaseTitle), Tr("Messages", NoMemoryForStoreText));
  } else {
    model_.AttachStore(std::move(distances), loaded.found);
    // A placement analysed without the database (every distance 0) is
    // analysed again with it: a file given after the position was set.
    if (!playing_ && caption_ == CaptionKind::Analysis && PieceCount(model_.Position()) == PiecesInPlacement)
      AnalyzePosition();
  }
  // These counts were taken from the former store; CountsPerDistance takes them again when needed.
  countsPerDistance_.clear();
  const std::string problems = LoadProblemsText(loaded);
  if (!problems.empty()) Message(Tr("Controller", ProgramTitle), problems);
  // Cleared before RunDeferred, since Press, Release and the others test this flag again and would
  // put themselves off once more.
  const bool wasWaiting = std::exchange(waitingForStore_, false);
  // The exchange stands on the left so that the flag is used up even when no database was loaded;
  // a later load then does not resume.
  if (std::exchange(resumeOnLoad_, false) && model_.DatabaseLoaded()) ResumePuzzle();
  // Comes after ResumePuzzle, so a key pressed during the load acts in the mode that the resumed
  // puzzle has set.
  if (wasWaiting) RunDeferred();
}

void TController::RunDeferred() {
  // The list is moved out first, so an input that defers another one does not change the vector
  // being walked.
  std::vector<std::function<void()>> inputs = std::move(deferred_);
  deferred_.clear();
  for (const std::function<void()>& input : inputs) input();
}

void TController::AskAndBuild() {
  if (folder_.empty()) return;  // start-up has not chosen the folder yet
  Ask(Tr("Controller", ProgramTitle), Tr("TForm1", BuildQuestionText),
      BuildQuestionDetail(folder_.string(), userFolder_), {YesText(), NoText()}, [this](int button, int) {
        // Checked again because a build may have begun between the question and its answer.
        if (button != 0 || model_.Locked()) return;
        // The build takes over the board, so the game ends here; it counts as given up only if
        // something had been tried on it.
        if (playing_) LeavePlay(Unfinished());
        StartBuild();
      });
}

// The same question as in AskAndBuild, with the reason for it in front. Without a folder there is
// nowhere to build, so the reason alone is shown.
void TController::OfferBuild(std::string why) {
  if (folder_.empty()) return Message(Tr("Controller", NoDatabaseTitle), std::move(why));
  Ask(Tr("Controller", NoDatabaseTitle), Tr("TForm1", BuildQuestionText),
      why + "\n" + BuildQuestionDetail(folder_.string(), userFolder_), {YesText(), NoText()}, [this](int button, int) {
        if (button != 0 || model_.Locked()) return;
        if (playing_) LeavePlay(Unfinished());
        StartBuild();
      });
}

// Builds without a question, and falls back to the current directory when Start has not set a
// folder.
void TController::Build() {
  if (model_.Locked()) return;
  if (folder_.empty()) {
    std::error_code error;
    // This overload reports a failure through error instead of throwing, and then returns an empty
    // path.
    folder_ = std::filesystem::current_path(error);
  }
  StartBuild();
}

void TController::StartBuild() {
  // From here until BuildFinished the input that would change the board is dropped.
  model_.SetLocked(true);
  status_ = StatusKind::None;
  // Assigning a fresh value also sets level, settled and the time back, so the figures of an
  // earlier build do not show.
  build_ = {.running = true};
  Queue({.kind = RequestKind::Build, .folder = folder_});
}

void TController::BuildProgress(int level, int64_t settled, double elapsedSeconds) {
  // A report that arrives after BuildFinished has unlocked the model is ignored; it would set the
  // running flag and the caption again.
  if (!model_.Locked()) return;
  build_ = {.running = true, .level = level, .settled = settled, .elapsedSeconds = elapsedSeconds};
  caption_ = CaptionKind::Building;
}

void TController::BuildFinished(const BuildResult& result) {
  model_.SetLocked(false);
  build_.running = false;
  if (result.cancelled) return;
  if (!result.completed) {
    // A build that failed before its first progress report has not touched the caption, so the
    // former one stays.
    if (caption_ == CaptionKind::Building) caption_ = CaptionKind::Initial;
    // The structured problem takes precedence, and the plain error text is used only when that is
    // empty.
    Message(Tr("Controller", NoDatabaseTitle),
            BuildFailedText(result.problem.Empty() ? result.error : MessageText(result.problem)));
    return;
  }
  // The time of the last progress report, copied because the next StartBuild resets build_.
  buildSeconds_ = build_.elapsedSeconds;
  status_ = StatusKind::BuildDone;
  // Starts a new history, so Undo cannot go back to the board from before the build.
  model_.SetPosition(result.lastPosition);
  LoadDatabase();
  // The caption follows once the store is attached: the build's last
  // placement with its distance, table and numbers, as after a click.
  Defer([this] { ShowNewPosition(); });
  // Input made from now until the store arrives is put off as well, and so runs after the
  // ShowNewPosition deferred above.
  waitingForStore_ = true;
}

// ---------------------------------------------------------------------------
// Settings

void TController::SaveSettings() {
  // A file that could not be read is left as it is; writing would replace its contents with
  // defaults.
  if (settingsStore_ != nullptr && settingsProblem_.empty()) settingsStore_->Write(settings_);
}

// Takes listed steps only, saves the choice and tells the window about it.
void TController::SetZoom(int percent) {
  if (!IsZoomStep(percent)) return;
  settings_.zoom = percent;
  // 0 means that no other size is shown, so View goes back to settings_.zoom.
  shownZoom_ = 0;
  SaveSettings();
  Queue({.kind = RequestKind::Zoom});
}

// For a size that is shown but was not chosen: it goes neither into the settings nor into a
// request, and SetZoom ends it.
void TController::SetShownZoom(int percent) {
  if (IsZoomStep(percent)) shownZoom_ = percent;
}

// Steps from the size on screen, which may differ from the saved one. A step past either end of
// the list or above largestZoom_ beeps and changes nothing.
void TController::StepZoom(int direction) {
  const auto at = std::find(ZoomSteps.begin(), ZoomSteps.end(), shownZoom_ != 0 ? shownZoom_ : settings_.zoom);
  const auto next = at + direction;
  if (at == ZoomSteps.end() || next < ZoomSteps.begin() || next >= ZoomSteps.end() || *next > largestZoom_)
    return Beep();
  SetZoom(*next);
}

void TController::ChooseLanguage(Language language) {
  settings_.language = language;
  // Told again at this point because SaveSettings will not write, and the choice would otherwise
  // be lost without a word.
  if (!settingsProblem_.empty()) Message(Tr("Controller", ProgramTitle), SettingsSkippedText(settingsProblem_));
  SaveSettings();
  // shown_ is the language View reports; settings_.language is the stored choice and decides which
  // menu entry is ticked.
  shown_ = language;
  Queue({.kind = RequestKind::Language});
}

// ---------------------------------------------------------------------------
// Input

void TController::PlayerInput() { recorder_.Time().Input(TActiveTime::Clock::now()); }

void TController::SetActive(bool active) {
  // Kept besides the recorder's clock, because starting or resuming a puzzle has to know whether
  // the window is active at that moment.
  windowActive_ = active;
  if (active) {
    recorder_.Time().Activated(TActiveTime::Clock::now());
  } else {
    recorder_.Time().Deactivated(TActiveTime::Clock::now());
  }
}

void TController::Press(int x, int y) {
  PlayerInput();
  if (waitingForStore_) return Defer([this, x, y] { Press(x, y); });
  if (model_.Locked()) return;
  if (playing_) return PlayInputDone(playInput_.Press(x, y));
  // A lift left over from a press whose release never arrived must not turn this press into a
  // drag.
  lifted_.reset();
  liftedPointer_.reset();
  // The 10-pixel margin left of and above the board counts as the first
  // column and row.
  const std::optional<TBoardGeometry::Hit> hit = WindowBoard.SquareAt(x, y);
  if (!hit) return;
  // A press at (95, 55) gives column 85 / 40 = 2 and row 45 / 40 = 1, hence cell 2 + 1 + (5 - 1) *
  // 7 = 31, the square e7.
  const int cell = hit->cell;
  caption_ = CaptionKind::Text;
  captionText_ = std::to_string(hit->column) + ":" + std::to_string(hit->rowFromTop) + ":" + std::to_string(cell);
  status_ = StatusKind::None;
  // Read before the toggle, which takes the piece off the square.
  const bool hadPiece = model_.Position()[cell] == Piece;
  if (model_.ToggleSquare(cell) == TBoardModel::ToggleOutcome::Refused) Beep();
  // The piece is already off the board and its removal is a step of the history; Release may turn
  // that step into a move.
  if (hadPiece) lifted_ = cell;
  AnalyzePosition();
}

void TController::Move(int x, int y) {
  PlayerInput();
  if (playing_) {
    playInput_.MoveTo(x, y);
    return;
  }
  if (!lifted_) return;
  const std::optional<TBoardGeometry::Hit> hit = WindowBoard.SquareAt(x, y);
  // Moving about within the square of the press is still a click. Once the pointer has left it,
  // the piece follows everywhere, back over its own square too.
  if (!liftedPointer_ && hit && hit->cell == *lifted_) return;
  liftedPointer_ = ui::TPoint{x, y};
}

void TController::Release(int x, int y) {
  // In the order of the presses they belong to.
  if (waitingForStore_) return Defer([this, x, y] { Release(x, y); });
  if (model_.Locked()) return;
  if (playing_) return PlayInputDone(playInput_.Release(x, y));
  // Clears the lift whatever follows, so that one press has at most one release.
  const std::optional<int> from = std::exchange(lifted_, std::nullopt);
  liftedPointer_.reset();
  const std::optional<TBoardGeometry::Hit> hit = WindowBoard.SquareAt(x, y);
  // Released on the square it was pressed on: a click, which took the piece off.
  if (!from || !hit || hit->cell == *from) return;
  // On an occupied square PutLiftedPiece refuses and the piece stays off the board, as it does
  // when released outside.
  if (model_.PutLiftedPiece(*from, hit->cell)) ShowNewPosition();
}

// The answer tells the window whether the key is used up; with false it goes on to the control
// that has the focus.
bool TController::Key(std::string_view key) {
  PlayerInput();
  const KeyMatch match = MatchKey(key, playing_ ? Mode::Play : Mode::Analysis);
  if (match.command == nullptr) {
    // A command of the menus that does not work in this mode.
    if (match.refused && !model_.Locked() && !waitingForStore_) Beep();
    // A refused key counts as used up even when it did not beep, so it does not reach the focused
    // control during a build or a load.
    return match.refused;
  }
  RunCommand(match.command->id);
  return true;
}

void TController::Command(CommandId id) { RunCommand(id); }

void TController::SelectRow(int row) { selectedRow_ = row; }

void TController::DoubleClickRow(int row) {
  if (waitingForStore_) return Defer([this, row] { DoubleClickRow(row); });
  // In play the rows are the moves of the game so far and cannot be played; a negative row is no
  // row.
  if (model_.Locked() || row < 0 || playing_) return;
  PlayRow(row);
}

void TController::RunCommand(CommandId id) {
  // The word struct is needed because the member function Command hides the type of that name
  // inside the class.
  const struct Command& command = CommandOf(id);
  // The zoom and the help change nothing on the board: they work at any time.
  if (command.anyTime) return Run(id);
  // Put off before the mode is looked at: the load may resume a puzzle, and the command must then
  // be judged in play.
  if (waitingForStore_) return Defer([this, id] { RunCommand(id); });
  // While a build runs the keys are the window's all the same: nothing happens.
  if (model_.Locked()) return;
  if (!WorksIn(command, playing_ ? Mode::Play : Mode::Analysis)) return Beep();
  // Clears the note about a finished build. Commands that work at any time return above, so a zoom
  // or the help leaves it standing.
  status_ = StatusKind::None;
  Run(id);
}

// Carries the command out without asking whether it is allowed; RunCommand has settled that, so
// calls should come from there.
void TController::Run(CommandId id) {
  switch (id) {
    case CommandId::NewPuzzle:
      return LeaveUnfinished([this] { AskNewPuzzle(); });
    case CommandId::TogglePlay:
      if (!playing_) return EnterPlay();
      // false, because LeaveUnfinished has already recorded the giving up if there was any.
      return LeaveUnfinished([this] { LeavePlay(false); });
    case CommandId::Restart:
      return PlayHistoryChanged(game_.Restart());
    case CommandId::ShowStatistics:
      return Queue({.kind = RequestKind::Statistics});
    case CommandId::BuildDatabase:
      return AskAndBuild();
    case CommandId::Quit:
      return Queue({.kind = RequestKind::Quit});
    case CommandId::Undo:
      // Play and analysis have separate histories: the game's moves here, the model's positions
      // below.
      if (playing_) return PlayHistoryChanged(game_.TakeBack());
      if (model_.Undo() != Refusal::None) return Beep();
      return ShowNewPosition();
    case CommandId::Redo:
      if (playing_) return PlayHistoryChanged(game_.Replay());
      if (model_.Redo() != Refusal::None) return Beep();
      return ShowNewPosition();
    case CommandId::PlaySelectedRow:
      if (selectedRow_ < 0) return Beep();
      return PlayRow(selectedRow_);
    case CommandId::PlayBestMove:
      return PlayBestMove();
    case CommandId::ShowHint:
      if (playing_) return PlayHint();
      // A stale table is renewed first, or ShowHint would refuse it. Without a database the hint
      // is refused anyway, so the analysis is spared.
      if (model_.DatabaseLoaded()) RefreshStaleTable();
      if (const Refusal refusal = model_.ShowHint(); refusal != Refusal::None) return Refuse(refusal);
      return;
    case CommandId::ShowOptimalLine:
      return ShowOptimalLine();
    case CommandId::CopyPosition: {
      const std::string text = SquaresText(playing_ ? game_.Position() : model_.Position());
      // A clipboard given to the controller is used directly; otherwise the window is asked to do
      // the copying.
      if (clipboard_ != nullptr) return clipboard_->SetText(text);
      return Queue({.kind = RequestKind::Copy, .text = text});
    }
    case CommandId::PastePosition:
      if (clipboard_ != nullptr) return Paste(clipboard_->Text());
      return Queue({.kind = RequestKind::Paste});
    case CommandId::ClearBoard:
      // Clearing an empty board changes nothing and is answered with a beep, not with a further
      // step of the history.
      if (!model_.ChangePosition(EmptyBoard)) return Beep();
      return ShowNewPosition();
    case CommandId::ZoomIn:
      return StepZoom(+1);
    case CommandId::ZoomOut:
      return StepZoom(-1);
    case CommandId::ZoomReset:
      return SetZoom(ZoomSteps.front());
    case CommandId::LanguageRussian:
      return ChooseLanguage(Language::Russian);
    case CommandId::LanguageEnglish:
      return ChooseLanguage(Language::English);
    case CommandId::ShowHelp:
      return Queue({.kind = RequestKind::Help, .title = Tr("Help", HelpTitle)});
    case CommandId::About:
      return Message(Tr("Controller", QT_TRANSLATE_NOOP("Controller", "О программе")),
                     FillIn(Tr("TForm1", QT_TRANSLATE_NOOP("TForm1",
                                                           "Зорвентала %1\n\nРасстояния до цели всех 254 186 856 "
                                                           "расстановок десяти фишек на доске 6×6: анализ позиции и "
                                                           "игра.")),
                            {version_}));
    case CommandId::CursorLeft:
    case CommandId::CursorRight:
    case CommandId::CursorUp:
    case CommandId::CursorDown:
      // Left gives (-1, 0), Right (1, 0), Up (0, 1) and Down (0, -1).
      game_.MoveCursor(id == CommandId::CursorLeft    ? -1
                       : id == CommandId::CursorRight ? 1
                                                      : 0,
                       id == CommandId::CursorUp     ? 1
                       : id == CommandId::CursorDown ? -1
                                                     : 0);
      return;
    case CommandId::SelectAtCursor:
      return PlayInputDone(playInput_.SelectAtCursor());
    case CommandId::PutDown:
      return PlayInputDone(playInput_.PutDown());
  }
}

void TController::Paste(std::string_view text) {
  // A paste is dropped at these times, not put off.
  if (waitingForStore_ || model_.Locked()) return;
  // Any set of squares, as editing allows; empty text is no position.
  const bool hasWords = text.find_first_not_of(" ,\t\r\n") != std::string::npos;
  // Text over the limit is not parsed; the default ParsedPosition has ok false and leads to the
  // same message as unreadable text.
  const ParsedPosition parsed =
      text.size() <= MaxPositionTextLength ? ParsePosition(text, PieceCountRule::Any) : ParsedPosition{};
  if (!hasWords || !parsed.ok) return Message(Tr("Controller", ProgramTitle), NotAPositionText(text));
  // Copied so that the lambda owns it: if a question comes first, parsed is gone by the time the
  // answer arrives.
  const TPosition position = parsed.position;
  LeaveUnfinished([this, position] {
    // Leaving play first puts the game's moves into the history, and the pasted position then
    // follows them as one more step.
    if (playing_) LeavePlay(false);
    model_.ChangePosition(position);
    ShowNewPosition();
  });
}

void TController::Refuse(Refusal refusal, int distance) {
  // The missing database is the one refusal the user can mend from here, so it becomes an offer to
  // build.
  if (refusal == Refusal::NoDatabase) return OfferBuild(RefusalText(refusal, distance));
  const std::string text = RefusalText(refusal, distance);
  // A refusal for which RefusalText has no words is answered with a beep.
  if (text.empty()) return Beep();
  Message(Tr("Controller", ProgramTitle), text);
}

// ---------------------------------------------------------------------------
// Analysis

void TController::ShowNewPosition() { AnalyzePosition(); }

// Runs the model's analysis, which renews the table and the numbers of a placement, and copies
// what the caption needs. On a board without ten pieces the caption says so in place of a
// distance.
void TController::AnalyzePosition() {
  const Analysis& analysis = model_.Analyze();
  caption_ = CaptionKind::Analysis;
  analysisIsPlacement_ = analysis.isPlacement;
  analysisDistance_ = analysis.distance;
}

// Returns true when the rows on screen had to be replaced. A board that holds no placement is left
// alone, since it has no moves to list.
bool TController::RefreshStaleTable() {
  if (PieceCount(model_.Position()) != PiecesInPlacement || model_.TableIsCurrent()) return false;
  AnalyzePosition();
  return true;
}

void TController::PlayRow(int row) {
  // The row the user chose belongs to a table no longer shown.
  if (RefreshStaleTable()) return Beep();
  // The table stays when the board holds no placement: its rows are another
  // position's moves.
  if (PieceCount(model_.Position()) != PiecesInPlacement) return Beep();
  const Refusal refusal = model_.PlayRow(static_cast<std::size_t>(row));
  if (refusal != Refusal::None) return Refuse(refusal);
  ShowNewPosition();
  // A one-time wish: View turns it into selectedRow 0, and ViewShown clears it once the window has
  // shown it.
  selectTopRow_ = true;
}

void TController::PlayBestMove() {
  // Unlike PlayRow this goes on after renewing the table: the user asked for the best move, not
  // for a row seen earlier.
  if (model_.DatabaseLoaded()) RefreshStaleTable();
  const Refusal refusal = model_.PlayBestMove();
  if (refusal != Refusal::None) return Refuse(refusal);
  ShowNewPosition();
  selectTopRow_ = true;
}

void TController::ShowOptimalLine() {
  OptimalLineResult line;
  // The line is followed in the store from the board's position, so a stale table is no obstacle
  // here.
  const Refusal refusal = model_.OptimalLineFromHere(line);
  if (refusal != Refusal::None) return Refuse(refusal);
  // The store did not lead to the goal; the text is made from the moves found up to there.
  if (!line.ok) return Message(Tr("Messages", OptimalLineTitle), BrokenLineText(line, model_.Position()));
  Queue({.kind = RequestKind::Text, .title = Tr("Messages", OptimalLineTitle), .text = OptimalLineText(line)});
}

// ---------------------------------------------------------------------------
// New puzzles

void TController::AskNewPuzzle() {
  int largest = 0;
  const Refusal refusal = model_.LargestDistance(largest);
  // Past this point largest is at least 1, which the clamps below need: a range with its lower end
  // above its upper end is undefined for std::clamp.
  if (refusal != Refusal::None) return Refuse(refusal);
  // Made by hand because Ask has no place for a number and a list. With a largest distance of 25,
  // a saved 40 is offered as 25.
  TRequest ask{.kind = RequestKind::NewPuzzleDialog,
               .id = nextId_++,
               .title = Tr("Messages", NewPuzzleTitle),
               .text = NewPuzzleQuestion(largest),
               .number = std::clamp(settings_.puzzleDistance, 1, largest),
               .minimum = 1,
               .maximum = largest,
               .choiceTitle = Tr("Messages", NewPuzzleBandQuestion),
               .choice = ChoiceOfBand(settings_.puzzleBand)};
  for (const Band band : PuzzleBandChoices) ask.choices.push_back(Tr("Play", PuzzleBandTitle(band)));
  replies_[ask.id] = [this, largest](int choice, int number) {
    // An index outside the list means that the dialog was closed without a choice; the settings
    // then stay as they were.
    if (choice < 0 || choice >= static_cast<int>(PuzzleBandChoices.size()) || model_.Locked()) return;
    settings_.puzzleDistance = std::clamp(number, 1, largest);
    settings_.puzzleBand = PuzzleBandChoices.at(static_cast<std::size_t>(choice));
    SaveSettings();
    DrawPuzzle(settings_.puzzleDistance);
  };
  Queue(std::move(ask));
}

void TController::DrawPuzzle(int distance) {
  std::random_device entropy;
  // random_device yields 32 bits a call, so two draws are joined into the 64 bits of the seed.
  const uint64_t seed = (uint64_t{entropy()} << 32) | entropy();
  if (playing_) {
    if (Unfinished()) recorder_.GaveUp(RecordClock::Now());
    // Must come before NewPuzzle, so that the history holds the old game's moves ahead of the new
    // start.
    KeepPlayedMoves();
  }
  const Refusal refusal = model_.NewPuzzle(distance, settings_.puzzleBand, seed);
  // The distance goes along so that the message can name it.
  if (refusal != Refusal::None) return Refuse(refusal, distance);
  // The answer stays hidden until P shows the analysis.
  StartGame(model_.Position());
}

// ---------------------------------------------------------------------------
// Play

bool TController::Unfinished() const {
  // A puzzle only looked at is not given up: nothing was tried on it.
  const bool tried = game_.MovesPlayed() > 0 || !game_.Replayable().empty() || game_.Hints() > 0;
  // Moves that were all taken back still count as a try, because Replayable holds them; a solved
  // puzzle is never unfinished.
  return playing_ && !game_.AtGoal() && tried;
}

// Runs then at once when no game would be lost, and otherwise after a Yes. The call may return
// before then has run, so whatever depends on it belongs inside it.
void TController::LeaveUnfinished(std::function<void()> then) {
  if (!Unfinished()) return then();
  Ask(Tr("Controller", LeaveTitle),
      Tr("Controller", QT_TRANSLATE_NOOP("Controller", "Задача не решена. Сдаться и оставить её?")),
      Tr("Controller", QT_TRANSLATE_NOOP("Controller", "В журнале задача будет отмечена как брошенная.")),
      {YesText(), NoText()}, [this, then = std::move(then)](int button, int) {
        // The game may have ended or a build begun while the question stood open.
        if (button != 0 || model_.Locked() || !playing_) return;
        recorder_.GaveUp(RecordClock::Now());
        ReportRecordProblem();
        then();
      });
}

void TController::EnterPlay() {
  const TPosition& p = model_.Position();
  const bool tenPieces = PieceCount(p) == PiecesInPlacement;
  // When the database is all that is missing, building it is offered; the other obstacles are only
  // named in a message.
  if (tenPieces && p != GoalPosition() && !model_.DatabaseLoaded()) return OfferBuild(PlayNeedsText(true, true, false));
  const std::string needs = PlayNeedsText(tenPieces, p != GoalPosition(), model_.DatabaseLoaded());
  if (!needs.empty()) return Message(Tr("Controller", ProgramTitle), needs);
  StartGame(p);
}

// Begins a game from start without touching the model's board, which the callers have already set
// to that position. It stays there until KeepPlayedMoves adds the moves.
void TController::StartGame(const TPosition& start) {
  playing_ = true;
  movesKept_ = false;
  playInput_.Reset();
  lifted_.reset();
  liftedPointer_.reset();
  game_.Start(start, model_.Distances() != nullptr ? model_.Distances()->Distance(RankPosition(start)) : 0);
  // Reads the start and its distance from game_, so the game has to be started first.
  RecordStarted();
  caption_ = CaptionKind::Moves;
  scrollToBottom_ = true;
}

void TController::KeepPlayedMoves() {
  // Runs once per game: a second call would add the same moves to the history again.
  if (std::exchange(movesKept_, true)) return;
  TPosition p = game_.StartPosition();
  // Replays the line from the start and records the position after each move that fits. After a
  // game of three moves, Undo in analysis walks back through them one by one.
  for (const SquareMove& move : game_.Line())
    if (ApplyMove(p, move)) model_.ChangePosition(p);
}

void TController::LeavePlay(bool givenUp) {
  if (givenUp) {
    recorder_.GaveUp(RecordClock::Now());
  } else {
    recorder_.Left(RecordClock::Now());
  }
  ReportRecordProblem();
  // Before the analysis below, so that it sees the position in which the game ended and not its
  // start.
  KeepPlayedMoves();
  playing_ = false;
  playInput_.Reset();
  ShowNewPosition();
}

void TController::PlayInputDone(TPlayInput::Outcome outcome) {
  switch (outcome) {
    case TPlayInput::Outcome::Nothing:
    case TPlayInput::Outcome::Redraw:
      return;
    case TPlayInput::Outcome::Refused:
      return Beep();
    case TPlayInput::Outcome::Played:
      // Recorded before the review is shown, so the solution is in the record whatever the user
      // does next.
      RecordProgress();
      scrollToBottom_ = true;
      if (game_.AtGoal()) ShowSolved();
      return;
  }
}

// Serves taking back, replaying and restarting alike; done is false when the game had nothing to
// change.
void TController::PlayHistoryChanged(bool done) {
  if (!done) return Beep();
  RecordProgress();
  // A selection or a drag under way belongs to the position before the change.
  playInput_.Reset();
  scrollToBottom_ = true;
  if (game_.AtGoal()) ShowSolved();
}

void TController::PlayHint() {
  if (game_.AtGoal()) return Beep();
  // Asks the store directly about the game's position. Going through the model would analyse its
  // own board, which still shows the start, and renew the analysis table.
  const Analysis analysis = model_.Distances()->Analyze(game_.Position());
  const std::optional<SquareMove> best =
      analysis.rows.empty() ? std::nullopt : ParseMoveText(analysis.rows.front().notation);
  // The top row counts as a hint only if its total equals the distance, that is, if the move does
  // not lengthen the way to the goal.
  if (!best || analysis.rows.front().total != analysis.distance) return Refuse(Refusal::NoOptimalMove);
  if (!game_.ShowHint(*best)) return Beep();
  // The number of hints is part of the record, so a hint is saved like a move.
  RecordProgress();
}

void TController::ShowSolved() {
  const TDistances& distances = *model_.Distances();
  const std::vector<SquareMove> line = game_.Line();
  const auto distanceOf = [&distances](int32_t index) { return distances.Distance(index); };
  const LineScore score = ScoreLine(game_.StartPosition(), line, distanceOf);
  ReviewDifficulty review;
  const Difficulty measured = distances.Measure(game_.StartPosition());
  // Without a measurement the review keeps the default difficulty.
  if (measured.ok) {
    review.bits = measured.bits;
    review.band = measured.band;
  }
  review.onlyMoves = FindOnlyMovesOnPath(game_.StartPosition(), line, distanceOf);
  const int id = nextId_++;
  // Copied for the reply, which may run when game_ already holds another puzzle.
  const int startDistance = game_.StartDistance();
  replies_[id] = [this, startDistance](int button, int) {
    // The first button draws another puzzle at the same distance, in the band last chosen in the
    // settings.
    if (button == 0 && !model_.Locked()) DrawPuzzle(startDistance);
  };
  Queue({.kind = RequestKind::Review,
         .id = id,
         .title = Tr("Play", SolvedTitle),
         .text = ReviewText(score, review, game_.Hints(), game_.Takebacks(), game_.Restarts()),
         .buttons = {Tr("Play", NewPuzzleButton), Tr("Play", CloseButton)}});
}

void TController::PlayAgain(int32_t index) {
  // An index from the list of puzzles comes from a file, so its range is checked before
  // UnrankPosition gets it.
  if (waitingForStore_ || model_.Locked() || index < 0 || index >= PositionCount) return Beep();
  if (!model_.DatabaseLoaded()) return OfferBuild(PlayNeedsText(true, true, false));
  LeaveUnfinished([this, index] {
    TPosition start;
    UnrankPosition(index, start);
    // The earlier game's moves enter the history before the new start does, as in DrawPuzzle.
    if (playing_) KeepPlayedMoves();
    model_.ChangePosition(start);
    StartGame(start);
  });
}

void TController::Close() {
  // Asks nothing and gives nothing up: the recorder is told that the program closes, which is a
  // different end from Left or GaveUp.
  if (playing_) recorder_.Closed(RecordClock::Now());
}

// ---------------------------------------------------------------------------
// The record

void TController::OpenRecord(const std::filesystem::path& file) {
  recordFile_ = file;
  record_.Open(recordFile_);
  ReportRecordProblem();
}

// Called after the steps that read or write the record; it speaks up only when a new problem has
// turned up since the last call.
void TController::ReportRecordProblem() {
  const std::optional<RecordProblem> problem = record_.TakeNewProblem();
  if (!problem) return;
  const std::string text = RecordProblemText(*problem, recordFile_.string());
  if (!text.empty()) Message(Tr("Controller", RecordTitle), text);
}

void TController::ResumePuzzle() {
  // The database's distance counts over the row's, which may have been edited.
  std::function<int(int32_t)> distanceOf;
  // Without a loaded database distanceOf stays empty, which the recorder can tell from a function.
  if (const TDistances* distances = model_.Distances(); distances != nullptr && model_.DatabaseLoaded()) {
    distanceOf = [distances](int32_t index) { return distances->Distance(index); };
  }
  const std::optional<PuzzleEntry> puzzle = recorder_.Resume(RecordClock::Now(), windowActive_, distanceOf);
  ReportRecordProblem();
  if (!puzzle) return;
  TPosition start;
  // The index comes from the file; outside this range it names no placement, and the test below
  // then skips Restore.
  const bool isIndex = puzzle->index >= 0 && puzzle->index < PositionCount;
  if (isIndex) UnrankPosition(puzzle->index, start);
  // A row this program cannot play (written by hand, or moves that do not
  // fit): ended, so that it does not come back at every start.
  if (!isIndex || !game_.Restore(start, puzzle->distance, puzzle->moves, puzzle->replay, puzzle->hints,
                                 puzzle->takebacks, puzzle->restarts)) {
    recorder_.Left(RecordClock::Now());
    return ReportRecordProblem();
  }
  // The board gets the start, not the position reached, so that KeepPlayedMoves can later add the
  // restored moves after it.
  model_.ChangePosition(start);
  // The steps of StartGame without RecordStarted: the puzzle goes on in its existing row instead
  // of opening a new one.
  playing_ = true;
  movesKept_ = false;
  playInput_.Reset();
  lifted_.reset();
  caption_ = CaptionKind::Moves;
  scrollToBottom_ = true;
}

void TController::RecordStarted() {
  std::optional<std::string> band;
  std::optional<double> bits;
  const Difficulty difficulty = model_.Distances()->Measure(game_.StartPosition());
  // band and bits are set together or both left empty, so the record shows an unmeasured puzzle as
  // unknown and not as zero.
  if (difficulty.ok && difficulty.band != Band::None) {
    band = std::string(BandName(difficulty.band));
    bits = difficulty.bits;
  }
  recorder_.Started(RankPosition(game_.StartPosition()), game_.StartDistance(), band, bits, RecordClock::Now(),
                    windowActive_);
  ReportRecordProblem();
}

void TController::RecordProgress() {
  // 0 is kept for the solved game. If an incomplete database reads 0 for another position, max
  // turns it into 1.
  const int left = game_.AtGoal() ? 0 : std::max(1, model_.Distances()->Distance(RankPosition(game_.Position())));
  // Hands over the whole state of the game, not the difference, so one call suits a move, a hint,
  // a take-back and a restart.
  recorder_.Changed({.moves = game_.Line(),
                     .replay = game_.Replayable(),
                     .distanceLeft = left,
                     .hints = game_.Hints(),
                     .takebacks = game_.Takebacks(),
                     .restarts = game_.Restarts()},
                    RecordClock::Now());
  ReportRecordProblem();
}

bool TController::ReadStatistics(RecordStatistics& statistics) {
  // A record that cannot be read shows as empty; its fault was said at the start.
  const bool ok = record_.ReadStatistics(statistics);
  ReportRecordProblem();
  return ok;
}

const std::vector<int64_t>& TController::CountsPerDistance() {
  // An empty list means not counted yet. The counts are kept until AttachDistances brings another
  // store; without a database the result stays empty.
  if (countsPerDistance_.empty() && model_.DatabaseLoaded())
    countsPerDistance_ = model_.Distances()->CountPerDistance();
  return countsPerDistance_;
}

// ---------------------------------------------------------------------------
// The view

TView TController::View() const {
  // Built afresh from the state at each call; being const, View cannot clear the one-time flags,
  // which is left to ViewShown.
  TView v;
  v.language = shown_;
  v.zoom = shownZoom_ != 0 ? shownZoom_ : settings_.zoom;
  v.mode = playing_ ? Mode::Play : Mode::Analysis;
  v.build = build_;
  v.waitingForDatabase = waitingForStore_;
  v.databaseLoaded = model_.DatabaseLoaded();
  v.modeText = playing_ ? Tr("TForm1", QT_TRANSLATE_NOOP("TForm1", "Игра"))
                        : Tr("TForm1", QT_TRANSLATE_NOOP("TForm1", "Анализ"));
  if (playing_) {
    v.puzzle = RankPosition(game_.StartPosition());
    v.puzzleText = FillIn(Tr("TForm1", QT_TRANSLATE_NOOP("TForm1", "Задача № %1")), {std::to_string(v.puzzle)});
  }
  // Not shown while a load or a build is under way, since the database may be there in a moment.
  if (!waitingForStore_ && !model_.Locked() && !model_.DatabaseLoaded())
    v.databaseNote = Tr("TForm1", QT_TRANSLATE_NOOP("TForm1", "Нет базы данных: Игра → Рассчитать базу данных…"));

  switch (caption_) {
    case CaptionKind::Initial:
      v.caption = ":)";
      break;
    case CaptionKind::Text:
      v.caption = captionText_;
      break;
    case CaptionKind::Analysis:
      v.caption = analysisIsPlacement_ ? std::to_string(analysisDistance_) : CaptionText(WrongPieceCountText);
      break;
    // Left empty here; the play caption below fills it in.
    case CaptionKind::Moves:
      break;
    case CaptionKind::Building:
      v.caption = CaptionText(FormatBuildProgress(build_.level, build_.settled, build_.elapsedSeconds));
      break;
  }
  // In play the count of moves replaces the caption of any kind but a running build's.
  if (playing_ && caption_ != CaptionKind::Building)
    v.caption =
        game_.AtGoal() ? SolvedCaption(game_.MovesPlayed(), game_.StartDistance()) : MovesCaption(game_.MovesPlayed());

  // One status line at a time: a running build first, then the note that one is finished, and the
  // advice for an empty board last.
  if (build_.running) {
    // The caption's figures, in words.
    zv::BuildProgress progress;
    progress.level = build_.level;
    progress.settled = build_.settled;
    v.status = BuildProgressStatus(progress);
  } else if (status_ == StatusKind::BuildDone) {
    v.status = FillIn(Tr("Controller", QT_TRANSLATE_NOOP("Controller", "База данных рассчитана за %1.")),
                      {DurationText(buildSeconds_)});
  } else if (!playing_ && !model_.Locked() && !waitingForStore_ && model_.Position() == EmptyBoard) {
    v.status = Tr("Controller", QT_TRANSLATE_NOOP("Controller",
                                                  "Щёлкайте по клеткам, чтобы поставить фишки, или нажмите Ctrl+N "
                                                  "для новой задачи."));
  }

  v.position = playing_ ? game_.Position() : model_.Position();
  // Row 0 is rank 8. Square c3 is column 0 in row 5, so it is read from cell 1 and stored at 5 * 6
  // + 0 = 30.
  for (int row = 0; row < 6; ++row)
    for (int column = 0; column < 6; ++column)
      v.squares[static_cast<std::size_t>(row * 6 + column)] = v.position[TBoardGeometry::CellAt(column, row)] == Piece;

  if (playing_) {
    // The rows of a game carry no total and the kind Unknown, so that they give nothing away about
    // the moves played.
    for (const SquareMove& move : game_.Line()) v.rows.push_back({MoveText(move), "", TBoardModel::RowKind::Unknown});
    v.scrollToBottom = scrollToBottom_ && !v.rows.empty();
    v.tableCurrent = true;
    v.lastMove = game_.LastMove();
    v.selected = game_.Selected();
    v.targets = game_.SelectedTargets();
    v.hintLevel = game_.HintLevel();
    v.hintMove = game_.HintMove();
    v.cursor = game_.Cursor();
    v.dragged = playInput_.Dragged();
  } else {
    const std::vector<MoveRow>& rows = model_.Table();
    for (std::size_t k = 0; k < rows.size(); ++k)
      v.rows.push_back({rows[k].notation, std::to_string(rows[k].total), model_.KindOfRow(k)});
    // After an edit to a board without ten pieces the old rows are still listed, and this tells
    // the window that they belong to another position.
    v.tableCurrent = model_.TableIsCurrent();
    if (selectTopRow_ && v.tableCurrent && !v.rows.empty()) v.selectedRow = 0;
    v.numbers = model_.PieceNumbers();
    v.hintCells = model_.HintCells();
    // Both are needed: after the press alone the piece is off its square but not yet being
    // dragged.
    if (lifted_ && liftedPointer_) v.dragged = DraggedPiece{*lifted_, *liftedPointer_};
  }

  const Mode mode = v.mode;
  for (const struct Command& command : Commands()) {
    TCommandState state{.id = command.id};
    // Waiting for the database does not disable a command, because RunCommand puts it off and runs
    // it later.
    state.enabled = WorksIn(command, mode) && (command.anyTime || !model_.Locked());
    if (command.id == CommandId::TogglePlay) state.checked = playing_;
    // Until a language has been chosen, the tick stands at the one being shown.
    if (command.id == CommandId::LanguageRussian)
      state.checked = settings_.language.value_or(shown_) == Language::Russian;
    if (command.id == CommandId::LanguageEnglish)
      state.checked = settings_.language.value_or(shown_) == Language::English;
    v.commands.push_back(state);
  }
  return v;
}

// To be called once the window has applied a view; otherwise the next one would scroll and select
// the top row again.
void TController::ViewShown() {
  selectTopRow_ = false;
  scrollToBottom_ = false;
}

}  // namespace zv
