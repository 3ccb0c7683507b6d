// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/bindings/controller_json.h"

#include <emscripten/val.h>

#include <cmath>
#include <string>
#include <string_view>

#include "board/position.h"
#include "board/position_index.h"
#include "board/position_text.h"
#include "controller/commands.h"
#include "controller/window_language.h"
#include "database/difficulty.h"

namespace zv::web {

namespace {

// The command's name in the enum, for the page's code.
constexpr std::string_view CommandNames[] = {"NewPuzzle",
                                             "TogglePlay",
                                             "Restart",
                                             "ShowStatistics",
                                             "BuildDatabase",
                                             "Quit",
                                             "Undo",
                                             "Redo",
                                             "PlaySelectedRow",
                                             "PlayBestMove",
                                             "ShowHint",
                                             "ShowOptimalLine",
                                             "CopyPosition",
                                             "PastePosition",
                                             "ClearBoard",
                                             "ZoomIn",
                                             "ZoomOut",
                                             "ZoomReset",
                                             "LanguageRussian",
                                             "LanguageEnglish",
                                             "ShowHelp",
                                             "About",
                                             "CursorLeft",
                                             "CursorRight",
                                             "CursorUp",
                                             "CursorDown",
                                             "SelectAtCursor",
                                             "PutDown"};
// Names are looked up by the id's number, so a command added to CommandId needs its name at the
// same place in the list. The assert compares the count alone (28 names, PutDown being 27): two
// swapped names would still pass. It also relies on PutDown staying the last value of the enum.
static_assert(std::size(CommandNames) == static_cast<std::size_t>(CommandId::PutDown) + 1);

// None leaves the switch and gets the empty name. Without a default case, a compiler that warns
// about unhandled enumerators can point at a menu added without a name.
std::string_view MenuName(MenuId menu) {
  switch (menu) {
    case MenuId::Game:
      return "game";
    case MenuId::Move:
      return "move";
    case MenuId::Position:
      return "position";
    case MenuId::View:
      return "view";
    case MenuId::Help:
      return "help";
    case MenuId::None:
      break;
  }
  return "";
}

// Unknown shares the final return with values outside the enum, so a row is sent with a kind in
// either case.
std::string_view RowKindName(TBoardModel::RowKind kind) {
  switch (kind) {
    case TBoardModel::RowKind::Optimal:
      return "optimal";
    case TBoardModel::RowKind::LosesOne:
      return "losesOne";
    case TBoardModel::RowKind::LosesMore:
      return "losesMore";
    case TBoardModel::RowKind::Unknown:
      break;
  }
  return "unknown";
}

// The page receives a request's kind as this string, so a name changed here must change in the
// page's code too. A value that no case matches gives the empty name.
std::string_view RequestKindName(RequestKind kind) {
  switch (kind) {
    case RequestKind::Beep:
      return "beep";
    case RequestKind::Message:
      return "message";
    case RequestKind::Text:
      return "text";
    case RequestKind::Question:
      return "question";
    case RequestKind::Review:
      return "review";
    case RequestKind::NewPuzzleDialog:
      return "newPuzzleDialog";
    case RequestKind::Build:
      return "build";
    case RequestKind::LoadDatabase:
      return "loadDatabase";
    case RequestKind::Copy:
      return "copy";
    case RequestKind::Paste:
      return "paste";
    case RequestKind::Statistics:
      return "statistics";
    case RequestKind::Help:
      return "help";
    case RequestKind::Zoom:
      return "zoom";
    case RequestKind::Language:
      return "language";
    case RequestKind::Quit:
      return "quit";
  }
  return "";
}

// A square's name ("h5"), or null for none (cell 0).
void Square(JsonWriter& json, int cell) {
  // Either branch writes exactly one value, so a call may follow a Key or stand as an array
  // element without upsetting the commas.
  if (IsPlayableCell(cell))
    json.Value(SquareName(cell));
  else
    json.Value(nullptr);
}

// Writes an object even for a move that is not set: its squares then read null, as in
// {"from":null,"to":null}. A caller that wants null for the whole move tests for that first, as
// ViewJson does for lastMove.
void Move(JsonWriter& json, SquareMove move) {
  json.BeginObject().Key("from");
  Square(json, move.from);
  json.Key("to");
  Square(json, move.to);
  json.EndObject();
}

// Takes any range whose elements convert to string_view. The conversion sends each element to the
// writer's text overload, and an empty list gives [].
template <typename List>
void Strings(JsonWriter& json, const List& texts) {
  json.BeginArray();
  for (const auto& text : texts) json.Value(std::string_view(text));
  json.EndArray();
}

// One shape serves both perDistance and perBand in StatisticsJson, so a group carries its distance
// and its band in either list.
void Group(JsonWriter& json, const GroupFigures& group) {
  json.BeginObject()
      .Field("distance", group.distance)
      .Field("band", group.band)
      .Field("played", group.played)
      .Field("solved", group.solved)
      .Field("optimal", group.optimal)
      .Field("meanMovesLost", group.meanMovesLost)
      .Field("meanSeconds", group.meanSeconds)
      .EndObject();
}

// Moves go out as a list of MoveText notations, not as the from/to objects that Move writes. The
// first chain stops with that array open, and the EndArray after the loop carries on in the same
// puzzle object.
void Puzzle(JsonWriter& json, const PuzzleEntry& puzzle) {
  json.BeginObject()
      .Field("id", puzzle.id)
      .Field("index", puzzle.index)
      .Field("distance", puzzle.distance)
      .Field("band", puzzle.band)
      .Field("bits", puzzle.bits)
      .Field("started", puzzle.started)
      .Field("ended", puzzle.ended)
      .Field("seconds", puzzle.seconds)
      .Key("moves")
      .BeginArray();
  for (const SquareMove& move : puzzle.moves) json.Value(MoveText(move));
  json.EndArray()
      .Field("solved", puzzle.solved)
      .Field("movesLost", puzzle.movesLost)
      .Field("hints", puzzle.hints)
      .Field("takebacks", puzzle.takebacks)
      .EndObject();
}

void Puzzles(JsonWriter& json, const std::vector<PuzzleEntry>& puzzles) {
  json.BeginArray();
  for (const PuzzleEntry& puzzle : puzzles) Puzzle(json, puzzle);
  json.EndArray();
}

void Groups(JsonWriter& json, const std::vector<GroupFigures>& groups) {
  json.BeginArray();
  for (const GroupFigures& group : groups) Group(json, group);
  json.EndArray();
}

// The property's value when the page gave a whole number there.
std::optional<int> IntegerOf(const emscripten::val& object, const char* name) {
  // The caller must have checked the object with IsObject: reading a property of null or undefined
  // throws in JavaScript. A missing property reads as undefined, which is not a number, and so
  // gives nullopt.
  const emscripten::val value = object[name];
  if (!value.isNumber()) return std::nullopt;
  const double number = value.as<double>();
  // The range is tested before the cast because converting a double that does not fit an int is
  // undefined behaviour. Written as a negated "inside" test, it turns away NaN as well, which
  // fails both comparisons. So 100.0 gives 100, while 99.5, 3e9 and NaN give nullopt.
  if (!(number >= INT32_MIN && number <= INT32_MAX) || std::trunc(number) != number) return std::nullopt;
  return static_cast<int>(number);
}

// Needs an object checked by IsObject, as IntegerOf does. A null, which SettingsJson writes for a
// language not set, is no string and counts as absent; an empty string is returned as a value, and
// its meaning is left to the caller.
std::optional<std::string> StringOf(const emscripten::val& object, const char* name) {
  const emscripten::val value = object[name];
  if (!value.isString()) return std::nullopt;
  return value.as<std::string>();
}

}  // namespace

// JavaScript's typeof says "object" for null too, hence the separate test. For undefined it says
// "undefined", so an options argument left out is turned away as well.
bool IsObject(const emscripten::val& value) { return !value.isNull() && value.typeOf().as<std::string>() == "object"; }

bool BooleanOf(const emscripten::val& object, const char* name, bool absent) {
  const emscripten::val value = object[name];
  // Compares with true and false themselves, not with JavaScript's truthiness: a 1 or a "yes"
  // counts as absent. With absent = true only an explicit false gives false; with absent = false
  // only an explicit true gives true.
  return value.isTrue() || (absent && !value.isFalse());
}

// Writes one object in a single pass. The chain breaks off wherever a loop or a choice is needed
// and resumes with the EndArray or Key that belongs there, so moving a piece of it means moving
// its opening and closing calls together.
std::string ViewJson(const TView& view) {
  JsonWriter json;
  json.BeginObject()
      .Field("caption", view.caption)
      .Field("status", view.status)
      .Field("modeText", view.modeText)
      .Field("puzzleText", view.puzzleText)
      .Field("databaseNote", view.databaseNote)
      .Field("mode", view.mode == Mode::Play ? "play" : "analysis")
      .Field("puzzle", view.puzzle)
      .Field("language", LanguageCode(view.language))
      .Field("zoom", view.zoom)
      .Key("squares")
      .BeginArray();
  for (const bool piece : view.squares) json.Value(piece);
  // RankPosition numbers full placements, so it is asked only when the board holds exactly
  // PiecesInPlacement pieces; with fewer or more, the index is -1.
  const bool placement = PieceCount(view.position) == PiecesInPlacement;
  json.EndArray()
      .Field("squaresText", SquaresText(view.position))
      .Field("index", placement ? RankPosition(view.position) : -1)
      .Key("rows")
      .BeginArray();
  for (const TTableRow& row : view.rows)
    json.BeginObject()
        .Field("move", row.move)
        .Field("total", row.total)
        .Field("kind", RowKindName(row.kind))
        .EndObject();
  json.EndArray()
      .Field("selectedRow", view.selectedRow)
      .Field("tableCurrent", view.tableCurrent)
      .Field("scrollToBottom", view.scrollToBottom)
      .Key("numbers")
      .BeginArray();
  for (const PieceBest& number : view.numbers) {
    json.BeginObject().Key("square");
    Square(json, number.cell);
    json.Field("best", number.best).EndObject();
  }
  json.EndArray().Key("hintSquares").BeginArray();
  for (const int cell : view.hintCells) Square(json, cell);
  json.EndArray().Key("lastMove");
  // An absent last move is null itself, while hintMove further down is an object whose squares may
  // be null. The page has to test the two differently.
  if (view.lastMove)
    Move(json, *view.lastMove);
  else
    json.Value(nullptr);
  json.Key("selected");
  Square(json, view.selected);
  json.Key("targets").BeginArray();
  // The targets are a set of cells, so they are listed by walking the board in ascending cell
  // order. Testing IsPlayableCell first keeps Square from writing null into the array.
  for (int cell = FirstSquare; cell <= LastSquare; ++cell)
    if (IsPlayableCell(cell) && HasCell(view.targets, cell)) Square(json, cell);
  json.EndArray().Field("hintLevel", view.hintLevel).Key("hintMove");
  Move(json, view.hintMove);
  json.Key("cursor");
  Square(json, view.cursor);
  json.Key("dragged");
  // The Key is already written, so both branches must supply its one value: an object with the
  // square and the pointer's coordinates, or null.
  if (view.dragged) {
    json.BeginObject().Key("square");
    Square(json, view.dragged->cell);
    json.Field("x", view.dragged->pointer.x).Field("y", view.dragged->pointer.y).EndObject();
  } else {
    json.Value(nullptr);
  }
  json.Key("commands").BeginArray();
  // Sends only what can differ from one view to the next. Texts, keys and menus are in
  // CommandTableJson, whose entries carry the same id and name to match them by.
  for (const TCommandState& command : view.commands)
    json.BeginObject()
        .Field("id", static_cast<int>(command.id))
        .Field("name", CommandNames[static_cast<std::size_t>(command.id)])
        .Field("enabled", command.enabled)
        .Field("checked", command.checked)
        .EndObject();
  json.EndArray()
      .Key("build")
      .BeginObject()
      .Field("running", view.build.running)
      .Field("level", view.build.level)
      .Field("settled", view.build.settled)
      .Field("elapsedSeconds", view.build.elapsedSeconds)
      .EndObject()
      .Field("waitingForDatabase", view.waitingForDatabase)
      .Field("databaseLoaded", view.databaseLoaded)
      .EndObject();
  return json.Take();
}

std::string RequestsJson(const std::vector<TRequest>& requests) {
  JsonWriter json;
  json.BeginArray();
  // Each request is written with the same full set of fields whatever its kind, so the page can
  // read a field without asking whether it exists.
  for (const TRequest& request : requests) {
    json.BeginObject()
        .Field("kind", RequestKindName(request.kind))
        .Field("id", request.id)
        .Field("title", request.title)
        .Field("text", request.text)
        .Field("detail", request.detail)
        .Key("buttons");
    Strings(json, request.buttons);
    json.Field("number", request.number)
        .Field("minimum", request.minimum)
        .Field("maximum", request.maximum)
        .Field("choiceTitle", request.choiceTitle)
        .Key("choices");
    Strings(json, request.choices);
    json.Field("choice", request.choice).Field("folder", request.folder.string()).EndObject();
  }
  json.EndArray();
  return json.Take();
}

// Texts, key names and menu titles are translated during the call, so a table fetched before a
// change of language keeps the earlier language's texts until it is fetched again.
std::string CommandTableJson() {
  JsonWriter json;
  json.BeginObject().Key("commands").BeginArray();
  for (const Command& command : Commands()) {
    json.BeginObject()
        .Field("id", static_cast<int>(command.id))
        .Field("name", CommandNames[static_cast<std::size_t>(command.id)])
        .Field("menu", MenuName(command.menu))
        .Field("text", Translate(CommandsContext, command.text))
        .Key("keys");
    Strings(json, command.keys);
    json.Key("keyNames").BeginArray();
    // The keys array holds the keys as the command table spells them, and keyNames their
    // translated names for display. Both follow command.keys, so entry i of one belongs to entry i
    // of the other.
    for (const std::string_view key : command.keys) json.Value(Translate(CommandsContext, KeyName(key)));
    json.EndArray()
        .Field("inAnalysis", !command.inAnalysis.empty())
        .Field("inPlay", !command.inPlay.empty())
        .Field("anyTime", command.anyTime)
        .Field("checkable", command.checkable)
        .Field("startsGroup", command.startsGroup)
        .Field("submenu", command.submenu.empty() ? std::string() : Translate(CommandsContext, command.submenu))
        .EndObject();
  }
  json.EndArray().Key("menus").BeginArray();
  // An array rather than an object by menu name, so that the order of MenuBarOrder reaches the
  // page.
  for (const MenuId menu : MenuBarOrder)
    json.BeginObject()
        .Field("menu", MenuName(menu))
        .Field("title", Translate(CommandsContext, MenuTitle(menu)))
        .EndObject();
  json.EndArray().EndObject();
  return json.Take();
}

std::string StatisticsJson(const RecordStatistics& statistics) {
  JsonWriter json;
  json.BeginObject()
      .Field("played", statistics.played)
      .Field("solved", statistics.solved)
      .Field("optimal", statistics.optimal)
      .Field("givenUp", statistics.givenUp)
      .Key("perDistance");
  Groups(json, statistics.perDistance);
  json.Key("perBand");
  Groups(json, statistics.perBand);
  json.Field("currentStreak", statistics.currentStreak)
      .Field("bestStreak", statistics.bestStreak)
      .Key("hardestOptimal");
  // Null when the statistics have no such puzzle. The lists after it need no such case, as an
  // empty one is written as [].
  if (statistics.hardestOptimal)
    Puzzle(json, *statistics.hardestOptimal);
  else
    json.Value(nullptr);
  json.Key("fastestPerDistance");
  Puzzles(json, statistics.fastestPerDistance);
  json.Key("recent");
  Puzzles(json, statistics.recent);
  json.Key("movesLost").BeginArray();
  for (const LostPoint& point : statistics.movesLost)
    json.BeginObject()
        .Field("id", point.id)
        .Field("movesLost", point.movesLost)
        .Field("runningMean", point.runningMean)
        .EndObject();
  json.EndArray().EndObject();
  return json.Take();
}

// Writes the keys that ReadSettings looks for, and the two must stay in step: the page stores this
// text and gives it back, parsed, at the next start. A language not set is written as null, which
// ReadSettings skips.
std::string SettingsJson(const TSettings& settings) {
  JsonWriter json;
  json.BeginObject().Field("zoom", settings.zoom).Key("language");
  if (settings.language)
    json.Value(LanguageCode(*settings.language));
  else
    json.Value(nullptr);
  json.Field("puzzleDistance", settings.puzzleDistance).Field("puzzleBand", BandName(settings.puzzleBand)).EndObject();
  return json.Take();
}

// Stored settings may be missing, incomplete or edited, so each is read by itself, and one that is
// absent or of the wrong type leaves its field alone without affecting the others.
void ReadSettings(const emscripten::val& stored, TSettings& settings) {
  if (!IsObject(stored)) return;
  // A stored zoom counts only when it equals one of ZoomSteps; another number, even one between
  // two steps, leaves the zoom as it was.
  if (const std::optional<int> percent = IntegerOf(stored, "zoom"))
    for (const int step : ZoomSteps)
      if (step == *percent) settings.zoom = *percent;
  if (const std::optional<std::string> language = StringOf(stored, "language"))
    settings.language = LanguageOfCode(*language);
  if (const std::optional<int> distance = IntegerOf(stored, "puzzleDistance")) settings.puzzleDistance = *distance;
  if (const std::optional<std::string> band = StringOf(stored, "puzzleBand")) {
    // An empty name is a value of its own and sets Band::None. A name that ParseBand does not know
    // leaves the band unchanged.
    if (band->empty()) {
      settings.puzzleBand = Band::None;
    } else if (const std::optional<Band> parsed = ParseBand(*band)) {
      settings.puzzleBand = *parsed;
    }
  }
}

// Anything but an object gives a default BuildResult. Otherwise the fields are taken one by one,
// and a missing ok or cancelled reads as false, so a result counts as completed only when the
// Worker said so.
BuildResult BuildResultOf(const emscripten::val& reported) {
  BuildResult result;
  if (!IsObject(reported)) return result;
  result.completed = BooleanOf(reported, "ok", false);
  result.cancelled = BooleanOf(reported, "cancelled", false);
  if (const emscripten::val seconds = reported["seconds"]; seconds.isNumber()) result.seconds = seconds.as<double>();
  // The build module reports -1 when the build did not complete. The bounds keep that, and any
  // index outside 0..PositionCount-1, from UnrankPosition; lastPosition then stays as constructed.
  if (const std::optional<int> last = IntegerOf(reported, "lastIndex"); last && *last >= 0 && *last < PositionCount)
    UnrankPosition(*last, result.lastPosition);
  // The reported text is passed as the argument of a bare "%1", not as the message pattern itself.
  // An empty error counts as none.
  if (const std::optional<std::string> error = StringOf(reported, "error"); error && !error->empty())
    result.Fail({"%1", {*error}});
  return result;
}

}  // namespace zv::web
