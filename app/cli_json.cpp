// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli_json.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#include "board/bits.h"
#include "board/position_index.h"

namespace zv {

namespace {

// Turns results into JSON by two routes. The Append functions write text straight onto the end of
// the caller's string and keep what is already there, while the Json functions build a document
// that the caller passes to JsonText. AppendAnalysisJson alone writes through a raw pointer, using
// the Put helpers on room reserved beforehand. The other appenders grow the string as they go and
// send free text through AppendString for escaping.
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

// Dumping a Json string yields the surrounding quotes as well as the escapes, so callers add none.
void AppendString(std::string& out, std::string_view text) { out += JsonText(Json(text)); }

void AppendSquares(std::string& out, const TPosition& p) {
  out += "\"squares\":[";
  bool first = true;
  for (int c = FirstSquare; c <= LastSquare; ++c) {
    // The scan also passes cells that are not squares of the board, so these are dropped before
    // the piece test.
    if (!IsPlayableCell(c) || p[c] != Piece) continue;
    if (!first) out += ',';
    first = false;
    AppendName(out, SquareName(c));
  }
  out += ']';
}

// The analysis is written through a pointer into room made for it at once:
// a batch writes some hundred of these pieces per placement.
template <std::size_t N>
char* Put(char* at, const char (&text)[N]) {
  // N counts the literal's terminating zero, which must not reach the output: for "}}" N is 3 and
  // two bytes are copied.
  std::memcpy(at, text, N - 1);
  return at + N - 1;
}

// Square names by playable index.
constexpr auto SquareNames = [] {
  std::array<std::array<char, 2>, SquareCount> names{};
  for (int square = 0; square < SquareCount; ++square) {
    const std::string_view name = SquareName(CellOfPlayableIndex(square));
    names[static_cast<std::size_t>(square)] = {name[0], name[1]};
  }
  return names;
}();

// Takes a playable index, not a cell number, and writes exactly two characters without quotes, so
// a move is two calls in a row.
char* PutName(char* at, int square) {
  std::memcpy(at, SquareNames[static_cast<std::size_t>(square)].data(), 2);
  return at + 2;
}

// 0..99: distances and totals.
char* PutSmall(char* at, int value) {
  // The tens digit appears only when needed: 7 gives "7" and 32 gives "32". From 100 on the first
  // character would no longer be a digit.
  if (value >= 10) *at++ = static_cast<char>('0' + value / 10);
  *at++ = static_cast<char>('0' + value % 10);
  return at;
}

// Bytes of the analysis at most, beyond those of its moves.
constexpr std::size_t FixedBytes = 256;
// `{"move":"c3c4","total":32},` is 27.
constexpr std::size_t BytesPerMove = 32;

}  // namespace

std::string JsonText(const Json& document) { return document.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json SquaresJson(const TPosition& p) {
  Json squares = Json::array();
  for (int c = FirstSquare; c <= LastSquare; ++c)
    if (IsPlayableCell(c) && p[c] == Piece) squares.push_back(SquareName(c));
  return squares;
}

void AppendAnalysisJson(std::string& out, const PlacementAnalysis& analysis) {
  const std::size_t start = out.size();
  // Reserves an upper bound, since the Put helpers check no limit. Any longer key or extra field
  // must still fit in FixedBytes or BytesPerMove.
  out.resize(start + FixedBytes + BytesPerMove * static_cast<std::size_t>(analysis.MoveCount()));
  // Taken after the resize, which may move the buffer; the string must not change size again until
  // the last byte is written.
  char* at = out.data() + start;
  at = Put(at, "{\"squares\":[");
  bool first = true;
  // PopLowestBit takes a bit out of this copy on each pass, which ends the loop and gives the
  // squares in rising index order.
  for (PlacementSet rest = analysis.Placement(); rest != 0;) {
    if (!first) *at++ = ',';
    first = false;
    *at++ = '"';
    at = PutName(at, PopLowestBit(rest));
    *at++ = '"';
  }
  at = Put(at, "],\"index\":");
  at = std::to_chars(at, at + 16, analysis.Index()).ptr;
  at = Put(at, ",\"distance\":");
  at = PutSmall(at, analysis.Distance());
  at = Put(at, ",\"moves\":[");
  for (int r = 0; r < analysis.MoveCount(); ++r) {
    if (r > 0) *at++ = ',';
    const MoveSquares move = analysis.RowMove(r);
    at = Put(at, "{\"move\":\"");
    at = PutName(at, move.from);
    at = PutName(at, move.to);
    at = Put(at, "\",\"total\":");
    at = PutSmall(at, analysis.RowTotal(r));
    *at++ = '}';
  }
  at = Put(at, "],\"pieces\":{");
  // The flag was used up by the squares list and must start afresh, or the first entry here would
  // get a leading comma.
  first = true;
  for (int square = 0; square < SquareCount; ++square) {
    // Squares without a best move are left out of the object rather than written as null.
    if (analysis.Best(square) == PlacementAnalysis::NoMove) continue;
    if (!first) *at++ = ',';
    first = false;
    *at++ = '"';
    at = PutName(at, square);
    at = Put(at, "\":");
    at = PutSmall(at, analysis.Best(square));
  }
  at = Put(at, "}}");
  // Cuts off the unused part of the reserved room, so the string ends right after the closing
  // braces.
  out.resize(static_cast<std::size_t>(at - out.data()));
}

void AppendWrongPieceCountJson(std::string& out, const TPosition& p) {
  out += '{';
  AppendSquares(out, p);
  out += ",\"message\":";
  AppendString(out, WrongPieceCountText);
  out += '}';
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
  // distanceLeft counts from after a step, so a first step that leaves 2 means a start at 3. A
  // line without steps starts on the goal, at 0.
  document["distance"] = line.steps.empty() ? 0 : line.steps.front().distanceLeft + 1;
  document["steps"] = std::move(steps);
  return document;
}

Json DifficultyJson(const TPosition& p, const Difficulty& difficulty) {
  constexpr LineCount ExactInDoubles = LineCount{1} << 53;
  Json steps = Json::array();
  for (const DifficultyStep& step : difficulty.steps)
    steps.push_back(
        Json{{"move", MoveText(step.move)}, {"optimal", step.optimal}, {"legal", step.legal}, {"only", step.Only()}});
  Json document;
  document["squares"] = SquaresJson(p);
  document["index"] = RankPosition(p);
  document["distance"] = difficulty.distance;
  // 9007199254740992 is still written as a number, the next integer as a string. The bound also
  // means the cast to 64 bits loses nothing.
  if (difficulty.lines <= ExactInDoubles) {
    document["lines"] = static_cast<uint64_t>(difficulty.lines);
  } else {
    document["lines"] = LineCountText(difficulty.lines);
  }
  document["onlyMoves"] = difficulty.onlyMoves;
  document["bits"] = difficulty.bits;
  if (difficulty.band == Band::None) {
    document["band"] = nullptr;
  } else {
    document["band"] = BandName(difficulty.band);
  }
  document["steps"] = std::move(steps);
  return document;
}

}  // namespace zv
