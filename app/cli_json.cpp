#include "app/cli_json.h"

#include <charconv>

#include "board/position_index.h"

namespace zv {

namespace {

void AppendInt(std::string& out, int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// A square name or a move notation: letters and digits, nothing to escape.
void AppendName(std::string& out, std::string_view name) {
  out += '"';
  out += name;
  out += '"';
}

void AppendString(std::string& out, std::string_view text) { out += JsonText(Json(text)); }

std::string_view SquareName(int cell) { return CellNames[static_cast<std::size_t>(cell)]; }

void AppendSquares(std::string& out, const TPosition& p) {
  out += "\"squares\":[";
  bool first = true;
  for (int c = FirstSquare; c <= LastSquare; ++c) {
    if (!IsPlayableCell(c) || p[c] != Piece) continue;
    if (!first) out += ',';
    first = false;
    AppendName(out, SquareName(c));
  }
  out += ']';
}

}  // namespace

std::string JsonText(const Json& document) { return document.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json SquaresJson(const TPosition& p) {
  Json squares = Json::array();
  for (int c = FirstSquare; c <= LastSquare; ++c)
    if (IsPlayableCell(c) && p[c] == Piece) squares.push_back(SquareName(c));
  return squares;
}

void AppendAnalysisJson(std::string& out, const TPosition& p, const Analysis& analysis) {
  out += '{';
  AppendSquares(out, p);
  if (!analysis.isPlacement) {
    out += ",\"message\":";
    AppendString(out, analysis.caption);
    out += '}';
    return;
  }
  out += ",\"index\":";
  AppendInt(out, RankPosition(p));
  out += ",\"distance\":";
  AppendInt(out, analysis.distance);
  out += ",\"moves\":[";
  for (std::size_t r = 0; r < analysis.rows.size(); ++r) {
    if (r > 0) out += ',';
    out += "{\"move\":";
    AppendName(out, analysis.rows[r].notation);
    out += ",\"total\":";
    AppendInt(out, analysis.rows[r].total);
    out += '}';
  }
  out += "],\"pieces\":{";
  for (std::size_t k = 0; k < analysis.pieceBests.size(); ++k) {
    if (k > 0) out += ',';
    AppendName(out, SquareName(analysis.pieceBests[k].cell));
    out += ':';
    AppendInt(out, analysis.pieceBests[k].best);
  }
  out += "}}";
}

void AppendBatchErrorJson(std::string& out, std::size_t lineNumber, std::string_view input, std::string_view error) {
  out += "{\"line\":";
  AppendInt(out, static_cast<int64_t>(lineNumber));
  out += ",\"input\":";
  AppendString(out, input);
  out += ",\"error\":";
  AppendString(out, error);
  out += '}';
}

Json OptimalLineJson(const TPosition& p, const OptimalLineResult& line) {
  Json steps = Json::array();
  for (const LineStep& step : line.steps)
    steps.push_back(Json{{"move", step.notation}, {"distance", step.distanceLeft}});
  Json document;
  document["squares"] = SquaresJson(p);
  document["index"] = RankPosition(p);
  document["distance"] = line.steps.empty() ? 0 : line.steps.front().distanceLeft + 1;
  document["steps"] = std::move(steps);
  return document;
}

}  // namespace zv
