// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/bindings/controller_json.h"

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

using nlohmann::json;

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
static_assert(std::size(CommandNames) == static_cast<std::size_t>(CommandId::PutDown) + 1);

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
json SquareJson(int cell) { return IsPlayableCell(cell) ? json(std::string(SquareName(cell))) : json(nullptr); }

json MoveJson(SquareMove move) { return {{"from", SquareJson(move.from)}, {"to", SquareJson(move.to)}}; }

json GroupJson(const GroupFigures& group) {
  return {{"distance", group.distance},      {"band", group.band},       {"played", group.played},
          {"solved", group.solved},          {"optimal", group.optimal}, {"meanMovesLost", group.meanMovesLost},
          {"meanSeconds", group.meanSeconds}};
}

json PuzzleJson(const PuzzleEntry& puzzle) {
  json moves = json::array();
  for (const SquareMove& move : puzzle.moves) moves.push_back(MoveText(move));
  return {{"id", puzzle.id},
          {"index", puzzle.index},
          {"distance", puzzle.distance},
          {"band", puzzle.band ? json(*puzzle.band) : json(nullptr)},
          {"bits", puzzle.bits ? json(*puzzle.bits) : json(nullptr)},
          {"started", puzzle.started},
          {"ended", puzzle.ended ? json(*puzzle.ended) : json(nullptr)},
          {"seconds", puzzle.seconds},
          {"moves", moves},
          {"solved", puzzle.solved},
          {"movesLost", puzzle.movesLost},
          {"hints", puzzle.hints},
          {"takebacks", puzzle.takebacks}};
}

}  // namespace

json ViewJson(const TView& view) {
  json squares = json::array();
  for (const bool piece : view.squares) squares.push_back(piece);
  json rows = json::array();
  for (const TTableRow& row : view.rows)
    rows.push_back({{"move", row.move}, {"total", row.total}, {"kind", RowKindName(row.kind)}});
  json numbers = json::array();
  for (const PieceBest& number : view.numbers)
    numbers.push_back({{"square", SquareJson(number.cell)}, {"best", number.best}});
  json hints = json::array();
  for (const int cell : view.hintCells) hints.push_back(SquareJson(cell));
  json targets = json::array();
  for (int cell = FirstSquare; cell <= LastSquare; ++cell)
    if (IsPlayableCell(cell) && HasCell(view.targets, cell)) targets.push_back(SquareJson(cell));
  json commands = json::array();
  for (const TCommandState& command : view.commands)
    commands.push_back({{"id", static_cast<int>(command.id)},
                        {"name", CommandNames[static_cast<std::size_t>(command.id)]},
                        {"enabled", command.enabled},
                        {"checked", command.checked}});
  const bool placement = PieceCount(view.position) == PiecesInPlacement;
  return {
      {"caption", view.caption},
      {"status", view.status},
      {"modeText", view.modeText},
      {"puzzleText", view.puzzleText},
      {"databaseNote", view.databaseNote},
      {"mode", view.mode == Mode::Play ? "play" : "analysis"},
      {"puzzle", view.puzzle},
      {"language", LanguageCode(view.language)},
      {"zoom", view.zoom},
      {"squares", squares},
      {"squaresText", SquaresText(view.position)},
      {"index", placement ? RankPosition(view.position) : -1},
      {"rows", rows},
      {"selectedRow", view.selectedRow},
      {"tableCurrent", view.tableCurrent},
      {"scrollToBottom", view.scrollToBottom},
      {"numbers", numbers},
      {"hintSquares", hints},
      {"lastMove", view.lastMove ? MoveJson(*view.lastMove) : json(nullptr)},
      {"selected", SquareJson(view.selected)},
      {"targets", targets},
      {"hintLevel", view.hintLevel},
      {"hintMove", MoveJson(view.hintMove)},
      {"cursor", SquareJson(view.cursor)},
      {"dragged", view.dragged ? json{{"square", SquareJson(view.dragged->cell)},
                                      {"x", view.dragged->pointer.x},
                                      {"y", view.dragged->pointer.y}}
                               : json(nullptr)},
      {"commands", commands},
      {"build",
       {{"running", view.build.running},
        {"level", view.build.level},
        {"settled", view.build.settled},
        {"elapsedSeconds", view.build.elapsedSeconds}}},
      {"waitingForDatabase", view.waitingForDatabase},
      {"databaseLoaded", view.databaseLoaded},
  };
}

json RequestsJson(const std::vector<TRequest>& requests) {
  json list = json::array();
  for (const TRequest& request : requests)
    list.push_back({{"kind", RequestKindName(request.kind)},
                    {"id", request.id},
                    {"title", request.title},
                    {"text", request.text},
                    {"detail", request.detail},
                    {"buttons", request.buttons},
                    {"number", request.number},
                    {"minimum", request.minimum},
                    {"maximum", request.maximum},
                    {"choiceTitle", request.choiceTitle},
                    {"choices", request.choices},
                    {"choice", request.choice},
                    {"folder", request.folder.string()}});
  return list;
}

