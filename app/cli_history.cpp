// SPDX-License-Identifier: GPL-3.0-or-later
// The history command: the player's record of puzzles.

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli_commands.h"
#include "app/cli_json.h"
#include "board/position_text.h"
#include "record/record.h"

namespace zv::cli {

namespace {

// Reads the recorded puzzles and prints them one a line as tab-separated text, JSON Lines or CSV.
// Arguments are parsed first into a format and a file, then the record is opened read-only and
// read whole before anything is printed. Each puzzle becomes one Json row whatever the format; the
// JSON form prints that row, and the other two flatten its values into fields under a header. The
// order of the row's values therefore has to agree with the header's columns.
enum class HistoryFormat { Text, Json, Csv };

// The file: --file PATH, else the user's record; false after reporting.
bool ParseHistoryArguments(std::string_view name, Arguments args, Context& context, HistoryFormat& format,
                           fs::path& file) {
  std::optional<fs::path> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Text also stands for no format chosen yet, so the caller has to pass format in as Text;
    // otherwise the first --json or --csv would be refused.
    if ((arg == "--json" || arg == "--csv") && format == HistoryFormat::Text) {
      format = arg == "--json" ? HistoryFormat::Json : HistoryFormat::Csv;
    } else if (arg == "--json" || arg == "--csv") {
      Complain(context, name) << "--json and --csv exclude each other\n";
      return false;
    } else if (arg == "--file" || arg.starts_with("--file=")) {
      // The separate form takes the next argument, whatever it looks like, and ++i keeps the loop
      // from reading it again. The joined form drops the 7 characters of "--file=". A missing or
      // empty value ends up as the empty string and is refused below.
      std::string value = arg == "--file" ? (i + 1 < args.size() ? args[++i] : "") : arg.substr(7);
      if (value.empty()) {
        Complain(context, name) << "--file needs a path\n";
        return false;
      }
      // A later --file replaces an earlier one.
      given = value;
    } else if (arg.starts_with("--")) {
      Complain(context, name) << "unknown option '" << arg << "' (see zorventala-cli --help)\n";
      return false;
    } else {
      Complain(context, name) << "unexpected argument '" << arg << "'\n";
      return false;
    }
  }
  if (given) {
    file = *given;
    return true;
  }
  const std::optional<fs::path> user = RecordFilePath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!user) {
    Complain(context, name) << "neither XDG_DATA_HOME nor HOME is an absolute path; give the record with --file\n";
    return false;
  }
  file = *user;
  return true;
}

// Values that a puzzle may lack become null instead of being left out, so each row has the same
// keys and the flattened forms keep their columns aligned. A new key needs its name at the same
// place in RunHistory's header.
Json HistoryJson(const PuzzleEntry& puzzle) {
  Json row;
  row["index"] = puzzle.index;
  row["distance"] = puzzle.distance;
  row["band"] = puzzle.band ? Json(*puzzle.band) : Json(nullptr);
  row["bits"] = puzzle.bits ? Json(*puzzle.bits) : Json(nullptr);
  row["started"] = puzzle.started;
  row["ended"] = puzzle.ended ? Json(*puzzle.ended) : Json(nullptr);
  row["seconds"] = puzzle.seconds;
  Json moves = Json::array();
  for (const SquareMove& move : puzzle.moves) moves.push_back(MoveText(move));
  row["moves"] = moves;
  row["solved"] = puzzle.solved;
  row["movesLost"] = puzzle.movesLost;
  row["hints"] = puzzle.hints;
  row["takebacks"] = puzzle.takebacks;
  row["restarts"] = puzzle.restarts;
  return row;
}

// A field as RFC 4180 has it: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // Quotes inside are doubled, so a,"b" becomes "a,""b""".
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

// The JSON row's values as fields: null empty, the moves one field
// separated by spaces; separated by commas or, for the text form, tabs.
std::string HistoryFields(const Json& row, bool csv) {
  std::string line;
  bool first = true;
  for (const auto& [key, value] : row.items()) {
    std::string field;
    if (value.is_null()) {
      // Text shows a missing value as a dash, so the column stays visible between tabs; CSV leaves
      // the field empty.
      if (!csv) field.push_back('-');
    } else if (value.is_string()) {
      field = value.get<std::string>();
    } else if (value.is_array()) {
      for (const Json& move : value) {
        if (!field.empty()) field += ' ';
        field += move.get<std::string>();
      }
    } else {
      // Numbers and booleans are spelled as in the JSON form.
      field = JsonText(value);
    }
    line += first ? "" : (csv ? "," : "\t");
    line += csv ? CsvField(field) : field;
    first = false;
  }
  return line;
}

}  // namespace

int RunHistory(std::string_view name, Arguments args, Context& context) {
  HistoryFormat format = HistoryFormat::Text;
  fs::path file;
  if (!ParseHistoryArguments(name, args, context, format, file)) return ExitBadUsage;
  TRecord record;
  std::vector<PuzzleEntry> puzzles;
  // ReadPuzzles runs only if Open succeeded, and a failure of either is described by Problem().
  if (!record.Open(file, {.readOnly = true}) || !record.ReadPuzzles(puzzles)) {
    Complain(context, name) << record.Problem().message << '\n';
    return ExitFailure;
  }
  const std::string header =
      "index,distance,band,bits,started,ended,seconds,moves,solved,movesLost,hints,takebacks,"
      "restarts";
  if (format == HistoryFormat::Csv) context.out << header << '\n';
  // The tab header is made from the CSV one, so the column names are kept in one place; this works
  // because no name contains a comma. JSON rows carry their own keys and get no header.
  if (format == HistoryFormat::Text) {
    std::string tabs = header;
    std::replace(tabs.begin(), tabs.end(), ',', '\t');
    context.out << tabs << '\n';
  }
  for (const PuzzleEntry& puzzle : puzzles) {
    const Json row = HistoryJson(puzzle);
    context.out << (format == HistoryFormat::Json ? JsonText(row) : HistoryFields(row, format == HistoryFormat::Csv))
                << '\n';
  }
  // Flushed before the stream is tested, because a write error may show only when the buffer goes
  // out. Returning ExitFailure also keeps RunCli from adding a second message about the output.
  context.out.flush();
  if (!context.out) {
    Complain(context, name) << "cannot write the history\n";
    return ExitFailure;
  }
  return ExitOk;
}

}  // namespace zv::cli
