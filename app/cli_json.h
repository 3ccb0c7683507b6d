// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command line's answers as JSON. A batch writes one object per line, so
// the objects are appended to a string as text: the square names and move
// notations they hold are letters and digits, written as they are, and every
// other string (an input line, a message) is escaped by the JSON library.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "board/position.h"
#include "database/analysis.h"
#include "database/difficulty.h"
#include "database/explore.h"

namespace zv {

// Keys in the order they are added, as the documentation lists them.
using Json = nlohmann::ordered_json;

// One JSON document's text, without a newline; invalid UTF-8 in its strings
// becomes U+FFFD instead of failing.
std::string JsonText(const Json& document);

// {"squares":[...],"index":N,"distance":D,"moves":[{"move":"h5g5","total":T},...],"pieces":{"h5":B,...}}
// for a placement's finished analysis.
void AppendAnalysisJson(std::string& out, const PlacementAnalysis& analysis);

// {"squares":[...],"message":"Число фишек не равно 10"}: the analysis of any
// other number of pieces.
void AppendWrongPieceCountJson(std::string& out, const TPosition& p);

// {"line":N,"input":"...","error":"..."}: a batch line that is not a position.
void AppendBatchErrorJson(std::string& out, std::size_t lineNumber, std::string_view input, std::string_view error);

// The squares of a placement in scan order.
Json SquaresJson(const TPosition& p);

// {"squares":[...],"index":N,"distance":D,"steps":[{"move":"f6f7","distance":2},...]}
// for a line that reached the goal.
Json OptimalLineJson(const TPosition& p, const OptimalLineResult& line);

// {"squares":[...],"index":N,"distance":D,"lines":L,"onlyMoves":X,"bits":B,"band":"hard",
//  "steps":[{"move":"e3e4","optimal":3,"legal":45,"only":false},...]} for measures that are ok;
// lines is a string of digits past 2^53, where a JSON reader's doubles stop being exact,
// and band is null for the goal.
Json DifficultyJson(const TPosition& p, const Difficulty& difficulty);

}  // namespace zv