json CommandTableJson() {
  json commands = json::array();
  for (const Command& command : Commands()) {
    json keys = json::array();
    for (const std::string_view key : command.keys) keys.push_back(std::string(key));
    commands.push_back(
        {{"id", static_cast<int>(command.id)},
         {"name", CommandNames[static_cast<std::size_t>(command.id)]},
         {"menu", MenuName(command.menu)},
         {"text", Translate(CommandsContext, command.text)},
         {"keys", keys},
         {"keyNames",
          [&] {
            json names = json::array();
            for (const std::string_view key : command.keys) names.push_back(Translate(CommandsContext, KeyName(key)));
            return names;
          }()},
         {"inAnalysis", !command.inAnalysis.empty()},
         {"inPlay", !command.inPlay.empty()},
         {"anyTime", command.anyTime},
         {"checkable", command.checkable},
         {"startsGroup", command.startsGroup},
         {"submenu", command.submenu.empty() ? std::string() : Translate(CommandsContext, command.submenu)}});
  }
  json menus = json::array();
  for (const MenuId menu : MenuBarOrder)
    menus.push_back({{"menu", MenuName(menu)}, {"title", Translate(CommandsContext, MenuTitle(menu))}});
  return {{"commands", commands}, {"menus", menus}};
}

json StatisticsJson(const RecordStatistics& statistics) {
  json perDistance = json::array();
  for (const GroupFigures& group : statistics.perDistance) perDistance.push_back(GroupJson(group));
  json perBand = json::array();
  for (const GroupFigures& group : statistics.perBand) perBand.push_back(GroupJson(group));
  json fastest = json::array();
  for (const PuzzleEntry& puzzle : statistics.fastestPerDistance) fastest.push_back(PuzzleJson(puzzle));
  json recent = json::array();
  for (const PuzzleEntry& puzzle : statistics.recent) recent.push_back(PuzzleJson(puzzle));
  json lost = json::array();
  for (const LostPoint& point : statistics.movesLost)
    lost.push_back({{"id", point.id}, {"movesLost", point.movesLost}, {"runningMean", point.runningMean}});
  return {{"played", statistics.played},
          {"solved", statistics.solved},
          {"optimal", statistics.optimal},
          {"givenUp", statistics.givenUp},
          {"perDistance", perDistance},
          {"perBand", perBand},
          {"currentStreak", statistics.currentStreak},
          {"bestStreak", statistics.bestStreak},
          {"hardestOptimal", statistics.hardestOptimal ? PuzzleJson(*statistics.hardestOptimal) : json(nullptr)},
          {"fastestPerDistance", fastest},
          {"recent", recent},
          {"movesLost", lost}};
}

json SettingsJson(const TSettings& settings) {
  return {{"zoom", settings.zoom},
          {"language", settings.language ? json(std::string(LanguageCode(*settings.language))) : json(nullptr)},
          {"puzzleDistance", settings.puzzleDistance},
          {"puzzleBand", std::string(BandName(settings.puzzleBand))}};
}

void ReadSettingsJson(const json& json, TSettings& settings) {
  if (!json.is_object()) return;
  if (const auto zoom = json.find("zoom"); zoom != json.end() && zoom->is_number_integer()) {
    const int percent = zoom->get<int>();
    for (const int step : ZoomSteps)
      if (step == percent) settings.zoom = percent;
  }
  if (const auto language = json.find("language"); language != json.end() && language->is_string())
    settings.language = LanguageOfCode(language->get<std::string>());
  if (const auto distance = json.find("puzzleDistance"); distance != json.end() && distance->is_number_integer())
    settings.puzzleDistance = distance->get<int>();
  if (const auto band = json.find("puzzleBand"); band != json.end() && band->is_string()) {
    if (band->get<std::string>().empty()) {
      settings.puzzleBand = Band::None;
    } else if (const std::optional<Band> parsed = ParseBand(band->get<std::string>())) {
      settings.puzzleBand = *parsed;
    }
  }
}

BuildResult BuildResultOfJson(const json& json) {
  BuildResult result;
  result.completed = json.value("ok", false);
  result.cancelled = json.value("cancelled", false);
  result.seconds = json.value("seconds", 0.0);
  if (const int32_t last = json.value("lastIndex", -1); last >= 0 && last < PositionCount)
    UnrankPosition(last, result.lastPosition);
  if (const std::string error = json.value("error", std::string()); !error.empty()) result.Fail({"%1", {error}});
  return result;
}

}  // namespace zv::web
